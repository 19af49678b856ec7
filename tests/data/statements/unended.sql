-- @begin partes/envelope.sql
-- @corpo
X
