-- What the valuations read, kept beside the purchases by triggers so that a
-- value at a date never reads the history before it:
--   item_entrada.data_entrada / codigo_empresa_nota   copies of the invoice's
--   karvo_mat.item_entrada_copia_pendente             items whose copies may be
--                                                     behind their invoice
--   karvo_mat.custo_medio_acumulado                   running sums of the stock
--                                                     purchases by day
--   karvo_mat.custo_medio_pendente                    changes to the running
--                                                     sums not yet added to them
-- A purchase is an item of an incoming invoice; one without its invoice
-- (or, for the running sums, without its warehouse) counts nowhere.
-- The trigger functions run with the owner's rights: whoever may write the
-- invoices, their items or the warehouses keeps these up to date without
-- rights of their own on them, and nobody else can write them.
--
-- Concurrent writers: an item inserted, or given another invoice, locks its
-- invoice row in share mode, and an item that counts in the running sums its
-- warehouse row. A change of an invoice's date or company, or of a warehouse's
-- company, waits for the open transactions that wrote items under it (its
-- trigger then sees those items), or those items wait for the change and read
-- the new values. A changed invoice never waits for its items: the items that
-- another open transaction holds (removing or changing them) keep their copies
-- and are listed in item_entrada_copia_pendente, where the valuations read
-- their invoice instead, until a later writer of the invoices takes them again
-- (the running sums count each item by the copies it carries). Nothing else
-- waits: the running sums of a material are written by one transaction at a
-- time, the one that holds its advisory lock, and a writer that cannot take
-- the lock at once leaves its changes as rows of custo_medio_pendente (inserts
-- only), which the next holder adds in. A valuation reads the running sums
-- plus the pending rows.

ALTER TABLE karvo_mat.item_entrada
  ADD COLUMN IF NOT EXISTS data_entrada timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_empresa_nota numeric;

-- ------------------------------------------------ the invoice beside its items
CREATE OR REPLACE FUNCTION karvo_mat.item_entrada_da_nota() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  SELECT n.data_entrada, n.codigo_empresa
    INTO NEW.data_entrada, NEW.codigo_empresa_nota
    FROM karvo_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = NEW.sequencial_nota_entrada
     FOR SHARE;
  IF NOT FOUND THEN
    -- No invoice (both copies NULL) as far as this transaction sees: an
    -- invoice of this number being written waits for this item (its trigger
    -- then sees the item), or this item waits for it and reads it.
    PERFORM pg_catalog.pg_advisory_xact_lock(
              pg_catalog.hashtext('karvo_mat.nota_entrada'),
              pg_catalog.hashtext(pg_catalog.trim_scale(NEW.sequencial_nota_entrada)::pg_catalog.text) & 127);
    SELECT n.data_entrada, n.codigo_empresa
      INTO NEW.data_entrada, NEW.codigo_empresa_nota
      FROM karvo_mat.nota_entrada n
     WHERE n.sequencial_nota_entrada = NEW.sequencial_nota_entrada
       FOR SHARE;
  END IF;
  RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER item_entrada_da_nota
  BEFORE INSERT OR UPDATE OF sequencial_nota_entrada, data_entrada, codigo_empresa_nota
  ON karvo_mat.item_entrada
  FOR EACH ROW EXECUTE FUNCTION karvo_mat.item_entrada_da_nota();

-- Items whose copies another open transaction held while their invoice was
-- written: until they take their copies again, the invoice (read afresh) gives
-- their date and company. Inserts only, from the invoices' trigger; removed by
-- whoever takes the items again.
CREATE TABLE IF NOT EXISTS karvo_mat.item_entrada_copia_pendente (
  sequencial_nota_entrada numeric NOT NULL,
  item                    numeric NOT NULL
);
CREATE INDEX IF NOT EXISTS item_entrada_copia_pendente_ix
    ON karvo_mat.item_entrada_copia_pendente (sequencial_nota_entrada, item);

