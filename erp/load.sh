#!/usr/bin/env bash
# Loads the substitute ERP database into DBNAME on the server named by the libpq
# environment (PGHOST, PGPORT, PGUSER).
#   erp/load.sh DBNAME [--fresh] [--demo SIZE] [--anos YEARS]
#   --fresh       drop and create DBNAME first
#   --demo SIZE   generate the deterministic demo data at that size (1 = small)
#   --anos YEARS  years of demo history up to today (2 by default), same movements a day
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
db=${1:?database name}; shift
fresh=0; demo=""; anos=2
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --demo) demo=${2:?size}; shift ;;
    --anos) anos=${2:?years}; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -z "$demo" || "$demo" =~ ^[0-9]+$ ]] || { echo "--demo takes a whole number" >&2; exit 2; }
[[ "$anos" =~ ^[1-9][0-9]?$ ]] || { echo "--anos takes a whole number from 1 to 99" >&2; exit 2; }
psql_q() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
if [ $fresh -eq 1 ]; then
  psql_q -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" -c "CREATE DATABASE \"$db\""
fi
for f in "$here"/schema/[0-9]*.sql; do
  psql_q -d "$db" -f "$f" >/dev/null
done
if [ -n "$demo" ]; then
  psql_q -d "$db" -v tamanho="$demo" -v anos="$anos" -f "$here/demo/generate.sql" >/dev/null
  psql_q -d "$db" -f "$here/demo/inconsistencias.sql" >/dev/null
fi
