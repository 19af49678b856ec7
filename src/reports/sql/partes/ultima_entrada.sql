-- value at last purchase: the last purchase of every material up to the end of
-- the period, read once (what KARVO_MAT.F_VALOR_ULTIMA_ENTRADA gives per material)
LEFT JOIN (SELECT U.CODIGO_MATERIAL, U.VALOR_UNITARIO
             FROM KARVO_MAT.ULTIMAS_ENTRADAS(CAST(:DATA_FINAL AS DATE)) U
            WHERE :VALOR <> 0
              -- only the material asked for, when one is (no other reaches REL)
              AND (CASE WHEN :CODIGO_MATERIAL = 0 THEN TRUE
                        ELSE U.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC) END)) UE
       ON UE.CODIGO_MATERIAL = REL.BASE_MATERIAL
