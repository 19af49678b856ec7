# shellcheck shell=bash
# Sourced by ./run, ./test and bench/sql/run.sh.
#   use_private_cluster DIR
# Starts the private cluster in DIR (scripts/pg-cluster.sh) and points libpq at it.
# Stops the calling script when the cluster does not start or when the server that
# answers is not the one in DIR: the scripts drop and create databases, which must
# never happen on the machine's own server.
use_private_cluster() {
  local dir lines answered
  dir=$(realpath -m "$1")
  if ! lines=$("$(dirname "${BASH_SOURCE[0]}")/pg-cluster.sh" start "$dir"); then
    echo "error: the private PostgreSQL cluster in $dir did not start" >&2
    exit 1
  fi
  eval "$lines"
  if ! answered=$(psql -X -At -d postgres -c "SHOW data_directory") || [ "$answered" != "$dir/data" ]; then
    echo "error: the server at $PGHOST is not the private cluster in $dir (it answered '${answered:-nothing}')" >&2
    exit 1
  fi
}
