SELECT * FROM t WHERE a = :Codigo AND b = :codigo AND c::int = :1 -- :x
