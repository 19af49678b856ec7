-- Tiny data set for the server functions; every expected result in the test is
-- worked out by hand from these rows.
INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social) VALUES
 (1, 'Empresa Um Ltda'), (2, 'Empresa Dois Ltda');
INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo) VALUES
 (10, 'Central', 1, 1), (11, 'Manutenção', 1, 1), (20, 'Filial', 2, 1);
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material) VALUES
 (100, 'Parafuso', 'UN', 1, 11, 10, 'M');

-- Purchases of material 100:
--   seq 1  2026-01-10        company 1  warehouse 10  10 x 5.00  stock
--   seq 2  2026-02-15 14:30  company 1  warehouse 11  30 x 7.00  stock
--   seq 3  2026-02-20        company 2  warehouse 20  20 x 9.00  stock
--   seq 4  2026-03-01        company 1  warehouse 10   5 x 11.00 direct application
--   seq 5  2026-03-01        company 1  item 1: warehouse 10  1 x 12.00 stock
--                                       item 2: warehouse 11  1 x 13.00 stock
INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, nota_entrada,
                                    data_entrada, codigo_indice, codigo_empresa, usuario) VALUES
 (1, 1, 501, '2026-01-10 00:00', 1, 1, 'ANA'),
 (2, 1, 502, '2026-02-15 14:30', 1, 1, 'ANA'),
 (3, 1, 503, '2026-02-20 00:00', 1, 2, 'ANA'),
 (4, 1, 504, '2026-03-01 00:00', 1, 1, 'ANA'),
 (5, 1, 505, '2026-03-01 00:00', 1, 1, 'ANA');
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                    quantidade, valor_unitario, aplicacao_direta) VALUES
 (1, 1, 100, 10, 10, 5.00, 0),
 (2, 1, 100, 11, 30, 7.00, 0),
 (3, 1, 100, 20, 20, 9.00, 0),
 (4, 1, 100, 10,  5, 11.00, 1),
 (5, 1, 100, 10,  1, 12.00, 0),
 (5, 2, 100, 11,  1, 13.00, 0);

INSERT INTO karvo_fin.indice (codigo_indice, nome) VALUES (2, 'Dólar');
INSERT INTO karvo_fin.valor_indice_diario (codigo_indice, data, valor) VALUES
 (2, '2026-01-01', 5.1), (2, '2026-01-05', 5.3);

INSERT INTO karvo.mensagem_erro (ordem, padrao, mensagem) VALUES
 (1, '%ORA-00001%', 'Chave duplicada'),
 (2, '%ORA-%', 'Erro Oracle');

-- Pending accounting entries: company 1 has one missing debit account, one
-- zero value and one sound entry; company 2 has an entry with all three faults.
INSERT INTO karvo_fis.contabilizacao_pendente (codigo_empresa, data, chave, especie, documento,
                                               conta_debito, conta_credito, valor) VALUES
 (1, '2026-05-02', 1, 'NF', '123', NULL,  '2.1', 10),
 (1, '2026-05-02', 2, 'NF', '124', '1.1', '2.1', 0),
 (1, '2026-05-03', 3, 'NF', '125', '1.1', '2.1', 50),
 (2, '2026-05-04', 4, 'REQ', '9',  NULL,  NULL,  -1);