-- The listed items as their invoice gives them now; data_copia is the date
-- they carry, the one the running sums count them by.
CREATE OR REPLACE VIEW karvo_mat.item_entrada_pela_nota AS
SELECT i.sequencial_nota_entrada, i.item, i.codigo_material, i.codigo_almoxarifado,
       i.quantidade, i.valor_unitario, i.aplicacao_direta,
       i.data_entrada AS data_copia,
       n.data_entrada, n.codigo_empresa AS codigo_empresa_nota
  FROM (SELECT DISTINCT p.sequencial_nota_entrada, p.item FROM karvo_mat.item_entrada_copia_pendente p) p
  JOIN karvo_mat.item_entrada i ON i.sequencial_nota_entrada = p.sequencial_nota_entrada AND i.item = p.item
  LEFT JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada;

-- The listed items take their copies again, those whose row, invoice and
-- warehouse no other transaction holds; the others stay listed. Never waits.
-- An item listed under a number it no longer has (removed, or given another
-- invoice) leaves the list: whoever wrote it so read its copies afresh.
CREATE OR REPLACE FUNCTION karvo_mat.toma_copias_pendentes() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_linhas pg_catalog.tid[];
  v_notas pg_catalog.numeric[];
  v_itens pg_catalog.numeric[];
  v_livres pg_catalog.numeric[];
  v_almox pg_catalog.numeric[];
  v_fora pg_catalog.tid[];
BEGIN
  SELECT pg_catalog.array_agg(p.ctid), pg_catalog.array_agg(p.sequencial_nota_entrada), pg_catalog.array_agg(p.item)
    INTO v_linhas, v_notas, v_itens
    FROM (SELECT x.ctid, x.sequencial_nota_entrada, x.item FROM karvo_mat.item_entrada_copia_pendente x
           LIMIT 1000 FOR UPDATE SKIP LOCKED) p;
  IF v_linhas IS NULL THEN
    RETURN;
  END IF;
  -- The numbers whose invoice nobody else holds, now share-locked by us so
  -- that the copies' own trigger reads it without waiting; and the numbers
  -- without an invoice whose lock (see item_entrada_da_nota) is free.
  v_livres := ARRAY(SELECT n.sequencial_nota_entrada FROM karvo_mat.nota_entrada n
                     WHERE n.sequencial_nota_entrada = ANY (v_notas) FOR SHARE SKIP LOCKED)
           || ARRAY(SELECT DISTINCT k.n FROM unnest(v_notas) k(n)
                     WHERE CASE WHEN EXISTS (SELECT FROM karvo_mat.nota_entrada n
                                              WHERE n.sequencial_nota_entrada = k.n) THEN false
                                ELSE pg_catalog.pg_try_advisory_xact_lock(
                                       pg_catalog.hashtext('karvo_mat.nota_entrada'),
                                       pg_catalog.hashtext(pg_catalog.trim_scale(k.n)::pg_catalog.text) & 127) END);
  v_almox := ARRAY(SELECT a.codigo_almoxarifado FROM karvo_mat.almoxarifado a
                    WHERE a.codigo_almoxarifado IN (
                          SELECT i.codigo_almoxarifado FROM karvo_mat.item_entrada i
                            JOIN unnest(v_notas, v_itens) k(s, i)
                              ON i.sequencial_nota_entrada = k.s AND i.item = k.i)
                    FOR SHARE SKIP LOCKED);
  WITH tomados AS (
    UPDATE karvo_mat.item_entrada i
       SET data_entrada = NULL
     WHERE i.ctid = ANY (ARRAY(
             SELECT x.ctid FROM karvo_mat.item_entrada x
               JOIN unnest(v_notas, v_itens) k(s, i) ON x.sequencial_nota_entrada = k.s AND x.item = k.i
              WHERE x.sequencial_nota_entrada = ANY (v_livres)
                AND (x.codigo_almoxarifado = ANY (v_almox)
                     OR NOT EXISTS (SELECT FROM karvo_mat.almoxarifado a
                                     WHERE a.codigo_almoxarifado = x.codigo_almoxarifado))
                FOR UPDATE OF x SKIP LOCKED))
    RETURNING i.sequencial_nota_entrada, i.item)
  SELECT pg_catalog.array_agg(k.l) INTO v_fora
    FROM unnest(v_linhas, v_notas, v_itens) k(l, n, i)
   WHERE EXISTS (SELECT FROM tomados t WHERE t.sequencial_nota_entrada = k.n AND t.item = k.i)
      OR NOT EXISTS (SELECT FROM karvo_mat.item_entrada x WHERE x.sequencial_nota_entrada = k.n AND x.item = k.i);
  DELETE FROM karvo_mat.item_entrada_copia_pendente p WHERE p.ctid = ANY (v_fora);
