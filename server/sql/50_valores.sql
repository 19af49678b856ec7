-- Unit values of materials and invoices. "Purchases" are the items of incoming
-- invoices (karvo_mat.item_entrada with its karvo_mat.nota_entrada); a purchase
-- counts "up to a date" when its data_entrada falls on that day or before
-- (the time of day of the argument is ignored). Each value at a date is one
-- index lookup into what 40_compras.sql keeps beside the purchases, so its cost
-- does not grow with the history before the date. The items listed in
-- item_entrada_copia_pendente (normally none; the test for any is made once per
-- statement) are read through their invoice instead of their copies.

-- Average cost of a material for a company at a date:
--   sum(quantidade * valor_unitario) / sum(quantidade)
-- over the stock purchases (aplicacao_direta = 0) of the material up to the
-- date, into warehouses of that company (almoxarifado.codigo_empresa): the
-- running sums of the last day with such a purchase, plus the changes still
-- pending up to the date.
-- NULL when there is no such purchase (or their quantities sum to 0).
CREATE OR REPLACE FUNCTION karvo_mat.custo_medio(
    p_codigo_material numeric, p_data timestamp, p_codigo_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT (coalesce(c.valor, 0) + coalesce(p.valor, 0) + coalesce(l.valor, 0))
         / nullif(coalesce(c.quantidade, 0) + coalesce(p.quantidade, 0) + coalesce(l.quantidade, 0), 0)
    FROM (SELECT sum(p.quantidade) quantidade, sum(p.valor) valor
            FROM karvo_mat.custo_medio_pendente p
           WHERE p.codigo_material = p_codigo_material
             AND p.codigo_empresa = p_codigo_empresa
             AND p.data <= CAST(p_data AS date)) p
    LEFT JOIN (SELECT c.quantidade, c.valor
                 FROM karvo_mat.custo_medio_acumulado c
                WHERE c.codigo_material = p_codigo_material
                  AND c.codigo_empresa = p_codigo_empresa
                  AND c.data <= CAST(p_data AS date)
                ORDER BY c.data DESC
                LIMIT 1) c ON true
    -- a listed item counts by its invoice's date, not by the copy it is summed by
    LEFT JOIN (SELECT sum(l.sinal * l.quantidade) quantidade, sum(l.sinal * l.quantidade * l.valor_unitario) valor
                 FROM (SELECT v.quantidade, v.valor_unitario,
                              CASE WHEN CAST(v.data_entrada AS date) <= CAST(p_data AS date) THEN 1 ELSE 0 END
                              - CASE WHEN CAST(v.data_copia AS date) <= CAST(p_data AS date) THEN 1 ELSE 0 END sinal
                         FROM karvo_mat.item_entrada_pela_nota v
                         JOIN karvo_mat.almoxarifado a ON a.codigo_almoxarifado = v.codigo_almoxarifado
                        WHERE EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
                          AND v.codigo_material = p_codigo_material
                          AND v.aplicacao_direta = 0
                          AND a.codigo_empresa = p_codigo_empresa) l) l ON true;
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
  SELECT coalesce((
    SELECT u.valor_unitario
      FROM ((SELECT i.valor_unitario, i.data_entrada, i.sequencial_nota_entrada, i.item
               FROM karvo_mat.item_entrada i
              WHERE i.codigo_material = p_codigo_material
                AND i.data_entrada < date_trunc('day', p_data) + interval '1 day'
                AND (p_codigo_empresa = 0 OR i.codigo_empresa_nota = p_codigo_empresa)
                AND (p_codigo_almoxarifado = 0 OR i.codigo_almoxarifado = p_codigo_almoxarifado)
                AND (p_tipo NOT IN ('E', 'D')
                     OR i.aplicacao_direta = CASE p_tipo WHEN 'D' THEN 1 ELSE 0 END)
                AND (NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
                     OR NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente p
                                     WHERE p.sequencial_nota_entrada = i.sequencial_nota_entrada AND p.item = i.item))
              ORDER BY i.data_entrada DESC, i.sequencial_nota_entrada DESC, i.item DESC
              LIMIT 1)
            UNION ALL
            SELECT v.valor_unitario, v.data_entrada, v.sequencial_nota_entrada, v.item
              FROM karvo_mat.item_entrada_pela_nota v
             WHERE EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
               AND v.codigo_material = p_codigo_material
               AND v.data_entrada < date_trunc('day', p_data) + interval '1 day'
               AND (p_codigo_empresa = 0 OR v.codigo_empresa_nota = p_codigo_empresa)
               AND (p_codigo_almoxarifado = 0 OR v.codigo_almoxarifado = p_codigo_almoxarifado)
               AND (p_tipo NOT IN ('E', 'D')
                    OR v.aplicacao_direta = CASE p_tipo WHEN 'D' THEN 1 ELSE 0 END)) u
     ORDER BY u.data_entrada DESC, u.sequencial_nota_entrada DESC, u.item DESC
     LIMIT 1), 0);
