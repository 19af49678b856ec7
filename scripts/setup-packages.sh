#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
#   setup-packages.sh        what ./run and ./test need
#   setup-packages.sh --ci   also the compiler and sanitizer runtime of the checking build
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpq-dev postgresql-15 postgresql-client-15
  fonts-liberation poppler-utils libxlsxwriter-dev xlsx2csv unzip
  libcups2-dev cups printer-driver-cups-pdf
)
case "${1:-}" in
  "") ;;
  --ci) packages+=(clang-14 libclang-rt-14-dev) ;;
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
