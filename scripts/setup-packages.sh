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
  libreoffice-calc-nogui python3-openpyxl
  qpdf fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  qt6-translations-l10n locales
  libcups2-dev cups printer-driver-cups-pdf
  dpkg-dev
  xvfb xauth dbus at-spi2-core python3-pyatspi
)
case "${1:-}" in
  "") ;;
  --ci) packages+=(clang-14 libclang-rt-14-dev lintian debootstrap systemd systemd-container sudo) ;;
  *) echo "usage: $0 [--ci]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# shellcheck source=scripts/as-root.sh
source "$(dirname "${BASH_SOURCE[0]}")/as-root.sh"
# debconf would otherwise fall back to asking on the terminal.
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The demo shows the report as its users see it, in Brazilian Portuguese:
# the locale is generated when the machine lacks it.
if ! locale -a 2>/dev/null | grep -qiE '^pt_BR\.utf-?8$'; then
  echo "Generating the locale pt_BR.UTF-8"
  if grep -qE '^#? *pt_BR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    as_root sed -i -E 's/^# *(pt_BR\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  else
    echo "pt_BR.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi
