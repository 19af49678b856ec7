-- Routines that every form of the module calls: language settings and current
-- company of an ERP session, the company permission, the error text, and the
-- accounting inconsistencies of a failed posting. They run with the caller's
-- rights, except the purge of ended sessions' inconsistency lists.

CREATE SCHEMA IF NOT EXISTS pkg_karvo;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

-- National-language settings of an ERP session: dates typed day first
-- ('25/12/2026' is 25 December), dates shown as ISO. Numbers always use the
-- point as decimal separator in PostgreSQL, so nothing is needed for them.
CREATE OR REPLACE PROCEDURE karvo.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_catalog.set_config('DateStyle', 'ISO, DMY', false);
  PERFORM pg_catalog.set_config('karvo.nls_language', 'BRAZILIAN PORTUGUESE', false);
  PERFORM pg_catalog.set_config('karvo.nls_territory', 'BRAZIL', false);
END
$$;

-- Current company of the session, kept in the setting karvo.empresa.
CREATE OR REPLACE FUNCTION pkg_karvo.set_empresa(p_codigo_empresa numeric)
RETURNS void LANGUAGE sql AS $$
  SELECT pg_catalog.set_config('karvo.empresa', coalesce(p_codigo_empresa::pg_catalog.text, ''), false);
  SELECT NULL::void;
$$;

-- NULL when no company was set in this session.
CREATE OR REPLACE FUNCTION pkg_karvo.get_empresa()
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT nullif(pg_catalog.current_setting('karvo.empresa', true), '')::pg_catalog.numeric;
$$;

-- 1 when the login user of the session may see the company, else 0.
-- session_user, not current_user: after SET ROLE karvo_user current_user is the
-- role, while the ERP user is the login.
CREATE OR REPLACE FUNCTION karvo.permissao_empresa(p_codigo_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM karvo.usuario_empresa u
            WHERE u.usuario = session_user
              AND (u.codigo_empresa IS NULL OR u.codigo_empresa = p_codigo_empresa))
         THEN 1 ELSE 0 END;
$$;

-- User text for a server message: the text of the first pattern (lowest ordem)
-- that the message matches with LIKE; the message itself when none matches.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(
           (SELECT m.mensagem FROM karvo.mensagem_erro m
             WHERE p_mensagem LIKE m.padrao
             ORDER BY m.ordem LIMIT 1),
           p_mensagem);
$$;

-- ------------------------------------------------ accounting inconsistencies
-- The list belongs to the database session that recorded it, as a global
-- temporary table keeps its rows: two users whose postings fail at the same
-- time each see and clear only their own list. The base table carries the
-- session id; karvo_fis.inconsistencia_contabilizacao (a view) shows the
-- session's own rows, and INSERT and DELETE through it reach the base table.
CREATE TABLE IF NOT EXISTS karvo_fis.inconsistencia_contabilizacao_sessao (
  sessao         varchar(40) NOT NULL,
  codigo_empresa numeric,
  data           timestamp(0),
  chave          numeric,
  especie        varchar(30),
  documento      varchar(30),
  descricao_erro varchar(4000)
);
ALTER TABLE karvo_fis.inconsistencia_contabilizacao_sessao ALTER COLUMN sessao SET DEFAULT karvo.sessao_atual();
CREATE INDEX IF NOT EXISTS inconsistencia_contabilizacao_sessao_ix
    ON karvo_fis.inconsistencia_contabilizacao_sessao (sessao);

-- A security barrier, as the other session views: a caller's own condition
-- never sees another session's rows.
CREATE OR REPLACE VIEW karvo_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
SELECT s.codigo_empresa, s.data, s.chave, s.especie, s.documento, s.descricao_erro
  FROM karvo_fis.inconsistencia_contabilizacao_sessao s
 WHERE s.sessao = karvo.sessao_atual();

-- Removes the lists of sessions whose backend no longer runs. A session id is
-- the backend pid, a dot and the backend's start; only the pid is compared, so
-- a list is never taken from a live session whatever its time zone (a reused
-- pid only keeps a dead list a little longer). Runs with the owner's rights
-- because other users' sessions are hidden from pg_stat_activity.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.limpa_sessoes_encerradas()
RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  DELETE FROM karvo_fis.inconsistencia_contabilizacao_sessao s
   WHERE NOT EXISTS (
         SELECT 1 FROM pg_catalog.pg_stat_activity a
          WHERE a.pid::pg_catalog.text = pg_catalog.split_part(s.sessao, '.', 1));
$$;

-- Records the inconsistencies of the pending accounting entries, replacing
-- the session's earlier list. Rules, one row per fault of an entry:
--   no debit account   -> 'Conta débito não informada.'
--   no credit account  -> 'Conta crédito não informada.'
--   value NULL or <= 0 -> 'Valor do lançamento inválido.'
-- Only the entries of the session's current company are checked; every
-- company's when none is set. A sound entry gives no row.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE plpgsql AS $$
DECLARE
  v_empresa numeric := pkg_karvo.get_empresa();
BEGIN
  PERFORM pkg_inconsistencia_contabil.limpa_sessoes_encerradas();
  DELETE FROM karvo_fis.inconsistencia_contabilizacao;
  INSERT INTO karvo_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, f.descricao
    FROM karvo_fis.contabilizacao_pendente p
   CROSS JOIN LATERAL (VALUES
           (1, CASE WHEN p.conta_debito IS NULL THEN 'Conta débito não informada.' END),
           (2, CASE WHEN p.conta_credito IS NULL THEN 'Conta crédito não informada.' END),
           (3, CASE WHEN p.valor IS NULL OR p.valor <= 0 THEN 'Valor do lançamento inválido.' END)
         ) AS f(ordem, descricao)
   WHERE f.descricao IS NOT NULL
     AND (v_empresa IS NULL OR p.codigo_empresa = v_empresa)
   ORDER BY p.data, p.chave, f.ordem;
END
$$;

-- Clears the session's recorded inconsistencies of its current company (of
-- every company when none is set); rows without a company always go.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE plpgsql AS $$
DECLARE
  v_empresa numeric := pkg_karvo.get_empresa();
BEGIN
  DELETE FROM karvo_fis.inconsistencia_contabilizacao i
   WHERE v_empresa IS NULL
      OR i.codigo_empresa = v_empresa
      OR i.codigo_empresa IS NULL;
END
$$;
