-- Demo accounting entries waiting for the online posting, some of them with
-- faults, so that the inconsistency listing has rows to show when a posting
-- fails (CTB_ONLINE). Company 1 is the host's default company.
\set ON_ERROR_STOP on
SET client_min_messages = warning;

INSERT INTO karvo_fis.contabilizacao_pendente (codigo_empresa, data, chave, especie, documento,
                                               conta_debito, conta_credito, valor) VALUES
 (1, '2026-03-02', 41001, 'Nota fiscal de entrada', '000.118.245', '1.1.3.01', '2.1.1.01', 1845.30),
 (1, '2026-03-02', 41002, 'Nota fiscal de entrada', '000.118.246', NULL,       '2.1.1.01', 932.00),
 (1, '2026-03-03', 41003, 'Requisição de material', 'REQ-2026/0311', '3.1.2.04', NULL,     127.45),
 (1, '2026-03-03', 41004, 'Devolução de material',  'DEV-2026/0042', '1.1.3.01', '3.1.2.04', 0),
 (1, '2026-03-04', 41005, 'Nota fiscal de saída',   '000.022.901', NULL,       NULL,       -58.10),
 (1, '2026-03-05', 41006, 'Requisição de material', 'REQ-2026/0317', '3.1.2.04', '1.1.3.01', 310.00),
 (1, '2026-03-05', 41007, 'Nota fiscal de entrada', '000.118.260', '1.1.3.01', '2.1.1.01', NULL),
 (2, '2026-03-04', 52001, 'Medição de obra',        'MED-17',        NULL,     '2.1.1.03', 15400.00),
 (2, '2026-03-06', 52002, 'Nota fiscal de entrada', '000.004.512', '1.1.3.02', '2.1.1.01', 2290.75),
 (7, '2026-03-06', 71001, 'Requisição de material', 'REQ-0998',      '3.1.1.01', NULL,     44.90);
