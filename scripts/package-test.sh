#!/usr/bin/env bash
# Builds the Debian packages and checks them as an administrator meets them:
# what each package holds (the production package no demo, host program or
# database drop), lintian --pedantic (errors, warnings and the hardening tags
# fail), the installed units by systemd-analyze verify; then, in a clean Debian
# 12 root made by debootstrap: `apt-get install` of the production package (the
# service user, its folder, the conffiles, the units disabled), --help,
# --version and both manual pages; the demo package with a PostgreSQL 15
# cluster loaded from its erp/ scripts and the host program loading the
# module; the monthly service's program and its failure notice as the service
# user with the installed settings; the monthly service under systemd as PID 1
# with its sandbox, where systemd-nspawn can boot the root; then both packages
# are purged (with the timer enabled) and nothing of them may be left.
#   scripts/package-test.sh            build folder: $CONSUMO_BUILD or build
# Needs root (debootstrap, chroot, mounts). The pristine root is kept as a
# tarball in $CONSUMO_PACKAGE_CACHE (default /var/cache/consumo-package-test),
# remade after a week; every run unpacks a fresh copy and throws it away, so
# no run sees another's leftovers. Downloaded packages are kept there too;
# apt checks each against the signed archive index before it uses it.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
build=${CONSUMO_BUILD:-build}
cache=${CONSUMO_PACKAGE_CACHE:-/var/cache/consumo-package-test}
suite=bookworm
mirror=http://deb.debian.org/debian
say() { printf '== %s (%ss)\n' "$*" $(( $(date +%s) - started )); }
die() { printf 'package-test: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot)"
for tool in debootstrap lintian dpkg-deb cpack systemd-analyze; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup-packages.sh --ci)"
done

# --- the packages -----------------------------------------------------------
say "building the packages"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target consumo-relatorio consumo_objeto_custo consumo_host \
  consumo-relatorio-manual-page consumo-relatorio-servidor-manual-page consumo-changelog >/dev/null
rm -f "$build"/consumo-objeto-custo*.deb
(cd "$build" && cpack -G DEB >/dev/null)
one_deb() {
  local found=("$build"/"$1"_*_amd64.deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || die "cpack did not write one $1 package"
  realpath "${found[0]}"
}
deb=$(one_deb consumo-objeto-custo)
demo=$(one_deb consumo-objeto-custo-demo)
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[ "$version" = "$changelog_version" ] || die "the package is $version, the changelog's top entry $changelog_version"
[[ "$version" =~ ^[0-9.]+-[0-9]+$ ]] || die "version $version has no Debian revision"
[ "$(dpkg-deb -f "$demo" Version)" = "$version" ] || die "the demo package's version is not $version"
module=$(dpkg-deb -c "$deb" | grep -o '/usr/lib/.*/libconsumo_objeto_custo\.so$') || die "no module in the package"
host=$(dpkg-deb -c "$demo" | grep -o '/usr/lib/.*/consumo_host$') || die "no host program in the demo package"
for d in "$deb" "$demo"; do echo "$(basename "$d"): $(dpkg-deb -f "$d" Depends)"; done

say "contents"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's:^\./:/:')
for absent in consumo_host /erp/ load.sh generate.sql README.md; do
  ! grep -qF -- "$absent" <<<"$contents" || die "the production package holds $absent"
done
# grep reads it all (no -q): tar must not stop half-way on a closed pipe.
if dpkg-deb --fsys-tarfile "$deb" | tar -xOf - | grep -ai 'drop database' >/dev/null; then
  die "the production package holds a DROP DATABASE"
fi
for present in /usr/bin/consumo-relatorio /usr/share/man/man1/consumo-relatorio.1.gz \
  /usr/share/man/pt_BR/man1/consumo-relatorio.1.gz /lib/systemd/system/consumo-relatorio-mensal.service \
  /lib/systemd/system/consumo-relatorio-mensal.timer /lib/systemd/system/consumo-relatorio-falha@.service \
  /usr/lib/sysusers.d/consumo-relatorio.conf /usr/lib/tmpfiles.d/consumo-relatorio.conf \
  /etc/consumo-relatorio/mensal.conf /etc/consumo-relatorio/falha.conf \
  /usr/share/doc/consumo-objeto-custo/changelog.Debian.gz /usr/share/doc/consumo-objeto-custo/README.Debian; do
  grep -qx -- "$present" <<<"$contents" || die "the production package lacks $present"
