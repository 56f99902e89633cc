#!/usr/bin/env bash
# Times kelvane-report as whole processes, as a user runs it: on an empty drive,
# next to /bin/true (the least any process costs), and on a generated tree shaped
# like a Windows 3.1 installation with about 300 executables (the sample disk's,
# copied into a Windows and a System directory and application folders), next to
# `file -b` identifying the same executables, all in the same run. Prints the
# median wall time of each over RUNS runs (default 21).
#
#   bash scripts/bench-report.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-${BUILD_DIR:-build}}" && pwd)
runs=${RUNS:-21}
report=$build/tools/kelvane-report/kelvane-report
sample=$build/sample-disk
[ -x "$report" ] && [ -d "$sample" ] || { echo "build first: $report or $sample is missing" >&2; exit 2; }
command -v file >/dev/null || { echo "file(1) is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINPLAT_HOME=$work/home
mkdir -p "$WINPLAT_HOME" "$work/empty"

# The tree: the sample disk, then 270 more executables in the Windows directory,
# the System directory and ten application folders.
tree=$work/win31
cp -r "$sample" "$tree"
mapfile -t exes < <(cd "$sample" && find . -type f \( -name '*.EXE' -o -name '*.DLL' -o -name '*.DRV' \) | sort)
n=0
for i in $(seq 1 27); do
  for dir in WINDOWS WINDOWS/SYSTEM APP$((i % 10)); do
    mkdir -p "$tree/$dir"
    for e in "${exes[@]:0:4}"; do
      base=$(basename "$e")
      cp "$sample/$e" "$tree/$dir/${base%.*}$i.${base##*.}"
      n=$((n + 1))
      [ "$n" -lt 270 ] || break 3
    done
  done
done
mapfile -t files < <(cd "$tree" && find . -type f \( -name '*.EXE' -o -name '*.DLL' -o -name '*.DRV' \) | sort)
sleep 0.2

# Median wall milliseconds of a command over $runs runs (one warm-up first),
# timed with bash's own clock so that no timing process adds to it.
median_ms() {
  "$@" >/dev/null 2>&1 || true
  local times=()
  for _ in $(seq 1 "$runs"); do
    local a b
    a=${EPOCHREALTIME/[.,]/}
    "$@" >/dev/null 2>&1 || true
    b=${EPOCHREALTIME/[.,]/}
    times+=($((b - a)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END {printf "%.2f", v[int((NR+1)/2)] / 1000}'
}

true_ms=$(median_ms /bin/true)
empty=$(median_ms "$report" "C=$work/empty")
full=$(median_ms "$report" "C=$tree")
identify=$(cd "$tree" && median_ms file -b "${files[@]}")
echo "executables in the tree: ${#files[@]}"
echo "/bin/true:                        $true_ms ms"
echo "kelvane-report, empty drive:      $empty ms"
awk -v a="$empty" -v b="$true_ms" 'BEGIN { printf "empty drive above /bin/true:      %.2f ms\n", a - b }'
echo "kelvane-report, the tree:         $full ms"
echo "file -b on the same executables:  $identify ms"
awk -v a="$identify" -v b="$full" 'BEGIN { printf "file -b / kelvane-report:         %.1f x\n", a / b }'
