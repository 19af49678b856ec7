-- Rights on the module's objects, the same whatever an earlier version granted:
-- nobody but the owner keeps a right that is not named here. The ERP's
-- application role karvo_user reads and writes the session's own rows through
-- the views (never the tables behind them), reads the running sums and calls
-- the routines the module calls. Nobody calls the trigger functions or the
-- routines that write the running sums; the triggers run them with the owner's
-- rights for whoever may write the purchase tables.

REVOKE ALL ON karvo.karvo_session_sessao, karvo.clausula_in_sessao, karvo.limpeza_sessao,
              karvo_fis.inconsistencia_contabilizacao_sessao,
              karvo.karvo_session, karvo.clausula_in, karvo_fis.inconsistencia_contabilizacao,
              karvo_mat.custo_medio_acumulado, karvo_mat.custo_medio_pendente,
              karvo_mat.item_entrada_copia_pendente, karvo_mat.item_entrada_pela_nota,
              karvo.consumo_relatorio_versao
  FROM PUBLIC, karvo_user;
REVOKE ALL ON SCHEMA pkg_karvo, pkg_erro, pkg_inconsistencia_contabil FROM PUBLIC, karvo_user;
REVOKE ALL ON ALL ROUTINES IN SCHEMA pkg_karvo, pkg_erro, pkg_inconsistencia_contabil FROM PUBLIC, karvo_user;
REVOKE ALL ON FUNCTION
    karvo.id_sessao(integer, timestamptz), karvo.sessao_atual(), karvo.limpa_sessoes_encerradas(),
    karvo.sessao_da_linha(), karvo.permissao_empresa(numeric),
    karvo_mat.item_entrada_da_nota(), karvo_mat.notas_entrada_mudaram(), karvo_mat.notas_entrada_esvaziadas(),
    karvo_mat.soma_custo_medio(numeric[], numeric[], date[], numeric[], numeric[], numeric[]),
    karvo_mat.refaz_custo_medio(), karvo_mat.consolida_custo_medio(), karvo_mat.toma_copias_pendentes(),
    karvo_mat.item_entrada_inserido(), karvo_mat.itens_entrada_mudaram(), karvo_mat.almoxarifados_mudaram(), karvo_mat.custo_medio_refeito(),
    karvo_mat.custo_medio(numeric, timestamp, numeric),
    karvo_mat.f_valor_ultima_entrada(numeric, timestamp, numeric, numeric, text),
    karvo_mat.f_valor_ultima_entrada(numeric, timestamp),
    karvo_mat.ultima_entrada(numeric, timestamp),
    karvo_mat.ultimas_entradas(timestamp),
    karvo_mat.ultima_entrada_local(numeric, numeric, numeric, timestamp),
    karvo_fin.valor_indice(numeric, timestamp)
  FROM PUBLIC, karvo_user;
REVOKE ALL ON PROCEDURE karvo.set_nls_parameters() FROM PUBLIC, karvo_user;

GRANT USAGE ON SCHEMA pkg_karvo, pkg_erro, pkg_inconsistencia_contabil TO karvo_user;

GRANT SELECT, INSERT, DELETE ON karvo.karvo_session TO karvo_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON karvo.clausula_in TO karvo_user;
GRANT SELECT, INSERT, DELETE ON karvo_fis.inconsistencia_contabilizacao TO karvo_user;
GRANT SELECT ON karvo_mat.custo_medio_acumulado, karvo_mat.custo_medio_pendente,
                karvo_mat.item_entrada_copia_pendente, karvo_mat.item_entrada_pela_nota TO karvo_user;

-- The session views and the defaults of their session column call these with
-- the caller's rights.
GRANT EXECUTE ON FUNCTION karvo.sessao_atual(), karvo.sessao_da_linha() TO karvo_user;
GRANT EXECUTE ON PROCEDURE karvo.set_nls_parameters() TO karvo_user;
GRANT EXECUTE ON FUNCTION pkg_karvo.set_empresa(numeric), pkg_karvo.get_empresa(),
                          karvo.permissao_empresa(numeric), pkg_erro.mensagem_erro(text),
                          pkg_inconsistencia_contabil.limpa_sessoes_encerradas()
  TO karvo_user;
GRANT EXECUTE ON PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia(),
                           pkg_inconsistencia_contabil.zera_inconsistencia() TO karvo_user;
GRANT EXECUTE ON FUNCTION
    karvo_mat.custo_medio(numeric, timestamp, numeric),
    karvo_mat.f_valor_ultima_entrada(numeric, timestamp, numeric, numeric, text),
    karvo_mat.f_valor_ultima_entrada(numeric, timestamp),
    karvo_mat.ultima_entrada(numeric, timestamp),
    karvo_mat.ultimas_entradas(timestamp),
    karvo_mat.ultima_entrada_local(numeric, numeric, numeric, timestamp),
    karvo_fin.valor_indice(numeric, timestamp)
  TO karvo_user;
