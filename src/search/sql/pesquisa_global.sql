SELECT * FROM (
{{instrucao}}
)
/* Clausula WHERE */
/* Clausula ORDER BY */
