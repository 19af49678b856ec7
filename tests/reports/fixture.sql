-- A small data set for the report form and its run: March 2026, two companies
-- with logos, every kind of movement, a cost-object tree.

INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES
 -- 2 x 2 pixel 24-bit Windows bitmaps
 (1, 'Alfa Ltda', decode('424d460000000000000036000000280000000200000002000000010018000000000010000000130b0000130b00000000000000000000'
                         || '0000ff00ff000000ff0000ffffff0000', 'hex')),
 (2, 'Beta S.A.', decode('424d460000000000000036000000280000000200000002000000010018000000000010000000130b0000130b00000000000000000000'
                         || '00ff0000ff000000ff0000ff00ff0000', 'hex'));
INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo) VALUES
 (10, 'Central', 1, 1), (20, 'Filial', 2, 1), (30, 'Antigo', 1, 0);
INSERT INTO karvo_mat.familia (codigo_familia, nome) VALUES (1, 'Fixadores'), (2, 'Serviços'), (3, 'Elétricos');
INSERT INTO karvo_mat.grupo (codigo_grupo, nome, codigo_familia) VALUES
 (11, 'Parafusaria', 1), (12, 'Arruelas', 1), (21, 'Manutenção', 2), (31, 'Cabos', 3);
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material) VALUES
 (100, 'Parafuso',   'UN', 1, 11, 10, 'M'),
 (101, 'Porca',      'UN', 1, 11, 10, 'M'),
 (102, 'Arruela',    'UN', 1, 12, 10, 'M'),
 (200, 'Manutenção', 'H',  2, 21, 10, 'S'),
 (300, 'Cabo',       'M',  3, 31, 20, 'M'),
 (301, 'Fio',        'M',  3, 31, 20, 'M');

-- Tree: 10 > 11 > 12; 2 and 15 stand alone.
INSERT INTO karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao, codigo_objeto_custo_pai) VALUES
 (10, 'Fábrica', 'SINTÉTICO', NULL), (11, 'Linha', 'SINTÉTICO', 10), (12, 'Célula', 'ANALÍTICO', 11),
 (2, 'Escritório', 'ANALÍTICO', NULL), (15, 'Depósito', 'ANALÍTICO', NULL);
INSERT INTO karvo_ger.empenho (codigo_empenho, descricao) VALUES (1, 'Empenho Um');
INSERT INTO karvo_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, classificacao) VALUES (1, 'Consumo', 'R');
INSERT INTO karvo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES (1, 'Compra');
INSERT INTO karvo_fin.indice (codigo_indice, nome) VALUES (2, 'Índice dois');
INSERT INTO karvo_fin.valor_indice_diario (codigo_indice, data, valor) VALUES (2, '2020-01-01', 2.0);

INSERT INTO karvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_tipo_movimentacao, data_requisicao,
                                  documento, solicitante, usuario_criacao) VALUES
 (2026, 1, 1, '2026-03-05', 'RM-1', 'ANA', 'BIA'),
 (2026, 2, 1, '2026-03-20', 'RM-2', 'CAIO', 'CAIO');
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2026, 1, 1, NULL, 100, 10, 10, '2026-03-05 10:00', 3, 2.00, 1),
 (2026, 1, 2, NULL, 101, 10, 11, '2026-03-10 08:00', 4, 1.25, NULL),
 (2026, 1, 3, NULL, 102, 10, 12, '2026-03-15 09:00', 10, 0.10, NULL),
 (2026, 2, 1, NULL, 300, 20, 2,  '2026-03-20 11:00', 5, 3.00, NULL),
 (2026, 2, 2, NULL, 301, 20, 15, '2026-03-21 11:00', 1250, 1.00, NULL),
 (2026, 2, 3, NULL, 100, 10, 2,  '2026-04-02 11:00', 9, 2.00, NULL);   -- after the period

-- January 2025: cost object 4294967297 (2^32 + 1, which a 32-bit integer reads
-- as 1) and cost object 1, each with a requisition of its own.
INSERT INTO karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao, codigo_objeto_custo_pai) VALUES
 (1, 'Um', 'ANALÍTICO', NULL), (4294967297, 'Acima de 32 bits', 'ANALÍTICO', NULL);
INSERT INTO karvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_tipo_movimentacao, data_requisicao,
                                  documento, solicitante, usuario_criacao) VALUES
 (2025, 1, 1, '2025-01-10', 'RM-UM', 'ANA', 'ANA'),
 (2025, 2, 1, '2025-01-11', 'RM-LARGO', 'CAIO', 'CAIO');
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2025, 1, 1, NULL, 300, 20, 1, '2025-01-10 10:00', 1, 3.00, NULL),
 (2025, 2, 1, NULL, 301, 20, 4294967297, '2025-01-11 10:00', 2, 1.00, NULL);

INSERT INTO karvo_mat.devolucao (ano_devolucao, numero_devolucao, codigo_almoxarifado, data, usuario) VALUES
 (2026, 1, 10, '2026-03-25 14:00', 'EVA');
INSERT INTO karvo_mat.item_devolucao (ano_devolucao, numero_devolucao, item, sequencial_material, codigo_material,
                                      codigo_objeto_custo, quantidade_devolvida, codigo_empenho) VALUES
 (2026, 1, 1, NULL, 100, 10, 1, 1);

-- Purchases before the period give the last purchase values; invoice 10 applies
-- a service directly to cost object 12.
INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, nota_entrada, data_entrada,
                                    codigo_indice, codigo_empresa, usuario) VALUES
 (1,  1, 6001, '2026-02-01', 2, 1, 'FABIO'),
 (10, 1, 7001, '2026-03-15', 2, 1, 'FABIO');
INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                    quantidade, valor_unitario, aplicacao_direta) VALUES
 (1,  1, 100, 10, 10, 3.00, 0),
 (1,  2, 101, 10, 10, 1.50, 0),
 (10, 1, 200, 10, 2, 50.00, 1);
INSERT INTO karvo_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
                                                 codigo_objeto_custo, codigo_empenho, percentual) VALUES
 (10, 200, 10, 12, 1, 100);
