#!/usr/bin/env bash
# A private PostgreSQL 15 primary with a streaming hot standby, for the tests
# and benchmarks that run the report on a replica.
#   pg-standby.sh start DIR   -> creates and starts the primary in DIR/primary and a
#                                standby made from it with pg_basebackup -R in
#                                DIR/standby; prints the environment lines to evaluate:
#                                CONSUMO_PRIMARY and CONSUMO_STANDBY (libpq connection
#                                strings without a database) and the libpq settings of
#                                the primary (PGHOST, PGPORT, PGUSER)
#   pg-standby.sh wait DIR    -> waits until the standby has replayed everything the
#                                primary has written so far (2 minutes at most)
#   pg-standby.sh stop DIR    -> stops both servers
# Like scripts/pg-cluster.sh: Unix sockets inside DIR only, trust authentication,
# run as the "postgres" system user when called as root, DIR open to its owner only.
set -euo pipefail
cmd=${1:?start, wait or stop}
dir=$(realpath -m "${2:?folder}")
# shellcheck source=scripts/pg-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/pg-common.sh"
primary_port=5441
standby_port=5442

conninfo() { echo "host=$dir/$1 port=$2 user=postgres"; }
psql_at() { as_pg psql -X -At -v ON_ERROR_STOP=1 -d "$(conninfo "$1" "$2") dbname=postgres" -c "$3"; }

case "$cmd" in
  start)
    own_private_folder "$dir"
    if [ ! -f "$dir/primary/data/PG_VERSION" ]; then
      as_pg mkdir -p -m 700 "$dir/primary"
      as_pg "$bindir/initdb" -D "$dir/primary/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
      as_pg tee -a "$dir/primary/data/postgresql.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$dir/primary'
port = $primary_port
fsync = off
full_page_writes = off
shared_buffers = 128MB
work_mem = 64MB
# as in pg-cluster.sh (the standby takes the primary's settings with its copy)
random_page_cost = 1.1
max_connections = 30
wal_level = replica
max_wal_senders = 4
CONF
    fi
    as_pg "$bindir/pg_ctl" -D "$dir/primary/data" -l "$dir/primary.log" -w start >/dev/null \
      || { cat "$dir/primary.log" >&2; exit 1; }
    if [ ! -f "$dir/standby/data/PG_VERSION" ]; then
      as_pg mkdir -p -m 700 "$dir/standby"
      as_pg "$bindir/pg_basebackup" -D "$dir/standby/data" -R -X stream -c fast \
        -h "$dir/primary" -p "$primary_port" -U postgres >"$dir/basebackup.log" 2>&1 \
        || { cat "$dir/basebackup.log" >&2; exit 1; }
      # The copied settings are the primary's: the standby listens in a folder of its own.
      as_pg tee -a "$dir/standby/data/postgresql.conf" >/dev/null <<CONF
unix_socket_directories = '$dir/standby'
port = $standby_port
hot_standby = on
CONF
    fi
    as_pg "$bindir/pg_ctl" -D "$dir/standby/data" -l "$dir/standby.log" -w start >/dev/null \
      || { cat "$dir/standby.log" >&2; exit 1; }
    [ "$(psql_at standby $standby_port "SELECT pg_is_in_recovery()")" = t ] \
      || { echo "the standby in $dir/standby is not in recovery" >&2; exit 1; }
    echo "unset PGHOSTADDR PGSERVICE PGSERVICEFILE PGDATABASE PGOPTIONS PGTARGETSESSIONATTRS PGREQUIRESSL"
    echo "export PGHOST='$dir/primary' PGPORT=$primary_port PGUSER=postgres"
    echo "export CONSUMO_PRIMARY='$(conninfo primary $primary_port)' CONSUMO_STANDBY='$(conninfo standby $standby_port)'"
    ;;
  wait)
    target=$(psql_at primary $primary_port "SELECT pg_current_wal_lsn()")
    for _ in $(seq 1 600); do
      if [ "$(psql_at standby $standby_port \
               "SELECT pg_last_wal_replay_lsn() >= '$target'::pg_lsn")" = t ]; then
        exit 0
      fi
      sleep 0.2
    done
    echo "the standby did not replay up to $target" >&2
    exit 1
    ;;
  stop)
    for node in standby primary; do
      if [ -f "$dir/$node/data/PG_VERSION" ]; then
        as_pg "$bindir/pg_ctl" -D "$dir/$node/data" -m fast -w stop >/dev/null 2>&1 || true
      fi
    done
    ;;
  *) echo "usage: $0 start|wait|stop DIR" >&2; exit 2 ;;
esac
