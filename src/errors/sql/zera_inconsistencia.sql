DO $$
BEGIN
  CALL pkg_inconsistencia_contabil.zera_inconsistencia();
  DELETE FROM karvo_fis.inconsistencia_contabilizacao;
END
$$
