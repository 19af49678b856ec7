-- Removes the report module's server objects from the ERP's database, in one
-- transaction: the session rows, the scratch list and the inconsistency lists
-- with their rows, the routines, the running sums, the triggers and the copies
-- on the purchase items. The ERP's own tables and rows stay. No CASCADE: an
-- object of the ERP that still uses one of these stops the removal.
\set ON_ERROR_STOP on
SET client_min_messages = warning;
SET search_path = pg_catalog, pg_temp;

DROP TRIGGER IF EXISTS item_entrada_da_nota ON karvo_mat.item_entrada;
DROP TRIGGER IF EXISTS item_entrada_inserido ON karvo_mat.item_entrada;
DROP TRIGGER IF EXISTS itens_entrada_alterados ON karvo_mat.item_entrada;
DROP TRIGGER IF EXISTS itens_entrada_removidos ON karvo_mat.item_entrada;
DROP TRIGGER IF EXISTS itens_entrada_esvaziados ON karvo_mat.item_entrada;
DROP TRIGGER IF EXISTS notas_entrada_inseridas ON karvo_mat.nota_entrada;
DROP TRIGGER IF EXISTS notas_entrada_alteradas ON karvo_mat.nota_entrada;
DROP TRIGGER IF EXISTS notas_entrada_removidas ON karvo_mat.nota_entrada;
DROP TRIGGER IF EXISTS notas_entrada_esvaziadas ON karvo_mat.nota_entrada;
DROP TRIGGER IF EXISTS almoxarifados_inseridos ON karvo_mat.almoxarifado;
DROP TRIGGER IF EXISTS almoxarifados_alterados ON karvo_mat.almoxarifado;
DROP TRIGGER IF EXISTS almoxarifados_removidos ON karvo_mat.almoxarifado;
DROP TRIGGER IF EXISTS almoxarifados_esvaziados ON karvo_mat.almoxarifado;

DROP FUNCTION IF EXISTS karvo_mat.item_entrada_da_nota(), karvo_mat.notas_entrada_mudaram(),
  karvo_mat.notas_entrada_esvaziadas(), karvo_mat.item_entrada_inserido(), karvo_mat.itens_entrada_mudaram(), karvo_mat.almoxarifados_mudaram(),
  karvo_mat.custo_medio_refeito(), karvo_mat.consolida_custo_medio(), karvo_mat.refaz_custo_medio(),
  karvo_mat.toma_copias_pendentes(), karvo_mat.ultima_entrada(numeric, timestamp),
  karvo_mat.soma_custo_medio(numeric[], numeric[], date[], numeric[], numeric[], numeric[]),
  karvo_mat.custo_medio(numeric, timestamp, numeric),
  karvo_mat.f_valor_ultima_entrada(numeric, timestamp, numeric, numeric, text),
  karvo_mat.f_valor_ultima_entrada(numeric, timestamp),
  karvo_mat.ultimas_entradas(timestamp),
  karvo_mat.ultima_entrada_local(numeric, numeric, numeric, timestamp),
  karvo_fin.valor_indice(numeric, timestamp);
\ir 90_versoes_anteriores.sql
DROP VIEW IF EXISTS karvo_mat.item_entrada_pela_nota;
DROP TABLE IF EXISTS karvo_mat.custo_medio_acumulado, karvo_mat.custo_medio_pendente,
  karvo_mat.item_entrada_copia_pendente;
DROP INDEX IF EXISTS karvo_mat.item_entrada_ultima_ix, karvo_mat.item_entrada_ultima_local_ix,
  karvo_mat.item_requisicao_periodo_ix, karvo_mat.requisicao_cabecalho_ix;
ALTER TABLE karvo_mat.item_entrada DROP COLUMN IF EXISTS data_entrada, DROP COLUMN IF EXISTS codigo_empresa_nota;

DROP VIEW IF EXISTS karvo.clausula_in, karvo.karvo_session, karvo_fis.inconsistencia_contabilizacao;
DROP TABLE IF EXISTS karvo.clausula_in_sessao, karvo.karvo_session_sessao, karvo.limpeza_sessao,
  karvo_fis.inconsistencia_contabilizacao_sessao;
DROP PROCEDURE IF EXISTS pkg_inconsistencia_contabil.grava_inconsistencia(),
  pkg_inconsistencia_contabil.zera_inconsistencia(), karvo.set_nls_parameters();
DROP FUNCTION IF EXISTS pkg_inconsistencia_contabil.limpa_sessoes_encerradas(),
  pkg_karvo.set_empresa(numeric), pkg_karvo.get_empresa(), pkg_erro.mensagem_erro(text),
  karvo.permissao_empresa(numeric), karvo.sessao_da_linha(), karvo.limpa_sessoes_encerradas(),
  karvo.sessao_atual(), karvo.id_sessao(integer, timestamptz);
-- The package schemas go when nothing else lives in them.
DO $$
DECLARE
  v_esquema text;
BEGIN
  FOREACH v_esquema IN ARRAY ARRAY['pkg_karvo', 'pkg_erro', 'pkg_inconsistencia_contabil'] LOOP
    BEGIN
      EXECUTE pg_catalog.format('DROP SCHEMA IF EXISTS %I', v_esquema);
    EXCEPTION WHEN dependent_objects_still_exist THEN
      NULL;
    END;
  END LOOP;
END
$$;
DROP TABLE IF EXISTS karvo.consumo_relatorio_versao;
\echo 'Objetos do relatório removidos.'
