#!/usr/bin/env bash
# Times kelvane-index on a generated collection of FLOPPIES FAT floppy images
# and ISOS CD images (default 2,000 and 50, by our own writers; programs and
# libraries import each other across images, every hundredth floppy and the
# last CD are damaged), in one run:
#   1. kelvane-index add with all processors;
#   2. the yardstick a user would build: xargs -P of kelvane-report --json
#      --refs --versions, one process per image, and a Python import of the
#      same rows into SQLite;
#   3. kelvane-index add again on the unchanged collection;
#   4. kelvane-index add with its workers forked from it (KELVANE_INDEX_WORKER=fork)
#      and forked then started anew (=exec), where the default starts each
#      worker as a program of its own by posix_spawn.
# Prints each wall time (the median of ROUNDS rounds, default 3) and the ratios.
#
#   bash scripts/bench-index.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-${BUILD_DIR:-build}}" && pwd)
floppies=${FLOPPIES:-2000}
isos=${ISOS:-50}
rounds=${ROUNDS:-3}
jobs=$(nproc)
index=$build/tools/kelvane-index/kelvane-index
report=$build/tools/kelvane-report/kelvane-report
collection=$build/tools/kelvane-index/kelvane_index_collection
for tool in "$index" "$report" "$collection"; do
  [ -x "$tool" ] || { echo "build first: $tool is missing" >&2; exit 2; }
done
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/images" "$work/home"
"$collection" "$work/images" "$floppies" "$isos" >"$work/list.txt"
echo "collection: $(wc -l <"$work/list.txt") images, $(du -sh "$work/images" | cut -f1), $jobs processors"

# kelvane-report fails on a disk without \WINDOWS (no search path), and most of
# the collection holds none: the yardstick names the root as the Windows and
# System directory in its settings, as kelvane-index does for such a source.
printf '[Directories]\nWindows=C:\\\nSystem=C:\\\n' >"$work/home/winplat.ini"

# The hand-written import: each report's files, references and missing names
# into the same tables as kelvane-index writes, one transaction per image.
cat >"$work/import.py" <<'PY'
import json, os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;
CREATE TABLE sources (id INTEGER PRIMARY KEY, path TEXT UNIQUE, size INTEGER, mtime INTEGER, outcome TEXT);
CREATE TABLE files (id INTEGER PRIMARY KEY, source INTEGER, path TEXT, kind INTEGER, module TEXT, refs INTEGER,
                    missing INTEGER, size INTEGER, version TEXT, description TEXT);
CREATE TABLE refs (from_file INTEGER, to_file INTEGER);
CREATE TABLE missing_names (file INTEGER, name TEXT);
CREATE INDEX files_source ON files(source); CREATE INDEX files_module ON files(module);
CREATE INDEX refs_to ON refs(to_file); CREATE INDEX missing_names_name ON missing_names(name);
""")
for line in open(sys.argv[2]):
    image = line.rstrip("\n")
    out = os.path.join(sys.argv[3], os.path.basename(image) + ".json")
    st = os.stat(image)
    try:
        report = json.load(open(out))
    except (OSError, ValueError):
        report = None
    with db:
        cur = db.execute("INSERT INTO sources (path, size, mtime, outcome) VALUES (?, ?, ?, ?)",
                         (image, st.st_size, st.st_mtime_ns, "ok" if report else "failed"))
        if not report:
            continue
        source = cur.lastrowid
        ids = {}
        for f in report["files"]:
            v = f.get("version")
            cur = db.execute("INSERT INTO files (source, path, kind, module, refs, missing, size, version, description)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             (source, f["path"], f["kind"], f["module"], f["refs"], f["missing"], f["size"],
                              v["file_version"] if v else None, v["FileDescription"] if v else ""))
            ids[f["path"]] = cur.lastrowid
        for r in report["references"]:
            if "to" in r:
                db.execute("INSERT INTO refs VALUES (?, ?)", (ids[r["from"]], ids[r["to"]]))
            else:
                db.execute("INSERT INTO missing_names VALUES (?, ?)", (ids[r["from"]], r["missing"]))
PY

now_ms() { echo $(( ${EPOCHREALTIME/[.,]/} / 1000 )); }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

add_ms=() again_ms=() yard_ms=() xargs_ms=() fork_ms=() exec_ms=()
for round in $(seq 1 "$rounds"); do
  rm -rf "$work"/db* "$work/json" && mkdir -p "$work/json"
  a=$(now_ms)
  "$index" add "$work/db1.sqlite" --from-list "$work/list.txt" --jobs "$jobs" 2>"$work/add.log" || true
  b=$(now_ms)
  "$index" add "$work/db1.sqlite" --from-list "$work/list.txt" --jobs "$jobs" 2>"$work/again.log" || true
  c=$(now_ms)
  WINPLAT_HOME=$work/home xargs -P "$jobs" -I{} sh -c \
    "$report --json --refs --versions 'C={}' >'$work/json/'\$(basename '{}').json 2>/dev/null" <"$work/list.txt" || true
  c2=$(now_ms)
  python3 "$work/import.py" "$work/db2.sqlite" "$work/list.txt" "$work/json"
  d=$(now_ms)
  KELVANE_INDEX_WORKER=fork "$index" add "$work/db3.sqlite" --from-list "$work/list.txt" --jobs "$jobs" \
    2>/dev/null || true
  e=$(now_ms)
  KELVANE_INDEX_WORKER=exec "$index" add "$work/db4.sqlite" --from-list "$work/list.txt" --jobs "$jobs" \
    2>/dev/null || true
  f=$(now_ms)
  add_ms+=($((b - a))) again_ms+=($((c - b))) yard_ms+=($((d - c))) xargs_ms+=($((c2 - c))) fork_ms+=($((e - d))) exec_ms+=($((f - e)))
done

add=$(printf '%s\n' "${add_ms[@]}" | median)
again=$(printf '%s\n' "${again_ms[@]}" | median)
yard=$(printf '%s\n' "${yard_ms[@]}" | median)
xargs_=$(printf '%s\n' "${xargs_ms[@]}" | median)
fork=$(printf '%s\n' "${fork_ms[@]}" | median)
exec_=$(printf '%s\n' "${exec_ms[@]}" | median)
tail -1 "$work/add.log"
tail -1 "$work/again.log"
files1=$(sqlite3 "$work/db1.sqlite" 'SELECT count(*) FROM files' 2>/dev/null || echo '?')
files2=$(sqlite3 "$work/db2.sqlite" 'SELECT count(*) FROM files' 2>/dev/null || echo '?')
echo "file rows: kelvane-index $files1, yardstick $files2"
echo "kelvane-index add:                       $add ms"
echo "xargs -P kelvane-report + import:        $yard ms (xargs alone $xargs_ ms)"
echo "kelvane-index add, forked workers:       $fork ms"
echo "kelvane-index add, forked then started:  $exec_ ms"
echo "kelvane-index add again, unchanged:      $again ms"
awk -v a="$add" -v y="$yard" -v g="$again" -v f="$fork" -v x="$exec_" 'BEGIN {
  printf "yardstick / add:                        %.2f x\n", y / a
  printf "forked workers / add:                   %.2f x\n", f / a
  printf "forked then started / add:              %.2f x\n", x / a
  printf "add again / first add:                  %.1f %%\n", 100 * g / a }'
