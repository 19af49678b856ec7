-- direct application of invoice items
SELECT 'A' TIPO,
       V.DOCUMENTO DOCUMENTO,
       V.USUARIO USUARIO,
{{chaves}}
       CASE WHEN :VALOR = 0 THEN CASE WHEN :EXIBE_MATERIAL = 1 THEN V.CODIGO_MATERIAL ELSE NULL END ELSE V.CODIGO_MATERIAL END CODIGO_MATERIAL,
       V.QUANTIDADE QUANTIDADE,
       V.VALOR VALOR,
       V.QUANTIDADE BASE_QUANTIDADE,
       V.CODIGO_MATERIAL BASE_MATERIAL,
       {{valor_local}} BASE_VALOR_LOCAL   -- a value the statement looks up for direct applications alone
  FROM (
{{notas}}
       ) V
{{busca_local}}
 WHERE (CASE WHEN :VALOR = 0 THEN V.VALOR ELSE V.QUANTIDADE END) IS NOT NULL   -- a value at last purchase is null only with its quantity
   -- @include filtro_objetos_custo.sql coluna=V.CODIGO_OBJETO_CUSTO
