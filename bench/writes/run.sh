#!/usr/bin/env bash
# Cost and correctness of the purchase writes under the module's triggers.
# Never run by ./test.
#   bench/writes/run.sh [SIZE] [ROUNDS] [MIX_RUNS]     (defaults: 2, 5, 3)
#   cost   timed inside the server (custo.sql: a loop of single-row inserts in
#          one transaction, rolled back), each figure the ratio of two sides
#          measured in the same round, min / median / max of the rounds:
#            today     an item dated today, with the triggers against without
#            history   the same with the triggers, 8 years of history against 2
#            back      an item dated a year back, with against without
#            invoice   an invoice of 1 000 items in one statement, with against without
#   mix    pgbench, 2 clients for 20 s, a random mix of purchase writes
#          (mistura.sql) over a small data set, with the triggers and without
#          them (the same writes on the ERP's tables alone); then every
#          valuation against its definition over the base tables (verifica.sql)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
size=${1:-2}; rounds=${2:-5}; mixes=${3:-3}
here=$root/bench/writes
cd "$root"
source scripts/cluster-env.sh
source bench/bench-common.sh
pgbench=/usr/lib/postgresql/15/bin/pgbench

pgdir=$(mktemp -d /tmp/consumo-bench-writes.XXXXXX)
cleanup() { "$root/scripts/pg-cluster.sh" stop "$pgdir"; rm -rf "$pgdir"; }
trap cleanup EXIT
use_private_cluster "$pgdir"

custo() {  # DB DAY ITEMS MODE TRIGGERS
  psql -X -q -At -d "$1" -v dia="$2" -v n="$3" -v modo="$4" -v gatilhos="$5" -f "$here/custo.sql"
}
# min / median / max of the ratios on standard input, and the medians of the sides
resumo() {
  /usr/bin/python3 -c '
import sys, statistics
rows = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
r = sorted(b / a for a, b in rows)
print("%-8s ratio min %.2f  median %.2f  max %.2f   (median ms/item: %.4f against %.4f, %d rounds)" % (
    sys.argv[1], r[0], statistics.median(r), r[-1],
    statistics.median(b for a, b in rows), statistics.median(a for a, b in rows), len(r)))' "$1"
}

echo "== cost (size $size)"
load_demo consumo_2anos "$size" --anos 2
load_demo consumo_8anos "$size" --anos 8
machine
hoje=$(date +%F); atras=$(date -d '365 days ago' +%F)
: > "$pgdir/hoje"; : > "$pgdir/historia"; : > "$pgdir/atras"; : > "$pgdir/nota"
for _ in $(seq "$rounds"); do
  sem=$(custo consumo_2anos "$hoje" 1000 linhas off); com=$(custo consumo_2anos "$hoje" 1000 linhas on)
  echo "$sem $com" >> "$pgdir/hoje"
  com8=$(custo consumo_8anos "$hoje" 1000 linhas on)
  echo "$com $com8" >> "$pgdir/historia"
  echo "$(custo consumo_2anos "$atras" 200 linhas off) $(custo consumo_2anos "$atras" 200 linhas on)" >> "$pgdir/atras"
  echo "$(custo consumo_2anos "$hoje" 1000 nota off) $(custo consumo_2anos "$hoje" 1000 nota on)" >> "$pgdir/nota"
done
resumo today < "$pgdir/hoje"
resumo history < "$pgdir/historia"
resumo back < "$pgdir/atras"
resumo invoice < "$pgdir/nota"
machine

echo "== mix (pgbench -c2 -T20 --max-tries=20, $mixes runs each)"
for lado in com sem; do
  for k in $(seq "$mixes"); do
    db=mistura_$lado
    psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" -c "CREATE DATABASE $db"
    args=()
    for f in "$root"/erp/schema/[0-9]*.sql; do args+=(-f "$f"); done
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" --single-transaction "${args[@]}" >/dev/null
    [ $lado = sem ] || "$root/server/consumo-relatorio-servidor" instalar "$db" >/dev/null
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$here/mistura_dados.sql" >/dev/null
    out=$("$pgbench" -n -c2 -T20 --max-tries=20 --failures-detailed -f "$here/mistura.sql" "$db" 2>&1)
    tx=$(sed -n 's/^number of transactions actually processed: \([0-9]*\).*/\1/p' <<<"$out")
    retried=$(sed -n 's/^number of transactions retried: \([0-9]*\).*/\1/p' <<<"$out")
    failed=$(sed -n 's/^number of failed transactions: \([0-9]*\).*/\1/p' <<<"$out")
    deadlocks=$(sed -n 's/^number of deadlock failures: \([0-9]*\).*/\1/p' <<<"$out")
    line="$lado triggers run $k: $tx transactions, ${retried:-0} retried, ${failed:-0} failed (${deadlocks:-0} on deadlocks)"
    if [ $lado = com ]; then
      wrong=$(psql -X -q -At -F' ' -d "$db" -f "$here/verifica.sql")
      pend=$(psql -X -q -At -d "$db" -c "SELECT count(*) FROM karvo_mat.custo_medio_pendente")
      line="$line; unlisted stale copies / wrong custo_medio / ultima / ultima by company / ultima_entrada_local / all stale copies: $wrong; pending rows $pend"
      psql -X -q -d "$db" -c "SELECT karvo_mat.consolida_custo_medio()" >/dev/null
      line="$line; after consolida_custo_medio: $(psql -X -q -At -F' ' -d "$db" -f "$here/verifica.sql")"
    fi
    echo "$line"
    psql -X -q -d "$db" -At -c "SELECT 'deadlocks in the server: ' || deadlocks FROM pg_stat_database WHERE datname = current_database()"
  done
done
machine
