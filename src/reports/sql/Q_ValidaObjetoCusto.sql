-- The typed cost-object codes, all at once: one row per position of the list
-- (an array literal of whole numbers), in order, with the registered code and
-- its description, both NULL when the code is not registered.
SELECT /*PRG# 7823*/ l.ordem, o.codigo_objeto_custo, o.descricao
  FROM UNNEST(CAST(:codigos_objeto_custo AS NUMERIC[])) WITH ORDINALITY AS l (codigo, ordem)
  LEFT JOIN karvo_ger.objeto_custo o ON o.codigo_objeto_custo = l.codigo
 ORDER BY l.ordem
