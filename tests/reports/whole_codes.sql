-- July 2025, a month of its own: a company, a warehouse, a family and a group
-- coded 1234567890123457, with materials coded from 7 up to 2^53. A float8
-- 1234567890123457 becomes the numeric 1234567890123460 (15 significant
-- digits): that code is a neighbour elsewhere, which a rounded filter finds.
INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social) VALUES (1234567890123457, 'Empresa Larga');
INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo) VALUES
 (1234567890123457, 'Almoxarifado Largo', 1234567890123457, 1), (1234567890123460, 'Almoxarifado Vizinho', 2, 1);
INSERT INTO karvo_mat.familia (codigo_familia, nome) VALUES
 (1234567890123457, 'Família Larga'), (1234567890123460, 'Família Vizinha');
INSERT INTO karvo_mat.grupo (codigo_grupo, nome, codigo_familia) VALUES
 (1234567890123457, 'Grupo Largo', 1234567890123457), (1234567890123460, 'Grupo Vizinho', 1234567890123460);
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material) VALUES
 (7, 'Material Sete', 'UN', 1234567890123457, 1234567890123457, 1234567890123457, 'M'),
 (2147483649, 'Material Acima de 31 bits', 'UN', 1234567890123457, 1234567890123457, 1234567890123457, 'M'),
 (1234567890123457, 'Material de 16 Dígitos', 'UN', 1234567890123457, 1234567890123457, 1234567890123457, 'M'),
 (9007199254740992, 'Material 2^53', 'UN', 1234567890123457, 1234567890123457, 1234567890123457, 'M'),
 (1234567890123460, 'Material Vizinho', 'UN', 1234567890123460, 1234567890123460, 1234567890123460, 'M');
INSERT INTO karvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_tipo_movimentacao, data_requisicao,
                                  documento, solicitante, usuario_criacao) VALUES
 (2025, 7, 1, '2025-07-10', 'RM-LARGO', 'ANA', 'ANA');
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2025, 7, 1, NULL, 7, 1234567890123457, 2, '2025-07-10 10:00', 1, 1.00, NULL),
 (2025, 7, 2, NULL, 2147483649, 1234567890123457, 2, '2025-07-10 10:00', 2, 1.00, NULL),
 (2025, 7, 3, NULL, 1234567890123457, 1234567890123457, 2, '2025-07-10 10:00', 3, 1.00, NULL),
 (2025, 7, 4, NULL, 9007199254740992, 1234567890123457, 2, '2025-07-10 10:00', 4, 1.00, NULL),
 (2025, 7, 5, NULL, 1234567890123460, 1234567890123460, 2, '2025-07-10 10:00', 5, 1.00, NULL);
