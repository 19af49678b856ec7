-- Accounting inconsistencies of a failed online posting.

-- Records one inconsistency per pending accounting entry that cannot be posted:
--   no debit account  -> 'Conta débito não informada.'
--   no credit account -> 'Conta crédito não informada.'
--   value NULL or <= 0 -> 'Valor do lançamento inválido.'
-- An entry with several faults gives one row per fault. Only the session's
-- current company is checked; every company when none is set.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE sql AS $$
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
     AND p.codigo_empresa = coalesce(pkg_karvo.get_empresa(), p.codigo_empresa)
   ORDER BY p.data, p.chave, f.ordem;
$$;

-- Clears the recorded inconsistencies of the session's current company (every
-- company when none is set).
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE sql AS $$
  DELETE FROM karvo_fis.inconsistencia_contabilizacao i
   WHERE i.codigo_empresa = coalesce(pkg_karvo.get_empresa(), i.codigo_empresa)
      OR i.codigo_empresa IS NULL;
$$;
