-- Deterministic demo data of the substitute ERP.
--   psql -v tamanho=N [-v anos=A] -f generate.sql
--   N = 1: small set; 50: over a million stock movements over two years.
--   A: years of history (2 by default), at the same number of movements a day.
-- Every value comes from a hash of the row number, so the same size and years
-- on the same day always give the same rows. Movements are dated over the
-- years up to the day the script runs (the last ones fall on that day), so the
-- current month always has data. Set-based: no row-by-row loops.
\set ON_ERROR_STOP on
SET client_min_messages = warning;
\if :{?anos}
\else
\set anos 2
\endif
SELECT greatest(1, :tamanho)::int AS t, greatest(1, :anos)::int AS anos \gset
-- First day of the movements: 365 days a year before today, less one, so that
-- the span ends today. The counts of each kind of document grow with the span.
SELECT 365 * :anos - 1 AS dias, 1500 * :t * :anos / 2 AS n_nf, 5000 * :t * :anos / 2 AS n_req,
       1000 * :t * :anos / 2 AS n_rp, 500 * :t * :anos / 2 AS n_dev \gset
SELECT current_date - :dias AS inicio, current_date AS hoje \gset

-- Uniform number in [0, 1) from a row number and a salt.
CREATE FUNCTION pg_temp.u(n numeric, s numeric) RETURNS float8
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT (hashint8extended(n::bigint, s::bigint) & 2147483647)::float8 / 2147483648.0 $$;
-- Whole number in [0, m) from a row number and a salt.
CREATE FUNCTION pg_temp.k(n numeric, s numeric, m numeric) RETURNS int
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT ((hashint8extended(n::bigint, s::bigint) & 2147483647) % m::bigint)::int $$;
-- A 32-bit value as four little-endian bytes, for bitmap headers.
CREATE FUNCTION pg_temp.le4(x bigint) RETURNS bytea LANGUAGE sql IMMUTABLE AS
$$ SELECT decode(substr(h, 7, 2) || substr(h, 5, 2) || substr(h, 3, 2) || substr(h, 1, 2), 'hex')
     FROM (SELECT lpad(to_hex(x), 8, '0') AS h) s $$;
-- A 24-bit Windows bitmap (BMP) of w x h pixels: a diagonal two-colour band
-- logo in the given RGB colours. Rows are stored bottom-up, blue-green-red.
CREATE FUNCTION pg_temp.bmp(w int, h int, r1 int, g1 int, b1 int, r2 int, g2 int, b2 int)
RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
  WITH px AS (
    SELECT string_agg(
             CASE WHEN ((x + y) / 8) % 2 = 0
                  THEN lpad(to_hex(b1), 2, '0') || lpad(to_hex(g1), 2, '0') || lpad(to_hex(r1), 2, '0')
                  ELSE lpad(to_hex(b2), 2, '0') || lpad(to_hex(g2), 2, '0') || lpad(to_hex(r2), 2, '0') END
             || CASE WHEN x = w - 1 THEN repeat('00', (4 - (w * 3) % 4) % 4) ELSE '' END,
             '' ORDER BY y, x) AS hex
      FROM generate_series(0, h - 1) y, generate_series(0, w - 1) x)
  SELECT 'BM'::bytea || pg_temp.le4(54 + length(decode(hex, 'hex'))) || '\x00000000'::bytea
         || pg_temp.le4(54) || pg_temp.le4(40) || pg_temp.le4(w) || pg_temp.le4(h)
         || '\x01001800'::bytea || pg_temp.le4(0) || pg_temp.le4(length(decode(hex, 'hex')))
         || pg_temp.le4(2835) || pg_temp.le4(2835) || pg_temp.le4(0) || pg_temp.le4(0)
         || decode(hex, 'hex')
    FROM px
$$;

BEGIN;

-- ------------------------------------------------------------ companies
INSERT INTO karvo_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, logotipo) VALUES
 (1, 'Metalúrgica Paraná Ltda',            'Metalpar',      '76.543.210/0001-55', pg_temp.bmp(96, 48,  20,  60, 140, 230, 230, 240)),
 (2, 'Construtora Vale do Iguaçu S.A.',    'Vale Iguaçu',   '81.222.333/0001-09', pg_temp.bmp(96, 48, 200,  90,  20, 250, 240, 200)),
 (3, 'Agropecuária Santa Clara Ltda',      'Santa Clara',   '04.567.890/0001-12', pg_temp.bmp(96, 48,  30, 130,  50, 220, 240, 210)),
 (7, 'Cerâmica São João do Triunfo Ltda',  'Cerâmica SJT',  '11.908.765/0001-40', pg_temp.bmp(96, 48, 150,  30,  30, 240, 220, 220)),
 (12,'Transportes Ação Rápida Ltda',       'Ação Rápida',   '23.456.789/0001-77', NULL);

