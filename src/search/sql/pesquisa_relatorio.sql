SELECT T.*  FROM (
{{instrucao}}
) T 
/* Clausula WHERE */
/* Clausula ORDER BY */
