#!/usr/bin/env bash
# One month's report (the four statements at both value bases, all filters)
# against the length of history and on a hot standby against its primary, with
# bench_month_pair: each round runs both sides, the figure is B / A of the round,
# min / median / max of the rounds, pooled and per statement. Never run by ./test.
#   bench/sql/month.sh [BUILD_DIR] [SIZE] [ROUNDS] [PARTS]   (defaults: build, 2, 5, "history standby")
#   history   A: the demo of SIZE with 2 years of history, B: with 8 years at the
#             same density a day (one private cluster, both databases), twice: at
#             the private cluster's random_page_cost 1.1, then at the server's
#             default 4 (set on both databases)
#   standby   A: the demo of SIZE on a primary, B: the same on its streaming standby
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}; size=${2:-2}; rounds=${3:-5}; parts=${4:-history standby}
cd "$root"
source scripts/cluster-env.sh
source bench/bench-common.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_month_pair -j"$(nproc)" >/dev/null
bench=$(realpath "$build/bench/sql/bench_month_pair")

pgdir=$(mktemp -d /tmp/consumo-bench-pg.XXXXXX)
sbdir=$(mktemp -d /tmp/consumo-bench-standby.XXXXXX)
cleanup() {
  "$root/scripts/pg-cluster.sh" stop "$pgdir"; "$root/scripts/pg-standby.sh" stop "$sbdir"
  rm -rf "$pgdir" "$sbdir"
}
trap cleanup EXIT

if [[ " $parts " == *" history "* ]]; then
  echo "== history: 8 years against 2 (size $size)"
  (
    use_private_cluster "$pgdir"
    load_demo consumo_2anos "$size" --anos 2
    load_demo consumo_8anos "$size" --anos 8
    for cost in 1.1 4; do
      for db in consumo_2anos consumo_8anos; do
        psql -X -q -d postgres -c "ALTER DATABASE $db SET random_page_cost = $cost"
      done
      echo "-- random_page_cost $cost"
      machine
      "$bench" --a "dbname=consumo_2anos" --b "dbname=consumo_8anos" --rounds "$rounds"
      machine
    done
  )
fi

if [[ " $parts " == *" standby "* ]]; then
  echo "== standby against primary (size $size)"
  (
    eval "$("$root/scripts/pg-standby.sh" start "$sbdir")"
    load_demo consumo_bench "$size"
    "$root/scripts/pg-standby.sh" wait "$sbdir"
    machine
    "$bench" --a "$CONSUMO_PRIMARY dbname=consumo_bench" --b "$CONSUMO_STANDBY dbname=consumo_bench" --rounds "$rounds"
    machine
  )
fi
