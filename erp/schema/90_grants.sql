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
