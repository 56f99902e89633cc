#!/usr/bin/env bash
# Installs what is missing, builds, and runs the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
# The platform's view of this machine: settings directory, drives, Windows directories, PATH.
"$build_dir/tools/winplat-info"

# Kelvane on the desktop when there is one; it keeps its placement in Kelvane.ini
# of the settings directory shown above.
kelvane="$build_dir/inventory/kelvane"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  WINPLAT_BACKEND=sdl "$kelvane"
else
  # Without a display, the same engine as a report: the inventory of the drives
  # (the bundled sample disk when none are mapped) and the references between files.
  "$build_dir/tools/kelvane-report/kelvane-report" --refs
  echo
  echo "No display: start Kelvane on a desktop with"
  echo "  WINPLAT_BACKEND=sdl $kelvane"
  echo "or on a private X server, for example"
  echo "  Xvfb :5 -screen 0 1024x768x24 -nolisten tcp &"
  echo "  DISPLAY=:5 openbox --sm-disable &"
  echo "  DISPLAY=:5 WINPLAT_BACKEND=sdl $kelvane"
fi
