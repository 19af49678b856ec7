-- The last purchase of a material by a date (karvo_mat.ultimas_entradas and
-- f_valor_ultima_entrada), and by company and warehouse (ultima_entrada_local):
-- one descent from the date backwards, the value read from the index.
CREATE INDEX IF NOT EXISTS item_entrada_ultima_ix ON karvo_mat.item_entrada
  (codigo_material, data_entrada, sequencial_nota_entrada, item)
  INCLUDE (valor_unitario, aplicacao_direta, codigo_almoxarifado, codigo_empresa_nota);
CREATE INDEX IF NOT EXISTS item_entrada_ultima_local_ix ON karvo_mat.item_entrada
  (codigo_material, codigo_empresa_nota, codigo_almoxarifado, data_entrada, sequencial_nota_entrada, item)
  INCLUDE (valor_unitario);
-- A month's material requisition items by date, read from the index alone: the
-- rows of a period are next to each other whatever the table's order and however
-- long the history, so the period's cost does not grow with the years before it.
CREATE INDEX IF NOT EXISTS item_requisicao_periodo_ix ON karvo_mat.item_requisicao (data_atendimento)
  INCLUDE (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, codigo_objeto_custo,
           quantidade_retirada, valor_unitario, codigo_empenho, sequencial_material);
-- The requisition headers of those items, looked up from the index alone.
CREATE INDEX IF NOT EXISTS requisicao_cabecalho_ix ON karvo_mat.requisicao (ano_requisicao, numero_requisicao)
  INCLUDE (codigo_tipo_movimentacao, documento, solicitante, usuario_criacao);
