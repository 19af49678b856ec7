# shellcheck shell=bash
# Sourced by the benchmark scripts.
#   load_demo DB SIZE [LOAD.SH OPTIONS...]   the demo data of SIZE into DB (dropped
#                                          first) on the server of the libpq
#                                          environment, then VACUUM ANALYZE
#   machine                                  one line: cores, processor, load
load_demo() {
  local db=$1 size=$2
  shift 2
  echo "generating the data set $db (size $size $*)..." >&2
  erp/load.sh "$db" --fresh --demo "$size" "$@"
  psql -X -q -d "$db" -c "VACUUM ANALYZE"
}
machine() {
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), load $(cut -d' ' -f1-3 /proc/loadavg)"
}
