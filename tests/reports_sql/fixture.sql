-- A small consumption data set, every figure worked out by hand in the test.
-- Period of interest: March 2026. Index 2 has one value (2.0) long before, so
-- its value "today" is always 2.0.

INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social) VALUES
 (1, 'Alfa Ltda'), (2, 'Beta S.A.'), (7, 'Sete Irmãos Ltda'), (123, 'Cento e Vinte e Três Ltda');
INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo) VALUES
 (10, 'Central', 1, 1), (20, 'Filial', 2, 1);
INSERT INTO karvo_mat.familia (codigo_familia, nome) VALUES (1, 'Fixadores'), (2, 'Serviços');
INSERT INTO karvo_mat.grupo (codigo_grupo, nome, codigo_familia) VALUES (11, 'Parafusaria', 1), (21, 'Manutenção', 2);
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material) VALUES
 (100, 'Parafuso',   'UN', 1, 11,   10, 'M'),
 (101, 'Porca',      'UN', 1, 11,   10, 'M'),
 (102, 'Arruela',    'UN', 1, NULL, 10, 'M'),   -- no group: never reported
 (110, 'Chapa',      'KG', 1, 11,   10, 'M'),
 (200, 'Manutenção', 'H',  2, 21,   10, 'S'),
 (300, 'Cadeira',    'UN', 1, 11,   10, 'P');   -- neither material nor service
INSERT INTO karvo_ven.produto (sequencial_produto, codigo_material, descricao) VALUES (1, 110, 'Chapa cortada');

-- Tree: 10 > 11 > 12; 2 stands alone.
INSERT INTO karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao, codigo_objeto_custo_pai) VALUES
 (10, 'Fábrica', 'SINTÉTICO', NULL), (11, 'Linha', 'SINTÉTICO', 10), (12, 'Célula', 'ANALÍTICO', 11),
 (2, 'Escritório', 'ANALÍTICO', NULL);
-- Codes wider than a machine integer, with no movements.
INSERT INTO karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao, codigo_objeto_custo_pai) VALUES
 (4294967297, 'Acima de 32 bits', 'ANALÍTICO', NULL), (18446744073709551617, 'Acima de 64 bits', 'ANALÍTICO', NULL);
INSERT INTO karvo_ger.empenho (codigo_empenho, descricao) VALUES (1, 'Empenho Um');
INSERT INTO karvo_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, classificacao) VALUES
 (1, 'Consumo', 'R'), (3, 'Transferência', 'T'), (5, 'Produto', 'R');
INSERT INTO karvo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (1, 'Compra');
INSERT INTO karvo_fin.indice (codigo_indice, nome) VALUES (2, 'Índice dois');
INSERT INTO karvo_fin.valor_indice_diario (codigo_indice, data, valor) VALUES (2, '2020-01-01', 2.0);

-- Stock ledger entries referred to by the movements below.
INSERT INTO karvo_mat.conta_corrente_estoque (sequencial_material, codigo_material, codigo_almoxarifado, data_movimento,
                                              origem, entrada_saida, quantidade, valor_unitario, documento, usuario_devolucao) VALUES
 (1001, 100, 10, '2026-03-05 10:00', 'R', 'S', 3, 2.50, 'L1001', NULL),
 (1003, 101, 20, '2026-03-07 09:00', 'R', 'S', 2, NULL, 'L1003', NULL),
 (1005, 110, 10, '2026-03-12 09:00', 'P', 'S', 2.5, 4.00, 'L1005', NULL),
 (1006, 100, 10, '2026-03-20 11:00', 'D', 'E', 3, 2.50, 'L1006', 'EVA');

-- Material requisitions.
INSERT INTO karvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_tipo_movimentacao, data_requisicao,
                                  documento, solicitante, usuario_criacao) VALUES
 (2026, 1, 1, '2026-03-05', 'RM-1', 'ANA', 'BIA'),
 (2026, 2, 3, '2026-03-06', NULL, NULL, 'CAIO'),   -- a transfer: left out
 (2026, 3, 1, '2026-03-07', '', '', 'CAIO');   -- empty texts: the fallbacks apply
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2026, 1, 1, 1001, 100, 10, 10, '2026-03-05 10:00:00', 3,   2.00, 1),
 (2026, 1, 2, NULL, 101, 10, 11, '2026-03-10 08:00:00', 4,   1.25, NULL),
 (2026, 1, 3, NULL, 100, 10, 12, '2026-03-31 23:59:50', 1,   2.00, NULL),
 (2026, 1, 4, NULL, 100, 10, 12, '2026-03-31 23:59:55', 100, 2.00, NULL),
 (2026, 1, 6, NULL, 100, 10, 12, '2026-04-01 00:00:00', 1000, 2.00, NULL),   -- the day after the period
 (2026, 1, 5, NULL, 102, 10, 10, '2026-03-05 10:00:00', 7,   1.00, NULL),
 (2026, 2, 1, NULL, 100, 10, 10, '2026-03-06 10:00:00', 50,  2.00, NULL),
 (2026, 3, 1, 1003, 101, 20,  2, '2026-03-07 09:00:00', 2,   3.00, NULL),
 (2026, 3, 2, NULL, 101, 10,  2, '2026-03-08 09:00:00', 1,   NULL, NULL);