END
$$;

-- An invoice written, changed or removed: the items of the invoices whose date,
-- company or number is not what it was take the copies again (the trigger
-- above reads them from the invoice), and the items another transaction holds
-- are listed instead. Each trigger function below serves the events of its
-- table; it reads only the transition tables ("antigas"/"antigos" old rows,
-- "novas"/"novos" new rows) that the event's trigger declares.
CREATE OR REPLACE FUNCTION karvo_mat.notas_entrada_mudaram() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_notas pg_catalog.numeric[];
BEGIN
  -- items listed earlier, taken again by a writer of the invoices
  IF EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente) THEN
    PERFORM karvo_mat.toma_copias_pendentes();
  END IF;
  IF TG_OP = 'INSERT' THEN
    v_notas := ARRAY(SELECT n.sequencial_nota_entrada FROM novas n);
  ELSIF TG_OP = 'DELETE' THEN
    v_notas := ARRAY(SELECT o.sequencial_nota_entrada FROM antigas o);
  ELSE
    v_notas := ARRAY(
      SELECT d.sequencial_nota_entrada
        FROM ((SELECT o.sequencial_nota_entrada, o.data_entrada, o.codigo_empresa FROM antigas o
               EXCEPT SELECT n.sequencial_nota_entrada, n.data_entrada, n.codigo_empresa FROM novas n)
              UNION
              (SELECT n.sequencial_nota_entrada, n.data_entrada, n.codigo_empresa FROM novas n
               EXCEPT SELECT o.sequencial_nota_entrada, o.data_entrada, o.codigo_empresa FROM antigas o)) d);
  END IF;
  IF pg_catalog.cardinality(v_notas) > 0 THEN
    -- An item being written under one of these numbers without its invoice
    -- commits first, so that the update below sees it. The numbers share 128
    -- locks, held in share mode: writers of invoices never wait for each other
    -- over them, however many invoices a statement writes.
    IF TG_OP <> 'DELETE' THEN
      PERFORM pg_catalog.pg_advisory_xact_lock_shared(pg_catalog.hashtext('karvo_mat.nota_entrada'), x.b)
         FROM (SELECT DISTINCT pg_catalog.hashtext(pg_catalog.trim_scale(s.s)::pg_catalog.text) & 127 b
                 FROM unnest(v_notas) s(s) ORDER BY 1) x;
    END IF;
    WITH tomados AS (
      UPDATE karvo_mat.item_entrada i
         SET data_entrada = NULL
       WHERE i.ctid = ANY (ARRAY(SELECT x.ctid FROM karvo_mat.item_entrada x
                                  WHERE x.sequencial_nota_entrada = ANY (v_notas)
                                    FOR UPDATE SKIP LOCKED))
      RETURNING i.sequencial_nota_entrada, i.item)
    INSERT INTO karvo_mat.item_entrada_copia_pendente (sequencial_nota_entrada, item)
    SELECT i.sequencial_nota_entrada, i.item
      FROM karvo_mat.item_entrada i
     WHERE i.sequencial_nota_entrada = ANY (v_notas)
       AND NOT EXISTS (SELECT FROM tomados t
                        WHERE t.sequencial_nota_entrada = i.sequencial_nota_entrada AND t.item = i.item);
  END IF;
  RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER notas_entrada_inseridas AFTER INSERT ON karvo_mat.nota_entrada
  REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_mudaram();
CREATE OR REPLACE TRIGGER notas_entrada_alteradas AFTER UPDATE ON karvo_mat.nota_entrada
  REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_mudaram();
CREATE OR REPLACE TRIGGER notas_entrada_removidas AFTER DELETE ON karvo_mat.nota_entrada
  REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_mudaram();

CREATE OR REPLACE FUNCTION karvo_mat.notas_entrada_esvaziadas() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  UPDATE karvo_mat.item_entrada SET data_entrada = NULL WHERE data_entrada IS NOT NULL
                                                           OR codigo_empresa_nota IS NOT NULL;
  DELETE FROM karvo_mat.item_entrada_copia_pendente;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER notas_entrada_esvaziadas AFTER TRUNCATE ON karvo_mat.nota_entrada
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_esvaziadas();