done
[ "$(dpkg-deb -I "$deb" conffiles | sort)" = "$(printf '%s\n' /etc/consumo-relatorio/falha.conf /etc/consumo-relatorio/mensal.conf)" ] \
  || die "the conffiles are not the two settings files"
# The changelog as Debian reads it: one entry per release, 1.0-1 the first.
zcat "$build/packaging/changelog.Debian.gz" > "$build/package-test-changelog"
entries=$(dpkg-parsechangelog -l "$build/package-test-changelog" --format rfc822 --all | sed -n 's/^Version: //p' | tr '\n' ' ')
rm -f "$build/package-test-changelog"
[[ "$entries" = "$version "*"1.0-1 " ]] || die "changelog entries: $entries"

say "lintian --pedantic"
lintian_out=$(lintian -EvI --pedantic --fail-on error,warning "$deb" "$demo" 2>&1) \
  || { echo "$lintian_out" >&2; die "lintian failed"; }
echo "$lintian_out" | grep -E '^[EWIP]: ' || true
! grep -E 'hardening-no-(fortify-functions|bindnow|relro|pie)' <<<"$lintian_out" || die "binaries without hardening"

# No run path, and the hardening flags of the build: stack protector, full
# RELRO and immediate binding, fortified calls.
for f in /usr/bin/consumo-relatorio "$module"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ".$f" > "$build/package-test-elf"
  dynamic=$(readelf -d "$build/package-test-elf")
  if grep -Eq 'R(UN)?PATH' <<<"$dynamic"; then die "$f carries a run path"; fi
  headers=$(readelf -lW "$build/package-test-elf")
  symbols=$(readelf -W --dyn-syms "$build/package-test-elf")
  grep -q 'BIND_NOW\|FLAGS.*NOW' <<<"$dynamic" || die "$f is not bound immediately"
  grep -q GNU_RELRO <<<"$headers" || die "$f has no RELRO"
  grep -q '__stack_chk_fail' <<<"$symbols" || die "$f has no stack protector"
  grep -q '__[a-z_]*_chk@' <<<"$symbols" || die "$f calls no fortified function"
done
rm -f "$build/package-test-elf"

# --- a clean Debian 12 root ------------------------------------------------------
[ ! -L "$cache" ] || die "$cache is a link"
mkdir -p "$cache/archives/partial"
[ -O "$cache" ] || die "$cache is not root's"
chmod 0700 "$cache"
base="$cache/$suite-minbase.tar"
if [ ! -f "$base" ] || [ -n "$(find "$base" -mtime +7)" ]; then
  say "debootstrap $suite (kept for a week)"
  fresh=$(mktemp -d /tmp/consumo-debootstrap.XXXXXX)
  debootstrap --variant=minbase --include=man-db --cache-dir="$cache/archives" \
    "$suite" "$fresh/root" "$mirror" >"$fresh/log" 2>&1 || { tail -20 "$fresh/log" >&2; die "debootstrap failed"; }
  tar -C "$fresh/root" -cf "$cache/.base.tmp" .
  mv -f "$cache/.base.tmp" "$base"
  rm -rf "$fresh"
fi

