# shellcheck shell=bash
# Sourced by pg-cluster.sh and pg-standby.sh: the server binaries, running as
# the "postgres" system user when called as root, and the private folder that
# holds the servers.
bindir=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)
[ -n "$bindir" ] || { echo "PostgreSQL 15 is not installed" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
owner() { if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi; }

# Creates DIR open to its owner only; stops the calling script when DIR is
# someone else's or writable by others: a folder in /tmp that someone else
# made first must not hold our servers.
own_private_folder() {
  local dir=$1
  [ -d "$dir" ] || (umask 077 && mkdir -p "$dir")
  [ "$(id -u)" -eq 0 ] && [ "$(stat -c %U "$dir")" = root ] && chown postgres:postgres "$dir"
  if [ "$(stat -c %U "$dir")" != "$(owner)" ] || [ -n "$(find "$dir" -maxdepth 0 -perm /022)" ]; then
    echo "$dir belongs to $(stat -c %U "$dir") or is writable by others; remove it or choose another folder" >&2
    exit 1
  fi
}