-- ------------------------------------------- running sums of the stock purchases
-- One row per material, company of the warehouse (almoxarifado.codigo_empresa)
-- and day with a stock purchase (aplicacao_direta = 0): the quantity and the
-- value (quantidade * valor_unitario) of those purchases up to the end of the
-- day, less what custo_medio_pendente still holds for the material.
CREATE TABLE IF NOT EXISTS karvo_mat.custo_medio_acumulado (
  codigo_material numeric NOT NULL,
  codigo_empresa  numeric NOT NULL,
  data            date    NOT NULL,
  quantidade      numeric NOT NULL,
  valor           numeric NOT NULL,
  PRIMARY KEY (codigo_material, codigo_empresa, data)
);

-- Changes of a day's purchases (quantity and value, signed) that belong in the
-- running sums from that day on.
CREATE TABLE IF NOT EXISTS karvo_mat.custo_medio_pendente (
  codigo_material numeric NOT NULL,
  codigo_empresa  numeric NOT NULL,
  data            date    NOT NULL,
  quantidade      numeric NOT NULL,
  valor           numeric NOT NULL
);
CREATE INDEX IF NOT EXISTS custo_medio_pendente_ix
    ON karvo_mat.custo_medio_pendente (codigo_material, codigo_empresa, data);

-- Adds changes (material, company, day, quantity, value: parallel arrays) to
-- the running sums. The running sums of a material are written only under its
-- advisory lock, taken without waiting: the changes of a material whose lock
-- another open transaction holds become pending rows. Holding the lock, the
-- transaction also adds in the material's pending rows that have committed
-- (p_materiais names more materials to treat so). A day's change touches the
-- rows of that day and later ones only.
CREATE OR REPLACE FUNCTION karvo_mat.soma_custo_medio(
    p_material numeric[], p_empresa numeric[], p_dia date[], p_quantidade numeric[], p_valor numeric[],
    p_materiais numeric[] DEFAULT '{}')
RETURNS void LANGUAGE plpgsql
-- the same plan for every call: planning these statements for each set of
-- arguments costs more than running them
SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_generic_plan AS $$
DECLARE
  v_todos pg_catalog.int4;
  v_livres pg_catalog.numeric[];
  m pg_catalog.numeric[];
  e pg_catalog.numeric[];
  d pg_catalog.date[];
  q pg_catalog.numeric[];
  v pg_catalog.numeric[];
