-- Refuses, before anything changes, a database without the ERP's objects that
-- the module needs, or a role that cannot install the module's objects.
DO $$
DECLARE
  v_faltam text;
  v_tabela text;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'karvo_user') THEN
    RAISE EXCEPTION 'Instalação recusada: o papel karvo_user do ERP não existe neste servidor.';
  END IF;
  SELECT pg_catalog.string_agg(s, ', ' ORDER BY s) INTO v_faltam
    FROM pg_catalog.unnest(ARRAY['karvo', 'karvo_mat', 'karvo_ger', 'karvo_ven', 'karvo_fis', 'karvo_fin']) s
   WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n WHERE n.nspname = s);
  IF v_faltam IS NOT NULL THEN
    RAISE EXCEPTION 'Instalação recusada: faltam os esquemas do ERP %.', v_faltam;
  END IF;
  SELECT pg_catalog.string_agg(s, ', ' ORDER BY s) INTO v_faltam
    FROM pg_catalog.unnest(ARRAY['karvo', 'karvo_mat', 'karvo_fis', 'karvo_fin']) s
   WHERE NOT pg_catalog.has_schema_privilege(s, 'USAGE, CREATE');
  IF v_faltam IS NOT NULL THEN
    RAISE EXCEPTION 'Instalação recusada: o papel % não pode criar objetos nos esquemas %.', current_user, v_faltam;
  END IF;
  SELECT pg_catalog.string_agg(t, ', ' ORDER BY t) INTO v_faltam
    FROM pg_catalog.unnest(ARRAY['karvo.usuario_empresa', 'karvo.mensagem_erro', 'karvo.config_karvo',
                                 'karvo_fis.empresa', 'karvo_fis.contabilizacao_pendente',
                                 'karvo_fin.valor_indice_diario', 'karvo_mat.nota_entrada',
                                 'karvo_mat.item_entrada', 'karvo_mat.almoxarifado',
                                 'karvo_mat.requisicao', 'karvo_mat.item_requisicao']) t
   WHERE pg_catalog.to_regclass(t) IS NULL;
  IF v_faltam IS NOT NULL THEN
    RAISE EXCEPTION 'Instalação recusada: faltam as tabelas do ERP %.', v_faltam;
  END IF;

  -- Columns, triggers or indexes are added to these tables: their owner's work.
  FOREACH v_tabela IN ARRAY ARRAY['karvo_mat.nota_entrada', 'karvo_mat.item_entrada', 'karvo_mat.almoxarifado',
                                  'karvo_mat.requisicao', 'karvo_mat.item_requisicao'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c
                    WHERE c.oid = pg_catalog.to_regclass(v_tabela)
                      AND pg_catalog.pg_has_role(current_user, c.relowner, 'USAGE')) THEN
      RAISE EXCEPTION 'Instalação recusada: o papel % não é dono da tabela %.', current_user, v_tabela;
    END IF;
  END LOOP;
  IF EXISTS (SELECT 1 FROM pg_catalog.unnest(ARRAY['pkg_karvo', 'pkg_erro', 'pkg_inconsistencia_contabil']) s
              WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n WHERE n.nspname = s))
     AND NOT pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE') THEN
    RAISE EXCEPTION 'Instalação recusada: o papel % não pode criar esquemas no banco %.',
      current_user, pg_catalog.current_database();
  END IF;
  -- The session id is read from every backend's record: the owner of the
  -- routines that read it must see them all.
  IF NOT (SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = current_user)
     AND NOT pg_catalog.pg_has_role(current_user, 'pg_read_all_stats', 'USAGE') THEN
    RAISE EXCEPTION 'Instalação recusada: o papel % precisa ser membro de pg_read_all_stats.', current_user;
  END IF;
END
$$;
