#!/usr/bin/env bash
# Fails when a file outside platform/ includes one of the platform's internal
# headers (any header under platform/ other than platform/include/), in either
# spelling: "kernel/dos_internal.h" or "platform/kernel/dos_internal.h".
# Programs, tools and their tests reach the platform through windows.h and the
# headers of platform/include/ only.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

internal=$(cd platform && find . -path ./include -prune -o -name '*.h' -print | sed 's|^\./||' | sort)
[ -n "$internal" ] || { echo "check-layers: no platform headers found under $top/platform" >&2; exit 2; }

status=0
while IFS= read -r file; do
  while IFS= read -r hit; do
    line=${hit%%:*}
    name=$(printf '%s\n' "${hit#*:}" | sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/')
    name=${name#platform/}
    if printf '%s\n' "$internal" | grep -qxF -- "$name"; then
      echo "$file:$line: includes the platform-internal header $name"
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done < <(find . -path ./platform -prune -o -path './build*' -prune -o -path ./.git -prune -o \
           -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.cc' \) -print | sed 's|^\./||' | sort)

if [ "$status" -ne 0 ]; then
  echo "check-layers: programs, tools and their tests may include only windows.h and platform/include/ headers" >&2
fi
exit "$status"