BEGIN
  SELECT pg_catalog.count(*)::pg_catalog.int4,
         pg_catalog.array_agg(s.m) FILTER (WHERE pg_catalog.pg_try_advisory_xact_lock(
           pg_catalog.hashtext('karvo_mat.custo_medio_acumulado'),
           pg_catalog.hashtext(pg_catalog.trim_scale(s.m)::pg_catalog.text)))
    INTO v_todos, v_livres
    FROM (SELECT DISTINCT x.m FROM unnest(p_material || p_materiais) x(m) WHERE x.m IS NOT NULL) s;
  v_livres := coalesce(v_livres, '{}');
  IF pg_catalog.cardinality(v_livres) < v_todos THEN
    INSERT INTO karvo_mat.custo_medio_pendente (codigo_material, codigo_empresa, data, quantidade, valor)
    SELECT x.m, x.e, x.d, x.q, x.v
      FROM unnest(p_material, p_empresa, p_dia, p_quantidade, p_valor) x(m, e, d, q, v)
     WHERE x.m <> ALL (v_livres);
  END IF;
  IF pg_catalog.cardinality(v_livres) = 0 THEN
    RETURN;
  END IF;

  -- the changes to add now: this call's and the committed pending ones, by day
  WITH dobradas AS (
         DELETE FROM karvo_mat.custo_medio_pendente p
          WHERE p.codigo_material = ANY (v_livres)
         RETURNING p.codigo_material, p.codigo_empresa, p.data, p.quantidade, p.valor),
       todas AS (
         SELECT x.m, x.e, x.d, x.q, x.v
           FROM unnest(p_material, p_empresa, p_dia, p_quantidade, p_valor) x(m, e, d, q, v)
          WHERE x.m = ANY (v_livres)
         UNION ALL
         SELECT * FROM dobradas)
  SELECT pg_catalog.array_agg(t.m), pg_catalog.array_agg(t.e), pg_catalog.array_agg(t.d),
         pg_catalog.array_agg(t.q), pg_catalog.array_agg(t.v)
    INTO m, e, d, q, v
    FROM (SELECT a.m, a.e, a.d, pg_catalog.sum(a.q) q, pg_catalog.sum(a.v) v
            FROM todas a GROUP BY a.m, a.e, a.d) t;
  IF m IS NULL THEN
    RETURN;
  END IF;

  -- a row on each changed day that has none, from the sums of the day before
  INSERT INTO karvo_mat.custo_medio_acumulado (codigo_material, codigo_empresa, data, quantidade, valor)
  SELECT x.m, x.e, x.d, coalesce(a.quantidade, 0), coalesce(a.valor, 0)
    FROM unnest(m, e, d) x(m, e, d)
    LEFT JOIN LATERAL (
         SELECT c.quantidade, c.valor FROM karvo_mat.custo_medio_acumulado c
          WHERE c.codigo_material = x.m AND c.codigo_empresa = x.e AND c.data < x.d
          ORDER BY c.data DESC LIMIT 1) a ON true
   WHERE NOT EXISTS (SELECT FROM karvo_mat.custo_medio_acumulado c
                      WHERE c.codigo_material = x.m AND c.codigo_empresa = x.e AND c.data = x.d);

  -- every row from the first changed day on takes the changes up to its day
  UPDATE karvo_mat.custo_medio_acumulado c
     SET quantidade = c.quantidade + s.q, valor = c.valor + s.v
    FROM (SELECT y.m, y.e, y.d, y.linha,
                 pg_catalog.sum(y.q) OVER w q, pg_catalog.sum(y.v) OVER w v
            FROM (SELECT x.m, x.e, x.d, x.q, x.v, false linha
                    FROM unnest(m, e, d, q, v) x(m, e, d, q, v)
                  UNION ALL
                  SELECT c2.codigo_material, c2.codigo_empresa, c2.data, 0, 0, true
                    FROM (SELECT x.m, x.e, pg_catalog.min(x.d) desde
                            FROM unnest(m, e, d) x(m, e, d) GROUP BY x.m, x.e) p
                    JOIN karvo_mat.custo_medio_acumulado c2
                      ON c2.codigo_material = p.m AND c2.codigo_empresa = p.e AND c2.data >= p.desde) y
          WINDOW w AS (PARTITION BY y.m, y.e ORDER BY y.d, y.linha ROWS UNBOUNDED PRECEDING)) s
   WHERE s.linha
     AND c.codigo_material = s.m AND c.codigo_empresa = s.e AND c.data = s.d;
END
$$;

-- The running sums built again from the purchases, nothing pending: the first
-- fill, and after a table of purchases or warehouses was emptied. The caller
-- keeps writers out (an emptied table is locked by its TRUNCATE).
CREATE OR REPLACE FUNCTION karvo_mat.refaz_custo_medio() RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  DELETE FROM karvo_mat.custo_medio_pendente;
  DELETE FROM karvo_mat.custo_medio_acumulado;
  INSERT INTO karvo_mat.custo_medio_acumulado (codigo_material, codigo_empresa, data, quantidade, valor)
  SELECT d.codigo_material, d.codigo_empresa, d.dia,
         pg_catalog.sum(d.quantidade) OVER w, pg_catalog.sum(d.valor) OVER w
    FROM (SELECT i.codigo_material, a.codigo_empresa, i.data_entrada::pg_catalog.date dia,
                 pg_catalog.sum(i.quantidade) quantidade, pg_catalog.sum(i.quantidade * i.valor_unitario) valor
            FROM karvo_mat.item_entrada i
            JOIN karvo_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
           WHERE i.aplicacao_direta = 0
             AND i.data_entrada IS NOT NULL
             AND a.codigo_empresa IS NOT NULL
           GROUP BY 1, 2, 3) d
  WINDOW w AS (PARTITION BY d.codigo_material, d.codigo_empresa ORDER BY d.dia);
END
$$;

