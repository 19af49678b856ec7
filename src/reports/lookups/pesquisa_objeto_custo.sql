select /*PRG# 7823*/ codigo_objeto_custo AS "Código", descricao AS "Descrição"
  from karvo_ger.objeto_custo
