-- The small data set the random mix writes over: 3 companies, 6 warehouses,
-- 12 materials, 60 invoices of two items each over the last 400 days.
\set ON_ERROR_STOP on
INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um'), (2, 'Dois'), (3, 'Três');
INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)
SELECT a, 'Almoxarifado ' || a, 1 + a % 3 FROM generate_series(1, 6) a;
INSERT INTO karvo_mat.material (codigo_material, nome) SELECT m, 'Material ' || m FROM generate_series(1, 12) m;
INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, codigo_empresa)
SELECT n, n, current_date - (n * 7) % 400, 1 + n % 3 FROM generate_series(1, 60) n;
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                    quantidade, valor_unitario, aplicacao_direta)
SELECT n, i, 1 + (n * 5 + i) % 12, 1 + (n + i) % 6, 1 + (n * i) % 9, 1 + (n * 13 + i) % 97, (n + i) % 4 / 3
  FROM generate_series(1, 60) n, generate_series(1, 2) i;
