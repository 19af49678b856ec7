#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the tests and the demo.
#   pg-cluster.sh start DIR   -> creates (once) and starts a cluster in DIR, prints the
#                                 environment lines to evaluate: the libpq settings that
#                                 reach it (PGHOST, PGPORT, PGUSER, with every libpq setting
#                                 that could point elsewhere removed) and
#                                 CONSUMO_PG_STARTED=1 when this call started the server
#   pg-cluster.sh stop DIR
# Callers go through scripts/cluster-env.sh, which stops them when the start fails.
# The server refuses to run as root, so it runs as the "postgres" system user.
# It listens on a Unix socket inside DIR only, with trust authentication: nothing
# outside this machine's file system can reach it, and DIR is open to its owner only.
set -euo pipefail
cmd=${1:?start or stop}
dir=$(realpath -m "${2:?cluster folder}")
# shellcheck source=scripts/pg-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/pg-common.sh"


case "$cmd" in
  start)
    own_private_folder "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      as_pg "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
      cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5439
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 512MB
work_mem = 64MB
maintenance_work_mem = 512MB
# the data is on solid-state storage or in memory: an index lookup costs little
# more than a sequential read (the planner's default assumes spinning disks)
random_page_cost = 1.1
# room for the benchmark of the scratch list, which holds 100 other sessions open
max_connections = 150
CONF
    fi
    started=0
    if ! as_pg "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      as_pg "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start >/dev/null \
        || { cat "$dir/server.log" >&2; exit 1; }
      started=1
    fi
    echo "unset PGHOSTADDR PGSERVICE PGSERVICEFILE PGDATABASE PGOPTIONS PGTARGETSESSIONATTRS PGREQUIRESSL"
    echo "export PGHOST='$dir' PGPORT=5439 PGUSER=postgres CONSUMO_PG_STARTED=$started"
    ;;
  stop)
    if [ -f "$dir/data/PG_VERSION" ]; then
      as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