INSERT INTO karvo_fin.indice (codigo_indice, nome) VALUES
 (1, 'Real'), (2, 'Dólar comercial'), (3, 'Euro');
INSERT INTO karvo_fin.valor_indice_diario (codigo_indice, data, valor)
SELECT i, d::date,
       CASE i WHEN 1 THEN 1
              WHEN 2 THEN round((4.80 + 0.60 * pg_temp.u(extract(epoch FROM d)::bigint, 2))::numeric, 4)
              ELSE round((5.30 + 0.60 * pg_temp.u(extract(epoch FROM d)::bigint, 3))::numeric, 4) END
  FROM generate_series(1, 3) i,
       generate_series(date :'inicio' - interval '1 year', date :'hoje' + interval '1 year', interval '1 day') d;

-- ------------------------------------------------------------ warehouses
INSERT INTO karvo_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo)
SELECT n, nome, emp, ativo FROM (VALUES
 (1, 'Almoxarifado Central',         1, 1), (2, 'Almoxarifado Manutenção',   1, 1),
 (3, 'Depósito de Sucata',           1, 0), (4, 'Almoxarifado Obra Norte',    2, 1),
 (5, 'Almoxarifado Obra Sul',        2, 1), (6, 'Canteiro Antigo',            2, 0),
 (7, 'Depósito de Insumos',          3, 1), (8, 'Galpão de Rações',           3, 1),
 (9, 'Almoxarifado Fábrica',         7, 1), (10,'Depósito de Argila',         7, 1),
 (11,'Almoxarifado Frota',          12, 1), (12,'Oficina Desativada',        12, 0)) v(n, nome, emp, ativo);

INSERT INTO karvo_mat.unidade_medida VALUES
 ('UN', 'Unidade'), ('KG', 'Quilograma'), ('L', 'Litro'), ('M', 'Metro'), ('CX', 'Caixa'),
 ('PC', 'Peça'), ('H', 'Hora'), ('SV', 'Serviço'), ('SC', 'Saco'), ('M3', 'Metro cúbico');

-- ------------------------------------------------------------ families, groups
INSERT INTO karvo_mat.familia (codigo_familia, nome)
SELECT n, nome FROM unnest(ARRAY[
 'Fixadores', 'Elétricos', 'Hidráulicos', 'Lubrificantes', 'EPI', 'Ferramentas', 'Material de Escritório',
 'Limpeza e Higiene', 'Construção Civil', 'Peças Automotivas', 'Embalagens', 'Insumos Agrícolas',
 'Serviços de Manutenção', 'Serviços Gerais', 'Informática']) WITH ORDINALITY AS f(nome, n);

INSERT INTO karvo_mat.grupo (codigo_grupo, nome, codigo_familia)
SELECT f.codigo_familia * 10 + g, f.nome || ' - ' || (ARRAY['Linha leve', 'Linha pesada', 'Uso geral', 'Reposição'])[g],
       f.codigo_familia
  FROM karvo_mat.familia f, generate_series(1, 4) g
 WHERE g <= 2 + f.codigo_familia % 3;

-- ------------------------------------------------------------ materials
-- 300 + 20 per size step; families 13 and 14 hold services; about 4% are of
-- another kind ('P', patrimony) and 1% have no group.
INSERT INTO karvo_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia,
                                codigo_grupo, codigo_almoxarifado, tipo_material)
