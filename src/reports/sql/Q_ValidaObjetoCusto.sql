-- One typed cost-object code: a row when it is registered, none otherwise.
SELECT /*PRG# 7823*/ o.codigo_objeto_custo, o.descricao
  FROM karvo_ger.objeto_custo o
 WHERE o.codigo_objeto_custo = :codigo_objeto_custo
