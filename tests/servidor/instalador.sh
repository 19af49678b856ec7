#!/usr/bin/env bash
# The installer of the module's server objects against the real server of the
# libpq environment: a fresh installation equals an upgrade from the 1.0
# objects (pg_dump --schema-only), a second run changes nothing, a failure half
# way or a refusal leaves nothing, removal leaves the ERP's tables alone.
#   instalador.sh SOURCE_DIR
set -euo pipefail
src=${1:?source folder}
inst=$src/server/consumo-relatorio-servidor
work=$(mktemp -d /tmp/consumo-instalador.XXXXXX)
prefix=instalador_$$
bancos=()
cleanup() {
  for b in "${bancos[@]}"; do psql -X -q -d postgres -c "DROP DATABASE IF EXISTS \"$b\" WITH (FORCE)" || true; done
  psql -X -q -d postgres -c "DROP ROLE IF EXISTS ${prefix}_sem_direitos" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
falhas=0
falha() { echo "FALHA: $*" >&2; falhas=$((falhas + 1)); }

psql_q() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
novo_banco() {
  local b=${prefix}_$1
  bancos+=("$b")
  psql_q -d postgres -c "DROP DATABASE IF EXISTS \"$b\" WITH (FORCE)" -c "CREATE DATABASE \"$b\""
  echo "$b"
}
# The substitute ERP's tables only.
carrega_erp() {
  local args=()
  for f in "$src"/erp/schema/[0-9]*.sql; do args+=(-f "$f"); done
  psql_q -d "$1" --single-transaction "${args[@]}" >/dev/null
}
# The module's objects as version 1.0 created them.
carrega_1_0() {
  local args=()
  for f in "$src"/tests/servidor/v1_0/[0-9]*.sql; do args+=(-f "$f"); done
  psql_q -d "$1" --single-transaction "${args[@]}" >/dev/null
}
esquema() { pg_dump --schema-only --no-owner -d "$1" | grep -v -e '^-- Dumped' -e '^.restrict ' -e '^.unrestrict ' > "$2"; }
# What the module keeps, as rows (the session rows and version time aside).
dados() {
  psql_q -At -d "$1" -c "
    SELECT 'acumulado', codigo_material, codigo_empresa, data, quantidade, valor FROM karvo_mat.custo_medio_acumulado
    UNION ALL SELECT 'pendente', codigo_material, codigo_empresa, data, quantidade, valor FROM karvo_mat.custo_medio_pendente
    UNION ALL SELECT 'copia', sequencial_nota_entrada, item, data_entrada::date, codigo_empresa_nota, 0 FROM karvo_mat.item_entrada
    UNION ALL SELECT 'listada', sequencial_nota_entrada, item, NULL, 0, 0 FROM karvo_mat.item_entrada_copia_pendente
    ORDER BY 1, 2, 3, 4" > "$2"
}
compara() {  # name file-a file-b
  if ! diff -u "$2" "$3" > "$work/diff"; then falha "$1"; head -40 "$work/diff" >&2; fi
}

# ---------------------------------------------------------------- fresh install
novo=$(novo_banco novo)
carrega_erp "$novo"
"$inst" instalar "$novo" > "$work/novo.out"
psql_q -d "$novo" -f "$src/tests/erp/fixture.sql" >/dev/null
esquema "$novo" "$work/novo.sql"
dados "$novo" "$work/novo.dados"
grep -q 'custo_medio_acumulado' "$work/novo.sql" || falha "a instalação nova não criou as somas"
versao=$(sed -n "s/^\\\\set versao '\\(.*\\)'$/\\1/p" "$src/server/sql/instala.sql")
[ -n "$versao" ] && [ "$("$inst" versao "$novo")" = "$versao" ] || falha "versão registrada: $("$inst" versao "$novo")"
# laid out as server/CMakeLists.txt installs it, the program finds its SQL
mkdir -p "$work/usr/bin" "$work/usr/share/consumo-relatorio/servidor"
cp "$inst" "$work/usr/bin/"
cp "$src"/server/sql/*.sql "$work/usr/share/consumo-relatorio/servidor/"
"$work/usr/bin/consumo-relatorio-servidor" instalar "$novo" | grep -q 'nada a fazer' \
  || falha "o programa instalado não achou seus scripts"

# ------------------------------------------------------ upgrade from the 1.0 objects
antigo=$(novo_banco antigo)
carrega_erp "$antigo"
carrega_1_0 "$antigo"
psql_q -d "$antigo" -f "$src/tests/erp/fixture.sql" >/dev/null
[ "$("$inst" versao "$antigo")" = "nenhuma versão registrada" ] || falha "1.0 não deveria ter registro"
"$inst" instalar "$antigo" > "$work/antigo.out"
esquema "$antigo" "$work/antigo.sql"
dados "$antigo" "$work/antigo.dados"
compara "atualização de 1.0 difere da instalação nova (esquema)" "$work/novo.sql" "$work/antigo.sql"
compara "atualização de 1.0 difere da instalação nova (dados mantidos)" "$work/novo.dados" "$work/antigo.dados"

# ----------------------------------------------------- a second run changes nothing
"$inst" instalar "$novo" > "$work/segunda.out"
grep -q 'nada a fazer' "$work/segunda.out" || falha "a segunda execução não disse que nada havia a fazer"
esquema "$novo" "$work/novo2.sql"
dados "$novo" "$work/novo2.dados"
compara "a segunda execução mudou o esquema" "$work/novo.sql" "$work/novo2.sql"
compara "a segunda execução mudou os dados" "$work/novo.dados" "$work/novo2.dados"
# erp/load.sh on a loaded database keeps it as it is
"$src/erp/load.sh" "$novo"
esquema "$novo" "$work/novo3.sql"
compara "erp/load.sh sem --fresh mudou um banco carregado" "$work/novo.sql" "$work/novo3.sql"

# --------------------------------------------------- a failure half way leaves nothing
meio=$(novo_banco meio)
carrega_erp "$meio"
carrega_1_0 "$meio"
# an object in the way of a late step (the running sums' triggers)
psql_q -d "$meio" -c "CREATE FUNCTION karvo_mat.custo_medio_refeito() RETURNS integer LANGUAGE sql AS 'SELECT 1'"
esquema "$meio" "$work/meio.sql"
if "$inst" instalar "$meio" > "$work/meio.out" 2>&1; then falha "a instalação com um objeto no caminho não falhou"; fi
grep -q 'custo_medio_refeito' "$work/meio.out" || falha "a falha não diz o que a deteve: $(cat "$work/meio.out")"
esquema "$meio" "$work/meio2.sql"
compara "a falha no meio deixou mudanças" "$work/meio.sql" "$work/meio2.sql"

# ------------------------------------------------------------------- refusals
# the ERP's tables missing
faltam=$(novo_banco faltam)
carrega_erp "$faltam"
psql_q -d "$faltam" -c "DROP TABLE karvo_mat.almoxarifado"
esquema "$faltam" "$work/faltam.sql"
if "$inst" instalar "$faltam" > "$work/faltam.out" 2>&1; then falha "instalou sem a tabela de almoxarifados"; fi
grep -q 'Instalação recusada: faltam as tabelas do ERP karvo_mat.almoxarifado' "$work/faltam.out" \
  || falha "recusa sem a mensagem esperada: $(cat "$work/faltam.out")"
esquema "$faltam" "$work/faltam2.sql"
compara "a recusa por tabela ausente mudou o banco" "$work/faltam.sql" "$work/faltam2.sql"
# a role that owns nothing of the ERP
psql_q -d postgres -c "CREATE ROLE ${prefix}_sem_direitos LOGIN"
esquema "$antigo" "$work/antes_papel.sql"
if PGUSER=${prefix}_sem_direitos "$inst" instalar "$faltam" > "$work/papel.out" 2>&1; then falha "instalou sem direitos"; fi
if PGUSER=${prefix}_sem_direitos "$inst" instalar "$antigo" > "$work/papel.out" 2>&1; then falha "instalou sem direitos"; fi
grep -q "Instalação recusada: o papel ${prefix}_sem_direitos não pode criar objetos nos esquemas karvo, karvo_fin, karvo_fis, karvo_mat" "$work/papel.out" \
  || falha "recusa do papel sem a mensagem esperada: $(cat "$work/papel.out")"
# with the schemas open to it, it still owns none of the purchase tables
psql_q -d "$antigo" -c "GRANT USAGE, CREATE ON SCHEMA karvo, karvo_mat, karvo_fis, karvo_fin TO ${prefix}_sem_direitos"
esquema "$antigo" "$work/antes_papel.sql"
if PGUSER=${prefix}_sem_direitos "$inst" instalar "$antigo" > "$work/papel.out" 2>&1; then falha "instalou sem ser dono"; fi
grep -q "Instalação recusada: o papel ${prefix}_sem_direitos não é dono da tabela karvo_mat.nota_entrada" "$work/papel.out" \
  || falha "recusa do papel sem a mensagem esperada: $(cat "$work/papel.out")"
esquema "$antigo" "$work/depois_papel.sql"
compara "a recusa do papel mudou o banco" "$work/antes_papel.sql" "$work/depois_papel.sql"
# owning the purchase tables is not enough: the requisitions get indexes too
dono=$(psql -X -At -d "$antigo" -c "SELECT tableowner FROM pg_catalog.pg_tables WHERE schemaname = 'karvo_mat' AND tablename = 'nota_entrada'")
compras=(karvo_mat.nota_entrada karvo_mat.item_entrada karvo_mat.almoxarifado)
for t in "${compras[@]}"; do psql_q -d "$antigo" -c "ALTER TABLE $t OWNER TO ${prefix}_sem_direitos"; done
if PGUSER=${prefix}_sem_direitos "$inst" instalar "$antigo" > "$work/papel.out" 2>&1; then falha "instalou sem ser dono das requisições"; fi
grep -q "Instalação recusada: o papel ${prefix}_sem_direitos não é dono da tabela karvo_mat.requisicao" "$work/papel.out" \
  || falha "recusa do papel sem a mensagem esperada: $(cat "$work/papel.out")"
for t in "${compras[@]}"; do psql_q -d "$antigo" -c "ALTER TABLE $t OWNER TO \"$dono\""; done
esquema "$antigo" "$work/depois_papel.sql"
compara "a recusa do papel mudou o banco" "$work/antes_papel.sql" "$work/depois_papel.sql"

# ------------------------------------------------------------------- removal
so_erp=$(novo_banco so_erp)
carrega_erp "$so_erp"
esquema "$so_erp" "$work/so_erp.sql"
psql_q -d "$antigo" -c "REVOKE ALL ON SCHEMA karvo, karvo_mat, karvo_fis, karvo_fin FROM ${prefix}_sem_direitos"
"$inst" remover "$antigo" > /dev/null
esquema "$antigo" "$work/removido.sql"
compara "a remoção deixou objetos do módulo ou tirou objetos do ERP" "$work/so_erp.sql" "$work/removido.sql"
n=$(psql_q -At -d "$antigo" -c "SELECT count(*) FROM karvo_mat.item_entrada")
[ "$n" -gt 0 ] || falha "a remoção levou as compras do ERP"
"$inst" instalar "$antigo" > /dev/null
esquema "$antigo" "$work/reinstalado.sql"
compara "reinstalar depois de remover difere da instalação nova" "$work/novo.sql" "$work/reinstalado.sql"

if [ $falhas -gt 0 ]; then echo "$falhas falha(s)" >&2; exit 1; fi
echo "instalador: todos os casos passaram"
