#!/usr/bin/env bash
# Loads the substitute ERP database into DBNAME on the server named by the libpq
# environment (PGHOST, PGPORT, PGUSER), installs the report module's server
# objects in it (server/consumo-relatorio-servidor) and, when asked, the demo.
# For tests and demonstrations only: never run against a real ERP database.
#   erp/load.sh DBNAME [--fresh] [--demo SIZE] [--anos YEARS]
#   --fresh       drop and create DBNAME first
#   --demo SIZE   generate the deterministic demo data at that size (1 = small)
#   --anos YEARS  years of demo history up to today (2 by default), same movements a day
# Each step is one transaction: the ERP's tables, the module's objects, the demo.
# Without --fresh, a database that has the ERP's tables keeps them and only the
# module's objects are installed or brought up to date.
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
loaded=$(psql_q -At -d "$db" -c "SELECT to_regclass('karvo_mat.item_entrada') IS NOT NULL")
if [ "$loaded" = t ]; then
  [ -z "$demo" ] || { echo "$db already has the ERP's tables: the demo goes into a new database (--fresh)" >&2; exit 2; }
else
  files=()
  for f in "$here"/schema/[0-9]*.sql; do files+=(-f "$f"); done
  psql_q -d "$db" --single-transaction "${files[@]}" >/dev/null
fi
# the installer beside the source tree, or the one the package put on the PATH
installer=$here/../server/consumo-relatorio-servidor
[ -x "$installer" ] || installer=$(command -v consumo-relatorio-servidor) \
  || { echo "consumo-relatorio-servidor not found" >&2; exit 3; }
"$installer" instalar "$db" >/dev/null
if [ -n "$demo" ]; then
  psql_q -d "$db" -v tamanho="$demo" -v anos="$anos" -f "$here/demo/generate.sql" >/dev/null
  psql_q -d "$db" --single-transaction -f "$here/demo/inconsistencias.sql" >/dev/null
fi