SELECT n,
       (ARRAY[
         ARRAY['Parafuso sextavado', 'Porca', 'Arruela lisa', 'Rebite pop', 'Chumbador'],
         ARRAY['Cabo flexível', 'Disjuntor', 'Lâmpada LED', 'Tomada 2P+T', 'Fita isolante'],
         ARRAY['Tubo PVC', 'Joelho 90°', 'Registro de gaveta', 'Mangueira', 'Válvula de pé'],
         ARRAY['Óleo hidráulico', 'Graxa de lítio', 'Óleo de motor', 'Fluido de freio', 'Desengripante'],
         ARRAY['Luva de raspa', 'Capacete', 'Óculos de proteção', 'Protetor auricular', 'Botina de segurança'],
         ARRAY['Chave combinada', 'Alicate universal', 'Martelo', 'Trena', 'Broca de aço rápido'],
         ARRAY['Papel sulfite', 'Caneta esferográfica', 'Grampeador', 'Pasta suspensa', 'Toner'],
         ARRAY['Detergente', 'Desinfetante', 'Papel toalha', 'Sabonete líquido', 'Saco de lixo'],
         ARRAY['Cimento CP II', 'Areia média', 'Brita 1', 'Tijolo cerâmico', 'Vergalhão'],
         ARRAY['Filtro de óleo', 'Pastilha de freio', 'Correia dentada', 'Amortecedor', 'Vela de ignição'],
         ARRAY['Caixa de papelão', 'Filme stretch', 'Fita adesiva', 'Pallet de madeira', 'Saco ráfia'],
         ARRAY['Adubo NPK', 'Semente de milho', 'Calcário', 'Ração bovina', 'Defensivo'],
         ARRAY['Manutenção de compressor', 'Calibração de balança', 'Reparo elétrico', 'Usinagem de peça', 'Revisão de empilhadeira'],
         ARRAY['Limpeza industrial', 'Vigilância', 'Frete', 'Consultoria técnica', 'Dedetização'],
         ARRAY['Mouse óptico', 'Teclado', 'Cabo de rede', 'Memória RAM', 'SSD']])[fam][1 + pg_temp.k(n, 11, 5)]
       || ' ' || (ARRAY['tipo A', 'tipo B', 'reforçado', 'comum', 'premium', 'nacional', 'importado', 'econômico'])[1 + pg_temp.k(n, 12, 8)]
       || ' ' || n,
       CASE WHEN fam IN (13, 14) THEN (ARRAY['H', 'SV'])[1 + pg_temp.k(n, 13, 2)]
            ELSE (ARRAY['UN', 'KG', 'L', 'M', 'CX', 'PC', 'SC'])[1 + pg_temp.k(n, 13, 7)] END,
       fam,
       CASE WHEN pg_temp.u(n, 14) < 0.01 THEN NULL
            ELSE fam * 10 + 1 + pg_temp.k(n, 15, 2 + fam % 3) END,
       1 + pg_temp.k(n, 16, 12),
       CASE WHEN fam IN (13, 14) THEN 'S'
            WHEN pg_temp.u(n, 17) < 0.04 THEN 'P'
            ELSE 'M' END
  FROM (SELECT n, 1 + pg_temp.k(n, 10, 15)::int AS fam
          FROM generate_series(1, 300 + 20 * :t) n) s;

INSERT INTO karvo_ven.produto (sequencial_produto, codigo_material, descricao)
SELECT row_number() OVER (ORDER BY m.codigo_material), m.codigo_material, 'Produto ' || m.nome
  FROM karvo_mat.material m
 WHERE m.tipo_material = 'M' AND m.codigo_material % 4 = 0;

-- ------------------------------------------------------------ cost objects
-- Five roots, four levels: root r; unit r*10+u; department (r*10+u)*10+d;
-- cost centre ((r*10+u)*10+d)*10+c.
INSERT INTO karvo_ger.objeto_custo (codigo_objeto_custo, descricao, classificacao, codigo_objeto_custo_pai)
SELECT r, (ARRAY['Administração', 'Produção', 'Manutenção', 'Logística', 'Comercial'])[r], 'SINTÉTICO', NULL
  FROM generate_series(1, 5) r;
INSERT INTO karvo_ger.objeto_custo
SELECT r * 10 + u, o.descricao || ' ' || (ARRAY['Curitiba', 'Londrina', 'Maringá', 'Cascavel'])[u], 'SINTÉTICO', r
  FROM generate_series(1, 5) r JOIN karvo_ger.objeto_custo o ON o.codigo_objeto_custo = r, generate_series(1, 4) u;
INSERT INTO karvo_ger.objeto_custo
SELECT p.codigo_objeto_custo * 10 + d,
       (ARRAY['Oficina', 'Almoxarifado', 'Linha de produção', 'Laboratório'])[d] || ' - ' || p.descricao,
       'SINTÉTICO', p.codigo_objeto_custo
  FROM karvo_ger.objeto_custo p, generate_series(1, 4) d
 WHERE p.codigo_objeto_custo BETWEEN 10 AND 99;
