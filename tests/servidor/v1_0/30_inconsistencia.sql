-- Accounting inconsistencies of a failed online posting.
--
-- The list belongs to the database session that recorded it, as a global
-- temporary table keeps its rows: two users whose postings fail at the same
-- time each see and clear only their own list. The base table carries the
-- session id; karvo_fis.inconsistencia_contabilizacao (a view) shows the
-- session's own rows, and INSERT and DELETE through it reach the base table.
CREATE TABLE karvo_fis.inconsistencia_contabilizacao_sessao (
  sessao         varchar(40) NOT NULL DEFAULT karvo.sessao_atual(),
  codigo_empresa numeric,
  data           timestamp(0),
  chave          numeric,
  especie        varchar(30),
  documento      varchar(30),
  descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_sessao_ix
    ON karvo_fis.inconsistencia_contabilizacao_sessao (sessao);

CREATE VIEW karvo_fis.inconsistencia_contabilizacao AS
SELECT s.codigo_empresa, s.data, s.chave, s.especie, s.documento, s.descricao_erro
  FROM karvo_fis.inconsistencia_contabilizacao_sessao s
 WHERE s.sessao = karvo.sessao_atual();

-- Removes the lists of sessions whose backend no longer runs. A session id is
-- the backend pid, a dot and the backend's start; only the pid is compared, so
-- a list is never taken from a live session whatever its time zone (a reused
-- pid only keeps a dead list a little longer). Runs with the owner's rights
-- because other users' sessions are hidden from pg_stat_activity.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.limpa_sessoes_encerradas()
RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog AS $$
  DELETE FROM karvo_fis.inconsistencia_contabilizacao_sessao s
   WHERE NOT EXISTS (
         SELECT 1 FROM pg_stat_activity a
          WHERE a.pid::text = split_part(s.sessao, '.', 1));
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
