#!/usr/bin/env bash
# Benchmark of the report statements on the large data set, in a cluster of its own.
#   bench/sql/run.sh [BUILD_DIR] [SIZE] [OPTIONS...]     (defaults: build, 50 = over a million stock movements)
# OPTIONS go to the program (--rounds 3: only the all-filters statements against
# their join floors, three rounds).
# Builds bench_report_statements, starts a private cluster, generates the data
# set (a few minutes), runs the program and prints its table. Never run by ./test.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}; size=${2:-50}
shift $(( $# < 2 ? $# : 2 ))
cd "$root"
source scripts/cluster-env.sh
source bench/bench-common.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_report_statements -j"$(nproc)" >/dev/null

pgdir=$(mktemp -d /tmp/consumo-bench-pg.XXXXXX)
cleanup() { "$root/scripts/pg-cluster.sh" stop "$pgdir"; rm -rf "$pgdir"; }
trap cleanup EXIT
use_private_cluster "$pgdir"
load_demo consumo_bench "$size"
# the generation keeps the cores busy: give the load a few minutes to fall before timing
for _ in $(seq 36); do
  awk '{ exit !($1 < 1.5) }' /proc/loadavg && break
  sleep 5
done
machine
PGDATABASE=consumo_bench "$(find "$build" -name bench_report_statements -type f -perm -u+x | head -1)" --repeat 2 "$@"
# the load at the end too: a run counts as quiet only when both are low
machine