INSERT INTO karvo_ger.objeto_custo
SELECT p.codigo_objeto_custo * 10 + c,
       (ARRAY['Equipe A', 'Equipe B', 'Turno noturno'])[c] || ' - ' || p.descricao,
       'ANALÍTICO', p.codigo_objeto_custo
  FROM karvo_ger.objeto_custo p, generate_series(1, 3) c
 WHERE p.codigo_objeto_custo BETWEEN 100 AND 999;

INSERT INTO karvo_ger.empenho (codigo_empenho, descricao)
SELECT n, 'Empenho ' || n || '/' || (extract(year FROM date :'hoje')::int - 1 + n % 2) || ' - '
          || (ARRAY['Contrato de manutenção', 'Obra de ampliação', 'Safra', 'Reforma do galpão', 'Frota'])[1 + n % 5]
  FROM generate_series(1, 200) n;

CREATE TEMP TABLE oc_folha AS
SELECT row_number() OVER (ORDER BY codigo_objeto_custo) - 1 AS i, codigo_objeto_custo AS codigo
  FROM karvo_ger.objeto_custo;
CREATE TEMP TABLE usuarios AS
SELECT row_number() OVER () - 1 AS i, u AS nome FROM unnest(ARRAY[
 'JSILVA', 'MSANTOS', 'AOLIVEIRA', 'PSOUZA', 'RLIMA', 'FCOSTA', 'CPEREIRA', 'LALMEIDA', 'BRIBEIRO', 'TCARVALHO']) u;

INSERT INTO karvo_mat.tipo_movimentacao VALUES
 (1, 'Requisição para consumo', 'R'), (2, 'Requisição de manutenção', 'R'),
 (3, 'Transferência entre almoxarifados', 'T'), (4, 'Ajuste de inventário', 'A'),
 (5, 'Requisição de produto', 'R'), (6, 'Baixa por perda', 'B'), (7, 'Entrada por compra', 'E');

INSERT INTO karvo_mat.categoria_nota_entrada VALUES
 (1, 'Compra para estoque'), (2, 'Compra para consumo'), (3, 'Serviço tomado'), (4, 'Importação');

-- ------------------------------------------------------------ invoices (purchases)
-- Dates over the years up to today; about 30% of items applied directly
-- (every service item is); 2% of invoices without category.
CREATE TEMP TABLE nmat AS SELECT count(*) AS n FROM karvo_mat.material;

INSERT INTO karvo_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, nota_entrada,
                                    data_entrada, codigo_indice, codigo_empresa, usuario)
SELECT n,
       CASE WHEN pg_temp.u(n, 21) < 0.02 THEN NULL ELSE 1 + pg_temp.k(n, 22, 4) END,
       100000 + n * 7 % 900000,
       date :'inicio' + (n * :dias / :n_nf)::int,
       CASE WHEN pg_temp.u(n, 23) < 0.85 THEN 1 ELSE 2 + pg_temp.k(n, 24, 2) END,
       (ARRAY[1, 1, 2, 3, 7, 12])[1 + pg_temp.k(n, 25, 6)],
       u.nome
  FROM generate_series(1, :n_nf) n JOIN usuarios u ON u.i = pg_temp.k(n, 26, 10);

INSERT INTO karvo_mat.item_entrada (sequencial_nota_entrada, item, codigo_material, codigo_almoxarifado,
                                    quantidade, valor_unitario, aplicacao_direta)
SELECT s.nota, s.item, m.codigo_material,
       CASE WHEN pg_temp.u(s.id, 33) < 0.9 THEN m.codigo_almoxarifado ELSE 1 + pg_temp.k(s.id, 34, 12) END,
       (1 + pg_temp.k(s.id, 35, 100))::numeric,
       round((2 + 400 * pg_temp.u(m.codigo_material, 36) * (0.9 + 0.2 * pg_temp.u(s.id, 37)))::numeric, 4),
       CASE WHEN m.tipo_material = 'S' OR pg_temp.u(s.id, 38) < 0.25 THEN 1 ELSE 0 END
  FROM (SELECT n AS nota, i AS item, n * 10 + i AS id
          FROM generate_series(1, :n_nf) n, generate_series(1, 3) i) s
  JOIN karvo_mat.material m ON m.codigo_material = 1 + pg_temp.k(s.id, 31, (SELECT n FROM nmat));

