-- Session state of an ERP connection: language settings, current company and
-- the session's own scratch value list.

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

-- Removes scratch rows of sessions that no longer exist. Runs with the owner's
-- rights because other users' sessions are hidden from pg_stat_activity.
CREATE OR REPLACE FUNCTION karvo.limpa_clausula_in_orfa()
RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog AS $$
  DELETE FROM karvo.clausula_in_sessao s
   WHERE NOT EXISTS (
         SELECT 1 FROM pg_stat_activity a
          WHERE a.pid::text || '.' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS') = s.sessao);
$$;

-- Id of this database session: backend pid plus backend start time (a pid alone
-- is reused by later sessions). Computed once per session and kept in the
-- setting karvo.sessao; the first call also purges rows of dead sessions.
CREATE OR REPLACE FUNCTION karvo.inicia_sessao()
RETURNS text LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v_id text;
BEGIN
  SELECT a.pid::text || '.' || to_char(a.backend_start, 'YYYYMMDDHH24MISSUS')
    INTO v_id
    FROM pg_stat_activity a
   WHERE a.pid = pg_backend_pid();
  PERFORM set_config('karvo.sessao', v_id, false);
  PERFORM karvo.limpa_clausula_in_orfa();
  RETURN v_id;
END
$$;

CREATE OR REPLACE FUNCTION karvo.sessao_atual()
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('karvo.sessao', true), ''), karvo.inicia_sessao());
$$;

ALTER TABLE karvo.clausula_in_sessao ALTER COLUMN sessao SET DEFAULT karvo.sessao_atual();

-- A simple view, so INSERT and DELETE through it reach the base table; the
-- session column takes its default on insert.
CREATE VIEW karvo.clausula_in AS
SELECT s.chave, s.numero, s.data, s.caracter
  FROM karvo.clausula_in_sessao s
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
