-- What the application role may read of the ERP's tables. The loading user owns
-- them; the module's installer grants what the role needs of the module's objects.

GRANT USAGE ON SCHEMA karvo, karvo_mat, karvo_ger, karvo_ven, karvo_fis, karvo_fin TO karvo_user;

GRANT SELECT ON ALL TABLES IN SCHEMA karvo_mat, karvo_ger, karvo_ven, karvo_fis, karvo_fin TO karvo_user;
GRANT SELECT ON karvo.config_karvo, karvo.usuario_empresa, karvo.mensagem_erro TO karvo_user;
