-- The last purchase of a material by a date (karvo_mat.ultimas_entradas and
-- f_valor_ultima_entrada), and by company and warehouse (ultima_entrada_local):
-- one descent from the date backwards, the value read from the index.
CREATE INDEX item_entrada_ultima_ix      ON karvo_mat.item_entrada
  (codigo_material, data_entrada, sequencial_nota_entrada, item)
  INCLUDE (valor_unitario, aplicacao_direta, codigo_almoxarifado, codigo_empresa_nota);
CREATE INDEX item_entrada_ultima_local_ix ON karvo_mat.item_entrada
  (codigo_material, codigo_empresa_nota, codigo_almoxarifado, data_entrada, sequencial_nota_entrada, item)
  INCLUDE (valor_unitario);

-- What the application role needs. The loading user owns the objects.

GRANT USAGE ON SCHEMA karvo, karvo_mat, karvo_ger, karvo_ven, karvo_fis, karvo_fin,
                      pkg_karvo, pkg_erro, pkg_inconsistencia_contabil TO karvo_user;

GRANT SELECT ON ALL TABLES IN SCHEMA karvo_mat, karvo_ger, karvo_ven, karvo_fis, karvo_fin TO karvo_user;
GRANT SELECT ON karvo.config_karvo, karvo.usuario_empresa, karvo.mensagem_erro TO karvo_user;
GRANT SELECT, INSERT, DELETE ON karvo.karvo_session TO karvo_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON karvo.clausula_in TO karvo_user;
GRANT SELECT, INSERT, DELETE ON karvo_fis.inconsistencia_contabilizacao TO karvo_user;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA karvo, karvo_mat, karvo_fin,
                 pkg_karvo, pkg_erro, pkg_inconsistencia_contabil TO karvo_user;
GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA karvo, pkg_inconsistencia_contabil TO karvo_user;
