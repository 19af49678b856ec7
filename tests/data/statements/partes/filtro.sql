AND ({{coluna}} = 2
       OR {{coluna}} IS NULL)
-- @include extra.sql
