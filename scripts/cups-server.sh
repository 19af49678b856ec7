#!/usr/bin/env bash
# A private CUPS print server for the printing tests, with PDF queues that write
# into folders of their own.
#   cups-server.sh start DIR   -> sets up (once) and starts a print server whose files all
#                                 live in DIR and prints the environment line that reaches
#                                 it (CUPS_SERVER, a Unix socket inside DIR)
#   cups-server.sh stop DIR    -> stops it; its queues and jobs stay for the next start
#   cups-server.sh remove DIR  -> stops it and removes DIR and what it put outside DIR
# Queues (both print through cups-pdf into DIR/out, one PDF per job, named after
# the job number):
#   PDF      the default queue; its default paper is Letter on purpose, so a job
#            that does not ask for A4 shows it
#   Recusa   a queue that refuses every job (cupsreject)
# Exits 3 with a message when CUPS or cups-pdf is not installed.
# cupsd and the cups-pdf backend need root: as another user this runs them with sudo.
set -euo pipefail
cmd=${1:?start or stop}
dir=$(realpath -m "${2:?server folder}")
# cups-pdf reads its settings from /etc/cups only, one file per queue suffix.
suffix="consumo-$(printf '%s' "$dir" | md5sum | cut -c1-12)"
pdfconf="/etc/cups/cups-pdf-$suffix.conf"
socket="$dir/sock/cups.sock"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

stop_server() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    if as_root kill "$pid" 2>/dev/null; then
      for _ in $(seq 100); do as_root kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    as_root rm -f "$dir/cupsd.pid"
  fi
}

start_server() {
  as_root rm -f "$socket"
  # In the foreground of a session of its own, so that its pid is the one to stop
  # and it holds none of the caller's output open.
  local runner=(); [ "$(id -u)" -eq 0 ] || runner=(sudo)
  "${runner[@]}" setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  echo $! | as_root tee "$dir/cupsd.pid" >/dev/null
  for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
  if [ ! -S "$socket" ]; then
    echo "the print server did not start:" >&2
    as_root cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    stop_server
    exit 1
  fi
}

case "$cmd" in
  start)
    for f in /usr/sbin/cupsd /usr/lib/cups/backend/cups-pdf /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
      [ -e "$f" ] || { echo "CUPS or cups-pdf is not installed ($f is missing)" >&2; exit 3; }
    done
    if [ -f "$dir/etc/cupsd.conf" ]; then
      [ -f "$dir/cupsd.pid" ] && stop_server
      start_server
      echo "export CUPS_SERVER='$socket'"
      exit 0
    fi
    [ -e "$dir" ] && { echo "$dir exists and holds no print server; choose a new folder" >&2; exit 1; }
    # The filters run as the "lp" user and must reach the spool: the top folder can be
    # passed through, the socket's folder only by root.
    as_root mkdir -m 0711 "$dir"
    as_root mkdir -m 0700 "$dir/sock" "$dir/etc" "$dir/etc/ppd" "$dir/log" "$dir/run"
    as_root mkdir -m 0710 "$dir/spool"
    as_root mkdir -m 0770 "$dir/cache" "$dir/tmp"
    as_root mkdir -m 0755 "$dir/out" "$dir/pdf-spool"
    as_root chgrp lp "$dir/spool" "$dir/cache" "$dir/tmp"
    as_root tee "$dir/etc/cups-files.conf" >/dev/null <<CONF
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
    as_root tee "$dir/etc/cupsd.conf" >/dev/null <<CONF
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
    as_root tee "$pdfconf" >/dev/null <<CONF
Out $dir/out
Spool $dir/pdf-spool
AnonDirName $dir/out
Log $dir/log
Label 1
TitlePref 0
Grp root
CONF
    start_server
    for q in PDF Recusa; do
      as_root env CUPS_SERVER="$socket" lpadmin -p "$q" -E -v "cups-pdf:/$suffix" \
        -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=Letter 2>/dev/null
    done
    as_root env CUPS_SERVER="$socket" lpadmin -d PDF
    as_root env CUPS_SERVER="$socket" cupsreject -r "fila fechada para testes" Recusa
    echo "export CUPS_SERVER='$socket'"
    ;;
  stop)
    stop_server
    ;;
  remove)
    stop_server
    as_root rm -f "$pdfconf"
    as_root rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop|remove DIR" >&2; exit 2 ;;
esac
