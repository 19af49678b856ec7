SELECT *
  FROM (
    -- @begin partes/envelope.sql
    -- @corpo
      -- @include partes/extra.sql
      AND FALSE
    -- @end
       ) X
