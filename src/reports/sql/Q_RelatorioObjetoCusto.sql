-- Consumption by cost object (summary).
-- The period runs from the start of its first day to the end of its last day.
SELECT /*PRG# 7823*/
       W.TIPO AS "TIPO",
       W.DOCUMENTO AS "DOCUMENTO",
       W.USUARIO AS "USUARIO",
       W.CODIGO_OBJETO_CUSTO AS "CODIGO_OBJETO_CUSTO",
       OD.DESC_OBJETO_CUSTO AS "DESC_OBJETO_CUSTO",
       OD.CLASSIFICACAO AS "CLASSIFICACAO_OBJETO",
       W.CODIGO_FAMILIA AS "CODIGO_FAMILIA",
       CASE WHEN :EXIBE_FAMILIA = 1 THEN FD.NOME ELSE NULL END AS "DESC_FAMILIA",
       W.CODIGO_MATERIAL AS "CODIGO_MATERIAL",
       CASE WHEN :EXIBE_MATERIAL = 1 THEN MD.NOME ELSE NULL END AS "DESC_MATERIAL",
       CASE WHEN :EXIBE_MATERIAL = 1 THEN MD.CODIGO_UNIDADE_MEDIDA ELSE NULL END AS "UND_MATERIAL",
       W.QUANTIDADE AS "QUANTIDADE",
       W.VALOR AS "VALOR",
       W.VALOR_UNITARIO_MEDIO AS "VALOR_UNITARIO_MEDIO",
       W.DESC_TIPO AS "DESC_TIPO",
       W.P_DATA_INICIAL AS "P_DATA_INICIAL",
       W.P_DATA_FINAL AS "P_DATA_FINAL"
  FROM (
        SELECT Z.TIPO,
               Z.DOCUMENTO,
               Z.USUARIO,
               Z.CODIGO_OBJETO_CUSTO,
               Z.CODIGO_FAMILIA,
               Z.CODIGO_MATERIAL,
               SUM(Z.QUANTIDADE) QUANTIDADE,
               SUM(Z.VALOR) VALOR,
               SUM(Z.VALOR) / SUM(Z.QUANTIDADE) VALOR_UNITARIO_MEDIO,
               CAST(:DATA_INICIAL AS DATE) P_DATA_INICIAL,
               CAST(:DATA_FINAL AS DATE) P_DATA_FINAL,
               CASE Z.TIPO WHEN 'R' THEN 'REQUISIÇÃO' WHEN 'D' THEN 'DEVOLUÇÃO' WHEN 'A' THEN 'APLICAÇÃO DIRETA' ELSE NULL END DESC_TIPO
          FROM (
                -- a direct application at its own last purchase by company and warehouse, else the material's
                -- @begin partes/movimentos.sql
                -- @colunas
                       REL.CODIGO_OBJETO_CUSTO,
                       REL.CODIGO_FAMILIA,
                -- @aplicacao
                       CASE WHEN COALESCE(REL.BASE_VALOR_LOCAL, 0) = 0 THEN COALESCE(UE.VALOR_UNITARIO, 0) ELSE REL.BASE_VALOR_LOCAL END
                -- @estoque
                           OB.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN F.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                -- @produto
                           OB.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN F.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                -- @chaves_aplicacao
                           V.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN V.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                -- @valor_local
                           UL.VALOR_UNITARIO
                -- @busca_local
                           -- the last purchase by the invoice's company into the warehouse of the value
                           LEFT JOIN LATERAL (SELECT U.VALOR_UNITARIO
                                                FROM KARVO_MAT.ULTIMA_ENTRADA_LOCAL(V.CODIGO_MATERIAL, V.CODIGO_EMPRESA_NOTA,
                                                                                    V.CODIGO_ALMOXARIFADO_VALOR,
                                                                                    CAST(:DATA_FINAL AS DATE)) U
                                               WHERE :VALOR <> 0) UL ON TRUE
                -- @notas
                            -- services, joined through the warehouse of the material
                            -- @include partes/nota_entrada_colunas.sql
                              -- @include partes/nota_entrada_origem.sql almoxarifado=almoxarifado_material.sql materiais=0 servicos=1
                             WHERE M.TIPO_MATERIAL = 'S'
                               -- @include partes/nota_entrada_filtro.sql
                            UNION ALL
                            -- materials, joined through the warehouse of the material
                            -- @include partes/nota_entrada_colunas.sql
                              -- @include partes/nota_entrada_origem.sql almoxarifado=almoxarifado_material.sql materiais=1 servicos=0
                             WHERE M.TIPO_MATERIAL <> 'S'
                               -- @include partes/nota_entrada_filtro.sql
                -- @end
               ) Z
         GROUP BY Z.TIPO, Z.DOCUMENTO, Z.USUARIO, Z.CODIGO_OBJETO_CUSTO, Z.CODIGO_FAMILIA, Z.CODIGO_MATERIAL
        HAVING SUM(Z.QUANTIDADE) <> 0   -- groups of quantity 0 are left out before the average is taken
       ) W
  -- descriptions joined after the grouping, which runs on codes: a code and its
  -- description go together, so the groups are the same and the hash table small
  JOIN (SELECT OB.CODIGO_OBJETO_CUSTO, OB.CODIGO_OBJETO_CUSTO || ' - ' || OB.DESCRICAO DESC_OBJETO_CUSTO, OB.CLASSIFICACAO
          FROM KARVO_GER.OBJETO_CUSTO OB OFFSET 0) OD ON OD.CODIGO_OBJETO_CUSTO = W.CODIGO_OBJETO_CUSTO
  LEFT JOIN (SELECT FD.CODIGO_FAMILIA, FD.NOME FROM KARVO_MAT.FAMILIA FD OFFSET 0) FD ON FD.CODIGO_FAMILIA = W.CODIGO_FAMILIA
  -- fenced like those above: hashed whatever the estimate of the groups, not looked up group by group
  LEFT JOIN (SELECT MD.CODIGO_MATERIAL, MD.NOME, MD.CODIGO_UNIDADE_MEDIDA
               FROM KARVO_MAT.MATERIAL MD OFFSET 0) MD ON MD.CODIGO_MATERIAL = W.CODIGO_MATERIAL
 ORDER BY W.CODIGO_OBJETO_CUSTO NULLS LAST,
          W.CODIGO_FAMILIA NULLS LAST,
          W.TIPO COLLATE "C" NULLS LAST,
          W.DOCUMENTO COLLATE "C" NULLS LAST,
          W.CODIGO_MATERIAL NULLS LAST,
          -- rows the order above leaves tied, in one order whatever the plan
          W.USUARIO COLLATE "C" NULLS LAST
