-- What the valuations read, kept beside the purchases by triggers so that a
-- value at a date never reads the history before it:
--   item_entrada.data_entrada / codigo_empresa_nota   copies of the invoice's
--   karvo_mat.custo_medio_acumulado                   running sums of the stock
--                                                     purchases by day
-- A purchase is an item of an incoming invoice; one without its invoice
-- (or, for the running sums, without its warehouse) counts nowhere.
-- The trigger functions run with the owner's rights: whoever may write the
-- invoices, their items or the warehouses keeps these up to date without
-- rights of their own on them, and nobody else can write them.

-- ------------------------------------------------ the invoice beside its items
CREATE FUNCTION karvo_mat.item_entrada_da_nota() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  -- no invoice: both NULL
  SELECT n.data_entrada, n.codigo_empresa
    INTO NEW.data_entrada, NEW.codigo_empresa_nota
    FROM karvo_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = NEW.sequencial_nota_entrada;
  RETURN NEW;
END
$$;

CREATE TRIGGER item_entrada_da_nota
  BEFORE INSERT OR UPDATE OF sequencial_nota_entrada, data_entrada, codigo_empresa_nota
  ON karvo_mat.item_entrada
  FOR EACH ROW EXECUTE FUNCTION karvo_mat.item_entrada_da_nota();

-- An invoice written, changed or removed: the items of the invoices whose date,
-- company or number is not what it was take the copies again (the trigger
-- above reads them from the invoice).
CREATE FUNCTION karvo_mat.notas_entrada_nos_itens(p_notas numeric[]) RETURNS void
LANGUAGE sql AS $$
  UPDATE karvo_mat.item_entrada i
     SET data_entrada = NULL
   WHERE i.sequencial_nota_entrada = ANY (p_notas);
$$;

