#!/usr/bin/env bash
# A private CUPS print server for the printing tests, with PDF queues that write
# into folders of their own.
#   cups-server.sh start DIR   -> sets up (once) and starts a print server whose files all
#                                 live in DIR and prints the environment line that reaches
#                                 it (CUPS_SERVER, a Unix socket inside DIR)
#   cups-server.sh stop DIR    -> stops it; its queues and jobs stay for the next start
#   cups-server.sh remove DIR  -> stops it and removes DIR and what it put outside DIR
#   cups-server.sh keep DIR PID
#                              -> as a user other than root, before the tests: starts (with
#                                 sudo, once) a keeper that runs start, stop and remove for
#                                 DIR on this user's behalf without sudo, until PID ends;
#                                 then it removes the server. As root it does nothing.
#   cups-server.sh release DIR -> removes the server and ends DIR's keeper, if any
# Queues (both print through cups-pdf into DIR/out, one PDF per job, named after
# the job number):
#   PDF      the default queue; its default paper is Letter on purpose, so a job
#            that does not ask for A4 shows it
#   Recusa   a queue that refuses every job (cupsreject)
# Exits 3 with a message when CUPS or cups-pdf is not installed.
# cupsd and the cups-pdf backend need root. As another user, start, stop and remove
# go to DIR's keeper when there is one, and otherwise run with sudo. The socket's
# folder is then that user's, so that the user's programs reach the server; what
# stays root's is removed with the server.
set -euo pipefail
cmd=${1:?start or stop}
dir=$(realpath -m "${2:?server folder}")
# cups-pdf reads its settings from /etc/cups only, one file per queue suffix.
suffix="consumo-$(printf '%s' "$dir" | md5sum | cut -c1-12)"
pdfconf="/etc/cups/cups-pdf-$suffix.conf"
socket="$dir/sock/cups.sock"
# The keeper's requests and answers, in root's folder so that no one else can
# put anything in their place.
ctl="/run/consumo-print-$suffix"
self=$(realpath "$0")
# shellcheck source=scripts/as-root.sh
source "$(dirname "$self")/as-root.sh"

installed() {
  local f
  for f in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    [ -e "$f" ] || { echo "CUPS or cups-pdf is not installed ($f is missing)" >&2; return 1; }
  done
}

# As another user: the request goes to the keeper, which answers with its exit
# status; its output is in its log.
keeper_alive() { [ -p "$ctl/in" ] && [ -f "$ctl/pid" ] && [ -d "/proc/$(cat "$ctl/pid")" ]; }
forward() {
  local id="$$.$RANDOM" reply status=""
  exec 3<>"$ctl/in" 4<>"$ctl/out"
  printf '%s %s\n' "$id" "$cmd" >&3
  while read -r -t 120 -u 4 reply; do
    if [ "${reply%% *}" = "$id" ]; then status=${reply#* }; break; fi
  done
  [ -n "$status" ] || { echo "the print server's keeper did not answer ($ctl)" >&2; exit 1; }
  if [ "$status" != 0 ]; then cat "$ctl/log" >&2 2>/dev/null || true; exit "$status"; fi
  [ "$cmd" = start ] && echo "export CUPS_SERVER='$socket'"
  exit 0
}

if [ "$(id -u)" -ne 0 ]; then
  case "$cmd" in
    start|stop|remove)
      if keeper_alive; then forward; fi
      status=0
      as_root CONSUMO_PRINT_OWNER="$(id -u)" "$self" "$cmd" "$dir" || status=$?
      exit "$status"
      ;;
    release)
      if keeper_alive; then forward; fi
      exit 0
      ;;
    keep)
      watch=${3:?the process the keeper lasts for}
      installed 2>/dev/null || exit 0
      # A keeper whose process has ended is on its way out.
      for _ in $(seq 50); do
        keeper_alive || break
        [ -d "/proc/$(cat "$ctl/watch")" ] || { sleep 0.1; continue; }
        exit 0
      done
      # sudo may ask for the password here, before any test runs.
      as_root setsid -f "$self" serve "$dir" "$(id -u)" "$watch" </dev/null >/dev/null 2>&1
      for _ in $(seq 100); do keeper_alive && exit 0; sleep 0.1; done
      echo "the print server's keeper did not start" >&2
      exit 1
      ;;
  esac
fi
# The user the socket's folder is for (root's when nobody else asked).
owner=${CONSUMO_PRINT_OWNER:-${SUDO_UID:-0}}
[[ "$owner" =~ ^[0-9]+$ ]] || { echo "bad owner '$owner'" >&2; exit 2; }

stop_server() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$dir/cupsd.pid"
  fi
}

