-- Indexes for the ERP's usual access paths: movements by date, by material and
-- by cost object; ledger and header links; purchases by material.

CREATE INDEX item_requisicao_data_ix     ON karvo_mat.item_requisicao (data_atendimento);
CREATE INDEX item_requisicao_mat_ix      ON karvo_mat.item_requisicao (codigo_material, data_atendimento);
CREATE INDEX item_requisicao_oc_ix       ON karvo_mat.item_requisicao (codigo_objeto_custo, data_atendimento);
CREATE INDEX item_requisicao_seq_ix      ON karvo_mat.item_requisicao (sequencial_material);

CREATE INDEX devolucao_data_ix           ON karvo_mat.devolucao (data);
CREATE INDEX item_devolucao_mat_ix       ON karvo_mat.item_devolucao (codigo_material);
CREATE INDEX item_devolucao_oc_ix        ON karvo_mat.item_devolucao (codigo_objeto_custo);

CREATE INDEX requisicao_produto_data_ix  ON karvo_ven.requisicao_produto (data_movimento);
CREATE INDEX req_produto_item_prod_ix    ON karvo_ven.requisicao_produto_item (sequencial_produto);
CREATE INDEX req_produto_item_oc_ix      ON karvo_ven.requisicao_produto_item (codigo_objeto_custo);
CREATE INDEX produto_material_ix         ON karvo_ven.produto (codigo_material);

CREATE INDEX conta_corrente_est_mat_ix   ON karvo_mat.conta_corrente_estoque (codigo_material, data_movimento);

CREATE INDEX nota_entrada_data_ix        ON karvo_mat.nota_entrada (data_entrada);
CREATE INDEX oc_item_entrada_ix          ON karvo_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado);
CREATE INDEX oc_item_entrada_oc_ix       ON karvo_mat.objeto_custo_item_entrada (codigo_objeto_custo);

CREATE INDEX material_familia_ix         ON karvo_mat.material (codigo_familia);
CREATE INDEX material_grupo_ix           ON karvo_mat.material (codigo_grupo);
CREATE INDEX grupo_familia_ix            ON karvo_mat.grupo (codigo_familia);
CREATE INDEX almoxarifado_empresa_ix     ON karvo_mat.almoxarifado (codigo_empresa);
CREATE INDEX objeto_custo_pai_ix         ON karvo_ger.objeto_custo (codigo_objeto_custo_pai);
