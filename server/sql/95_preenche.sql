-- What the triggers keep, filled from the purchases already there: the
-- invoice's copies on the items whose copies are not right (our item triggers
-- held back meanwhile: the running sums are built from scratch after).
ALTER TABLE karvo_mat.item_entrada DISABLE TRIGGER item_entrada_da_nota, DISABLE TRIGGER itens_entrada_alterados;
UPDATE karvo_mat.item_entrada i
   SET data_entrada = n.data_entrada, codigo_empresa_nota = n.codigo_empresa
  FROM karvo_mat.nota_entrada n
 WHERE n.sequencial_nota_entrada = i.sequencial_nota_entrada
   AND (i.data_entrada IS DISTINCT FROM n.data_entrada OR i.codigo_empresa_nota IS DISTINCT FROM n.codigo_empresa);
UPDATE karvo_mat.item_entrada i
   SET data_entrada = NULL, codigo_empresa_nota = NULL
 WHERE (i.data_entrada IS NOT NULL OR i.codigo_empresa_nota IS NOT NULL)
   AND NOT EXISTS (SELECT 1 FROM karvo_mat.nota_entrada n WHERE n.sequencial_nota_entrada = i.sequencial_nota_entrada);
ALTER TABLE karvo_mat.item_entrada ENABLE TRIGGER item_entrada_da_nota, ENABLE TRIGGER itens_entrada_alterados;
DELETE FROM karvo_mat.item_entrada_copia_pendente;
DO $$ BEGIN PERFORM karvo_mat.refaz_custo_medio(); END $$;
