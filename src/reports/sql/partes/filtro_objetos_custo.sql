-- The staged cost objects: key 1 of the scratch list, or, on a session that
-- cannot write, the codes themselves in LISTA_OBJ_CUSTO (NULL otherwise).
AND (:TODOS_OBJ_CUSTO = 1
       OR (:TODOS_OBJ_CUSTO = 0
           AND {{coluna}} = ANY (ARRAY(   -- membership in the list; as an array the server can look the codes up by index
               WITH RECURSIVE
               -- the codes as listed, put in where they are read, so each use plans as it would written out
               LISTA (CODIGO_OBJETO_CUSTO) AS NOT MATERIALIZED (
                 SELECT NUMERO FROM KARVO.CLAUSULA_IN
                  WHERE CHAVE = 1 AND CAST(:LISTA_OBJ_CUSTO AS NUMERIC[]) IS NULL
                 UNION ALL
                 SELECT UNNEST(CAST(:LISTA_OBJ_CUSTO AS NUMERIC[]))),
               ARVORE (CODIGO_OBJETO_CUSTO) AS (
                 SELECT OB1.CODIGO_OBJETO_CUSTO
                   FROM KARVO_GER.OBJETO_CUSTO OB1
                  WHERE :INCLUIR_FILHOS = 'S'
                    AND OB1.CODIGO_OBJETO_CUSTO IN (SELECT CODIGO_OBJETO_CUSTO FROM LISTA)
                 UNION
                 SELECT OB2.CODIGO_OBJETO_CUSTO
                   FROM KARVO_GER.OBJETO_CUSTO OB2
                   JOIN ARVORE P ON OB2.CODIGO_OBJETO_CUSTO_PAI = P.CODIGO_OBJETO_CUSTO)
               SELECT OB3.CODIGO_OBJETO_CUSTO
                 FROM KARVO_GER.OBJETO_CUSTO OB3
                WHERE :INCLUIR_FILHOS = 'N'
                  AND OB3.CODIGO_OBJETO_CUSTO IN (SELECT CODIGO_OBJETO_CUSTO FROM LISTA)
               UNION ALL
               SELECT ARVORE.CODIGO_OBJETO_CUSTO FROM ARVORE))))
