-- Companies the user may see, for the company selector: code 0 first for all
-- of them; the code is shown in two digits after a sign blank, and a code that
-- does not fit the two digits shows as "###".
SELECT 0 AS "CODIGO_EMPRESA",
       ' <Todas>' AS "RAZAO_SOCIAL"
UNION ALL
SELECT EMPRESA.CODIGO_EMPRESA,
       '(' || CASE WHEN TO_CHAR(EMPRESA.CODIGO_EMPRESA, '00') LIKE '%#%' THEN '###'
                   ELSE TO_CHAR(EMPRESA.CODIGO_EMPRESA, '00') END
           || ') ' || EMPRESA.RAZAO_SOCIAL
  FROM KARVO_FIS.EMPRESA
 WHERE KARVO.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1
 ORDER BY 1
