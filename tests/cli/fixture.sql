-- Added to the report fixture: a material whose name holds a quote, a
-- semicolon and a line break, consumed in March 2026 by cost object 15
-- from the warehouse of company 2.
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material) VALUES
 (400, E'Cabo "PP"; 3 vias\n2,5 mm', 'M', 3, 31, 20, 'M');
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2026, 2, 4, NULL, 400, 20, 15, '2026-03-22 09:00', 7, 4.50, NULL);
-- In May 2026, a month no other row of the fixtures falls in (April holds
-- one), so that March stays as the other cases count it: a material whose
-- name a spreadsheet would run as a formula, consumed in a quantity that is
-- not a number.
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, tipo_material) VALUES
 (401, '=1+1', 'M', 3, 31, 20, 'M');
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2026, 2, 5, NULL, 401, 20, 15, '2026-05-22 09:00', 'NaN', 4.50, NULL);
-- February 2025, a month of its own: cost object 2^53 + 1, a code a double
-- cannot hold (it reads as 2^53).
INSERT INTO karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao, codigo_objeto_custo_pai) VALUES
 (9007199254740993, 'Acima de 53 bits', 'ANALÍTICO', NULL);
INSERT INTO karvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_tipo_movimentacao, data_requisicao,
                                  documento, solicitante, usuario_criacao) VALUES
 (2025, 3, 1, '2025-02-10', 'RM-53', 'ANA', 'ANA');
INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho) VALUES
 (2025, 3, 1, NULL, 300, 20, 9007199254740993, '2025-02-10 10:00', 2, 1.00, NULL);
