#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
#   setup-packages.sh        what ./run and ./test need
#   setup-packages.sh --ci   also the compiler and sanitizer runtime of the checking build,
#                            and what scripts/package-test.sh needs
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpq-dev postgresql-15 postgresql-client-15 zlib1g-dev
  fonts-liberation poppler-utils libxlsxwriter-dev xlsx2csv unzip groff-base
  qt6-translations-l10n locales
  libcups2-dev cups printer-driver-cups-pdf
  xvfb xauth dbus at-spi2-core python3-pyatspi
)
case "${1:-}" in
  "") ;;
  --ci) packages+=(clang-14 libclang-rt-14-dev dpkg-dev lintian debootstrap systemd) ;;
  *) echo "usage: $0 [--ci]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The demo shows the report as its users see it, in Brazilian Portuguese:
# the locale is generated when the machine lacks it.
if ! locale -a 2>/dev/null | grep -qiE '^pt_BR\.utf-?8$'; then
  echo "Generating the locale pt_BR.UTF-8"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  if grep -qE '^#? *pt_BR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    $sudo_cmd sed -i -E 's/^# *(pt_BR\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  else
    echo "pt_BR.UTF-8 UTF-8" | $sudo_cmd tee -a /etc/locale.gen >/dev/null
  fi
  $sudo_cmd locale-gen >/dev/null
fi