work=$(mktemp -d /tmp/consumo-package-test.XXXXXX)
root="$work/root"
mounts=()
nspawn_pid=""
cleanup() {
  local i
  [ -z "$nspawn_pid" ] || { kill "$nspawn_pid" 2>/dev/null; wait "$nspawn_pid" 2>/dev/null || true; }
  for (( i=${#mounts[@]}-1; i>=0; i-- )); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true; done
  # Never delete through a mount that is still there.
  local left_mounts
  left_mounts=$(findmnt -rno TARGET)
  if grep -q "^$root" <<<"$left_mounts"; then
    echo "package-test: mounts left under $root; not deleting it" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
mkdir "$root"
tar -C "$root" -xf "$base"
mount_in() { mount "$@"; mounts+=("${*: -1}"); }
mount_in -t proc proc "$root/proc"
mount_in -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount_in --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Nothing installed there starts a service.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 0755 "$root/usr/sbin/policy-rc.d"
cp "$deb" "$demo" "$root/tmp/"
debname=$(basename "$deb")
demoname=$(basename "$demo")
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { local user=$1; shift; in_root runuser -u "$user" -- "$@"; }
apt_quiet() { in_root apt-get -qq -o Dpkg::Use-Pty=0 "$@" >/dev/null; }

# The manual page index is not needed to show a page, and rebuilding it after
# every install is slow.
echo 'man-db man-db/auto-update boolean false' | in_root debconf-set-selections
rm -f "$root/var/lib/man-db/auto-update"

# What of the packages' paths the clean root already has (folders, /lib).
package_paths=$( (dpkg-deb --fsys-tarfile "$deb"; dpkg-deb --fsys-tarfile "$demo") | tar -tf - 2>/dev/null \
  | sed 's:^\.::; s:/$::' | sort -u)
preexisting=$(while read -r path; do
  [ -n "$path" ] && { [ -e "$root$path" ] || [ -L "$root$path" ]; } && echo "$path"
done <<<"$package_paths" || true)

say "apt-get install ./$debname"
apt_quiet update
apt_quiet install -y --no-install-recommends "./tmp/$debname" || in_root apt-get install -y --no-install-recommends "./tmp/$debname"

say "the service user, its folder, the settings and the units"
in_root getent passwd consumo-relatorio >/dev/null || die "no user consumo-relatorio"
[ "$(in_root getent passwd consumo-relatorio | cut -d: -f6,7)" = "/var/lib/consumo-relatorio:/usr/sbin/nologin" ] \
  || die "consumo-relatorio's home or shell: $(in_root getent passwd consumo-relatorio)"
[ "$(in_root id -u consumo-relatorio)" -lt 1000 ] || die "consumo-relatorio is no system user"
# Names as the root's own users and groups read them.
folder=$(in_root stat -c '%U:%G %a' /var/lib/consumo-relatorio)
[ "$folder" = "consumo-relatorio:consumo-relatorio 750" ] || die "/var/lib/consumo-relatorio: $folder"
conffiles=$(in_root dpkg-query -W -f='${Conffiles}\n' consumo-objeto-custo | awk 'NF {print $1}' | sort | tr '\n' ' ')
[ "$conffiles" = "/etc/consumo-relatorio/falha.conf /etc/consumo-relatorio/mensal.conf " ] || die "conffiles: $conffiles"
for unit in consumo-relatorio-mensal.timer consumo-relatorio-mensal.service; do
  state=$(in_root systemctl is-enabled "$unit" 2>&1 || true)
  case "$state" in disabled|static) ;; *) die "$unit is $state after the install" ;; esac
done
# Offline, as systemd would load them: the programs they run, the user, the
# manual page they name.
in_root systemd-analyze verify consumo-relatorio-mensal.timer consumo-relatorio-mensal.service \
  consumo-relatorio-falha@consumo-relatorio-mensal.service.service \
  || die "systemd-analyze verify failed"
unit_value() { sed -n "s/^$2=//p" "$root/lib/systemd/system/$1"; }
for unit in consumo-relatorio-mensal.service consumo-relatorio-falha@.service; do
  user=$(unit_value "$unit" User)
  [ -n "$user" ] && in_root getent passwd "$user" >/dev/null || die "$unit runs as '$user', who does not exist"
done

say "libraries, --help, --version, manual pages"
out=$(in_root ldd /usr/bin/consumo-relatorio "$module")
if grep -q 'not found' <<<"$out"; then echo "$out" >&2; die "a library is missing"; fi
help=$(as_user nobody consumo-relatorio --help)
grep -q -- '--saida ARQUIVO' <<<"$help" || die "--help lacks --saida"
[ "$(as_user nobody consumo-relatorio --version)" = "consumo-relatorio ${version%-*}" ] || die "--version is not ${version%-*}"
date_iso=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
date_iso=$(date -u -d "@$date_iso" +%Y-%m-%d)
page=$(in_root man -L pt_BR -P cat consumo-relatorio 2>&1 | tr -s " ")
for text in 'NOME' 'consumo-relatorio - emite' 'OPÇÕES' '--objeto-custo N[,N...]' 'CÓDIGOS DE SAÍDA' 'AGENDAMENTO' "$date_iso"; do
  grep -qF -- "$text" <<<"$page" || { echo "$page" >&2; die "the Portuguese manual page lacks \"$text\""; }
done
page=$(in_root man -P cat consumo-relatorio 2>&1 | tr -s " ")
for text in 'NAME' 'consumo-relatorio - write' 'OPTIONS' '--objeto-custo N[,N...]' 'EXIT STATUS' 'SCHEDULING' \
  'Default: custo-medio.' "$date_iso"; do
  grep -qF -- "$text" <<<"$page" || { echo "$page" >&2; die "the English manual page lacks \"$text\""; }
done

say "apt-get install ./$demoname, PostgreSQL 15 and the demo's erp/ scripts"
apt_quiet install -y --no-install-recommends "./tmp/$demoname" postgresql-15
# The socket's folder: open to the unprivileged users, the data folder not.
in_root install -d -o postgres -m 0755 /run/pg
as_user postgres /usr/lib/postgresql/15/bin/initdb -D /var/tmp/pgdata -U postgres -A trust -E UTF8 \
  --locale=C.UTF-8 --no-sync >/dev/null
pg_start() {
  as_user postgres /usr/lib/postgresql/15/bin/pg_ctl -D /var/tmp/pgdata -l /var/tmp/pg.log -w -s \
    -o "-c listen_addresses='' -k /run/pg -c fsync=off" start
}
pg_stop() { as_user postgres /usr/lib/postgresql/15/bin/pg_ctl -D /var/tmp/pgdata -w -s stop; }
pg_start
pg_env=(PGHOST=/run/pg PGUSER=postgres)
in_root runuser -u postgres -- env "${pg_env[@]}" /usr/share/consumo-objeto-custo-demo/erp/load.sh erp --fresh --demo 1

say "the host program loads the installed module"
out=$(in_root runuser -u postgres -- env "${pg_env[@]}" QT_QPA_PLATFORM=offscreen \
  "$host" --dbname erp --module "$module" --no-report 2>&1) \
  || { echo "$out" >&2; die "the host program failed"; }
grep -q 'DBSync done' <<<"$out" || { echo "$out" >&2; die "DBSync did not run"; }

say "the monthly report and its failure notice, as the service user with the installed settings"
as_user postgres psql -X -q -v ON_ERROR_STOP=1 -h /run/pg -d erp \
  -c 'CREATE ROLE "consumo-relatorio" LOGIN IN ROLE karvo_user'
# The administrator's part: the libpq service, no password (peer-free trust here).
printf '[erp]\nhost=/run/pg\ndbname=erp\nuser=consumo-relatorio\n' > "$root/etc/postgresql-common/pg_service.conf"
# The unit's user, environment file and program, as systemd would start them.
unit_env=$(grep -E '^[A-Z_]+=' "$root/etc/consumo-relatorio/mensal.conf" | tr '\n' ' ')
exec_start=$(unit_value consumo-relatorio-mensal.service ExecStart)
# shellcheck disable=SC2086  # the settings are one variable a word
as_user consumo-relatorio env -i PATH=/usr/bin:/bin HOME=/var/lib/consumo-relatorio $unit_env $exec_start \
  || die "the monthly service's program failed"
month=$(in_root date -d "$(in_root date +%Y-%m-01) -1 month" +%Y-%m)
xlsx="$root/var/lib/consumo-relatorio/consumo-$month.xlsx"
[ -f "$xlsx" ] && [ "$(head -c 2 "$xlsx")" = PK ] || die "no workbook consumo-$month.xlsx"
[ "$(in_root stat -c %U "${xlsx#"$root"}")" = consumo-relatorio ] || die "the workbook is not the service user's"
# A given month, as a PDF.
as_user consumo-relatorio env -i PATH=/usr/bin:/bin HOME=/var/lib/consumo-relatorio $unit_env CONSUMO_FORMATO=pdf \
  /usr/libexec/consumo-relatorio/mensal "$month"
[ "$(head -c 4 "$root/var/lib/consumo-relatorio/consumo-$month.pdf")" = %PDF ] || die "no PDF"
# A wrong setting is told, and nothing is written.
if out=$(as_user consumo-relatorio env -i PATH=/usr/bin:/bin CONSUMO_FORMATO=doc /usr/libexec/consumo-relatorio/mensal 2>&1); then
  die "CONSUMO_FORMATO=doc was taken"
fi
grep -q 'CONSUMO_FORMATO inválido' <<<"$out" || die "no message for a wrong format: $out"
# The failure notice calls the monitoring command with the unit's name, and
# tells that mail cannot go without a mail transport agent.
printf '#!/bin/sh\necho "$@" > /var/lib/consumo-relatorio/aviso\n' > "$root/usr/local/bin/aviso-teste"
chmod 0755 "$root/usr/local/bin/aviso-teste"
notice=$(unit_value consumo-relatorio-falha@.service ExecStart)
[ "$notice" = "/usr/libexec/consumo-relatorio/falha %i" ] || die "the failure notice runs $notice"
out=$(as_user consumo-relatorio env -i PATH=/usr/bin:/bin CONSUMO_FALHA_COMANDO="/usr/local/bin/aviso-teste --alta" \
  /usr/libexec/consumo-relatorio/falha consumo-relatorio-mensal.service)
grep -q '^<3>A unidade consumo-relatorio-mensal.service falhou' <<<"$out" || die "the notice logs: $out"
[ "$(cat "$root/var/lib/consumo-relatorio/aviso")" = "--alta consumo-relatorio-mensal.service" ] || die "the hook was not called"
if out=$(as_user consumo-relatorio env -i PATH=/usr/bin:/bin CONSUMO_FALHA_EMAIL=ti@example.invalid \
  /usr/libexec/consumo-relatorio/falha consumo-relatorio-mensal.service); then
  die "mail without sendmail passed for sent"
fi
grep -q 'não há /usr/sbin/sendmail' <<<"$out" || die "no message for mail without sendmail: $out"
rm -f "$root/usr/local/bin/aviso-teste"
pg_stop

# --- systemd as PID 1 ------------------------------------------------------------
# The service's sandbox for real: the root booted by systemd-nspawn (the
# package's dependencies brought systemd into it), the service started by
# systemctl there, its workbook written from inside the sandbox.
leader=""
machine() { nsenter -a -t "$leader" "$@"; }
boot() {
  command -v systemd-nspawn >/dev/null || { echo "systemd-nspawn is not installed (systemd-container)"; return 1; }
  local log="$work/nspawn.log" state=""
  rm -f "$root/usr/sbin/policy-rc.d"
  # The cluster, started by a unit of its own inside the container.
  cat > "$root/etc/systemd/system/pg-teste.service" <<UNIT
[Service]
Type=forking
User=postgres
RuntimeDirectory=pg
RuntimeDirectoryMode=0755
ExecStart=/usr/lib/postgresql/15/bin/pg_ctl -D /var/tmp/pgdata -l /var/tmp/pg.log -w -s -o "-c listen_addresses='' -k /run/pg" start
UNIT
  local i
  for (( i=${#mounts[@]}-1; i>=0; i-- )); do umount "${mounts[i]}"; done
  mounts=()
  systemd-nspawn -q -D "$root" --boot --register=no --keep-unit --private-network >"$log" 2>&1 </dev/null &
  nspawn_pid=$!
  for _ in $(seq 60); do
    leader=$(pgrep -P "$nspawn_pid" | head -1 || true)
    if [ -n "$leader" ]; then
      state=$(machine /bin/systemctl is-system-running 2>/dev/null || true)
      case "$state" in running|degraded) return 0 ;; esac
    fi
    kill -0 "$nspawn_pid" 2>/dev/null || break
    sleep 1
  done
  echo "the container did not come up (state '${state:-none}'):"
  tail -15 "$log"
  return 1
}
unboot() {
  if [ -n "$nspawn_pid" ]; then
    [ -z "$leader" ] || machine /bin/systemctl poweroff >/dev/null 2>&1 || true
    for _ in $(seq 30); do kill -0 "$nspawn_pid" 2>/dev/null || break; sleep 1; done
    kill "$nspawn_pid" 2>/dev/null || true
    wait "$nspawn_pid" 2>/dev/null || true
    nspawn_pid=""
  fi
  rm -f "$root/etc/systemd/system/pg-teste.service"
  printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
  chmod 0755 "$root/usr/sbin/policy-rc.d"
  mount_in -t proc proc "$root/proc"
  mount_in -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount_in --bind "$cache/archives" "$root/var/cache/apt/archives"
}
say "the monthly service under systemd as PID 1 (systemd-nspawn --boot)"
rm -f "$root/var/lib/consumo-relatorio"/consumo-*
if boot >"$work/boot-why" 2>&1; then
  machine /bin/systemctl start pg-teste.service
  if ! machine /bin/systemctl start consumo-relatorio-mensal.service; then
    machine /bin/journalctl -u consumo-relatorio-mensal.service --no-pager | tail -20 >&2
    die "the monthly service failed under systemd"
  fi
  [ -f "$root/var/lib/consumo-relatorio/consumo-$month.xlsx" ] || die "the service wrote no workbook"
  [ "$(machine /usr/bin/stat -c %U "/var/lib/consumo-relatorio/consumo-$month.xlsx")" = consumo-relatorio ] \
    || die "the service's workbook is not the service user's"
  # Its sandbox as systemd applied it.
  props=$(machine /bin/systemctl show -p ProtectSystem -p NoNewPrivileges -p PrivateDevices -p User \
    consumo-relatorio-mensal.service | sort | tr '\n' ' ')
  [ "$props" = "NoNewPrivileges=yes PrivateDevices=yes ProtectSystem=strict User=consumo-relatorio " ] \
    || die "the service's sandbox: $props"
  # A failed run starts the failure notice.
  machine /bin/systemctl stop pg-teste.service
  if machine /bin/systemctl start consumo-relatorio-mensal.service 2>/dev/null; then
    die "the monthly service ran without its database"
  fi
  for _ in $(seq 30); do
    notice=$(machine /bin/journalctl --no-pager -q -p err -t falha -o cat 2>/dev/null || true)
    grep -q 'consumo-relatorio-mensal.service falhou' <<<"$notice" && break
    sleep 1
  done
  grep -q 'consumo-relatorio-mensal.service falhou' <<<"$notice" \
    || die "no failure notice in the journal: $(machine /bin/journalctl --no-pager -n 30 2>&1)"
  echo "the service ran in its sandbox; its failure was noticed"
  unboot
else
  echo "not run: $(tr '\n' ' ' <"$work/boot-why")"
  unboot
fi

say "apt-get purge, with the timer enabled"
in_root systemctl enable consumo-relatorio-mensal.timer 2>/dev/null
[ -L "$root/etc/systemd/system/timers.target.wants/consumo-relatorio-mensal.timer" ] || die "the timer could not be enabled"
apt_quiet purge -y consumo-objeto-custo-demo consumo-objeto-custo
! in_root dpkg-query -W consumo-objeto-custo >/dev/null 2>&1 || die "the package is still known to dpkg"
! in_root getent passwd consumo-relatorio >/dev/null || die "the user consumo-relatorio is left"
! in_root getent group consumo-relatorio >/dev/null || die "the group consumo-relatorio is left"
left=()
while read -r path; do
  [ -n "$path" ] || continue
  grep -qxF -- "$path" <<<"$preexisting" && continue
  # Folders shared with other packages stay; everything of ours must go.
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then
    [ -d "$root$path" ] && [ ! -L "$root$path" ] && [ -n "$(in_root dpkg -S "$path" 2>/dev/null)" ] && continue
    left+=("$path")
  fi
done < <(printf '%s\n' "$package_paths" /var/lib/consumo-relatorio /etc/consumo-relatorio)
[ ${#left[@]} -eq 0 ] || die "left after purge: ${left[*]}"
# Nothing else of ours anywhere (the enablement links, the mask, the state).
stray=$(cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/cache -o -path ./var/log \) -prune \
  -o -name '*consumo*' -print | grep -v '^./var/lib/dpkg/' || true)
[ -z "$stray" ] || die "left after purge: $stray"

say "done: $debname and $demoname installed, run and purged"
