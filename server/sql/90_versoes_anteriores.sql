-- What version 1.0 had and this one has not: its running sums were built again
-- from a material's whole history on every write. No CASCADE: an object of the
-- ERP that still uses one of these stops the installation instead.
DROP TRIGGER IF EXISTS itens_entrada_inseridos ON karvo_mat.item_entrada;
DROP FUNCTION IF EXISTS karvo_mat.custo_medio_recalculado_todo();
DROP FUNCTION IF EXISTS karvo_mat.recalcula_custo_medio_almoxarifados(numeric[]);
DROP FUNCTION IF EXISTS karvo_mat.recalcula_custo_medio(numeric[]);
DROP FUNCTION IF EXISTS karvo_mat.notas_entrada_nos_itens(numeric[]);
