SELECT codigo_grupo AS "Código", nome AS "Descrição"
  FROM karvo_mat.grupo
 WHERE codigo_familia = {{CODIGO_FAMILIA}}
UNION ALL
SELECT 0, '<Todos>'
ORDER BY 1
