-- Session rows of an ERP connection: the host's parameter rows and the scratch
-- value list, each private to the database session that wrote it.
--
-- Functions that run with the owner's rights (SECURITY DEFINER) fix their
-- search_path to pg_catalog with pg_temp last and name every object with its
-- schema: a caller's temporary types, domains or tables never take part in
-- what they run.

-- Parameter rows that the host leaves for the module. The base table carries the
-- session id and karvo.karvo_session (a view) shows the session's own rows.
CREATE TABLE IF NOT EXISTS karvo.karvo_session_sessao (
  sessao   varchar(40) NOT NULL,
  name     varchar(100) NOT NULL,
  c_value  varchar(4000),
  n_value  numeric
);
CREATE INDEX IF NOT EXISTS karvo_session_sessao_ix ON karvo.karvo_session_sessao (sessao);

-- The scratch value list, kept as an Oracle global temporary table keeps its
-- rows: karvo.clausula_in (a view) shows the session's own.
CREATE TABLE IF NOT EXISTS karvo.clausula_in_sessao (
  sessao   varchar(40) NOT NULL,
  chave    integer NOT NULL,
  numero   numeric,
  data     timestamp(0),
  caracter varchar(4000)
);
CREATE INDEX IF NOT EXISTS clausula_in_sessao_ix ON karvo.clausula_in_sessao (sessao, chave);
-- The purge leaves dead index entries that the search for session ids walks
-- over; vacuum them after a fixed number of removed rows, not a fifth of the
-- table, which a million rows of ended sessions would make hundreds of purges.
ALTER TABLE karvo.clausula_in_sessao SET (autovacuum_vacuum_threshold = 10000, autovacuum_vacuum_scale_factor = 0);

-- Id of a database session: backend pid plus backend start time (a pid alone is
-- reused by later sessions), the start as microseconds since the epoch so that
-- the id does not follow the session's time zone.
CREATE OR REPLACE FUNCTION karvo.id_sessao(p_pid integer, p_inicio timestamptz)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT p_pid::pg_catalog.text || '.'
         || (EXTRACT(epoch FROM p_inicio) * 1000000)::pg_catalog.int8::pg_catalog.text;
$$;

-- Id of this database session, read every time from the server's own record of
-- the backend, never from a setting: a client cannot take another session's id.
-- These functions run with the owner's rights because a role in use (SET ROLE)
-- may not see the backend records; the owner must see every one (a superuser,
-- or a member of pg_read_all_stats), or the rows cannot be written at all.
CREATE OR REPLACE FUNCTION karvo.sessao_atual()
RETURNS text LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT karvo.id_sessao(a.pid, a.backend_start)
    FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a;
$$;

-- Removes rows of sessions that have ended, at most a fixed number from each
-- table per call: the first write of a session pays for a bounded share of what
-- ended sessions left, whatever their number, and later sessions' first writes
-- take the rest. The session ids in the table are read one by one down the index
-- (one probe per session, however many rows each holds), so finding the stale
-- ones costs what the sessions number, not every live session's rows. Only an
-- id of this server's form (pid.start) whose backend is gone is stale; any other
-- id is never one of this server's sessions and is left alone, never read as a
-- number. The stale ids reach the rows as an array, an index condition, so no
-- live session's rows are read. A row stays while a backend with its pid runs
-- whose start cannot be read; rows another session has locked (another purge
-- in progress) are passed over, never waited for, and the limit counts only the
-- rows this call takes.
CREATE OR REPLACE FUNCTION karvo.limpa_sessoes_encerradas()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  -- rows removed from each table per call: a few milliseconds of work
  c_limite CONSTANT pg_catalog.int4 := 500;
  v_tabela pg_catalog.text;
BEGIN
  -- The backend records are otherwise read once per transaction: a session that
  -- began after that read would look ended.
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  FOREACH v_tabela IN ARRAY ARRAY['clausula_in_sessao', 'karvo_session_sessao'] LOOP
    EXECUTE pg_catalog.format($q$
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
          FROM pg_catalog.pg_stat_get_activity(NULL) a),
      encerradas AS (
        SELECT ids.sessao
          FROM ids
         WHERE CASE WHEN ids.sessao OPERATOR(pg_catalog.~) '^[0-9]{1,9}\.[0-9]{1,18}$'
                    THEN NOT EXISTS (
                           SELECT 1 FROM vivas v
                            WHERE v.pid = pg_catalog.split_part(ids.sessao, '.', 1)::pg_catalog.int4
                              AND (v.sessao IS NULL OR v.sessao = ids.sessao))
                    ELSE false END)
      DELETE FROM karvo.%1$I s
       WHERE s.ctid IN (SELECT x.ctid FROM karvo.%1$I x
                         WHERE x.sessao = ANY (ARRAY(SELECT e.sessao FROM encerradas e))
                         LIMIT %2$s
                           FOR UPDATE SKIP LOCKED)$q$, v_tabela, c_limite);
  END LOOP;
END
$$;

-- Session id of a row being written. The first write of a session also purges
-- the rows of ended sessions; the setting only records that the purge was done,
-- so a client that sets it skips the purge and nothing else.
CREATE OR REPLACE FUNCTION karvo.sessao_da_linha()
RETURNS text LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_id pg_catalog.text := karvo.sessao_atual();
BEGIN
  IF pg_catalog.current_setting('karvo.sessao_limpa', true) IS DISTINCT FROM v_id THEN
    PERFORM karvo.limpa_sessoes_encerradas();
    PERFORM pg_catalog.set_config('karvo.sessao_limpa', v_id, false);
  END IF;
  RETURN v_id;
END
$$;

ALTER TABLE karvo.clausula_in_sessao ALTER COLUMN sessao SET DEFAULT karvo.sessao_da_linha();
ALTER TABLE karvo.karvo_session_sessao ALTER COLUMN sessao SET DEFAULT karvo.sessao_da_linha();

-- Simple views, so INSERT and DELETE through them reach the base tables; the
-- session column is not in them and takes its default on insert. Security
-- barriers: a condition of the caller's own never sees another session's row.
CREATE OR REPLACE VIEW karvo.clausula_in WITH (security_barrier) AS
SELECT s.chave, s.numero, s.data, s.caracter
  FROM karvo.clausula_in_sessao s
 WHERE s.sessao = karvo.sessao_atual();

CREATE OR REPLACE VIEW karvo.karvo_session WITH (security_barrier) AS
SELECT s.name, s.c_value, s.n_value
  FROM karvo.karvo_session_sessao s
 WHERE s.sessao = karvo.sessao_atual();
