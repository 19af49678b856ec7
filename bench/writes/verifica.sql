-- Every valuation against its definition over the base tables (invoices,
-- items, warehouses), at every day a purchase falls on and the day before it,
-- for every material, company and warehouse; and the invoice's copies on the
-- items. One line: stale copies that are not listed as such (the valuations
-- read the listed ones through their invoice), then the wrong values of each
-- valuation, then all stale copies, listed or not.
\set ON_ERROR_STOP on
WITH compras AS (
       SELECT i.codigo_material m, i.codigo_almoxarifado a, i.quantidade q, i.valor_unitario vu,
              i.aplicacao_direta ad, i.sequencial_nota_entrada s, i.item,
              n.data_entrada dn, n.codigo_empresa en, al.codigo_empresa ea
         FROM karvo_mat.item_entrada i
         JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
         LEFT JOIN karvo_mat.almoxarifado al ON al.codigo_almoxarifado = i.codigo_almoxarifado),
     dias AS (SELECT DISTINCT dn::date + k AS d FROM compras, (VALUES (-1), (0)) x(k)
              UNION SELECT data FROM karvo_mat.custo_medio_acumulado
              UNION SELECT data FROM karvo_mat.custo_medio_pendente),
     mats AS (SELECT DISTINCT codigo_material m FROM karvo_mat.item_entrada
              UNION SELECT codigo_material FROM karvo_mat.custo_medio_acumulado),
     emps AS (SELECT DISTINCT codigo_empresa e FROM karvo_mat.almoxarifado WHERE codigo_empresa IS NOT NULL
              UNION SELECT codigo_empresa FROM karvo_mat.nota_entrada),
     alms AS (SELECT codigo_almoxarifado a FROM karvo_mat.almoxarifado
              UNION SELECT codigo_almoxarifado FROM karvo_mat.item_entrada),
     -- the items whose copies differ from their invoice's (NULL without one)
     velhas AS (SELECT i.sequencial_nota_entrada s, i.item
                  FROM karvo_mat.item_entrada i
                  LEFT JOIN karvo_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
                 WHERE i.data_entrada IS DISTINCT FROM n.data_entrada
                    OR i.codigo_empresa_nota IS DISTINCT FROM n.codigo_empresa)
SELECT (SELECT count(*) FROM velhas v
         WHERE NOT EXISTS (SELECT FROM karvo_mat.item_entrada_copia_pendente p
                            WHERE p.sequencial_nota_entrada = v.s AND p.item = v.item)) AS copias_velhas,
       (SELECT count(*) FROM dias, mats, emps
         WHERE karvo_mat.custo_medio(m, d, e) IS DISTINCT FROM
               (SELECT sum(c.q * c.vu) / nullif(sum(c.q), 0) FROM compras c
                 WHERE c.m = mats.m AND c.ea = emps.e AND c.ad = 0 AND c.dn::date <= d)) AS custo_medio,
       (SELECT count(*) FROM dias, mats
         WHERE karvo_mat.f_valor_ultima_entrada(m, d) IS DISTINCT FROM
               (SELECT c.vu FROM compras c WHERE c.m = mats.m AND c.dn::date <= d
                 ORDER BY c.dn DESC, c.s DESC, c.item DESC LIMIT 1)) AS ultima,
       (SELECT count(*) FROM dias, mats, emps, (VALUES ('A'), ('E'), ('D')) t(tipo)
         WHERE karvo_mat.f_valor_ultima_entrada(m, d, e, 0, tipo) IS DISTINCT FROM
               coalesce((SELECT c.vu FROM compras c WHERE c.m = mats.m AND c.en = emps.e AND c.dn::date <= d
                           AND (tipo = 'A' OR c.ad = CASE tipo WHEN 'D' THEN 1 ELSE 0 END)
                         ORDER BY c.dn DESC, c.s DESC, c.item DESC LIMIT 1), 0)) AS ultima_empresa,
       (SELECT count(*) FROM dias, mats, emps, alms
         WHERE (SELECT u.valor_unitario FROM karvo_mat.ultima_entrada_local(m, e, a, d) u) IS DISTINCT FROM
               (SELECT c.vu FROM compras c WHERE c.m = mats.m AND c.en = emps.e AND c.a = alms.a AND c.dn::date <= d
                 ORDER BY c.dn DESC, c.s DESC, c.item DESC LIMIT 1)) AS ultima_local,
       (SELECT count(*) FROM velhas) AS copias_velhas_todas;