INSERT INTO karvo_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
                                                 codigo_objeto_custo, codigo_empenho, percentual)
SELECT i.sequencial_nota_entrada, i.codigo_material, i.codigo_almoxarifado, o.codigo,
       CASE WHEN pg_temp.u(i.sequencial_nota_entrada * 10 + i.item, 42) < 0.3
            THEN 1 + pg_temp.k(i.sequencial_nota_entrada * 10 + i.item, 43, 200) END,
       CASE WHEN x = 1 AND pg_temp.u(i.sequencial_nota_entrada * 10 + i.item, 44) < 0.2 THEN 100 ELSE 50 END
  FROM karvo_mat.item_entrada i
  CROSS JOIN generate_series(1, 2) x
  JOIN oc_folha o ON o.i = pg_temp.k(i.sequencial_nota_entrada * 10 + i.item + x, 41, (SELECT count(*) FROM oc_folha))
 WHERE i.aplicacao_direta = 1
   AND (x = 1 OR pg_temp.u(i.sequencial_nota_entrada * 10 + i.item, 44) >= 0.2);

-- Stock purchases enter the stock ledger: ids 1 .. 10 * invoices.
INSERT INTO karvo_mat.conta_corrente_estoque (sequencial_material, codigo_material, codigo_almoxarifado,
                                              data_movimento, origem, entrada_saida, quantidade,
                                              valor_unitario, documento, usuario_devolucao)
SELECT i.sequencial_nota_entrada * 10 + i.item, i.codigo_material, i.codigo_almoxarifado, n.data_entrada,
       'C', 'E', i.quantidade, i.valor_unitario, 'NF ' || n.nota_entrada, NULL
  FROM karvo_mat.item_entrada i JOIN karvo_mat.nota_entrada n USING (sequencial_nota_entrada)
 WHERE i.aplicacao_direta = 0;

-- ------------------------------------------------------------ material requisitions
-- 5000 headers of four items per size step; ledger ids from 100,000,000.
INSERT INTO karvo_mat.requisicao (ano_requisicao, numero_requisicao, codigo_tipo_movimentacao, data_requisicao,
                                  documento, solicitante, usuario_criacao)
SELECT extract(year FROM d)::int, n, tipo, d,
       CASE WHEN pg_temp.u(n, 52) < 0.7 THEN 'RM-' || n END,
       CASE WHEN pg_temp.u(n, 53) < 0.8 THEN us.nome END,
       uc.nome
  -- from 06:00 of the first day to 12:00 today; items are served up to 10 hours later
  FROM (SELECT n, date :'inicio' + interval '6 hours' + (n::float8 * (:dias + 0.25) / :n_req) * interval '1 day' AS d,
               (ARRAY[1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 6])[1 + pg_temp.k(n, 51, 12)] AS tipo
          FROM generate_series(1, :n_req) n) s
  JOIN usuarios us ON us.i = pg_temp.k(n, 54, 10)
  JOIN usuarios uc ON uc.i = pg_temp.k(n, 55, 10);

CREATE TEMP TABLE req_item AS
SELECT r.ano_requisicao, r.numero_requisicao, i AS item, r.numero_requisicao * 4 + i AS id,
       1 + pg_temp.k(r.numero_requisicao * 4 + i, 61, (SELECT n FROM nmat)) AS codigo_material,
       r.data_requisicao + (pg_temp.k(r.numero_requisicao * 4 + i, 62, 36000)) * interval '1 second' AS data_atendimento
  FROM karvo_mat.requisicao r, generate_series(1, 4) i;

INSERT INTO karvo_mat.item_requisicao (ano_requisicao, numero_requisicao, item, sequencial_material, codigo_material,
                                       codigo_almoxarifado, codigo_objeto_custo, data_atendimento,
                                       quantidade_retirada, valor_unitario, codigo_empenho)