-- Takes the listed items again and adds in the pending rows of every material
-- whose lock is free, without waiting for anyone. Writers do it for what they
-- write; this is for a quiet hour (cron, a DBA), so that what was written only
-- while another transaction held it is read without the detour.
CREATE OR REPLACE FUNCTION karvo_mat.consolida_custo_medio() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT karvo_mat.toma_copias_pendentes();
  SELECT karvo_mat.soma_custo_medio('{}', '{}', '{}', '{}', '{}',
           ARRAY(SELECT DISTINCT p.codigo_material FROM karvo_mat.custo_medio_pendente p));
$$;

-- An item inserted: its stock purchase joins the running sums of its day and
-- the later ones, in the company its warehouse belongs to (the warehouse row
-- locked in share mode). A purchase dated today touches one row. Whether the
-- material has pending changes to add in is asked with the warehouse: one
-- statement fewer for every purchase, and a change that commits in between
-- is added in by the next writer.
CREATE OR REPLACE FUNCTION karvo_mat.item_entrada_inserido() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_empresa pg_catalog.numeric;
  v_dia pg_catalog.date := NEW.data_entrada::pg_catalog.date;
  v_q pg_catalog.numeric := NEW.quantidade;
  v_v pg_catalog.numeric := NEW.quantidade * NEW.valor_unitario;
  v_primeiro pg_catalog.date;
  v_pendente pg_catalog.bool;
BEGIN
  -- only stock purchases of an invoice count
  IF NEW.aplicacao_direta <> 0 OR NEW.data_entrada IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT a.codigo_empresa,
         EXISTS (SELECT 1 FROM karvo_mat.custo_medio_pendente p WHERE p.codigo_material = NEW.codigo_material)
    INTO v_empresa, v_pendente
    FROM karvo_mat.almoxarifado a
   WHERE a.codigo_almoxarifado = NEW.codigo_almoxarifado
     FOR SHARE OF a;
  IF v_empresa IS NULL THEN
    RETURN NULL;
  END IF;
  IF NOT pg_catalog.pg_try_advisory_xact_lock(
           pg_catalog.hashtext('karvo_mat.custo_medio_acumulado'),
           pg_catalog.hashtext(pg_catalog.trim_scale(NEW.codigo_material)::pg_catalog.text)) THEN
    INSERT INTO karvo_mat.custo_medio_pendente (codigo_material, codigo_empresa, data, quantidade, valor)
    VALUES (NEW.codigo_material, v_empresa, v_dia, v_q, v_v);
    RETURN NULL;
  END IF;
  -- the rows from the day on take the purchase; the day's own row, when it
  -- has none yet, starts from the sums of the day before
  WITH u AS (
    UPDATE karvo_mat.custo_medio_acumulado c
       SET quantidade = c.quantidade + v_q, valor = c.valor + v_v
     WHERE c.codigo_material = NEW.codigo_material AND c.codigo_empresa = v_empresa AND c.data >= v_dia
    RETURNING c.data)
  SELECT pg_catalog.min(u.data) INTO v_primeiro FROM u;
  IF v_primeiro IS DISTINCT FROM v_dia THEN
    INSERT INTO karvo_mat.custo_medio_acumulado (codigo_material, codigo_empresa, data, quantidade, valor)
    SELECT NEW.codigo_material, v_empresa, v_dia, coalesce(a.quantidade, 0) + v_q, coalesce(a.valor, 0) + v_v
      FROM (SELECT) x
      LEFT JOIN LATERAL (
           SELECT c.quantidade, c.valor FROM karvo_mat.custo_medio_acumulado c
            WHERE c.codigo_material = NEW.codigo_material AND c.codigo_empresa = v_empresa AND c.data < v_dia
            ORDER BY c.data DESC LIMIT 1) a ON true;
  END IF;
  IF v_pendente THEN
    PERFORM karvo_mat.soma_custo_medio('{}', '{}', '{}', '{}', '{}', ARRAY[NEW.codigo_material]);
  END IF;
  RETURN NULL;
END
$$;
-- No WHEN condition: the server reads it again for every statement, which
-- costs a single-row insert more than the function's own test.
CREATE OR REPLACE TRIGGER item_entrada_inserido AFTER INSERT ON karvo_mat.item_entrada
  FOR EACH ROW EXECUTE FUNCTION karvo_mat.item_entrada_inserido();

