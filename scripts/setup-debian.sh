#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, when it is missing.
# Idempotent; uses sudo only when not already root.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libcairo2-dev libfreetype-dev libfontconfig-dev
  libx11-dev libxfixes-dev x11-utils
  fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox wmctrl imagemagick
  libcups2-dev cups cups-bsd cups-filters-core-drivers poppler-utils librsvg2-bin graphviz
  desktop-file-utils man-db groff-base dpkg-dev file
  libarchive-dev libmspack-dev zlib1g-dev libdeflate-dev mtools dosfstools xorriso
  libsqlite3-dev sqlite3 parallel
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
