SELECT
    -- @begin partes/ramo.sql tabela=T
    -- @chaves
       A,
       B,
    -- @valor
    COALESCE(V, 0)
    -- @end
