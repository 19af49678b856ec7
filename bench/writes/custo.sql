-- Cost of purchase writes, timed inside the server: a loop of single-row
-- inserts in one transaction (no client round trip), rolled back.
--   psql -v dia=DATE -v n=ITEMS -v modo=linhas|nota -v gatilhos=on|off -f custo.sql
-- Prints the milliseconds per item. modo=nota inserts the items as one
-- statement (one invoice of n items); gatilhos=off times the same writes with
-- the module's triggers disabled in the transaction.
\set ON_ERROR_STOP on
SET client_min_messages = warning;
BEGIN;
\if :gatilhos
\else
ALTER TABLE karvo_mat.item_entrada DISABLE TRIGGER USER;
ALTER TABLE karvo_mat.nota_entrada DISABLE TRIGGER USER;
\endif
CREATE FUNCTION pg_temp.mede(p_dia date, p_n int, p_nota bool) RETURNS float8 LANGUAGE plpgsql AS $$
DECLARE
  v_nota numeric := (SELECT coalesce(max(sequencial_nota_entrada), 0) + 1 FROM karvo_mat.nota_entrada);
  v_materiais int := (SELECT count(*) FROM karvo_mat.material);
  v_almox numeric := (SELECT min(codigo_almoxarifado) FROM karvo_mat.almoxarifado WHERE codigo_empresa IS NOT NULL);
  t0 timestamptz;
BEGIN
  INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, codigo_empresa)
  VALUES (v_nota, 1, p_dia + time '10:00', 1);
  t0 := clock_timestamp();
  IF p_nota THEN
    INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                        quantidade, valor_unitario)
    SELECT v_nota, k, 1 + (k * 7919) % v_materiais, v_almox, 2, 3.5 FROM generate_series(1, p_n) k;
  ELSE
    FOR k IN 1..p_n LOOP
      INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                          quantidade, valor_unitario)
      VALUES (v_nota, k, 1 + (k * 7919) % v_materiais, v_almox, 2, 3.5);
    END LOOP;
  END IF;
  RETURN extract(epoch FROM clock_timestamp() - t0) * 1000 / p_n;
END
$$;
SELECT round(pg_temp.mede(:'dia', :n, :'modo' = 'nota')::numeric, 4);
ROLLBACK;
