-- Tables of the ERP that the report module reads and writes. The module's own
-- objects (session rows, scratch list, routines, what the valuations keep
-- beside the purchases) are installed by server/consumo-relatorio-servidor.
-- Codes are numeric, so that a code the client binds as a number compares with
-- the column through its index.
-- Dates are Oracle DATEs (they carry a time of day): timestamp(0) here.

-- ---------------------------------------------------------------- karvo
CREATE TABLE karvo.config_karvo (
  plano_contas_unificado numeric(1) NOT NULL DEFAULT 0,
  nome_sistema           varchar(60) NOT NULL DEFAULT 'KARVO ERP',
  casas_decimais_valor   numeric(2) NOT NULL DEFAULT 2
);

-- Which database user may see which company; a NULL company grants every company.
CREATE TABLE karvo.usuario_empresa (
  usuario        varchar(63) NOT NULL,
  codigo_empresa numeric
);
CREATE UNIQUE INDEX usuario_empresa_uk ON karvo.usuario_empresa (usuario, coalesce(codigo_empresa, -1));

-- Error message patterns (LIKE patterns over the server's message) and the
-- user text shown for them; the lowest ordem that matches wins.
CREATE TABLE karvo.mensagem_erro (
  ordem    numeric PRIMARY KEY,
  padrao   varchar(400) NOT NULL,
  mensagem varchar(2000) NOT NULL
);

-- ---------------------------------------------------------------- karvo_fis
CREATE TABLE karvo_fis.empresa (
  codigo_empresa numeric PRIMARY KEY,
  razao_social   varchar(100) NOT NULL,
  nome_fantasia  varchar(60),
  cnpj           varchar(18),
  logotipo       bytea          -- a Windows BMP file
);

-- Accounting entries waiting for the online posting; the inconsistency package
-- checks them.
CREATE TABLE karvo_fis.contabilizacao_pendente (
  codigo_empresa numeric NOT NULL,
  data           timestamp(0) NOT NULL,
  chave          numeric NOT NULL,
  especie        varchar(30) NOT NULL,
  documento      varchar(30),
  conta_debito   varchar(20),
  conta_credito  varchar(20),
  valor          numeric(15,2)
);

-- ---------------------------------------------------------------- karvo_fin
CREATE TABLE karvo_fin.indice (
  codigo_indice numeric PRIMARY KEY,
  nome          varchar(60) NOT NULL
);

CREATE TABLE karvo_fin.valor_indice_diario (
  codigo_indice numeric NOT NULL,
  data          date NOT NULL,
  valor         numeric(18,6) NOT NULL,
  PRIMARY KEY (codigo_indice, data)
);

-- ---------------------------------------------------------------- karvo_ger
CREATE TABLE karvo_ger.objeto_custo (
  codigo_objeto_custo     numeric PRIMARY KEY,
  descricao               varchar(100) NOT NULL,
  classificacao           varchar(30),
  codigo_objeto_custo_pai numeric
);

CREATE TABLE karvo_ger.empenho (
  codigo_empenho numeric PRIMARY KEY,
  descricao      varchar(100)
);

-- ---------------------------------------------------------------- karvo_mat
CREATE TABLE karvo_mat.familia (
  codigo_familia numeric PRIMARY KEY,
  nome           varchar(60) NOT NULL
);

CREATE TABLE karvo_mat.grupo (
  codigo_grupo   numeric PRIMARY KEY,
  nome           varchar(60) NOT NULL,
  codigo_familia numeric
);

CREATE TABLE karvo_mat.almoxarifado (
  codigo_almoxarifado numeric PRIMARY KEY,
  nome                varchar(60) NOT NULL,
  codigo_empresa      numeric,
  ativo               numeric(1) NOT NULL DEFAULT 1
);

CREATE TABLE karvo_mat.unidade_medida (
  codigo_unidade_medida varchar(6) PRIMARY KEY,
  descricao             varchar(40) NOT NULL
);

-- tipo_material: 'M' material, 'S' service; other letters are other kinds of item.
CREATE TABLE karvo_mat.material (
  codigo_material       numeric PRIMARY KEY,
  nome                  varchar(100) NOT NULL,
  codigo_unidade_medida varchar(6),
  codigo_familia        numeric,
  codigo_grupo          numeric,
  codigo_almoxarifado   numeric,
  tipo_material         char(1) NOT NULL DEFAULT 'M'
);

-- classificacao: 'R' requisition, 'T' transfer, 'A' adjustment, 'E' entry...
CREATE TABLE karvo_mat.tipo_movimentacao (
  codigo_tipo_movimentacao numeric PRIMARY KEY,
  descricao                varchar(60) NOT NULL,
  classificacao            char(1) NOT NULL
);

-- Stock ledger: one entry per movement of a material in a warehouse.
-- origem: 'C' purchase, 'R' requisition, 'D' return, 'P' product requisition,
-- 'T' transfer.
CREATE TABLE karvo_mat.conta_corrente_estoque (
  sequencial_material numeric PRIMARY KEY,
  codigo_material     numeric NOT NULL,
  codigo_almoxarifado numeric NOT NULL,
  data_movimento      timestamp(0) NOT NULL,
  origem              char(1) NOT NULL,
  entrada_saida       char(1) NOT NULL,
  quantidade          numeric(15,4) NOT NULL,
  valor_unitario      numeric(15,4),
  documento           varchar(20),
  usuario_devolucao   varchar(30)
);

CREATE VIEW karvo_mat.v_conta_corrente_estoque AS
SELECT c.sequencial_material, c.codigo_material, c.codigo_almoxarifado,
       c.data_movimento, c.origem, c.entrada_saida, c.quantidade,
       c.valor_unitario, c.documento, c.usuario_devolucao
  FROM karvo_mat.conta_corrente_estoque c;

CREATE TABLE karvo_mat.requisicao (
  ano_requisicao           numeric(4) NOT NULL,
  numero_requisicao        numeric NOT NULL,
  codigo_tipo_movimentacao numeric NOT NULL,
  data_requisicao          timestamp(0),
  documento                varchar(20),
  solicitante              varchar(30),
  usuario_criacao          varchar(30),
  PRIMARY KEY (ano_requisicao, numero_requisicao)
);

CREATE TABLE karvo_mat.item_requisicao (
  ano_requisicao      numeric(4) NOT NULL,
  numero_requisicao   numeric NOT NULL,
  item                numeric NOT NULL,
  sequencial_material numeric,
  codigo_material     numeric NOT NULL,
  codigo_almoxarifado numeric NOT NULL,
  codigo_objeto_custo numeric,
  data_atendimento    timestamp(0),
  quantidade_retirada numeric(15,4),
  valor_unitario      numeric(15,4),
  codigo_empenho      numeric,
  PRIMARY KEY (ano_requisicao, numero_requisicao, item)
);

CREATE TABLE karvo_mat.devolucao (
  ano_devolucao       numeric(4) NOT NULL,
  numero_devolucao    numeric NOT NULL,
  codigo_almoxarifado numeric NOT NULL,
  data                timestamp(0) NOT NULL,
  usuario             varchar(30),
  PRIMARY KEY (ano_devolucao, numero_devolucao)
);

CREATE TABLE karvo_mat.item_devolucao (
  ano_devolucao        numeric(4) NOT NULL,
  numero_devolucao     numeric NOT NULL,
  item                 numeric NOT NULL,
  sequencial_material  numeric,
  codigo_material      numeric NOT NULL,
  codigo_objeto_custo  numeric,
  quantidade_devolvida numeric(15,4),
  codigo_empenho       numeric,
  PRIMARY KEY (ano_devolucao, numero_devolucao, item)
);

CREATE TABLE karvo_mat.categoria_nota_entrada (
  sequencial_categoria_entrada numeric PRIMARY KEY,
  descricao                    varchar(60) NOT NULL
);

CREATE TABLE karvo_mat.nota_entrada (
  sequencial_nota_entrada      numeric PRIMARY KEY,
  sequencial_categoria_entrada numeric,
  nota_entrada                 numeric NOT NULL,
  data_entrada                 timestamp(0) NOT NULL,
  codigo_indice                numeric,
  codigo_empresa               numeric NOT NULL,
  usuario                      varchar(30)
);

-- aplicacao_direta = 1: the item goes straight to cost objects, not to stock.
CREATE TABLE karvo_mat.item_entrada (
  sequencial_nota_entrada numeric NOT NULL,
  item                    numeric NOT NULL,
  codigo_material         numeric NOT NULL,
  codigo_almoxarifado     numeric NOT NULL,
  quantidade              numeric(15,4) NOT NULL,
  valor_unitario          numeric(15,4) NOT NULL,
  aplicacao_direta        numeric(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (sequencial_nota_entrada, item)
);

CREATE TABLE karvo_mat.objeto_custo_item_entrada (
  sequencial_nota_entrada numeric NOT NULL,
  codigo_material         numeric NOT NULL,
  codigo_almoxarifado     numeric NOT NULL,
  codigo_objeto_custo     numeric NOT NULL,
  codigo_empenho          numeric,
  percentual              numeric(5,2)
);

-- ---------------------------------------------------------------- karvo_ven
CREATE TABLE karvo_ven.produto (
  sequencial_produto numeric PRIMARY KEY,
  codigo_material    numeric NOT NULL,
  descricao          varchar(100)
);

-- Product ledger: points at the stock ledger entry of the same movement.
CREATE TABLE karvo_ven.conta_corrente_produto (
  sequencial_conta_corrente numeric PRIMARY KEY,
  sequencial_produto        numeric NOT NULL,
  conta_corrente_estoque    numeric,
  data_movimento            timestamp(0),
  quantidade                numeric(15,4)
);

CREATE TABLE karvo_ven.requisicao_produto (
  id_requisicao_produto    numeric PRIMARY KEY,
  codigo_tipo_movimentacao numeric NOT NULL,
  codigo_almoxarifado      numeric NOT NULL,
  data_movimento           timestamp(0) NOT NULL,
  documento                varchar(20)
);

CREATE TABLE karvo_ven.requisicao_produto_item (
  id_requisicao_produto     numeric NOT NULL,
  item                      numeric NOT NULL,
  sequencial_conta_corrente numeric,
  sequencial_produto        numeric NOT NULL,
  codigo_objeto_custo       numeric,
  codigo_unidade_digitada   varchar(6),
  peso                      numeric(15,4),
  quantidade                numeric(15,4),
  valor_unitario            numeric(15,4),
  usuario                   varchar(30),
  PRIMARY KEY (id_requisicao_produto, item)
);
