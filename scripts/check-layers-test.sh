#!/usr/bin/env bash
# The layer check on a small tree of its own: it passes a program that includes
# only public headers and fails one that reaches a platform-internal header by
# either spelling.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check-layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/include/winplat" "$tree/platform/kernel" "$tree/app"
touch "$tree/platform/include/windows.h" "$tree/platform/include/winplat/host.h" "$tree/platform/kernel/dos_internal.h"
printf '#include <windows.h>\n#include <winplat/host.h>\n' > "$tree/app/good.cpp"
bash "$check" "$tree" >/dev/null || { echo "FAIL: public headers were refused"; exit 1; }
for spelling in '"kernel/dos_internal.h"' '<platform/kernel/dos_internal.h>'; do
  printf '#include <windows.h>\n  #  include %s\n' "$spelling" > "$tree/app/bad.cpp"
  if out=$(bash "$check" "$tree" 2>/dev/null); then
    echo "FAIL: $spelling was let through"
    exit 1
  fi
  [ "$out" = "app/bad.cpp:2: includes the platform-internal header kernel/dos_internal.h" ] ||
    { echo "FAIL: unexpected report: $out"; exit 1; }
done
echo "ok"
