#!/usr/bin/env bash
# Loads the substitute ERP database into DBNAME on the server named by the libpq
# environment (PGHOST, PGPORT, PGUSER).
#   erp/load.sh DBNAME [--fresh] [--demo SIZE]
#   --fresh      drop and create DBNAME first
#   --demo SIZE  generate the deterministic demo data at that size (1 = small)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
db=${1:?database name}; shift
fresh=0; demo=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --demo) demo=${2:?size}; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -z "$demo" || "$demo" =~ ^[0-9]+$ ]] || { echo "--demo takes a whole number" >&2; exit 2; }
psql_q() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
if [ $fresh -eq 1 ]; then
  psql_q -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" -c "CREATE DATABASE \"$db\""
fi
for f in "$here"/schema/[0-9]*.sql; do
  psql_q -d "$db" -f "$f" >/dev/null
done
if [ -n "$demo" ]; then
  psql_q -d "$db" -v tamanho="$demo" -f "$here/demo/generate.sql" >/dev/null
  psql_q -d "$db" -f "$here/demo/inconsistencias.sql" >/dev/null
fi
