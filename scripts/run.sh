#!/usr/bin/env bash
# Installs what is missing, builds, and runs the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
# The platform's view of this machine: settings directory, drives, Windows directories, PATH.
"$build_dir/tools/winplat-info"
