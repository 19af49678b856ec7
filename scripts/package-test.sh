#!/usr/bin/env bash
# Builds the Debian package and checks it as an administrator meets it:
# lintian (errors fail), then `apt-get install ./….deb` into a clean Debian 12
# root made by debootstrap, and there, from the installed paths: --help,
# --version, the manual page, the host program loading the module, and the
# monthly report of the systemd example, run as an unprivileged user against
# a PostgreSQL 15 cluster loaded from the installed erp/ scripts (Unix socket,
# postgres user); then the package is purged and nothing of it may be left.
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

# --- the package ------------------------------------------------------------
say "building the package"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target consumo-relatorio consumo_objeto_custo consumo_host \
  consumo-relatorio-manual-page consumo-changelog >/dev/null
rm -f "$build"/consumo-objeto-custo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/consumo-objeto-custo_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || die "cpack did not write one package"
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb -f "$deb" Version)
module=$(dpkg-deb -c "$deb" | grep -o '/usr/lib/.*/libconsumo_objeto_custo\.so$') || die "no module in the package"
host="$(dirname "$module")/consumo_host"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

say "lintian"
lintian --fail-on error --info "$deb"

say "systemd units of the examples"
systemd-analyze verify --man=no packaging/consumo-relatorio-mensal.service packaging/consumo-relatorio-mensal.timer

# No run path: the programs find their libraries where Debian puts them.
for f in /usr/bin/consumo-relatorio "$host" "$module"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ".$f" > "$build/package-test-elf"
  if readelf -d "$build/package-test-elf" | grep -Eq 'R(UN)?PATH'; then die "$f carries a run path"; fi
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
cleanup() {
  local i
  for (( i=${#mounts[@]}-1; i>=0; i-- )); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true; done
  # Never delete through a mount that is still there.
  if findmnt -rno TARGET | grep -q "^$root"; then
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
cp "$deb" "$root/tmp/"
debname=$(basename "$deb")
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { local user=$1; shift; in_root runuser -u "$user" -- "$@"; }
apt_quiet() { in_root apt-get -qq -o Dpkg::Use-Pty=0 "$@" >/dev/null; }

# The manual page index is not needed to show a page, and rebuilding it after
# every install is slow.
echo 'man-db man-db/auto-update boolean false' | in_root debconf-set-selections
rm -f "$root/var/lib/man-db/auto-update"

say "apt-get install ./$debname"
apt_quiet update
apt_quiet install -y --no-install-recommends "./tmp/$debname" || in_root apt-get install -y --no-install-recommends "./tmp/$debname"
before_pg=$(in_root dpkg-query -W -f='${Package}\n' | sort)

say "libraries, --help, --version, manual page"
for f in /usr/bin/consumo-relatorio "$host" "$module"; do
  out=$(in_root ldd "$f")
  if grep -q 'not found' <<<"$out"; then echo "$out" >&2; die "$f: a library is missing"; fi
done
help=$(as_user nobody consumo-relatorio --help)
grep -q -- '--saida ARQUIVO' <<<"$help" || die "--help lacks --saida"
[ "$(as_user nobody consumo-relatorio --version)" = "consumo-relatorio $version" ] || die "--version is not $version"
page=$(in_root man -P cat consumo-relatorio 2>&1 | tr -s " ")
for text in 'NOME' 'consumo-relatorio - emite' 'OPÇÕES' '--objeto-custo N[,N...]' 'CÓDIGOS DE SAÍDA'; do
  grep -qF -- "$text" <<<"$page" || { echo "$page" >&2; die "the manual page lacks \"$text\""; }
done

say "PostgreSQL 15 and the erp/ scripts"
apt_quiet install -y --no-install-recommends postgresql-15
# The socket's folder: open to the unprivileged user, the data folder not.
in_root install -d -o postgres -m 0755 /tmp/pg
as_user postgres /usr/lib/postgresql/15/bin/initdb -D /tmp/pg/data -U postgres -A trust -E UTF8 \
  --locale=C.UTF-8 --no-sync >/dev/null
as_user postgres /usr/lib/postgresql/15/bin/pg_ctl -D /tmp/pg/data -l /tmp/pg/log -w -s \
  -o "-c listen_addresses='' -k /tmp/pg -c fsync=off" start
pg_env=(PGHOST=/tmp/pg PGUSER=postgres)
in_root runuser -u postgres -- env "${pg_env[@]}" /usr/share/consumo-objeto-custo/erp/load.sh erp --fresh --demo 1

say "the host program loads the installed module"
out=$(in_root runuser -u postgres -- env "${pg_env[@]}" QT_QPA_PLATFORM=offscreen \
  "$host" --dbname erp --module "$module" --no-report 2>&1) \
  || { echo "$out" >&2; die "the host program failed"; }
grep -q 'DBSync done' <<<"$out" || { echo "$out" >&2; die "DBSync did not run"; }

say "the monthly report of the systemd example, as an unprivileged user"
unit=/usr/share/doc/consumo-objeto-custo/examples/consumo-relatorio-mensal.service
in_root useradd --create-home --shell /usr/sbin/nologin relatorios
as_user postgres psql -X -q -v ON_ERROR_STOP=1 -h /tmp/pg -d erp \
  -c "CREATE ROLE relatorios LOGIN IN ROLE karvo_user"
printf '[erp]\nhost=/tmp/pg\ndbname=erp\nuser=relatorios\n' > "$root/home/relatorios/.pg_service.conf"
in_root chown relatorios: /home/relatorios/.pg_service.conf
in_root install -d -o relatorios -g relatorios /srv/relatorios
# The unit's own command and environment, with systemd's %% and $$ read back.
command=$(sed -n 's/^ExecStart=//p' "$root$unit" | sed 's/%%/%/g; s/\$\$/$/g')
environment=$(sed -n 's/^Environment=//p' "$root$unit")
[ -n "$command" ] || die "no ExecStart in $unit"
in_root runuser -u relatorios -- env HOME=/home/relatorios $environment /bin/sh -c "$command" \
  || die "the example's command failed"
month=$(in_root date -d "$(in_root date +%Y-%m-01) -1 month" +%Y-%m)
xlsx="$root/srv/relatorios/consumo-$month.xlsx"
[ -f "$xlsx" ] && [ "$(head -c 2 "$xlsx")" = PK ] || die "no workbook consumo-$month.xlsx"
as_user relatorios env HOME=/home/relatorios consumo-relatorio --servico erp --saida /srv/relatorios/hoje.pdf \
  --data-inicial "$(in_root date -d "$month-01" +%d/%m/%Y)" --data-final "$(in_root date +%d/%m/%Y)"
[ "$(head -c 4 "$root/srv/relatorios/hoje.pdf")" = %PDF ] || die "no PDF"
as_user postgres /usr/lib/postgresql/15/bin/pg_ctl -D /tmp/pg/data -w -s stop

say "apt-get purge"
apt_quiet purge -y consumo-objeto-custo
! in_root dpkg-query -W consumo-objeto-custo >/dev/null 2>&1 || die "the package is still known to dpkg"
left=()
while read -r path; do
  path=${path#.}
  [ -n "$path" ] || continue
  # Folders shared with other packages stay; everything of ours must go.
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then
    [ -d "$root$path" ] && [ ! -L "$root$path" ] && [ -n "$(in_root dpkg -S "$path" 2>/dev/null)" ] && continue
    left+=("$path")
  fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -tf - | sed 's:/$::')
[ ${#left[@]} -eq 0 ] || die "left after purge: ${left[*]}"

say "done: $debname installed, run and purged"
