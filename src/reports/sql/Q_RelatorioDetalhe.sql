-- Consumption by family with commitments (detailed).
-- The period runs from the start of its first day to the end of its last day.
SELECT /*PRG# 7823*/
       W.TIPO AS "TIPO",
       W.DOCUMENTO AS "DOCUMENTO",
       W.USUARIO AS "USUARIO",
       W.CODIGO_FAMILIA AS "CODIGO_FAMILIA",
       FD.DESC_FAMILIA AS "DESC_FAMILIA",
       OD.DESC_OBJETO_CUSTO AS "DESC_OBJETO_CUSTO",
       W.CODIGO_EMPENHO AS "CODIGO_EMPENHO",
       W.CODIGO_MATERIAL AS "CODIGO_MATERIAL",
       CASE WHEN :EXIBE_MATERIAL = 1 THEN MD.NOME ELSE NULL END AS "DESC_MATERIAL",
       CASE WHEN :EXIBE_MATERIAL = 1 THEN MD.CODIGO_UNIDADE_MEDIDA ELSE NULL END AS "UND_MATERIAL",
       W.QUANTIDADE AS "QUANTIDADE",
       W.VALOR AS "VALOR",
       W.VALOR_UNITARIO_MEDIO AS "VALOR_UNITARIO_MEDIO",
       W.P_DATA_INICIAL AS "P_DATA_INICIAL",
       W.P_DATA_FINAL AS "P_DATA_FINAL",
       W.DESC_TIPO AS "DESC_TIPO",
       E.DESCRICAO AS "DESC_EMPENHO"
  FROM (
        SELECT Z.TIPO,
               Z.DOCUMENTO,
               Z.USUARIO,
               Z.CODIGO_FAMILIA,
               Z.CODIGO_OBJETO_CUSTO,
               Z.CODIGO_EMPENHO,
               Z.CODIGO_MATERIAL,
               SUM(Z.QUANTIDADE) QUANTIDADE,
               SUM(Z.VALOR) VALOR,
               SUM(Z.VALOR) / SUM(Z.QUANTIDADE) VALOR_UNITARIO_MEDIO,
               CAST(:DATA_INICIAL AS DATE) P_DATA_INICIAL,
               CAST(:DATA_FINAL AS DATE) P_DATA_FINAL,
               CASE Z.TIPO WHEN 'R' THEN 'REQUISIÇÃO' WHEN 'D' THEN 'DEVOLUÇÃO' WHEN 'A' THEN 'APLICAÇÃO DIRETA' ELSE NULL END DESC_TIPO
          FROM (
                -- @begin partes/movimentos.sql
                -- @colunas
                       REL.CODIGO_FAMILIA,
                       REL.CODIGO_OBJETO_CUSTO,
                       REL.CODIGO_EMPENHO,
                -- @aplicacao
                       COALESCE(UE.VALOR_UNITARIO, 0)
                -- @estoque
                           F.CODIGO_FAMILIA CODIGO_FAMILIA,
                           CASE WHEN :EXIBE_OBJETO = 1 THEN OB.CODIGO_OBJETO_CUSTO ELSE NULL END CODIGO_OBJETO_CUSTO,
                           I.CODIGO_EMPENHO CODIGO_EMPENHO,
                -- @produto
                           F.CODIGO_FAMILIA CODIGO_FAMILIA,
                           CASE WHEN :EXIBE_OBJETO = 1 THEN OB.CODIGO_OBJETO_CUSTO ELSE NULL END CODIGO_OBJETO_CUSTO,
                           CAST(NULL AS NUMERIC) CODIGO_EMPENHO,
                -- @chaves_aplicacao
                           V.CODIGO_FAMILIA CODIGO_FAMILIA,
                           CASE WHEN :EXIBE_OBJETO = 1 THEN V.CODIGO_OBJETO_CUSTO ELSE NULL END CODIGO_OBJETO_CUSTO,
                           V.CODIGO_EMPENHO CODIGO_EMPENHO,
                -- @valor_local
                           CAST(NULL AS NUMERIC)
                -- @busca_local
                -- @notas
                            -- materials and services, joined through the warehouse of the item
                            -- @include partes/nota_entrada_colunas.sql
                                   , OC.CODIGO_EMPENHO CODIGO_EMPENHO
                              -- @include partes/nota_entrada_origem.sql almoxarifado=almoxarifado_item.sql materiais=1 servicos=1
                             -- never a constant: with both kinds off the block is empty by the fence above
                             WHERE M.TIPO_MATERIAL IN (CASE WHEN :ADMATERIAL = 1 THEN 'M' END, CASE WHEN :ADSERVICO = 1 THEN 'S' END)
                               -- @include partes/nota_entrada_filtro.sql
                -- @end
               ) Z
         GROUP BY Z.TIPO, Z.DOCUMENTO, Z.USUARIO, Z.CODIGO_FAMILIA, Z.CODIGO_OBJETO_CUSTO, Z.CODIGO_EMPENHO, Z.CODIGO_MATERIAL
        HAVING SUM(Z.QUANTIDADE) <> 0   -- groups of quantity 0 are left out before the average is taken
       ) W
  -- descriptions joined after the grouping, which runs on codes: a code and its
  -- description go together, so the groups are the same and the hash table small
  JOIN (SELECT F.CODIGO_FAMILIA, F.CODIGO_FAMILIA || ' - ' || F.NOME DESC_FAMILIA
          FROM KARVO_MAT.FAMILIA F OFFSET 0) FD ON FD.CODIGO_FAMILIA = W.CODIGO_FAMILIA
  LEFT JOIN (SELECT OB.CODIGO_OBJETO_CUSTO, OB.CODIGO_OBJETO_CUSTO || ' - ' || OB.DESCRICAO DESC_OBJETO_CUSTO
               FROM KARVO_GER.OBJETO_CUSTO OB OFFSET 0) OD ON OD.CODIGO_OBJETO_CUSTO = W.CODIGO_OBJETO_CUSTO
  -- fenced like those above: hashed whatever the estimate of the groups, not looked up group by group
  LEFT JOIN (SELECT MD.CODIGO_MATERIAL, MD.NOME, MD.CODIGO_UNIDADE_MEDIDA
               FROM KARVO_MAT.MATERIAL MD OFFSET 0) MD ON MD.CODIGO_MATERIAL = W.CODIGO_MATERIAL
  LEFT JOIN (SELECT E.CODIGO_EMPENHO, E.DESCRICAO FROM KARVO_GER.EMPENHO E OFFSET 0) E ON E.CODIGO_EMPENHO = W.CODIGO_EMPENHO
 ORDER BY W.CODIGO_FAMILIA NULLS LAST,
          OD.DESC_OBJETO_CUSTO COLLATE "C" NULLS LAST,
          W.TIPO COLLATE "C" NULLS LAST,
          W.DOCUMENTO COLLATE "C" NULLS LAST,
          W.CODIGO_MATERIAL NULLS LAST,
          -- rows the order above leaves tied, in one order whatever the plan
          W.USUARIO COLLATE "C" NULLS LAST,
          W.CODIGO_EMPENHO NULLS LAST
