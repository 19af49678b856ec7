#!/usr/bin/env bash
# Benchmark of the batch program and the scratch list, in a cluster of its own.
#   bench/batch/run.sh [BUILD_DIR] [SIZE]     (defaults: build, 18: about 400 000 detailed rows in two years)
# Each figure is a ratio to its peer measured in the same round; three rounds,
# min/median/max printed. Never run by ./test.
#   memory   peak resident memory of a CSV and an XLSX export of the detailed
#            report over the whole demo span against the same over a few days
#   codes    a CSV run with 10 000 cost-object lines against the same report with
#            a short list or none
#   purge    the first write of a new session while other live sessions hold
#            10 000 scratch rows each, against the same with no other session
#            (each side the median of five new sessions)
#   CONSUMO_BENCH_PARTS   the parts to run (default "memory codes purge")
set -euo pipefail
parts=" ${CONSUMO_BENCH_PARTS:-memory codes purge} "
wants() { [[ "$parts" == *" $1 "* ]]; }
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}; size=${2:-18}
cd "$root"
source scripts/cluster-env.sh
source bench/bench-common.sh
cmake --build "$build" --target consumo-relatorio -j2 >/dev/null
program=$(realpath "$build/cli/consumo-relatorio")

pgdir=$(mktemp -d /tmp/consumo-bench-pg.XXXXXX)
out=$(mktemp -d /tmp/consumo-bench-out.XXXXXX)
holders=()
cleanup() {
  for p in "${holders[@]}"; do kill "$p" 2>/dev/null || true; done
  "$root/scripts/pg-cluster.sh" stop "$pgdir"; rm -rf "$pgdir" "$out"
}
trap cleanup EXIT
use_private_cluster "$pgdir"
load_demo consumo_bench "$size"
machine
export LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
conn="host=$PGHOST port=$PGPORT user=$PGUSER dbname=consumo_bench"

# min / median / max of three numbers
mmm() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {printf "%.2f / %.2f / %.2f", v[1], v[2], v[3]}'; }
# peak resident memory (KB) of one run
peak() { /usr/bin/time -f %M "$program" --conexao "$conn" "$@" 2>&1 >/dev/null | tail -1; }
# wall time (s) of one run
wall() { local s e; s=$(date +%s.%N); "$program" --conexao "$conn" "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

today=$(date +%d/%m/%Y)
start=$(date -d "-729 days" +%d/%m/%Y)
few=$(date -d "-5 days" +%d/%m/%Y)   # about 1 % of the two years
detail="--detalhes --aplicacao-materiais sim --aplicacao-servico sim"
wants memory && for ext in csv xlsx; do
  ratios=()
  for _ in 1 2 3; do
    small=$(peak --data-inicial "$few" --data-final "$today" $detail --saida "$out/small.$ext")
    large=$(peak --data-inicial "$start" --data-final "$today" $detail --saida "$out/large.$ext")
    ratios+=("$(echo "$large / $small" | bc -l)")
  done
  rows_small=$("$program" --conexao "$conn" --data-inicial "$few" --data-final "$today" $detail --saida "$out/s.csv" && wc -l <"$out/s.csv")
  rows_large=$("$program" --conexao "$conn" --data-inicial "$start" --data-final "$today" $detail --saida "$out/l.csv" && wc -l <"$out/l.csv")
  echo "memory $ext: $((rows_large - 1)) rows against $((rows_small - 1)) rows (last round $small KB / $large KB): ratio $(mmm "${ratios[@]}")"
done

if wants codes; then
# A list's length against the same report: one code on 10 000 lines against that
# code on one line; and every code, repeated to 10 000 lines, against no list
# (every cost object), which gives the same rows when the codes are the roots.
one=$(psql -X -At -d consumo_bench -c "SELECT min(codigo_objeto_custo) FROM karvo_ger.objeto_custo WHERE codigo_objeto_custo_pai IS NULL")
same=$(printf "$one,%.0s" $(seq 1 10000)); same=${same%,}
roots=$(psql -X -At -d consumo_bench -c "SELECT string_agg(c::text, ',') FROM (SELECT codigo_objeto_custo c FROM karvo_ger.objeto_custo, generate_series(1, 10000) WHERE codigo_objeto_custo_pai IS NULL LIMIT 10000) s")
ratios=(); ratios_all=()
for _ in 1 2 3; do
  t1=$(wall --data-inicial "$few" --data-final "$today" --objeto-custo "$one" --saida "$out/one.csv")
  tn=$(wall --data-inicial "$few" --data-final "$today" --objeto-custo "$same" --saida "$out/same.csv")
  ta=$(wall --data-inicial "$few" --data-final "$today" --saida "$out/all.csv")
  tr=$(wall --data-inicial "$few" --data-final "$today" --objeto-custo "$roots" --saida "$out/roots.csv")
  ratios+=("$(echo "$tn / $t1" | bc -l)"); ratios_all+=("$(echo "$tr / $ta" | bc -l)")
done
cmp -s "$out/one.csv" "$out/same.csv" || echo "warning: one code on 10000 lines gave other rows than on one line"
cmp -s "$out/all.csv" "$out/roots.csv" || echo "warning: the roots on 10000 lines gave other rows than no list"
echo "codes: code $one on 10000 lines against one line (last round ${t1}s / ${tn}s): ratio $(mmm "${ratios[@]}")"
echo "codes: the roots on 10000 lines against no list (last round ${ta}s / ${tr}s): ratio $(mmm "${ratios_all[@]}")"
fi

# The first write of a new session, timed on the server's clock by psql.
first_write() {
  psql -X -At -d consumo_bench <<'SQL' | awk '/^Time:/ {print $2}'
\timing on
INSERT INTO karvo.clausula_in (chave, numero) VALUES (1, 1);
SQL
}
if wants purge; then
sessions=${CONSUMO_BENCH_SESSIONS:-100}
# the median of five new sessions' first writes: one new backend's time is noisy
first_writes() { for _ in 1 2 3 4 5; do first_write; done | sort -g | sed -n 3p; }
first_write >/dev/null   # not counted: the server's caches
alone=(); for _ in 1 2 3; do alone+=("$(first_writes)"); done
for _ in $(seq 1 "$sessions"); do
  psql -X -q -d consumo_bench -c "INSERT INTO karvo.clausula_in (chave, numero) SELECT 1, g FROM generate_series(1, 10000) g" \
       -c "SELECT pg_sleep(3600)" >/dev/null 2>&1 &
  holders+=($!)
done
until [ "$(psql -X -At -d consumo_bench -c "SELECT count(DISTINCT sessao) FROM karvo.clausula_in_sessao")" -ge "$sessions" ]; do
  sleep 1
done
first_write >/dev/null
ratios=()
for i in 0 1 2; do ratios+=("$(echo "$(first_writes) / ${alone[$i]}" | bc -l)"); done
echo "purge: first write with $sessions live sessions of 10000 rows each against none (alone ${alone[*]} ms): ratio $(mmm "${ratios[@]}")"
fi
