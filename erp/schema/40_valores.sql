-- Unit values of materials and invoices. "Purchases" are the items of incoming
-- invoices (karvo_mat.item_entrada with its karvo_mat.nota_entrada); a purchase
-- counts "up to a date" when its data_entrada falls on that day or before
-- (the time of day of the argument is ignored).

-- Average cost of a material for a company at a date:
--   sum(quantidade * valor_unitario) / sum(quantidade)
-- over the stock purchases (aplicacao_direta = 0) of the material up to the
-- date, into warehouses of that company (almoxarifado.codigo_empresa).
-- NULL when there is no such purchase (or their quantities sum to 0).
CREATE OR REPLACE FUNCTION karvo_mat.custo_medio(
    p_codigo_material numeric, p_data timestamp, p_codigo_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  -- The material's purchases are read first, through their index: a plan made
  -- without the argument values must not walk the invoices by date instead.
  WITH compras AS MATERIALIZED (
    SELECT i.sequencial_nota_entrada, i.codigo_almoxarifado, i.quantidade, i.valor_unitario
      FROM karvo_mat.item_entrada i
     WHERE i.codigo_material = p_codigo_material
       AND i.aplicacao_direta = 0)
  SELECT sum(c.quantidade * c.valor_unitario) / nullif(sum(c.quantidade), 0)
    FROM compras c
    JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = c.sequencial_nota_entrada
    JOIN karvo_mat.almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado
   WHERE a.codigo_empresa = p_codigo_empresa
     AND n.data_entrada < date_trunc('day', p_data) + interval '1 day';
$$;

-- Unit value of the last purchase of a material, restricted by company
-- (nota_entrada.codigo_empresa; 0 = any), warehouse (item_entrada's; 0 = any)
-- and kind p_tipo: 'E' stock purchases only, 'D' direct applications only,
-- anything else ('A') every purchase. "Last" is the latest data_entrada, then
-- the highest sequencial_nota_entrada, then the highest item.
-- 0 when no purchase qualifies.
CREATE OR REPLACE FUNCTION karvo_mat.f_valor_ultima_entrada(
    p_codigo_material numeric, p_data timestamp, p_codigo_empresa numeric,
    p_codigo_almoxarifado numeric, p_tipo text)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  WITH compras AS MATERIALIZED (   -- through the material's index, as above
    SELECT i.sequencial_nota_entrada, i.item, i.codigo_almoxarifado, i.valor_unitario, i.aplicacao_direta
      FROM karvo_mat.item_entrada i
     WHERE i.codigo_material = p_codigo_material)
  SELECT coalesce((
    SELECT c.valor_unitario
      FROM compras c
      JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = c.sequencial_nota_entrada
     WHERE n.data_entrada < date_trunc('day', p_data) + interval '1 day'
       AND (p_codigo_empresa = 0 OR n.codigo_empresa = p_codigo_empresa)
       AND (p_codigo_almoxarifado = 0 OR c.codigo_almoxarifado = p_codigo_almoxarifado)
       AND (p_tipo NOT IN ('E', 'D')
            OR c.aplicacao_direta = CASE p_tipo WHEN 'D' THEN 1 ELSE 0 END)
     ORDER BY n.data_entrada DESC, n.sequencial_nota_entrada DESC, c.item DESC
     LIMIT 1), 0);
$$;

-- Last purchase of every material up to a date, of any company, warehouse and
-- kind: one row per material that has a purchase by then (same "last" as above).
-- A set-returning SQL function is expanded into the calling statement, so a
-- report joins it once per run instead of asking for each movement, and a
-- filter on the material reaches the purchases' index.
CREATE OR REPLACE FUNCTION karvo_mat.ultimas_entradas(p_data timestamp)
RETURNS TABLE (codigo_material numeric, valor_unitario numeric)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT DISTINCT ON (i.codigo_material) i.codigo_material, i.valor_unitario
    FROM karvo_mat.item_entrada i
    JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
   WHERE n.data_entrada < date_trunc('day', p_data) + interval '1 day'
   ORDER BY i.codigo_material, n.data_entrada DESC, n.sequencial_nota_entrada DESC, i.item DESC
$$;

-- The same per material, company (nota_entrada's) and warehouse (item_entrada's):
-- for each row, f_valor_ultima_entrada(material, date, company, warehouse, 'A').
CREATE OR REPLACE FUNCTION karvo_mat.ultimas_entradas_local(p_data timestamp)
RETURNS TABLE (codigo_material numeric, codigo_empresa numeric, codigo_almoxarifado numeric, valor_unitario numeric)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT DISTINCT ON (i.codigo_material, n.codigo_empresa, i.codigo_almoxarifado)
         i.codigo_material, n.codigo_empresa, i.codigo_almoxarifado, i.valor_unitario
    FROM karvo_mat.item_entrada i
    JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
   WHERE n.data_entrada < date_trunc('day', p_data) + interval '1 day'
   ORDER BY i.codigo_material, n.codigo_empresa, i.codigo_almoxarifado,
            n.data_entrada DESC, n.sequencial_nota_entrada DESC, i.item DESC
$$;

-- Unit value of the last purchase of a material up to the date, of any company,
-- warehouse and kind. NULL when there is none (a stock row valued with it then
-- adds nothing to the report's value).
CREATE OR REPLACE FUNCTION karvo_mat.f_valor_ultima_entrada(
    p_codigo_material numeric, p_data timestamp)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT u.valor_unitario FROM karvo_mat.ultimas_entradas(p_data) u
   WHERE u.codigo_material = p_codigo_material;
$$;

-- Value of an index at a date: the value of the latest day on or before that
-- date (the time of day is ignored). NULL when the index has no value by then.
CREATE OR REPLACE FUNCTION karvo_fin.valor_indice(p_codigo_indice numeric, p_data timestamp)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT v.valor
    FROM karvo_fin.valor_indice_diario v
   WHERE v.codigo_indice = p_codigo_indice
     AND v.data <= p_data::date
   ORDER BY v.data DESC
   LIMIT 1;
$$;