-- Items changed or removed: the changes of their stock purchases, in the
-- company that their warehouse belongs to now (the warehouse row locked in
-- share mode).
CREATE OR REPLACE FUNCTION karvo_mat.itens_entrada_mudaram() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  m pg_catalog.numeric[];
  e pg_catalog.numeric[];
  d pg_catalog.date[];
  q pg_catalog.numeric[];
  v pg_catalog.numeric[];
BEGIN
  IF TG_OP = 'DELETE' THEN
      SELECT pg_catalog.array_agg(t.m), pg_catalog.array_agg(t.e), pg_catalog.array_agg(t.d),
             pg_catalog.array_agg(t.q), pg_catalog.array_agg(t.v)
        INTO m, e, d, q, v
        FROM (SELECT x.codigo_material m, a.codigo_empresa e, x.data_entrada::pg_catalog.date d,
                     -pg_catalog.sum(x.quantidade) q, -pg_catalog.sum(x.quantidade * x.valor_unitario) v
                FROM antigos x
               CROSS JOIN LATERAL (SELECT a.codigo_empresa FROM karvo_mat.almoxarifado a
                                    WHERE a.codigo_almoxarifado = x.codigo_almoxarifado FOR SHARE) a
               WHERE x.aplicacao_direta = 0 AND x.data_entrada IS NOT NULL AND a.codigo_empresa IS NOT NULL
               GROUP BY 1, 2, 3) t;
    ELSE
      SELECT pg_catalog.array_agg(t.m), pg_catalog.array_agg(t.e), pg_catalog.array_agg(t.d),
             pg_catalog.array_agg(t.q), pg_catalog.array_agg(t.v)
        INTO m, e, d, q, v
        FROM (SELECT x.codigo_material m, a.codigo_empresa e, x.data_entrada::pg_catalog.date d,
                     pg_catalog.sum(x.q) q, pg_catalog.sum(x.v) v
                FROM (SELECT n.codigo_material, n.codigo_almoxarifado, n.data_entrada,
                             n.quantidade q, n.quantidade * n.valor_unitario v
                        FROM novos n WHERE n.aplicacao_direta = 0 AND n.data_entrada IS NOT NULL
                      UNION ALL
                      SELECT o.codigo_material, o.codigo_almoxarifado, o.data_entrada,
                             -o.quantidade, -(o.quantidade * o.valor_unitario)
                        FROM antigos o WHERE o.aplicacao_direta = 0 AND o.data_entrada IS NOT NULL) x
               CROSS JOIN LATERAL (SELECT a.codigo_empresa FROM karvo_mat.almoxarifado a
                                    WHERE a.codigo_almoxarifado = x.codigo_almoxarifado FOR SHARE) a
               WHERE a.codigo_empresa IS NOT NULL
               GROUP BY 1, 2, 3
              HAVING pg_catalog.sum(x.q) <> 0 OR pg_catalog.sum(x.v) <> 0) t;
  END IF;
  IF m IS NOT NULL THEN
    PERFORM karvo_mat.soma_custo_medio(m, e, d, q, v);
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER itens_entrada_alterados AFTER UPDATE ON karvo_mat.item_entrada
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.itens_entrada_mudaram();
CREATE OR REPLACE TRIGGER itens_entrada_removidos AFTER DELETE ON karvo_mat.item_entrada
  REFERENCING OLD TABLE AS antigos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.itens_entrada_mudaram();

-- A warehouse added, moved to another company or removed: the stock purchases
-- of its items leave the company it had and join the one it has.
CREATE OR REPLACE FUNCTION karvo_mat.almoxarifados_mudaram() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_saem pg_catalog.numeric[] := '{}';     -- warehouse codes, and
  v_de pg_catalog.numeric[] := '{}';       -- the company each had
  v_entram pg_catalog.numeric[] := '{}';
  v_para pg_catalog.numeric[] := '{}';
  m pg_catalog.numeric[];
  e pg_catalog.numeric[];
  d pg_catalog.date[];
  q pg_catalog.numeric[];
  v pg_catalog.numeric[];
