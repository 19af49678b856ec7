-- Join floor of Q_RelatorioObjetoCusto with every filter at 0: its movements with their joins
-- (movimentos.sql), grouped on the codes its result keeps at those filters and
-- ordered as it is, with the same descriptions. The program puts in the value:
-- {{valor}} and {{ultima_entrada}} (the last purchases, for value basis 1).
SELECT W.*, FD.NOME DESC_FAMILIA, OD.CODIGO_OBJETO_CUSTO || ' - ' || OD.DESCRICAO DESC_OBJETO_CUSTO,
       MD.NOME DESC_MATERIAL, MD.CODIGO_UNIDADE_MEDIDA UND_MATERIAL
  FROM (SELECT REL.CODIGO_OBJETO_CUSTO, REL.CODIGO_FAMILIA, REL.CODIGO_MATERIAL,
               SUM(REL.QUANTIDADE) QUANTIDADE, SUM({{valor}}) VALOR
          FROM (
                -- @include movimentos.sql aplicacao=aplicacao_resumo_objeto_custo.sql
               ) REL (CODIGO_FAMILIA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, CODIGO_MATERIAL, QUANTIDADE, VALOR)
          {{ultima_entrada}}
         GROUP BY REL.CODIGO_OBJETO_CUSTO, REL.CODIGO_FAMILIA, REL.CODIGO_MATERIAL
        HAVING SUM(REL.QUANTIDADE) <> 0) W
  JOIN KARVO_MAT.FAMILIA FD ON FD.CODIGO_FAMILIA = W.CODIGO_FAMILIA
  JOIN KARVO_GER.OBJETO_CUSTO OD ON OD.CODIGO_OBJETO_CUSTO = W.CODIGO_OBJETO_CUSTO
  LEFT JOIN KARVO_MAT.MATERIAL MD ON MD.CODIGO_MATERIAL = W.CODIGO_MATERIAL
 ORDER BY W.CODIGO_OBJETO_CUSTO, W.CODIGO_FAMILIA, W.CODIGO_MATERIAL
