SELECT codigo_familia AS "Código", nome AS "Descrição"
  FROM karvo_mat.familia
UNION ALL
SELECT 0, '<Todos>'
ORDER BY 1