BEGIN
  IF TG_OP = 'DELETE' THEN
    SELECT coalesce(pg_catalog.array_agg(o.codigo_almoxarifado), '{}'), coalesce(pg_catalog.array_agg(o.codigo_empresa), '{}')
      INTO v_saem, v_de
      FROM antigos o
     WHERE o.codigo_empresa IS NOT NULL;
  ELSIF TG_OP = 'INSERT' THEN
    SELECT coalesce(pg_catalog.array_agg(n.codigo_almoxarifado), '{}'), coalesce(pg_catalog.array_agg(n.codigo_empresa), '{}')
      INTO v_entram, v_para
      FROM novos n
     WHERE n.codigo_empresa IS NOT NULL;
  ELSE
    SELECT coalesce(pg_catalog.array_agg(o.codigo_almoxarifado), '{}'), coalesce(pg_catalog.array_agg(o.codigo_empresa), '{}')
      INTO v_saem, v_de
      FROM (SELECT o.codigo_almoxarifado, o.codigo_empresa FROM antigos o WHERE o.codigo_empresa IS NOT NULL
            EXCEPT SELECT n.codigo_almoxarifado, n.codigo_empresa FROM novos n) o;
    SELECT coalesce(pg_catalog.array_agg(n.codigo_almoxarifado), '{}'), coalesce(pg_catalog.array_agg(n.codigo_empresa), '{}')
      INTO v_entram, v_para
      FROM (SELECT n.codigo_almoxarifado, n.codigo_empresa FROM novos n WHERE n.codigo_empresa IS NOT NULL
            EXCEPT SELECT o.codigo_almoxarifado, o.codigo_empresa FROM antigos o) n;
  END IF;
  IF pg_catalog.cardinality(v_saem) + pg_catalog.cardinality(v_entram) = 0 THEN
    RETURN NULL;
  END IF;
  SELECT pg_catalog.array_agg(t.m), pg_catalog.array_agg(t.e), pg_catalog.array_agg(t.d),
         pg_catalog.array_agg(t.q), pg_catalog.array_agg(t.v)
    INTO m, e, d, q, v
    FROM (SELECT i.codigo_material m, w.empresa e, i.data_entrada::pg_catalog.date d,
                 pg_catalog.sum(w.sinal * i.quantidade) q, pg_catalog.sum(w.sinal * i.quantidade * i.valor_unitario) v
            FROM (SELECT x.a, x.empresa, -1 sinal FROM unnest(v_saem, v_de) x(a, empresa)
                  UNION ALL
                  SELECT x.a, x.empresa, 1 FROM unnest(v_entram, v_para) x(a, empresa)) w
            JOIN karvo_mat.item_entrada i ON i.codigo_almoxarifado = w.a
           WHERE i.aplicacao_direta = 0 AND i.data_entrada IS NOT NULL
           GROUP BY 1, 2, 3
          HAVING pg_catalog.sum(w.sinal * i.quantidade) <> 0
              OR pg_catalog.sum(w.sinal * i.quantidade * i.valor_unitario) <> 0) t;
  IF m IS NOT NULL THEN
    PERFORM karvo_mat.soma_custo_medio(m, e, d, q, v);
  END IF;
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER almoxarifados_inseridos AFTER INSERT ON karvo_mat.almoxarifado
  REFERENCING NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.almoxarifados_mudaram();
CREATE OR REPLACE TRIGGER almoxarifados_alterados AFTER UPDATE ON karvo_mat.almoxarifado
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.almoxarifados_mudaram();
CREATE OR REPLACE TRIGGER almoxarifados_removidos AFTER DELETE ON karvo_mat.almoxarifado
  REFERENCING OLD TABLE AS antigos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.almoxarifados_mudaram();

-- Emptied: the running sums built again (and no item is left to list).
CREATE OR REPLACE FUNCTION karvo_mat.custo_medio_refeito() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF TG_TABLE_NAME = 'item_entrada' THEN
    DELETE FROM karvo_mat.item_entrada_copia_pendente;
  END IF;
  PERFORM karvo_mat.refaz_custo_medio();
  RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER itens_entrada_esvaziados AFTER TRUNCATE ON karvo_mat.item_entrada
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.custo_medio_refeito();
CREATE OR REPLACE TRIGGER almoxarifados_esvaziados AFTER TRUNCATE ON karvo_mat.almoxarifado
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.custo_medio_refeito();