SELECT q.ano_requisicao, q.numero_requisicao, q.item,
       CASE WHEN pg_temp.u(q.id, 63) < 0.95 THEN 100000000 + q.id END,
       q.codigo_material,
       CASE WHEN pg_temp.u(q.id, 64) < 0.8 THEN m.codigo_almoxarifado ELSE 1 + pg_temp.k(q.id, 65, 12) END,
       o.codigo, q.data_atendimento,
       CASE WHEN pg_temp.u(q.id, 66) < 0.7 THEN (1 + pg_temp.k(q.id, 67, 20))::numeric
            ELSE round((0.5 + 30 * pg_temp.u(q.id, 67))::numeric, 2) END,
       CASE WHEN pg_temp.u(q.id, 68) < 0.97
            THEN round((2 + 400 * pg_temp.u(q.codigo_material, 36))::numeric, 4) END,
       CASE WHEN pg_temp.u(q.id, 69) < 0.25 THEN 1 + pg_temp.k(q.id, 70, 205) END
  FROM req_item q
  JOIN karvo_mat.material m ON m.codigo_material = q.codigo_material
  JOIN oc_folha o ON o.i = pg_temp.k(q.id, 71, (SELECT count(*) FROM oc_folha));

INSERT INTO karvo_mat.conta_corrente_estoque (sequencial_material, codigo_material, codigo_almoxarifado,
                                              data_movimento, origem, entrada_saida, quantidade,
                                              valor_unitario, documento, usuario_devolucao)
SELECT i.sequencial_material, i.codigo_material, i.codigo_almoxarifado, i.data_atendimento,
       CASE WHEN r.codigo_tipo_movimentacao = 3 THEN 'T' ELSE 'R' END, 'S', i.quantidade_retirada,
       CASE WHEN pg_temp.u(i.sequencial_material, 72) < 0.98
            THEN round((2 + 400 * pg_temp.u(i.codigo_material, 36) * (0.95 + 0.1 * pg_temp.u(i.sequencial_material, 73)))::numeric, 4) END,
       'REQ ' || i.ano_requisicao || '/' || i.numero_requisicao, NULL
  FROM karvo_mat.item_requisicao i
  JOIN karvo_mat.requisicao r USING (ano_requisicao, numero_requisicao)
 WHERE i.sequencial_material IS NOT NULL;

-- ------------------------------------------------------------ product requisitions
-- 1000 headers of three items per size step; ledger ids from 200,000,000.
INSERT INTO karvo_ven.requisicao_produto (id_requisicao_produto, codigo_tipo_movimentacao, codigo_almoxarifado,
                                          data_movimento, documento)
SELECT n, CASE WHEN pg_temp.u(n, 81) < 0.9 THEN 5 ELSE 3 END, 1 + pg_temp.k(n, 82, 12),
       date :'inicio' + interval '6 hours' + (n::float8 * :dias / :n_rp) * interval '1 day'
         + pg_temp.k(n, 83, 50000) * interval '1 second',
       CASE WHEN pg_temp.u(n, 84) < 0.6 THEN 'RP-' || n END
  FROM generate_series(1, :n_rp) n;

CREATE TEMP TABLE nprod AS SELECT count(*) AS n FROM karvo_ven.produto;
CREATE TEMP TABLE rp_item AS
SELECT r.id_requisicao_produto AS id_rp, i AS item, r.id_requisicao_produto * 3 + i AS id,
       1 + pg_temp.k(r.id_requisicao_produto * 3 + i, 85, (SELECT n FROM nprod)) AS sequencial_produto,
       r.data_movimento, r.codigo_almoxarifado
  FROM karvo_ven.requisicao_produto r, generate_series(1, 3) i;

INSERT INTO karvo_mat.conta_corrente_estoque (sequencial_material, codigo_material, codigo_almoxarifado,
                                              data_movimento, origem, entrada_saida, quantidade,
                                              valor_unitario, documento, usuario_devolucao)
SELECT 200000000 + q.id, p.codigo_material, q.codigo_almoxarifado, q.data_movimento, 'P', 'S',
       (1 + pg_temp.k(q.id, 86, 40))::numeric,
       round((2 + 400 * pg_temp.u(p.codigo_material, 36) * (0.95 + 0.1 * pg_temp.u(q.id, 87)))::numeric, 4),
       'PROD ' || q.id_rp, NULL
  FROM rp_item q JOIN karvo_ven.produto p USING (sequencial_produto)
 WHERE pg_temp.u(q.id, 88) < 0.95;

INSERT INTO karvo_ven.conta_corrente_produto (sequencial_conta_corrente, sequencial_produto, conta_corrente_estoque,
                                              data_movimento, quantidade)
SELECT 300000000 + q.id, q.sequencial_produto,
       CASE WHEN pg_temp.u(q.id, 88) < 0.95 THEN 200000000 + q.id END,
       q.data_movimento, (1 + pg_temp.k(q.id, 86, 40))::numeric
  FROM rp_item q
 WHERE pg_temp.u(q.id, 89) < 0.97;

