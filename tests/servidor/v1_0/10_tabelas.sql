-- Tables of version 1.0 of the module's objects, as the ERP schema held them.
-- Session parameter rows that the host leaves for the module. They belong to the
-- database session that wrote them, as the scratch value list below: the base
-- table carries the session id and karvo.karvo_session (a view) shows the
-- session's own rows.
CREATE TABLE karvo.karvo_session_sessao (
  sessao   varchar(40) NOT NULL,
  name     varchar(100) NOT NULL,
  c_value  varchar(4000),
  n_value  numeric
);
CREATE INDEX karvo_session_sessao_ix ON karvo.karvo_session_sessao (sessao);

-- The scratch value list. Its rows belong to the database session that wrote
-- them, as an Oracle global temporary table keeps them: the base table carries
-- the session id and karvo.clausula_in (a view) shows the session's own rows.
CREATE TABLE karvo.clausula_in_sessao (
  sessao   varchar(40) NOT NULL,
  chave    integer NOT NULL,
  numero   numeric,
  data     timestamp(0),
  caracter varchar(4000)
);
CREATE INDEX clausula_in_sessao_ix ON karvo.clausula_in_sessao (sessao, chave);

ALTER TABLE karvo_mat.item_entrada ADD COLUMN data_entrada timestamp(0), ADD COLUMN codigo_empresa_nota numeric;
CREATE SCHEMA IF NOT EXISTS pkg_karvo;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
