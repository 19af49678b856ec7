SELECT * FROM (
{{instrucao}}
) T
/* Clausula WHERE */
/* Clausula ORDER BY */