$$;

-- The last purchase of a material up to a date, of any company, warehouse and
-- kind: no row when there is none. Expanded into the calling statement.
CREATE OR REPLACE FUNCTION karvo_mat.ultima_entrada(p_codigo_material numeric, p_data timestamp)
RETURNS TABLE (valor_unitario numeric)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT u.valor_unitario
    FROM ((SELECT i.valor_unitario, i.data_entrada, i.sequencial_nota_entrada, i.item
             FROM karvo_mat.item_entrada i
            WHERE i.codigo_material = p_codigo_material
              AND i.data_entrada < date_trunc('day', p_data) + interval '1 day'
              AND (NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
                   OR NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente p
                                   WHERE p.sequencial_nota_entrada = i.sequencial_nota_entrada AND p.item = i.item))
            ORDER BY i.data_entrada DESC, i.sequencial_nota_entrada DESC, i.item DESC
            LIMIT 1)
          UNION ALL
          SELECT v.valor_unitario, v.data_entrada, v.sequencial_nota_entrada, v.item
            FROM karvo_mat.item_entrada_pela_nota v
           WHERE EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
             AND v.codigo_material = p_codigo_material
             AND v.data_entrada < date_trunc('day', p_data) + interval '1 day') u
   ORDER BY u.data_entrada DESC, u.sequencial_nota_entrada DESC, u.item DESC
   LIMIT 1
$$;

-- Last purchase of every material up to a date, of any company, warehouse and
-- kind: one row per material that has a purchase by then (same "last" as above).
-- The materials are walked down the purchases' index one code at a time, each
-- with one lookup of its last purchase; a report joins the set once per run.
CREATE OR REPLACE FUNCTION karvo_mat.ultimas_entradas(p_data timestamp)
RETURNS TABLE (codigo_material numeric, valor_unitario numeric)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  WITH RECURSIVE materiais (codigo_material) AS (
    SELECT min(i.codigo_material) FROM karvo_mat.item_entrada i
    UNION ALL
    SELECT (SELECT min(i.codigo_material) FROM karvo_mat.item_entrada i
             WHERE i.codigo_material > m.codigo_material)
      FROM materiais m
     WHERE m.codigo_material IS NOT NULL)
  SELECT m.codigo_material, u.valor_unitario
    FROM materiais m
    CROSS JOIN LATERAL karvo_mat.ultima_entrada(m.codigo_material, p_data) u
   WHERE m.codigo_material IS NOT NULL
$$;

-- The last purchase of a material up to a date by one company
-- (nota_entrada's) into one warehouse (item_entrada's), of any kind: no row when
-- there is none. Expanded into the calling statement, one lookup for each row
-- that asks.
CREATE OR REPLACE FUNCTION karvo_mat.ultima_entrada_local(
    p_codigo_material numeric, p_codigo_empresa numeric, p_codigo_almoxarifado numeric, p_data timestamp)
RETURNS TABLE (valor_unitario numeric)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT u.valor_unitario
    FROM ((SELECT i.valor_unitario, i.data_entrada, i.sequencial_nota_entrada, i.item
             FROM karvo_mat.item_entrada i
            WHERE i.codigo_material = p_codigo_material
              AND i.codigo_empresa_nota = p_codigo_empresa
              AND i.codigo_almoxarifado = p_codigo_almoxarifado
              AND i.data_entrada < date_trunc('day', p_data) + interval '1 day'
              AND (NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
                   OR NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente p
                                   WHERE p.sequencial_nota_entrada = i.sequencial_nota_entrada AND p.item = i.item))
            ORDER BY i.data_entrada DESC, i.sequencial_nota_entrada DESC, i.item DESC
            LIMIT 1)
          UNION ALL
          SELECT v.valor_unitario, v.data_entrada, v.sequencial_nota_entrada, v.item
            FROM karvo_mat.item_entrada_pela_nota v
           WHERE EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente)
             AND v.codigo_material = p_codigo_material
             AND v.codigo_empresa_nota = p_codigo_empresa
             AND v.codigo_almoxarifado = p_codigo_almoxarifado
             AND v.data_entrada < date_trunc('day', p_data) + interval '1 day') u
   ORDER BY u.data_entrada DESC, u.sequencial_nota_entrada DESC, u.item DESC
   LIMIT 1
$$;

-- Unit value of the last purchase of a material up to the date, of any company,
-- warehouse and kind. NULL when there is none (a stock row valued with it then
-- adds nothing to the report's value).
CREATE OR REPLACE FUNCTION karvo_mat.f_valor_ultima_entrada(
    p_codigo_material numeric, p_data timestamp)
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT u.valor_unitario FROM karvo_mat.ultima_entrada(p_codigo_material, p_data) u;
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
