-- Installs or upgrades the report module's server objects in the ERP's
-- database, in one transaction (psql --single-transaction -v ON_ERROR_STOP=1):
-- it refuses with nothing changed when the ERP's objects or the role's rights
-- are missing, does nothing when this version is already installed, and
-- otherwise leaves the objects exactly as a fresh installation of this version
-- would, whatever earlier version (1.0 had no record of its own) was there.
\set ON_ERROR_STOP on
\set versao '1.3'
SET client_min_messages = warning;
-- Names the scripts leave unqualified are types and built-in functions.
SET search_path = pg_catalog, pg_temp;

\ir 00_verifica.sql

SELECT pg_catalog.to_regclass('karvo.consumo_relatorio_versao') IS NOT NULL AS tem_registro \gset
\if :tem_registro
  SELECT coalesce((SELECT v.versao FROM karvo.consumo_relatorio_versao v LIMIT 1), '') AS instalada \gset
\else
  \set instalada ''
\endif
SELECT :'instalada' = :'versao' AS em_dia,
       :'instalada' <> '' AND pg_catalog.string_to_array(:'instalada', '.')::int[]
                              > pg_catalog.string_to_array(:'versao', '.')::int[] AS mais_nova
\gset
\if :mais_nova
  DO $$ BEGIN RAISE EXCEPTION 'Instalação recusada: o banco já tem uma versão mais nova dos objetos do relatório.'; END $$;
\elif :em_dia
  \echo 'Os objetos do relatório já estão na versão' :versao '- nada a fazer.'
\else
  -- Writers of the purchases wait while the copies and the running sums are
  -- filled, so that none of their writes is missed.
  LOCK TABLE karvo_mat.nota_entrada, karvo_mat.item_entrada, karvo_mat.almoxarifado IN SHARE ROW EXCLUSIVE MODE;
  \ir 20_sessao.sql
  \ir 30_rotinas.sql
  CREATE TABLE IF NOT EXISTS karvo.consumo_relatorio_versao (
    versao      text NOT NULL,
    instalada_em timestamptz NOT NULL DEFAULT now()
  );
  \ir 40_compras.sql
  \ir 50_valores.sql
  \ir 60_indices.sql
  \ir 80_permissoes.sql
  \ir 90_versoes_anteriores.sql
  \ir 95_preenche.sql
  DELETE FROM karvo.consumo_relatorio_versao;
  INSERT INTO karvo.consumo_relatorio_versao (versao) VALUES (:'versao');
  \echo 'Objetos do relatório instalados na versão' :versao
\endif
