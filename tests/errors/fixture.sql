-- A company, pending accounting entries with faults for it, and a message
-- pattern whose user text has two lines.
INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social) VALUES
 (1, 'Empresa Um Ltda'), (2, 'Empresa Dois Ltda'), (3, 'Empresa Três Ltda');

-- Company 1: three faulty entries (one with two faults) and a sound one; on
-- 02/05 the kind of document (DEV before NF) orders against the key (25 after
-- 20). Company 2: one faulty entry. Company 3: sound entries only.
INSERT INTO karvo_fis.contabilizacao_pendente (codigo_empresa, data, chave, especie, documento,
                                               conta_debito, conta_credito, valor) VALUES
 (1, '2026-05-03', 30, 'REQ', 'R-30', NULL,  '2.1', 10),
 (1, '2026-05-02', 20, 'NF',  '124',  '1.1', '2.1', 0),
 (1, '2026-05-02', 25, 'DEV', 'D-25', NULL,  NULL,  5),
 (1, '2026-05-04', 40, 'NF',  '125',  '1.1', '2.1', 50),
 (2, '2026-05-04', 50, 'NF',  '900',  NULL,  '2.1', 1),
 (3, '2026-05-04', 60, 'NF',  '901',  '1.1', '2.1', 1);

INSERT INTO karvo.mensagem_erro (ordem, padrao, mensagem) VALUES
 (1, '%DUAS LINHAS%', E'Primeira linha\nSegunda linha');
