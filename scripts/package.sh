#!/usr/bin/env bash
# Makes the Debian package in one command: installs what is missing, builds, and
# runs cpack. Prints the package's path, its size and its Depends: line (computed
# by dpkg-shlibdeps from the installed executables and the SDL module) on standard
# output; the build's own output goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh "$@" >&2
build_dir=$(realpath "${BUILD_DIR:-build}")
rm -f "$build_dir"/package/*.deb
(cd "$build_dir" && cpack -G DEB >"$build_dir/cpack.log" 2>&1) || { cat "$build_dir/cpack.log" >&2; exit 1; }
deb=$(ls "$build_dir"/package/*.deb)
echo "$deb"
echo "Size: $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