INSERT INTO karvo_ven.requisicao_produto_item (id_requisicao_produto, item, sequencial_conta_corrente,
                                               sequencial_produto, codigo_objeto_custo, codigo_unidade_digitada,
                                               peso, quantidade, valor_unitario, usuario)
SELECT q.id_rp, q.item,
       CASE WHEN pg_temp.u(q.id, 89) < 0.97 THEN 300000000 + q.id END,
       q.sequencial_produto, o.codigo,
       (ARRAY['UN', 'UN', 'UN', 'UN', 'CX', 'KG', 'kg', 'Kg'])[1 + pg_temp.k(q.id, 90, 8)],
       round(((1 + pg_temp.k(q.id, 86, 40)) * (0.2 + 2 * pg_temp.u(q.id, 91)))::numeric, 3),
       (1 + pg_temp.k(q.id, 86, 40))::numeric,
       round((2 + 400 * pg_temp.u(p.codigo_material, 36))::numeric, 4),
       u.nome
  FROM rp_item q
  JOIN karvo_ven.produto p USING (sequencial_produto)
  JOIN oc_folha o ON o.i = pg_temp.k(q.id, 92, (SELECT count(*) FROM oc_folha))
  JOIN usuarios u ON u.i = pg_temp.k(q.id, 93, 10);

-- ------------------------------------------------------------ returns
-- 500 headers of two items per size step, each returning part of an earlier
-- requisition item, two days after it but never after today; ledger ids from
-- 400,000,000; 10% without ledger entry.
INSERT INTO karvo_mat.devolucao (ano_devolucao, numero_devolucao, codigo_almoxarifado, data, usuario)
SELECT extract(year FROM dd.d)::int, n, ir.codigo_almoxarifado, dd.d, u.nome
  FROM generate_series(1, :n_dev) n
  JOIN req_item q ON q.id = (1 + pg_temp.k(n, 101, :n_req)) * 4 + 1
  CROSS JOIN LATERAL (SELECT least(q.data_atendimento + interval '2 days' + pg_temp.k(n, 102, 20000) * interval '1 second',
                                   date :'hoje' + interval '23 hours 59 minutes') AS d) dd
  JOIN karvo_mat.item_requisicao ir ON (ir.ano_requisicao, ir.numero_requisicao, ir.item) = (q.ano_requisicao, q.numero_requisicao, q.item)
  JOIN usuarios u ON u.i = pg_temp.k(n, 103, 10);

INSERT INTO karvo_mat.item_devolucao (ano_devolucao, numero_devolucao, item, sequencial_material, codigo_material,
                                      codigo_objeto_custo, quantidade_devolvida, codigo_empenho)
SELECT d.ano_devolucao, d.numero_devolucao, i,
       CASE WHEN pg_temp.u(d.numero_devolucao * 2 + i, 104) < 0.9 THEN 400000000 + d.numero_devolucao * 2 + i END,
       ir.codigo_material, ir.codigo_objeto_custo,
       least(ir.quantidade_retirada, (1 + pg_temp.k(d.numero_devolucao * 2 + i, 105, 5))::numeric),
       ir.codigo_empenho
  FROM karvo_mat.devolucao d
  CROSS JOIN generate_series(1, 2) i
  JOIN karvo_mat.item_requisicao ir
    ON ir.numero_requisicao = 1 + pg_temp.k(d.numero_devolucao, 101, :n_req) AND ir.item = i;

INSERT INTO karvo_mat.conta_corrente_estoque (sequencial_material, codigo_material, codigo_almoxarifado,
                                              data_movimento, origem, entrada_saida, quantidade,
                                              valor_unitario, documento, usuario_devolucao)
SELECT i.sequencial_material, i.codigo_material, d.codigo_almoxarifado, d.data, 'D', 'E',
       i.quantidade_devolvida,
       round((2 + 400 * pg_temp.u(i.codigo_material, 36))::numeric, 4),
       'DEV ' || d.ano_devolucao || '/' || d.numero_devolucao, d.usuario
  FROM karvo_mat.item_devolucao i JOIN karvo_mat.devolucao d USING (ano_devolucao, numero_devolucao)
 WHERE i.sequencial_material IS NOT NULL;

COMMIT;

ANALYZE;
