-- One transaction of the random mix of purchase writes (pgbench -f): invoices
-- with items, items added one or two at a time, invoices moved or removed,
-- items changed or removed, warehouses moved. Small key ranges, so that the
-- clients collide.
\set tipo random(1, 8)
\set nota random(1, 60)
\set item random(1, 1000000)
\set mat random(1, 12)
\set mat2 random(1, 12)
\set almox random(1, 6)
\set emp random(1, 3)
\set dias random(0, 400)
\if :tipo = 1
BEGIN;
INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, codigo_empresa)
VALUES (:nota, :nota, current_date - :dias, :emp) ON CONFLICT DO NOTHING;
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, quantidade, valor_unitario)
VALUES (:nota, :item, :mat, :almox, 1 + :item % 9, 1 + :item % 97) ON CONFLICT DO NOTHING;
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, quantidade, valor_unitario, aplicacao_direta)
VALUES (:nota, :item + 1, :mat2, :almox, 2, 1 + :item % 89, :item % 3 / 2) ON CONFLICT DO NOTHING;
COMMIT;
\elif :tipo = 2
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, quantidade, valor_unitario)
VALUES (:nota, :item, :mat, :almox, 1 + :item % 7, 1 + :item % 53) ON CONFLICT DO NOTHING;
\elif :tipo = 3
UPDATE karvo_mat.nota_entrada SET data_entrada = current_date - :dias, codigo_empresa = :emp
 WHERE sequencial_nota_entrada = :nota;
\elif :tipo = 4
BEGIN;
DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = :nota;
DELETE FROM karvo_mat.nota_entrada WHERE sequencial_nota_entrada = :nota;
COMMIT;
\elif :tipo = 5
UPDATE karvo_mat.item_entrada SET quantidade = quantidade + 1, codigo_material = :mat2
 WHERE sequencial_nota_entrada = :nota AND codigo_material = :mat;
\elif :tipo = 6
DELETE FROM karvo_mat.item_entrada WHERE sequencial_nota_entrada = :nota AND codigo_material = :mat;
\elif :tipo = 7
UPDATE karvo_mat.almoxarifado SET codigo_empresa = :emp WHERE codigo_almoxarifado = :almox;
\else
-- two items of two materials in separate statements: another client may do the
-- same in the opposite order
BEGIN;
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, quantidade, valor_unitario)
VALUES (:nota, :item, :mat, :almox, 3, 1 + :item % 61) ON CONFLICT DO NOTHING;
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado, quantidade, valor_unitario)
VALUES (:nota, :item + 1, :mat2, :almox, 4, 1 + :item % 67) ON CONFLICT DO NOTHING;
COMMIT;
\endif
