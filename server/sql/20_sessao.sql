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

-- Where the purge of each table goes on: the walk over a table's session ids
-- resumes at proxima (from the first id when NULL) and goes round.
CREATE TABLE IF NOT EXISTS karvo.limpeza_sessao (
  tabela  varchar(63) PRIMARY KEY,
  proxima varchar(40)
);
INSERT INTO karvo.limpeza_sessao (tabela) VALUES ('clausula_in_sessao'), ('karvo_session_sessao')
  ON CONFLICT (tabela) DO NOTHING;

-- Removes rows of sessions that have ended, a bounded share per call: of each
-- table it checks at most 10 session ids, resuming where the last call stopped
-- and going round, and removes at most 100 rows, so a first write pays a small
-- fixed share whatever other sessions hold or left, and later first writes take
-- the rest; while an ended session still has rows, the next call resumes at it.
-- The ids are read one by one down the index (one probe per id, however many
-- rows each holds). Only an id of this server's form (pid.start) whose backend
-- is gone is stale; any other id is never one of this server's sessions and is
-- left alone, never read as a number. A row stays while a backend with its pid
-- runs whose start cannot be read. The stale ids reach the rows as an array, an
-- index condition, so no live session's rows are read. Nothing here waits: rows
-- another purge has locked are passed over (the limit counts only the rows this
-- call takes), and while another purge holds a table's place this call walks
-- from the same place and leaves it as it is. One statement a table, planned
-- whatever the table holds: what other sessions' rows add is only its bounded
-- work. Never run under a transaction snapshot (repeatable read,
-- serializable): locking a row another purge changed since would fail the
-- caller's write.
CREATE OR REPLACE FUNCTION karvo.limpa_sessoes_encerradas()
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  -- ids checked and rows removed per table and call: together well under what
  -- a first write costs alone
  c_ids    CONSTANT pg_catalog.int4 := 10;
  c_linhas CONSTANT pg_catalog.int4 := 100;
  v_tabela pg_catalog.text;
  v_inicio pg_catalog.text;
  v_guarda boolean;
BEGIN
  -- The backend records are otherwise read once per transaction: a session that
  -- began after that read would look ended.
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  FOREACH v_tabela IN ARRAY ARRAY['clausula_in_sessao', 'karvo_session_sessao'] LOOP
    SELECT l.proxima INTO v_inicio FROM karvo.limpeza_sessao l WHERE l.tabela = v_tabela FOR UPDATE SKIP LOCKED;
    v_guarda := FOUND;
    IF NOT v_guarda THEN
      SELECT l.proxima INTO v_inicio FROM karvo.limpeza_sessao l WHERE l.tabela = v_tabela;
    END IF;
    -- $1 the place ('' for the first id), $2 the ids checked, $3 the rows
    -- removed, $4 whether this call moves the place, $5 the table
    EXECUTE pg_catalog.format($q$
      WITH RECURSIVE
      -- up to one id more than is checked, from the place on; the one more is
      -- where the next call resumes
      de_la (sessao, n) AS (
        (SELECT x.sessao, 1 FROM karvo.%1$I x WHERE x.sessao >= $1 ORDER BY x.sessao LIMIT 1)
        UNION ALL
        SELECT (SELECT x.sessao FROM karvo.%1$I x WHERE x.sessao > d.sessao ORDER BY x.sessao LIMIT 1), d.n + 1
          FROM de_la d
         WHERE d.sessao IS NOT NULL AND d.n <= $2),
      -- the last id reached: on from the first, up to the place
      do_inicio (sessao, n) AS (
        (SELECT x.sessao, (SELECT pg_catalog.count(d.sessao) FROM de_la d)::pg_catalog.int4 + 1
           FROM karvo.%1$I x
          WHERE x.sessao < $1 AND (SELECT pg_catalog.count(d.sessao) FROM de_la d) <= $2
          ORDER BY x.sessao LIMIT 1)
        UNION ALL
        SELECT (SELECT x.sessao FROM karvo.%1$I x WHERE x.sessao > i.sessao AND x.sessao < $1
                 ORDER BY x.sessao LIMIT 1), i.n + 1
          FROM do_inicio i
         WHERE i.sessao IS NOT NULL AND i.n <= $2),
      ids AS (
        SELECT d.sessao, d.n FROM de_la d WHERE d.sessao IS NOT NULL
        UNION ALL
        SELECT i.sessao, i.n FROM do_inicio i WHERE i.sessao IS NOT NULL),
      -- the server's backends read once, not once for each id
      vivas AS MATERIALIZED (
        SELECT pg_catalog.pg_stat_get_backend_pid(b) AS pid, pg_catalog.pg_stat_get_backend_start(b) AS inicio
          FROM pg_catalog.pg_stat_get_backend_idset() b),
      candidatas AS (
        SELECT ids.sessao, ids.n,
               CASE WHEN ids.sessao OPERATOR(pg_catalog.~) '^[0-9]{1,9}\.[0-9]{1,18}$'
                    THEN pg_catalog.split_part(ids.sessao, '.', 1)::pg_catalog.int4 END AS pid
          FROM ids
         WHERE ids.n <= $2),
      encerradas AS (
        SELECT c.sessao, c.n
          FROM candidatas c
         WHERE c.pid IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM vivas v
                            WHERE v.pid = c.pid
                              AND (v.inicio IS NULL OR karvo.id_sessao(v.pid, v.inicio) = c.sessao))),
      removidas AS (
        DELETE FROM karvo.%1$I s
         WHERE s.ctid = ANY (ARRAY(SELECT x.ctid FROM karvo.%1$I x
                                    WHERE x.sessao = ANY (ARRAY(SELECT e.sessao FROM encerradas e))
                                    LIMIT $3
                                      FOR UPDATE SKIP LOCKED))
        RETURNING 1),
      -- rows may be left when the limit was reached: then the next call
      -- resumes at the first stale id
      proxima (sessao) AS (
        SELECT CASE WHEN (SELECT pg_catalog.count(*) FROM removidas) >= $3
                    THEN (SELECT e.sessao FROM encerradas e ORDER BY e.n LIMIT 1)
                    ELSE (SELECT ids.sessao FROM ids WHERE ids.n = $2 + 1) END)
      UPDATE karvo.limpeza_sessao l SET proxima = p.sessao
        FROM proxima p
       WHERE $4 AND l.tabela = $5 AND l.proxima IS DISTINCT FROM p.sessao$q$, v_tabela)
      USING coalesce(v_inicio, ''), c_ids, c_linhas, v_guarda, v_tabela;
  END LOOP;
END
$$;

-- Session id of a row being written. The first write of a session also purges
-- the rows of ended sessions; the setting only records that the purge was done,
-- so a client that sets it skips the purge and nothing else. A write under a
-- transaction snapshot (repeatable read, serializable) leaves the purge to the
-- session's next write out of one.
CREATE OR REPLACE FUNCTION karvo.sessao_da_linha()
RETURNS text LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_id pg_catalog.text := karvo.sessao_atual();
BEGIN
  IF pg_catalog.current_setting('karvo.sessao_limpa', true) IS DISTINCT FROM v_id
     AND pg_catalog.current_setting('transaction_isolation') NOT IN ('repeatable read', 'serializable') THEN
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