# cups-pdf's settings for this server's queues live only while it runs: stop and
# remove take them away, and a start takes away those of servers that no longer
# run (a run that was killed): neither the cupsd of the folder its "Out" names
# nor the start that wrote it.
write_pdfconf() {
  tee "$pdfconf" >/dev/null <<CONF
# written by: $$
Out $dir/out
Spool $dir/pdf-spool
AnonDirName $dir/out
Log $dir/log
Label 1
TitlePref 0
Grp root
CONF
}
server_runs() {
  local pid
  [ -f "$1/cupsd.pid" ] && pid=$(cat "$1/cupsd.pid") && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]
}
remove_stale_pdfconfs() {
  local f folder writer
  for f in /etc/cups/cups-pdf-consumo-*.conf; do
    [ -f "$f" ] || continue
    folder=$(sed -n 's|^Out \(.*\)/out$|\1|p' "$f")
    writer=$(sed -n 's/^# written by: \([0-9]*\)$/\1/p' "$f")
    [ -n "$folder" ] && server_runs "$folder" && continue
    [ -n "$writer" ] && [ "$writer" != $$ ] && [ -d "/proc/$writer" ] && continue
    rm -f "$f"
  done
}

start_server() {
  remove_stale_pdfconfs
  write_pdfconf
  rm -f "$socket"
  # In the foreground of a session of its own, so that its pid is the one to stop
  # and it holds none of the caller's output open.
  setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  echo $! | tee "$dir/cupsd.pid" >/dev/null
  for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
  if [ ! -S "$socket" ]; then
    echo "the print server did not start:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    stop_server
    rm -f "$pdfconf"
    exit 1
  fi
}

case "$cmd" in
  start)
    installed || exit 3
    if [ -f "$dir/etc/cupsd.conf" ]; then
      [ -f "$dir/cupsd.pid" ] && stop_server
      start_server
      echo "export CUPS_SERVER='$socket'"
      exit 0
    fi
    [ -e "$dir" ] && { echo "$dir exists and holds no print server; choose a new folder" >&2; exit 1; }
    # The filters run as the "lp" user and must reach the spool: the top folder can be
    # passed through, the socket's folder only by root.
    mkdir -m 0711 "$dir"
    mkdir -m 0700 "$dir/sock" "$dir/etc" "$dir/etc/ppd" "$dir/log" "$dir/run"
    mkdir -m 0710 "$dir/spool"
    mkdir -m 0770 "$dir/cache" "$dir/tmp"
    mkdir -m 0755 "$dir/out" "$dir/pdf-spool"
    chgrp lp "$dir/spool" "$dir/cache" "$dir/tmp"
    # cups-pdf writes each PDF as the job's user: as another user, the
    # owner's jobs go into the owner's folder.
    chown "$owner" "$dir/sock" "$dir/out"
    tee "$dir/etc/cups-files.conf" >/dev/null <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/run
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/run/printcap
SystemGroup root
CONF
    tee "$dir/etc/cupsd.conf" >/dev/null <<CONF
Listen $socket
LogLevel info
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
    start_server
    for q in PDF Recusa; do
      # lpadmin warns on every call that printer drivers are deprecated: only
      # a failure's text is shown, and then the new server goes away.
      if ! said=$(env CUPS_SERVER="$socket" lpadmin -p "$q" -E -v "cups-pdf:/$suffix" \
                    -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=Letter 2>&1); then
        echo "the print server's queue $q could not be set up (lpadmin): $said" >&2
        stop_server
        rm -f "$pdfconf"
        rm -rf "$dir"
        exit 1
      fi
    done
    env CUPS_SERVER="$socket" lpadmin -d PDF
    env CUPS_SERVER="$socket" cupsreject -r "fila fechada para testes" Recusa
    echo "export CUPS_SERVER='$socket'"
    ;;
  stop)
    stop_server
    rm -f "$pdfconf"
    ;;
  remove)
    stop_server
    rm -f "$pdfconf"
    rm -rf "$dir"
    ;;
  keep|release)
    # root runs the server itself.
    ;;
  serve)
    # The keeper, as root: requests "ID COMMAND" from the owner, answers "ID STATUS".
    [ "$owner" -ne 0 ] || owner=${3:?owner}
    watch=${4:?process}
    rm -rf "$ctl"
    mkdir -m 0755 "$ctl"
    mkfifo -m 0600 "$ctl/in" "$ctl/out"
    chown "$owner" "$ctl/in" "$ctl/out"
    exec 3<>"$ctl/in" 4<>"$ctl/out"
    echo "$watch" >"$ctl/watch"
    echo $$ >"$ctl/pid"
    while [ -d "/proc/$watch" ]; do
      read -r -t 2 -u 3 id request || continue
      case "$request" in
        release) break ;;
        start|stop|remove)
          CONSUMO_PRINT_OWNER=$owner "$self" "$request" "$dir" >"$ctl/log.new" 2>&1 3<&- 4<&- \
            && status=0 || status=$?
          mv -f "$ctl/log.new" "$ctl/log"
          ;;
        *) status=2 ;;
      esac
      printf '%s %s\n' "$id" "$status" >&4
    done
    CONSUMO_PRINT_OWNER=$owner "$self" remove "$dir" >/dev/null 2>&1 3<&- 4<&- || true
    rm -f "$ctl/pid"
    [ -z "${id:-}" ] || [ "${request:-}" != release ] || printf '%s 0\n' "$id" >&4
    rm -rf "$ctl"
    ;;
  *) echo "usage: $0 start|stop|remove DIR | keep DIR PID" >&2; exit 2 ;;
esac
