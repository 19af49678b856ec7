-- Session state of an ERP connection: language settings, current company, and
-- the session's own parameter rows and scratch value list.

-- National-language settings of an ERP session: dates typed day first
-- ('25/12/2026' is 25 December), dates shown as ISO. Numbers always use the
-- point as decimal separator in PostgreSQL, so nothing is needed for them.
CREATE OR REPLACE PROCEDURE karvo.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('DateStyle', 'ISO, DMY', false);
  PERFORM set_config('karvo.nls_language', 'BRAZILIAN PORTUGUESE', false);
  PERFORM set_config('karvo.nls_territory', 'BRAZIL', false);
END
$$;

-- Current company of the session, kept in the setting karvo.empresa.
CREATE OR REPLACE FUNCTION pkg_karvo.set_empresa(p_codigo_empresa numeric)
RETURNS void LANGUAGE sql AS $$
  SELECT set_config('karvo.empresa', coalesce(p_codigo_empresa::text, ''), false);
  SELECT NULL::void;
$$;

-- NULL when no company was set in this session.
CREATE OR REPLACE FUNCTION pkg_karvo.get_empresa()
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('karvo.empresa', true), '')::numeric;
$$;

-- Id of a database session: backend pid plus backend start time (a pid alone is
-- reused by later sessions), the start as microseconds since the epoch so that
-- the id does not follow the session's time zone.
CREATE OR REPLACE FUNCTION karvo.id_sessao(p_pid integer, p_inicio timestamptz)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT p_pid::text || '.' || (extract(epoch FROM p_inicio) * 1000000)::bigint::text;
$$;

-- Id of this database session, read every time from the server's own record of
-- the backend, never from a setting: a client cannot take another session's id.
-- These functions run with the owner's rights because a role in use (SET ROLE)
-- may not see the backend records; the owner must see every one (a superuser,
-- or a member of pg_read_all_stats), or the rows cannot be written at all.
CREATE OR REPLACE FUNCTION karvo.sessao_atual()
RETURNS text LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT karvo.id_sessao(a.pid, a.backend_start) FROM pg_stat_get_activity(pg_backend_pid()) a;
$$;

-- Removes the rows of sessions that have ended. The session ids in the table
-- are read one by one down the index (one probe per session, however many rows
-- each holds), so the purge costs what the sessions number and what is stale,
-- not every live session's rows. Only an id of this server's form (pid.start)
-- whose backend is gone is stale; any other id is never one of this server's
-- sessions and is left alone, never read as a number. The stale ids reach the
-- rows as an array, an index condition, so no live session's rows are read. A
-- row stays while a
-- backend with its pid runs whose start cannot be read; rows another session
-- has locked are left for a later purge instead of waiting for it.
CREATE OR REPLACE FUNCTION karvo.limpa_sessoes_encerradas()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v_tabela text;
BEGIN
  -- The backend records are otherwise read once per transaction: a session that
  -- began after that read would look ended.
  PERFORM pg_stat_clear_snapshot();
  FOREACH v_tabela IN ARRAY ARRAY['clausula_in_sessao', 'karvo_session_sessao'] LOOP
    EXECUTE format($q$
      WITH RECURSIVE ids (sessao) AS (
        (SELECT x.sessao FROM karvo.%1$I x ORDER BY x.sessao LIMIT 1)
        UNION ALL
        SELECT (SELECT x.sessao FROM karvo.%1$I x WHERE x.sessao > ids.sessao ORDER BY x.sessao LIMIT 1)
          FROM ids
         WHERE ids.sessao IS NOT NULL),
      -- the server's backends read once, not once for each id
      vivas AS MATERIALIZED (
        SELECT a.pid,
               CASE WHEN a.backend_start IS NOT NULL THEN karvo.id_sessao(a.pid, a.backend_start) END AS sessao
          FROM pg_stat_get_activity(NULL) a),
      encerradas AS (
        SELECT ids.sessao
          FROM ids
         WHERE CASE WHEN ids.sessao ~ '^[0-9]{1,9}\.[0-9]{1,18}$'
                    THEN NOT EXISTS (
                           SELECT 1 FROM vivas v
                            WHERE v.pid = split_part(ids.sessao, '.', 1)::integer
                              AND (v.sessao IS NULL OR v.sessao = ids.sessao))
                    ELSE false END)
      DELETE FROM karvo.%1$I s
       WHERE s.ctid IN (SELECT x.ctid FROM karvo.%1$I x
                         WHERE x.sessao = ANY (ARRAY(SELECT e.sessao FROM encerradas e))
                           FOR UPDATE SKIP LOCKED)$q$, v_tabela);
  END LOOP;
END
$$;

-- Session id of a row being written. The first write of a session also purges
-- the rows of ended sessions; the setting only records that the purge was done,
-- so a client that sets it skips the purge and nothing else.
CREATE OR REPLACE FUNCTION karvo.sessao_da_linha()
RETURNS text LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v_id text := karvo.sessao_atual();
BEGIN
  IF current_setting('karvo.sessao_limpa', true) IS DISTINCT FROM v_id THEN
    PERFORM karvo.limpa_sessoes_encerradas();
    PERFORM set_config('karvo.sessao_limpa', v_id, false);
  END IF;
  RETURN v_id;
END
$$;

ALTER TABLE karvo.clausula_in_sessao ALTER COLUMN sessao SET DEFAULT karvo.sessao_da_linha();
ALTER TABLE karvo.karvo_session_sessao ALTER COLUMN sessao SET DEFAULT karvo.sessao_da_linha();

-- Simple views, so INSERT and DELETE through them reach the base tables; the
-- session column is not in them and takes its default on insert. Security
-- barriers: a condition of the caller's own never sees another session's row.
CREATE VIEW karvo.clausula_in WITH (security_barrier) AS
SELECT s.chave, s.numero, s.data, s.caracter
  FROM karvo.clausula_in_sessao s
 WHERE s.sessao = karvo.sessao_atual();

CREATE VIEW karvo.karvo_session WITH (security_barrier) AS
SELECT s.name, s.c_value, s.n_value
  FROM karvo.karvo_session_sessao s
 WHERE s.sessao = karvo.sessao_atual();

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