-- Product requisitions.
INSERT INTO karvo_ven.conta_corrente_produto (sequencial_conta_corrente, sequencial_produto, conta_corrente_estoque,
                                              data_movimento, quantidade) VALUES
 (5001, 1, 1005, '2026-03-12 09:00', 2.5);
INSERT INTO karvo_ven.requisicao_produto (id_requisicao_produto, codigo_tipo_movimentacao, codigo_almoxarifado,
                                          data_movimento, documento) VALUES
 (1, 5, 10, '2026-03-12 09:00', ''),
 (2, 3, 10, '2026-03-13 09:00', 'RP-2');   -- a transfer: left out
INSERT INTO karvo_ven.requisicao_produto_item (id_requisicao_produto, item, sequencial_conta_corrente, sequencial_produto,
                                               codigo_objeto_custo, codigo_unidade_digitada, peso, quantidade,
                                               valor_unitario, usuario) VALUES
 (1, 1, 5001, 1, 11, 'kg', 2.5, 10, 3.00, 'DANI'),
 (1, 2, NULL, 1, 11, 'UN', 9,   2,  3.00, 'DANI'),
 (2, 1, NULL, 1, 11, 'UN', 0,   5,  3.00, 'DANI');

-- Returns.
INSERT INTO karvo_mat.devolucao (ano_devolucao, numero_devolucao, codigo_almoxarifado, data, usuario) VALUES
 (2026, 1, 10, '2026-03-20 11:00', 'EVA');
INSERT INTO karvo_mat.item_devolucao (ano_devolucao, numero_devolucao, item, sequencial_material, codigo_material,
                                      codigo_objeto_custo, quantidade_devolvida, codigo_empenho) VALUES
 (2026, 1, 1, 1006, 100, 10, 3, 1),
 (2026, 1, 2, NULL, 101, 11, 1, NULL);

-- Invoices. 1 to 3 are stock purchases before the period; 10 to 12 carry
-- direct applications (11 has no category, so it is never reported).
INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, nota_entrada, data_entrada,
                                    codigo_indice, codigo_empresa, usuario) VALUES
 (1,  1,    6001, '2026-02-01', 2, 1, 'FABIO'),
 (2,  1,    6002, '2026-02-02', 2, 1, 'FABIO'),
 (3,  1,    6003, '2026-02-03', 2, 1, 'FABIO'),
 (10, 1,    7001, '2026-03-15', 2, 1, 'FABIO'),
 (11, NULL, 7002, '2026-03-16', 2, 2, 'FABIO'),
 (12, 1,    7003, '2026-03-31 17:45', 2, 1, 'FABIO');   -- the last day, with a time of day
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                    quantidade, valor_unitario, aplicacao_direta) VALUES
 (1,  1, 101, 10, 4, 1.2345, 0),
 (2,  1, 100, 10, 10, 3.00,  0),
 (3,  1, 110, 10, 1, 5.00,   0),
 (10, 1, 200, 10, 2, 50.00,  1),
 (10, 2, 300, 10, 3, 10.00,  1),
 (10, 3, 101, 20, 5, 1.2345, 1),   -- warehouse other than the material's
 (11, 1, 200, 10, 1, 60.00,  1),
 (12, 1, 100, 10, 1, 2.20,   1);
INSERT INTO karvo_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
                                                 codigo_objeto_custo, codigo_empenho, percentual) VALUES
 (10, 200, 10, 12, 1,    100),
 (10, 300, 10,  2, NULL, 100),
 (10, 101, 20, 11, NULL, 100),
 (11, 200, 10, 12, NULL, 100),
 (12, 100, 10,  2, NULL, 100);

-- The test user sees companies 1, 7 and 123, not 2.
DELETE FROM karvo.usuario_empresa;
INSERT INTO karvo.usuario_empresa (usuario, codigo_empresa) VALUES
 (session_user, 1), (session_user, 7), (session_user, 123);
