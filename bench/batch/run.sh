#!/usr/bin/env bash
# Benchmark of the batch program and the scratch list, in a cluster of its own.
#   bench/batch/run.sh [BUILD_DIR] [SIZE]     (defaults: build, 18: about 400 000 detailed rows in two years)
# Each figure is a ratio to its peer measured in the same round; three rounds,
# min/median/max printed. Never run by ./test.
#   memory   peak resident memory of a CSV and an XLSX export and of the PDF of
#            the detailed report over the whole demo span against the same over
#            a few days (CONSUMO_BENCH_FORMATS picks the formats, default
#            "csv xlsx pdf"; CONSUMO_BENCH_DAYS the span, default 730)
#   codes    a CSV run with 10 000 cost-object lines against the same report with
#            a short list or none
#   purge    the first write of a new session right after other sessions wrote
#            10 000 scratch rows each (alive) and right after they ended,
#            against the same write with no other session's rows (the median
#            of the round's 16 such writes, most of them beside the timed ones
#            in a copy of the database), in each round from an empty list; it
#            starts once the load has fallen under 1 and prints the highest
#            load it saw
#   drain    with purge: after its last round, first writes of new sessions
#            until none of the others' rows is left, each against the same
#            write alone beside it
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
start=$(date -d "-$(( ${CONSUMO_BENCH_DAYS:-730} - 1 )) days" +%d/%m/%Y)
few=$(date -d "-5 days" +%d/%m/%Y)   # about 1 % of the two years
detail="--detalhes --aplicacao-materiais sim --aplicacao-servico sim"
wants memory && for ext in ${CONSUMO_BENCH_FORMATS:-csv xlsx pdf}; do
  ratios=()
  for _ in 1 2 3; do
    small=$(peak --data-inicial "$few" --data-final "$today" $detail --saida "$out/small.$ext")
    large=$(peak --data-inicial "$start" --data-final "$today" $detail --saida "$out/large.$ext")
    ratios+=("$(echo "$large / $small" | bc -l)")
  done
  rows_small=$("$program" --conexao "$conn" --data-inicial "$few" --data-final "$today" $detail --saida "$out/s.csv" && wc -l <"$out/s.csv")
  rows_large=$("$program" --conexao "$conn" --data-inicial "$start" --data-final "$today" $detail --saida "$out/l.csv" && wc -l <"$out/l.csv")
  echo "memory $ext: $((rows_large - 1)) rows against $((rows_small - 1)) rows (last round $small KB / $large KB): ratio $(mmm "${ratios[@]}")"
  [ "$ext" = pdf ] && echo "memory pdf: $(pdfinfo "$out/large.pdf" | awk '/^Pages:/ {print $2}') pages against $(pdfinfo "$out/small.pdf" | awk '/^Pages:/ {print $2}')"
  machine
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