-- Each trigger function below serves the three events of its table; it reads
-- only the transition tables ("antigas"/"antigos" old rows, "novas"/"novos" new
-- rows) that the event's trigger declares.
CREATE FUNCTION karvo_mat.notas_entrada_mudaram() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM karvo_mat.notas_entrada_nos_itens(ARRAY(SELECT n.sequencial_nota_entrada FROM novas n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM karvo_mat.notas_entrada_nos_itens(ARRAY(SELECT o.sequencial_nota_entrada FROM antigas o));
  ELSE
    PERFORM karvo_mat.notas_entrada_nos_itens(ARRAY(
      SELECT d.sequencial_nota_entrada
        FROM ((SELECT o.sequencial_nota_entrada, o.data_entrada, o.codigo_empresa FROM antigas o
               EXCEPT SELECT n.sequencial_nota_entrada, n.data_entrada, n.codigo_empresa FROM novas n)
              UNION
              (SELECT n.sequencial_nota_entrada, n.data_entrada, n.codigo_empresa FROM novas n
               EXCEPT SELECT o.sequencial_nota_entrada, o.data_entrada, o.codigo_empresa FROM antigas o)) d));
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER notas_entrada_inseridas AFTER INSERT ON karvo_mat.nota_entrada
  REFERENCING NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_mudaram();
CREATE TRIGGER notas_entrada_alteradas AFTER UPDATE ON karvo_mat.nota_entrada
  REFERENCING OLD TABLE AS antigas NEW TABLE AS novas
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_mudaram();
CREATE TRIGGER notas_entrada_removidas AFTER DELETE ON karvo_mat.nota_entrada
  REFERENCING OLD TABLE AS antigas
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_mudaram();

CREATE FUNCTION karvo_mat.notas_entrada_esvaziadas() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  UPDATE karvo_mat.item_entrada SET data_entrada = NULL WHERE data_entrada IS NOT NULL
                                                           OR codigo_empresa_nota IS NOT NULL;
  RETURN NULL;
END
$$;
CREATE TRIGGER notas_entrada_esvaziadas AFTER TRUNCATE ON karvo_mat.nota_entrada
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.notas_entrada_esvaziadas();

-- ------------------------------------------- running sums of the stock purchases
-- One row per material, company of the warehouse (almoxarifado.codigo_empresa)
-- and day with a stock purchase (aplicacao_direta = 0): the quantity and the
-- value (quantidade * valor_unitario) of those purchases up to the end of the day.
CREATE TABLE karvo_mat.custo_medio_acumulado (
  codigo_material numeric NOT NULL,
  codigo_empresa  numeric NOT NULL,
  data            date    NOT NULL,
  quantidade      numeric NOT NULL,
  valor           numeric NOT NULL,
  PRIMARY KEY (codigo_material, codigo_empresa, data)
);

-- Builds the rows of the materials again from their purchases. A write that
-- changes one purchase costs the history of its material, a report's read of a
-- day one index lookup. Writers of the same material wait for each other
-- (locks taken in one order), so the rows come from every committed purchase.
CREATE FUNCTION karvo_mat.recalcula_custo_medio(p_materiais numeric[]) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(s.chave)
     FROM (SELECT DISTINCT hashtextextended('karvo_mat.custo_medio_acumulado:' || trim_scale(m), 0) chave
             FROM unnest(p_materiais) m
            WHERE m IS NOT NULL
            ORDER BY 1) s;
  DELETE FROM karvo_mat.custo_medio_acumulado c WHERE c.codigo_material = ANY (p_materiais);
  INSERT INTO karvo_mat.custo_medio_acumulado (codigo_material, codigo_empresa, data, quantidade, valor)
  SELECT d.codigo_material, d.codigo_empresa, d.dia,
         sum(d.quantidade) OVER w, sum(d.valor) OVER w
    FROM (SELECT i.codigo_material, a.codigo_empresa, CAST(i.data_entrada AS date) dia,
                 sum(i.quantidade) quantidade, sum(i.quantidade * i.valor_unitario) valor
            FROM karvo_mat.item_entrada i
            JOIN karvo_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
           WHERE i.codigo_material = ANY (p_materiais)
             AND i.aplicacao_direta = 0
             AND i.data_entrada IS NOT NULL
             AND a.codigo_empresa IS NOT NULL
           GROUP BY 1, 2, 3) d
  WINDOW w AS (PARTITION BY d.codigo_material, d.codigo_empresa ORDER BY d.dia);
END
$$;

CREATE FUNCTION karvo_mat.itens_entrada_mudaram() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM karvo_mat.recalcula_custo_medio(ARRAY(SELECT DISTINCT n.codigo_material FROM novos n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM karvo_mat.recalcula_custo_medio(ARRAY(SELECT DISTINCT o.codigo_material FROM antigos o));
  ELSE
    PERFORM karvo_mat.recalcula_custo_medio(ARRAY(SELECT o.codigo_material FROM antigos o
                                                  UNION SELECT n.codigo_material FROM novos n));
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER itens_entrada_inseridos AFTER INSERT ON karvo_mat.item_entrada
  REFERENCING NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.itens_entrada_mudaram();
CREATE TRIGGER itens_entrada_alterados AFTER UPDATE ON karvo_mat.item_entrada
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.itens_entrada_mudaram();
CREATE TRIGGER itens_entrada_removidos AFTER DELETE ON karvo_mat.item_entrada
  REFERENCING OLD TABLE AS antigos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.itens_entrada_mudaram();

-- A warehouse added, moved to another company or removed: its materials again.
CREATE FUNCTION karvo_mat.recalcula_custo_medio_almoxarifados(p_almoxarifados numeric[]) RETURNS void
LANGUAGE sql AS $$
  SELECT karvo_mat.recalcula_custo_medio(ARRAY(
    SELECT DISTINCT i.codigo_material
      FROM karvo_mat.item_entrada i
     WHERE i.codigo_almoxarifado = ANY (p_almoxarifados)));
$$;
CREATE FUNCTION karvo_mat.almoxarifados_mudaram() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM karvo_mat.recalcula_custo_medio_almoxarifados(ARRAY(SELECT n.codigo_almoxarifado FROM novos n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM karvo_mat.recalcula_custo_medio_almoxarifados(ARRAY(SELECT o.codigo_almoxarifado FROM antigos o));
  ELSE
    PERFORM karvo_mat.recalcula_custo_medio_almoxarifados(ARRAY(
      SELECT d.codigo_almoxarifado
        FROM ((SELECT o.codigo_almoxarifado, o.codigo_empresa FROM antigos o
               EXCEPT SELECT n.codigo_almoxarifado, n.codigo_empresa FROM novos n)
              UNION
              (SELECT n.codigo_almoxarifado, n.codigo_empresa FROM novos n
               EXCEPT SELECT o.codigo_almoxarifado, o.codigo_empresa FROM antigos o)) d));
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER almoxarifados_inseridos AFTER INSERT ON karvo_mat.almoxarifado
  REFERENCING NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.almoxarifados_mudaram();
CREATE TRIGGER almoxarifados_alterados AFTER UPDATE ON karvo_mat.almoxarifado
  REFERENCING OLD TABLE AS antigos NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.almoxarifados_mudaram();
CREATE TRIGGER almoxarifados_removidos AFTER DELETE ON karvo_mat.almoxarifado
  REFERENCING OLD TABLE AS antigos
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.almoxarifados_mudaram();

-- Emptied: every material again.
CREATE FUNCTION karvo_mat.custo_medio_recalculado_todo() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM karvo_mat.recalcula_custo_medio(ARRAY(
    SELECT DISTINCT c.codigo_material FROM karvo_mat.custo_medio_acumulado c
    UNION SELECT DISTINCT i.codigo_material FROM karvo_mat.item_entrada i));
  RETURN NULL;
END
$$;
CREATE TRIGGER itens_entrada_esvaziados AFTER TRUNCATE ON karvo_mat.item_entrada
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.custo_medio_recalculado_todo();
CREATE TRIGGER almoxarifados_esvaziados AFTER TRUNCATE ON karvo_mat.almoxarifado
  FOR EACH STATEMENT EXECUTE FUNCTION karvo_mat.custo_medio_recalculado_todo();
