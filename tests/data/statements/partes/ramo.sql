'R' TIPO,
{{chaves}}
   Q * {{valor}} VALOR
  FROM {{tabela}}