# The first write of a new session in database $1, timed by psql (the
# statement's round trip); with "rollback" as $2 it is rolled back, so that it
# leaves no row of its own for the next one to find.
first_write() {
  {
    if [ "${2:-}" = rollback ]; then echo 'BEGIN;'; fi
    echo '\timing on'
    echo 'INSERT INTO karvo.clausula_in (chave, numero) VALUES (1, 1);'
    echo '\timing off'
    if [ "${2:-}" = rollback ]; then echo 'ROLLBACK;'; fi
  } | psql -X -At -d "$1" | awk '/^Time:/ {print $2}'
}
if wants purge; then
sessions=${CONSUMO_BENCH_SESSIONS:-100}
# The peer, the same write with no other session's rows: new sessions' first
# writes, rolled back, in the benchmark's database before the others write, and
# in a copy of it that no other session writes, one right before each timed
# write, so that the peer sees the machine as the timed write does.
twin=consumo_bench_par
psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $twin" -c "CREATE DATABASE $twin TEMPLATE consumo_bench"
# the number of line $1 of the lines read; the median of the numbers read
nth() { sed -n "$1p"; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
ratio() { echo "$1 / $2" | bc -l; }
# a write in the twin (kept in $out/peer) and then one timed in the benchmark's
# database; five of these print the five timed ones in their order
timed_write() { first_write "$twin" rollback >>"$out/peer"; first_write consumo_bench; }
timed_writes() { for _ in 1 2 3 4 5; do timed_write; done; }
# shared buffers (hit + read) a new session's first write touches, the statement
# and what its default runs, planning apart: the work, whatever the load
first_write_buffers() {
  local explain="EXPLAIN (ANALYZE, BUFFERS, COSTS OFF, TIMING OFF) INSERT INTO karvo.clausula_in (chave, numero) VALUES (1, 1)"
  if [ "${1:-}" = rollback ]; then psql -X -At -d consumo_bench -c "BEGIN" -c "$explain" -c "ROLLBACK"
  else psql -X -At -d consumo_bench -c "$explain"; fi |
    awk '/Buffers:/ { n = 0; for (i = 1; i <= NF; i++) if ($i ~ /^(hit|read)=/) { split($i, kv, "="); n += kv[2] } print n; exit }'
}
backends() { psql -X -At -d consumo_bench -c "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'consumo_bench_holder'"; }
# the 1-minute load, the highest seen kept in load_max
load_max=0
load_now() { cut -d' ' -f1 /proc/loadavg; }
note_load() { load_max=$(printf '%s\n%s\n' "$load_max" "$(load_now)" | sort -g | tail -1); }
# the data set's generation keeps the cores busy: the part starts when the load
# has fallen under 1 (within ten minutes)
for _ in $(seq 120); do awk '{ exit !($1 < 1.0) }' /proc/loadavg && break; sleep 5; done
load_start=$(load_now); note_load
first_write consumo_bench rollback >/dev/null; first_write "$twin" rollback >/dev/null   # not counted: the caches
live_med=(); live_max=(); ended_med=(); ended_max=(); ended_first=(); peers=(); peer_max=(); twin_ratio=(); buffers=(); raw=()
for round in 1 2 3; do
  # each round from an empty list
  psql -X -q -d consumo_bench -c "TRUNCATE karvo.clausula_in_sessao, karvo.karvo_session_sessao"
  : >"$out/peer"
  for _ in 1 2 3 4 5; do first_write consumo_bench rollback; done >"$out/before"
  b_alone=$(first_write_buffers rollback)
  # the others write one at a time, so that their writing does not load the
  # machine the timed writes run on; each holds its session open afterwards
  holders=(); rm -f "$out"/written.*
  for i in $(seq 1 "$sessions"); do
    PGAPPNAME=consumo_bench_holder psql -X -q -d consumo_bench \
      -c "INSERT INTO karvo.clausula_in (chave, numero) SELECT 1, g FROM generate_series(1, 10000) g" \
      -c "\\! : > $out/written.$i" -c "SELECT pg_sleep(3600)" >/dev/null 2>&1 &
    holders+=($!)
    until [ -e "$out/written.$i" ]; do
      kill -0 "${holders[-1]}" 2>/dev/null || { echo "error: another session's write failed" >&2; exit 1; }
      sleep 0.02
    done
  done
  note_load
  [ "$(psql -X -At -d consumo_bench -c "SELECT count(DISTINCT sessao) FROM karvo.clausula_in_sessao")" -ge "$sessions" ] \
    || { echo "error: the other sessions' rows are missing" >&2; exit 1; }
  # right after the others wrote, with them alive
  w=$(timed_writes)
  b_live=$(first_write_buffers)
  live_w=$w
  # they end: their backends and their programs gone
  psql -X -q -At -d consumo_bench -c "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'consumo_bench_holder'" >/dev/null
  until [ "$(backends)" -eq 0 ]; do sleep 0.1; done
  for p in "${holders[@]}"; do wait "$p" 2>/dev/null || true; done
  holders=()
  note_load
  # right after they ended: the very first write, then five more
  first=$(timed_write)
  b_ended=$(first_write_buffers)
  w2=$(timed_writes)
  note_load
  peer=$(cat "$out/before" "$out/peer" | median); peers+=("$peer")
  peer_max+=("$(ratio "$(cat "$out/before" "$out/peer" | sort -g | tail -1)" "$peer")")
  twin_ratio+=("$(ratio "$(median <"$out/peer")" "$(median <"$out/before")")")
  live_med+=("$(ratio "$(sort -g <<<"$live_w" | nth 3)" "$peer")"); live_max+=("$(ratio "$(sort -g <<<"$live_w" | nth 5)" "$peer")")
  ended_first+=("$(ratio "$first" "$peer")")
  ended_med+=("$(ratio "$(sort -g <<<"$w2" | nth 3)" "$peer")"); ended_max+=("$(ratio "$(sort -g <<<"$w2" | nth 5)" "$peer")")
  raw+=("purge: round $round, ms in their order: alone before $(echo $(cat "$out/before")), in the twin $(echo $(cat "$out/peer")); others alive $(echo $live_w); just ended $first, then $(echo $w2)")
  buffers+=("$b_alone/$b_live/$b_ended")
done
left=$(psql -X -At -d consumo_bench -c "SELECT count(*) FROM karvo.clausula_in_sessao")
note_load; load_rounds=$load_max
if wants drain; then
  load_max=0
  # after the last round, first writes of new sessions (each right after one in
  # the twin, rolled back) until none of the others' rows is left; these write
  # the number 0, which the others never wrote
  insert="INSERT INTO karvo.clausula_in (chave, numero) VALUES (1, 0);"
  batch() {
    for _ in $(seq 500); do
      printf '\\connect %s\nBEGIN;\n\\timing on\n%s\n\\timing off\nROLLBACK;\n' "$twin" "$insert"
      printf '\\connect consumo_bench\n\\timing on\n%s\n\\timing off\n' "$insert"
    done
  }
  others_left() { psql -X -At -d consumo_bench -c "SELECT count(*) FROM karvo.clausula_in_sessao WHERE numero <> 0"; }
  : >"$out/drain"; : >"$out/drain_peer"
  while [ "$(others_left)" -gt 0 ]; do
    # a line a pair, twin first: each against the median of the batch's twin writes
    batch | psql -X -At -d consumo_bench 2>&1 | awk '/^Time:/ {print $2}' | paste - - >"$out/pairs"
    p=$(cut -f1 "$out/pairs" | median)
    awk -v p="$p" '{print $2 / p}' "$out/pairs" >>"$out/drain"
    awk -v p="$p" '{print $1 / p}' "$out/pairs" >>"$out/drain_peer"
    note_load
  done
  # median, 99th percentile, slowest and how many above 2 of the ratios read
  spread() { sort -g | awk '{v[NR]=$1} $1 > 2 {k++} END {printf "median %.2f, 99th percentile %.2f, slowest %.2f (%d above 2)", v[int((NR+1)/2)], v[int(NR*0.99)], v[NR], k}'; }
  drain="purge: draining what the last round left took $(wc -l <"$out/drain") first writes, each against the median of the 500 alone beside its own: $(spread <"$out/drain"); the writes alone against the same: $(spread <"$out/drain_peer"); highest load in the drain $load_max"
  left=$(psql -X -At -d consumo_bench -c "SELECT count(*) FROM karvo.clausula_in_sessao")
fi
echo "purge: first write alone, the peer (median of the round's 16: five before the others write, one in the twin before each timed write), ms per round: ${peers[*]}"
echo "purge: the peer's own slowest of 16 / its median: $(mmm "${peer_max[@]}")"
echo "purge: the peer in the twin during the round / the peer before the others wrote (medians): $(mmm "${twin_ratio[@]}")"
echo "purge: $sessions live sessions of 10000 rows each just written, median of five first writes / alone: $(mmm "${live_med[@]}")"
echo "purge: the same, slowest of the five / alone: $(mmm "${live_max[@]}")"
echo "purge: just after they ended, the very first write / alone: $(mmm "${ended_first[@]}")"
echo "purge: just after they ended, median of the next five / alone: $(mmm "${ended_med[@]}")"
echo "purge: the same, slowest of the five / alone: $(mmm "${ended_max[@]}")"
echo "purge: shared buffers of one first write per round, alone / others alive / just after they ended: ${buffers[*]}"
printf '%s\n' "${raw[@]}"
echo "purge: autovacuum runs on the scratch table during the part, vacuum / analyze: $(psql -X -At -F ' / ' -d consumo_bench -c "SELECT autovacuum_count, autoanalyze_count FROM pg_stat_user_tables WHERE relid = 'karvo.clausula_in_sessao'::regclass")"
if wants drain; then echo "$drain"; fi
echo "purge: stale rows left after the last round$(wants drain && echo " and the drain"): $left"
echo "purge: load (1 minute) at the start $load_start, highest seen in the rounds $load_rounds, at the end $(load_now)"
machine
fi
