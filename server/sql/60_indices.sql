-- The last purchase of a material by a date (karvo_mat.ultimas_entradas and
-- f_valor_ultima_entrada), and by company and warehouse (ultima_entrada_local):
-- one descent from the date backwards, the value read from the index.
CREATE INDEX IF NOT EXISTS item_entrada_ultima_ix ON karvo_mat.item_entrada
  (codigo_material, data_entrada, sequencial_nota_entrada, item)
  INCLUDE (valor_unitario, aplicacao_direta, codigo_almoxarifado, codigo_empresa_nota);
CREATE INDEX IF NOT EXISTS item_entrada_ultima_local_ix ON karvo_mat.item_entrada
  (codigo_material, codigo_empresa_nota, codigo_almoxarifado, data_entrada, sequencial_nota_entrada, item)
  INCLUDE (valor_unitario);
