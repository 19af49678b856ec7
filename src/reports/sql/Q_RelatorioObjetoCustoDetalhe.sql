-- Consumption by cost object with commitments (detailed).
-- The period runs from the start of its first day to the end of its last day.
SELECT /*PRG# 7823*/
       W.TIPO AS "TIPO",
       W.DOCUMENTO AS "DOCUMENTO",
       W.USUARIO AS "USUARIO",
       W.CODIGO_OBJETO_CUSTO AS "CODIGO_OBJETO_CUSTO",
       OD.DESC_OBJETO_CUSTO AS "DESC_OBJETO_CUSTO",
       OD.CLASSIFICACAO AS "CLASSIFICACAO_OBJETO",
       W.CODIGO_EMPENHO AS "CODIGO_EMPENHO",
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
       W.P_DATA_FINAL AS "P_DATA_FINAL",
       E.DESCRICAO AS "DESC_EMPENHO"
  FROM (
        SELECT Z.TIPO,
               Z.DOCUMENTO,
               Z.USUARIO,
               Z.CODIGO_OBJETO_CUSTO,
               Z.CODIGO_EMPENHO,
               Z.CODIGO_FAMILIA,
               Z.CODIGO_MATERIAL,
               SUM(Z.QUANTIDADE) QUANTIDADE,
               SUM(Z.VALOR) VALOR,
               SUM(Z.VALOR) / SUM(Z.QUANTIDADE) VALOR_UNITARIO_MEDIO,
               CAST(:DATA_INICIAL AS DATE) P_DATA_INICIAL,
               CAST(:DATA_FINAL AS DATE) P_DATA_FINAL,
               CASE Z.TIPO WHEN 'R' THEN 'REQUISIÇÃO' WHEN 'D' THEN 'DEVOLUÇÃO' WHEN 'A' THEN 'APLICAÇÃO DIRETA' ELSE NULL END DESC_TIPO
          FROM (
                SELECT CASE WHEN :TIPO = 0 THEN NULL ELSE REL.TIPO END TIPO,
                       CASE WHEN :TIPO = 0 THEN NULL ELSE REL.DOCUMENTO END DOCUMENTO,
                       CASE WHEN :TIPO = 0 THEN NULL ELSE REL.USUARIO END USUARIO,
                       REL.CODIGO_OBJETO_CUSTO,
                       REL.CODIGO_EMPENHO,
                       REL.CODIGO_FAMILIA,
                       REL.CODIGO_MATERIAL,
                       REL.QUANTIDADE,
                       CASE WHEN :VALOR = 0 THEN REL.VALOR
                            WHEN REL.TIPO = 'A' THEN REL.BASE_QUANTIDADE * COALESCE(UE.VALOR_UNITARIO, 0)
                            WHEN REL.TIPO = 'D' THEN ROUND(REL.BASE_QUANTIDADE * UE.VALOR_UNITARIO, 2) * -1
                            ELSE ROUND(REL.BASE_QUANTIDADE * UE.VALOR_UNITARIO, 2) END VALOR
                  FROM (
                    -- material requisitions
                    SELECT 'R' TIPO,
                           COALESCE(NULLIF(R.DOCUMENTO, ''), C.DOCUMENTO) DOCUMENTO,
                           COALESCE(NULLIF(R.SOLICITANTE, ''), R.USUARIO_CRIACAO) USUARIO,
                           OB.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           I.CODIGO_EMPENHO CODIGO_EMPENHO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN F.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                           CASE WHEN :VALOR = 0 THEN CASE WHEN :EXIBE_MATERIAL = 1 THEN M.CODIGO_MATERIAL ELSE NULL END ELSE M.CODIGO_MATERIAL END CODIGO_MATERIAL,
                           I.QUANTIDADE_RETIRADA QUANTIDADE,
                           CASE WHEN :VALOR = 0 THEN ROUND(I.QUANTIDADE_RETIRADA * COALESCE(C.VALOR_UNITARIO, I.VALOR_UNITARIO), 2) END VALOR,
                           I.QUANTIDADE_RETIRADA BASE_QUANTIDADE,
                           M.CODIGO_MATERIAL BASE_MATERIAL,
                           CAST(NULL AS NUMERIC) BASE_EMPRESA,
                           CAST(NULL AS NUMERIC) BASE_ALMOXARIFADO
                      FROM KARVO_MAT.REQUISICAO R
                      JOIN KARVO_MAT.ITEM_REQUISICAO I ON I.ANO_REQUISICAO = R.ANO_REQUISICAO AND I.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO
                      JOIN KARVO_MAT.TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = R.CODIGO_TIPO_MOVIMENTACAO
                      JOIN KARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
                      JOIN KARVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
                      JOIN KARVO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
                      JOIN KARVO_GER.OBJETO_CUSTO OB ON OB.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO
                      LEFT JOIN KARVO_MAT.V_CONTA_CORRENTE_ESTOQUE C ON C.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_MATERIAL
                     WHERE :ESTOQUE = 1
                       AND T.CLASSIFICACAO <> 'T'
                       AND I.DATA_ATENDIMENTO >= CAST(:DATA_INICIAL AS DATE) AND I.DATA_ATENDIMENTO < CAST(:DATA_FINAL AS DATE) + 1
                       AND (CASE WHEN :CODIGO_MATERIAL = 0 THEN M.CODIGO_MATERIAL IS NOT NULL ELSE M.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_ALMOXARIFADO = 0 THEN I.CODIGO_ALMOXARIFADO IS NOT NULL ELSE I.CODIGO_ALMOXARIFADO = CAST(:CODIGO_ALMOXARIFADO AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_FAMILIA = 0 THEN M.CODIGO_FAMILIA IS NOT NULL ELSE M.CODIGO_FAMILIA = CAST(:CODIGO_FAMILIA AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_GRUPO = 0 THEN M.CODIGO_GRUPO IS NOT NULL ELSE M.CODIGO_GRUPO = CAST(:CODIGO_GRUPO AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_EMPRESA = 0 THEN A.CODIGO_EMPRESA IS NOT NULL ELSE A.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC) END)
                       AND (:TODOS_OBJ_CUSTO = 1
                              OR (:TODOS_OBJ_CUSTO = 0
                                  AND I.CODIGO_OBJETO_CUSTO = ANY (ARRAY(   -- membership in the list; as an array the server can look the codes up by index
                                      WITH RECURSIVE ARVORE (CODIGO_OBJETO_CUSTO) AS (
                                        SELECT OB1.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB1
                                         WHERE :INCLUIR_FILHOS = 'S'
                                           AND OB1.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                        UNION
                                        SELECT OB2.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB2
                                          JOIN ARVORE P ON OB2.CODIGO_OBJETO_CUSTO_PAI = P.CODIGO_OBJETO_CUSTO)
                                      SELECT OB3.CODIGO_OBJETO_CUSTO
                                        FROM KARVO_GER.OBJETO_CUSTO OB3
                                       WHERE :INCLUIR_FILHOS = 'N'
                                         AND OB3.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                      UNION ALL
                                      SELECT ARVORE.CODIGO_OBJETO_CUSTO FROM ARVORE))))
                    UNION ALL
                    -- product requisitions
                    SELECT 'R' TIPO,
                           COALESCE(NULLIF(RP.DOCUMENTO, ''), C.DOCUMENTO) DOCUMENTO,
                           IP.USUARIO USUARIO,
                           OB.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           CAST(NULL AS NUMERIC) CODIGO_EMPENHO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN F.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                           CASE WHEN :VALOR = 0 THEN CASE WHEN :EXIBE_MATERIAL = 1 THEN M.CODIGO_MATERIAL ELSE NULL END ELSE M.CODIGO_MATERIAL END CODIGO_MATERIAL,
                           CASE WHEN UPPER(IP.CODIGO_UNIDADE_DIGITADA) = 'KG' THEN IP.PESO ELSE IP.QUANTIDADE END QUANTIDADE,
                           CASE WHEN :VALOR = 0 THEN ROUND((CASE WHEN UPPER(IP.CODIGO_UNIDADE_DIGITADA) = 'KG' THEN IP.PESO ELSE IP.QUANTIDADE END) * COALESCE(C.VALOR_UNITARIO, IP.VALOR_UNITARIO), 2) END VALOR,
                           CASE WHEN UPPER(IP.CODIGO_UNIDADE_DIGITADA) = 'KG' THEN IP.PESO ELSE IP.QUANTIDADE END BASE_QUANTIDADE,
                           M.CODIGO_MATERIAL BASE_MATERIAL,
                           CAST(NULL AS NUMERIC) BASE_EMPRESA,
                           CAST(NULL AS NUMERIC) BASE_ALMOXARIFADO
                      FROM KARVO_VEN.REQUISICAO_PRODUTO RP
                      JOIN KARVO_VEN.REQUISICAO_PRODUTO_ITEM IP ON IP.ID_REQUISICAO_PRODUTO = RP.ID_REQUISICAO_PRODUTO
                      JOIN KARVO_MAT.TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = RP.CODIGO_TIPO_MOVIMENTACAO
                      JOIN KARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
                      JOIN KARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                      JOIN KARVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
                      JOIN KARVO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = RP.CODIGO_ALMOXARIFADO
                      JOIN KARVO_GER.OBJETO_CUSTO OB ON OB.CODIGO_OBJETO_CUSTO = IP.CODIGO_OBJETO_CUSTO
                      LEFT JOIN KARVO_VEN.CONTA_CORRENTE_PRODUTO CP ON CP.SEQUENCIAL_CONTA_CORRENTE = IP.SEQUENCIAL_CONTA_CORRENTE
                      LEFT JOIN KARVO_MAT.V_CONTA_CORRENTE_ESTOQUE C ON C.SEQUENCIAL_MATERIAL = CP.CONTA_CORRENTE_ESTOQUE
                     WHERE :ESTOQUE = 1
                       AND T.CLASSIFICACAO = 'R'
                       AND RP.DATA_MOVIMENTO >= CAST(:DATA_INICIAL AS DATE) AND RP.DATA_MOVIMENTO < CAST(:DATA_FINAL AS DATE) + 1
                       AND (CASE WHEN :CODIGO_MATERIAL = 0 THEN M.CODIGO_MATERIAL IS NOT NULL ELSE M.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_ALMOXARIFADO = 0 THEN RP.CODIGO_ALMOXARIFADO IS NOT NULL ELSE RP.CODIGO_ALMOXARIFADO = CAST(:CODIGO_ALMOXARIFADO AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_FAMILIA = 0 THEN M.CODIGO_FAMILIA IS NOT NULL ELSE M.CODIGO_FAMILIA = CAST(:CODIGO_FAMILIA AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_GRUPO = 0 THEN M.CODIGO_GRUPO IS NOT NULL ELSE M.CODIGO_GRUPO = CAST(:CODIGO_GRUPO AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_EMPRESA = 0 THEN A.CODIGO_EMPRESA IS NOT NULL ELSE A.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC) END)
                       AND (:TODOS_OBJ_CUSTO = 1
                              OR (:TODOS_OBJ_CUSTO = 0
                                  AND IP.CODIGO_OBJETO_CUSTO = ANY (ARRAY(   -- membership in the list; as an array the server can look the codes up by index
                                      WITH RECURSIVE ARVORE (CODIGO_OBJETO_CUSTO) AS (
                                        SELECT OB1.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB1
                                         WHERE :INCLUIR_FILHOS = 'S'
                                           AND OB1.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                        UNION
                                        SELECT OB2.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB2
                                          JOIN ARVORE P ON OB2.CODIGO_OBJETO_CUSTO_PAI = P.CODIGO_OBJETO_CUSTO)
                                      SELECT OB3.CODIGO_OBJETO_CUSTO
                                        FROM KARVO_GER.OBJETO_CUSTO OB3
                                       WHERE :INCLUIR_FILHOS = 'N'
                                         AND OB3.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                      UNION ALL
                                      SELECT ARVORE.CODIGO_OBJETO_CUSTO FROM ARVORE))))
                    UNION ALL
                    -- returns
                    SELECT 'D' TIPO,
                           C.DOCUMENTO DOCUMENTO,
                           C.USUARIO_DEVOLUCAO USUARIO,
                           OB.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           I.CODIGO_EMPENHO CODIGO_EMPENHO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN F.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                           CASE WHEN :VALOR = 0 THEN CASE WHEN :EXIBE_MATERIAL = 1 THEN M.CODIGO_MATERIAL ELSE NULL END ELSE M.CODIGO_MATERIAL END CODIGO_MATERIAL,
                           (I.QUANTIDADE_DEVOLVIDA * -1) QUANTIDADE,
                           CASE WHEN :VALOR = 0 THEN ROUND(I.QUANTIDADE_DEVOLVIDA * COALESCE(C.VALOR_UNITARIO, ROUND(COALESCE(KARVO_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL, D.DATA, A.CODIGO_EMPRESA), 0), 3)), 2) * -1 END VALOR,
                           I.QUANTIDADE_DEVOLVIDA BASE_QUANTIDADE,
                           M.CODIGO_MATERIAL BASE_MATERIAL,
                           CAST(NULL AS NUMERIC) BASE_EMPRESA,
                           CAST(NULL AS NUMERIC) BASE_ALMOXARIFADO
                      FROM KARVO_MAT.DEVOLUCAO D
                      JOIN KARVO_MAT.ITEM_DEVOLUCAO I ON I.ANO_DEVOLUCAO = D.ANO_DEVOLUCAO AND I.NUMERO_DEVOLUCAO = D.NUMERO_DEVOLUCAO
                      JOIN KARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
                      JOIN KARVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
                      JOIN KARVO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = D.CODIGO_ALMOXARIFADO
                      JOIN KARVO_GER.OBJETO_CUSTO OB ON OB.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO
                      LEFT JOIN KARVO_MAT.V_CONTA_CORRENTE_ESTOQUE C ON C.SEQUENCIAL_MATERIAL = I.SEQUENCIAL_MATERIAL
                     WHERE :ESTOQUE = 1
                       AND D.DATA >= CAST(:DATA_INICIAL AS DATE) AND D.DATA < CAST(:DATA_FINAL AS DATE) + 1
                       AND (CASE WHEN :CODIGO_MATERIAL = 0 THEN M.CODIGO_MATERIAL IS NOT NULL ELSE M.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_ALMOXARIFADO = 0 THEN D.CODIGO_ALMOXARIFADO IS NOT NULL ELSE D.CODIGO_ALMOXARIFADO = CAST(:CODIGO_ALMOXARIFADO AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_FAMILIA = 0 THEN M.CODIGO_FAMILIA IS NOT NULL ELSE M.CODIGO_FAMILIA = CAST(:CODIGO_FAMILIA AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_GRUPO = 0 THEN M.CODIGO_GRUPO IS NOT NULL ELSE M.CODIGO_GRUPO = CAST(:CODIGO_GRUPO AS NUMERIC) END)
                       AND (CASE WHEN :CODIGO_EMPRESA = 0 THEN A.CODIGO_EMPRESA IS NOT NULL ELSE A.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC) END)
                       AND (:TODOS_OBJ_CUSTO = 1
                              OR (:TODOS_OBJ_CUSTO = 0
                                  AND I.CODIGO_OBJETO_CUSTO = ANY (ARRAY(   -- membership in the list; as an array the server can look the codes up by index
                                      WITH RECURSIVE ARVORE (CODIGO_OBJETO_CUSTO) AS (
                                        SELECT OB1.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB1
                                         WHERE :INCLUIR_FILHOS = 'S'
                                           AND OB1.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                        UNION
                                        SELECT OB2.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB2
                                          JOIN ARVORE P ON OB2.CODIGO_OBJETO_CUSTO_PAI = P.CODIGO_OBJETO_CUSTO)
                                      SELECT OB3.CODIGO_OBJETO_CUSTO
                                        FROM KARVO_GER.OBJETO_CUSTO OB3
                                       WHERE :INCLUIR_FILHOS = 'N'
                                         AND OB3.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                      UNION ALL
                                      SELECT ARVORE.CODIGO_OBJETO_CUSTO FROM ARVORE))))
                    UNION ALL
                    -- direct application of invoice items
                    SELECT 'A' TIPO,
                           V.DOCUMENTO DOCUMENTO,
                           V.USUARIO USUARIO,
                           V.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                           V.CODIGO_EMPENHO CODIGO_EMPENHO,
                           CASE WHEN :EXIBE_FAMILIA = 1 THEN V.CODIGO_FAMILIA ELSE NULL END CODIGO_FAMILIA,
                           CASE WHEN :VALOR = 0 THEN CASE WHEN :EXIBE_MATERIAL = 1 THEN V.CODIGO_MATERIAL ELSE NULL END ELSE V.CODIGO_MATERIAL END CODIGO_MATERIAL,
                           V.QUANTIDADE QUANTIDADE,
                           V.VALOR VALOR,
                           V.QUANTIDADE BASE_QUANTIDADE,
                           V.CODIGO_MATERIAL BASE_MATERIAL,
                           V.CODIGO_EMPRESA_NOTA BASE_EMPRESA,
                           V.CODIGO_ALMOXARIFADO_VALOR BASE_ALMOXARIFADO
                      FROM (
                            -- materials and services, joined through the warehouse of the material
                            SELECT CAST(N.NOTA_ENTRADA AS VARCHAR) DOCUMENTO,
                                   N.USUARIO USUARIO,
                                   F.CODIGO_FAMILIA CODIGO_FAMILIA,
                                   F.NOME NOME_FAMILIA,
                                   O.CODIGO_OBJETO_CUSTO CODIGO_OBJETO_CUSTO,
                                   O.DESCRICAO DESCRICAO_OBJ,
                                   O.CLASSIFICACAO CLASSIFICACAO_OBJETO,
                                   M.CODIGO_MATERIAL CODIGO_MATERIAL,
                                   M.NOME NOME_MATERIAL,
                                   M.CODIGO_UNIDADE_MEDIDA CODIGO_UNIDADE_MEDIDA,
                                   I.QUANTIDADE QUANTIDADE,
                                   CASE WHEN :VALOR = 0 THEN I.QUANTIDADE * IX.VALOR END VALOR,
                                   N.CODIGO_EMPRESA CODIGO_EMPRESA_NOTA,
                                   A.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO_VALOR,
                                   OC.CODIGO_EMPENHO CODIGO_EMPENHO
                              FROM KARVO_MAT.NOTA_ENTRADA N
                              JOIN KARVO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
                              JOIN KARVO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
                              JOIN KARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
                              JOIN KARVO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
                              JOIN KARVO_MAT.OBJETO_CUSTO_ITEM_ENTRADA OC ON OC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
                                                                       AND OC.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                                                                       AND OC.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO
                              JOIN KARVO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = M.CODIGO_FAMILIA
                              JOIN KARVO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO
                              -- the index of the invoice at the current date, asked once per index
                              LEFT JOIN LATERAL (SELECT KARVO_FIN.VALOR_INDICE(N.CODIGO_INDICE, DATE_TRUNC('day', LOCALTIMESTAMP(0))) VALOR
                                                  WHERE :VALOR = 0 OFFSET 0) IX ON TRUE
                             WHERE ((:ADMATERIAL = 1 AND M.TIPO_MATERIAL = 'M') OR (:ADSERVICO = 1 AND M.TIPO_MATERIAL = 'S'))
                               AND I.APLICACAO_DIRETA = 1
                               AND N.DATA_ENTRADA >= CAST(:DATA_INICIAL AS DATE) AND N.DATA_ENTRADA < CAST(:DATA_FINAL AS DATE) + 1
                               AND (CASE WHEN :CODIGO_MATERIAL = 0 THEN M.CODIGO_MATERIAL IS NOT NULL ELSE M.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC) END)
                               AND (CASE WHEN :CODIGO_ALMOXARIFADO = 0 THEN I.CODIGO_ALMOXARIFADO IS NOT NULL ELSE I.CODIGO_ALMOXARIFADO = CAST(:CODIGO_ALMOXARIFADO AS NUMERIC) END)
                               AND (CASE WHEN :CODIGO_FAMILIA = 0 THEN M.CODIGO_FAMILIA IS NOT NULL ELSE M.CODIGO_FAMILIA = CAST(:CODIGO_FAMILIA AS NUMERIC) END)
                               AND (CASE WHEN :CODIGO_GRUPO = 0 THEN M.CODIGO_GRUPO IS NOT NULL ELSE M.CODIGO_GRUPO = CAST(:CODIGO_GRUPO AS NUMERIC) END)
                               AND (CASE WHEN :CODIGO_EMPRESA = 0 THEN A.CODIGO_EMPRESA IS NOT NULL ELSE A.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS NUMERIC) END)
                           ) V
                     WHERE (CASE WHEN :VALOR = 0 THEN V.VALOR ELSE V.QUANTIDADE END) IS NOT NULL   -- a value at last purchase is null only with its quantity
                       AND (:TODOS_OBJ_CUSTO = 1
                              OR (:TODOS_OBJ_CUSTO = 0
                                  AND V.CODIGO_OBJETO_CUSTO = ANY (ARRAY(   -- membership in the list; as an array the server can look the codes up by index
                                      WITH RECURSIVE ARVORE (CODIGO_OBJETO_CUSTO) AS (
                                        SELECT OB1.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB1
                                         WHERE :INCLUIR_FILHOS = 'S'
                                           AND OB1.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                        UNION
                                        SELECT OB2.CODIGO_OBJETO_CUSTO
                                          FROM KARVO_GER.OBJETO_CUSTO OB2
                                          JOIN ARVORE P ON OB2.CODIGO_OBJETO_CUSTO_PAI = P.CODIGO_OBJETO_CUSTO)
                                      SELECT OB3.CODIGO_OBJETO_CUSTO
                                        FROM KARVO_GER.OBJETO_CUSTO OB3
                                       WHERE :INCLUIR_FILHOS = 'N'
                                         AND OB3.CODIGO_OBJETO_CUSTO IN (SELECT NUMERO FROM KARVO.CLAUSULA_IN WHERE CHAVE = 1)
                                      UNION ALL
                                      SELECT ARVORE.CODIGO_OBJETO_CUSTO FROM ARVORE))))
                       ) REL

              -- value at last purchase: the last purchase of every material up to the end of
              -- the period, read once (what KARVO_MAT.F_VALOR_ULTIMA_ENTRADA gives per material)
              LEFT JOIN (SELECT U.CODIGO_MATERIAL, U.VALOR_UNITARIO
                           FROM KARVO_MAT.ULTIMAS_ENTRADAS(CAST(:DATA_FINAL AS DATE)) U
                          WHERE :VALOR <> 0
                            -- only the material asked for, when one is (no other reaches REL)
                            AND (CASE WHEN :CODIGO_MATERIAL = 0 THEN TRUE
                                      ELSE U.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC) END)) UE
                     ON UE.CODIGO_MATERIAL = REL.BASE_MATERIAL
               ) Z
         GROUP BY Z.TIPO, Z.DOCUMENTO, Z.USUARIO, Z.CODIGO_OBJETO_CUSTO, Z.CODIGO_EMPENHO, Z.CODIGO_FAMILIA, Z.CODIGO_MATERIAL
        HAVING SUM(Z.QUANTIDADE) <> 0   -- groups of quantity 0 are left out before the average is taken
       ) W
  -- descriptions joined after the grouping, which runs on codes: a code and its
  -- description go together, so the groups are the same and the hash table small
  JOIN (SELECT OB.CODIGO_OBJETO_CUSTO, OB.CODIGO_OBJETO_CUSTO || ' - ' || OB.DESCRICAO DESC_OBJETO_CUSTO, OB.CLASSIFICACAO
          FROM KARVO_GER.OBJETO_CUSTO OB OFFSET 0) OD ON OD.CODIGO_OBJETO_CUSTO = W.CODIGO_OBJETO_CUSTO
  LEFT JOIN KARVO_MAT.FAMILIA FD ON FD.CODIGO_FAMILIA = W.CODIGO_FAMILIA
  LEFT JOIN KARVO_MAT.MATERIAL MD ON MD.CODIGO_MATERIAL = W.CODIGO_MATERIAL
  LEFT JOIN KARVO_GER.EMPENHO E ON E.CODIGO_EMPENHO = W.CODIGO_EMPENHO
 ORDER BY W.CODIGO_OBJETO_CUSTO NULLS LAST,
          W.CODIGO_FAMILIA NULLS LAST,
          W.TIPO COLLATE "C" NULLS LAST,
          W.DOCUMENTO COLLATE "C" NULLS LAST,
          W.CODIGO_MATERIAL NULLS LAST,
          -- rows the order above leaves tied, in one order whatever the plan
          W.USUARIO COLLATE "C" NULLS LAST,
          W.CODIGO_EMPENHO NULLS LAST
