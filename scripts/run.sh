#!/usr/bin/env bash
# Installs what is missing, builds, and runs the programs:
#   bash scripts/run.sh            Kelvane
#   bash scripts/run.sh ostrel     the metafile viewer that turns the picture
#   bash scripts/run.sh brannic    the metafile viewer that shows it upright
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-kelvane}
case $program in
  kelvane | ostrel | brannic) ;;
  *) echo "usage: bash scripts/run.sh [kelvane|ostrel|brannic]" >&2; exit 2 ;;
esac
bash scripts/setup-debian.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
# The platform's view of this machine: settings directory, drives, Windows directories, PATH.
"$build_dir/tools/winplat-info"

# The viewers open pellum.emf by its bare name: they start in the folder the build
# wrote it to.
viewers="$build_dir/viewers"
kelvane="$build_dir/inventory/kelvane"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  case $program in
    kelvane) WINPLAT_BACKEND=sdl "$kelvane" ;;
    *) (cd "$viewers" && WINPLAT_BACKEND=sdl "./$program") ;;
  esac
else
  # Without a display, the same engine as a report: the inventory of the drives
  # (the bundled sample disk when none are mapped) and the references between files.
  "$build_dir/tools/kelvane-report/kelvane-report" --refs
  echo
  # And the viewers' picture, rendered as each of them draws it.
  emfrender="$build_dir/tools/emfrender/emfrender"
  brannic_png="$viewers/pellum-brannic.png"
  ostrel_png="$viewers/pellum-ostrel.png"
  "$emfrender" "$viewers/pellum.emf" "$brannic_png"
  "$emfrender" "$viewers/pellum.emf" "$ostrel_png" --rotate 44.99996
  echo "The bundled picture as Brannic shows it: $brannic_png"
  echo "and turned as Ostrel shows it:          $ostrel_png"
  echo
  echo "No display: start the programs on a desktop with"
  echo "  bash scripts/run.sh [kelvane|ostrel|brannic]"
  echo "or on a private X server, for example"
  echo "  Xvfb :5 -screen 0 1024x768x24 -nolisten tcp &"
  echo "  DISPLAY=:5 openbox --sm-disable &"
  echo "  DISPLAY=:5 WINPLAT_BACKEND=sdl $kelvane"
  echo "  (cd $viewers && DISPLAY=:5 WINPLAT_BACKEND=sdl ./ostrel)"
fi
