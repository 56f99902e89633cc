#!/usr/bin/env bash
# Kelvane's whole journey on the real desktop, driven as a user drives it: on a
# private Xvfb with openbox, with C: the sample disk and D: a generated tree of
# some thousands of programs, the Scan dialog opens by itself and Enter scans;
# the status bar shows the progress while the scan runs; the list shows the
# sample disk's rows first with their red and yellow marks; a click and Enter
# open File Information on the shared dialog library, a double click walks on
# to a program that imports it, Close All closes both; each order from the Sort
# menu by keyboard; Exit from the File menu by mouse; the placement is saved.
# With KELVANE_SHOTS=<folder> the screenshots of the list, the File Information
# dialog and the status bar during the scan are kept there.
#
# Usage: kelvane_journey_test.sh <kelvane_desktop> <sample disk folder>.
# Exit status 77 means skipped (a tool is missing).
set -euo pipefail

app=$1
sample=$(realpath "$2")
. "$(dirname "$0")/kelvane_session.sh"
[ -f "$sample/WINDOWS/TICKER.EXE" ] || { echo "SKIP: no sample disk at $sample"; exit 77; }
logged_like() { grep -q -- "$1" "$log" 2>/dev/null; }
# The screen rectangle and item height of a control of the window active last.
control_of() { grep "^CONTROL $1 " "$log" | tail -1 | cut -d' ' -f3-; }
keep_shot() { [ -n "${KELVANE_SHOTS:-}" ] && cp "$work/shot.png" "$KELVANE_SHOTS/$1" || true; }
# Pixels of exactly one colour in a screen rectangle (w h x y).
colour_pixels() {
  "$convert" "$work/shot.png" -crop "$1x$2+$3+$4" +repage txt:- | grep -ci -- "$5" || true
}

start_desktop 96

# --- the machine: C: the sample disk, D: a generated tree ----------------------------
export WINPLAT_HOME=$work/home
mkdir -p "$WINPLAT_HOME/d"
generated=0
for f in $(seq -w 1 12); do
  mkdir -p "$WINPLAT_HOME/d/GEN$f"
  for i in $(seq -w 1 400); do
    # ZZ names sort behind every name of the sample disk.
    ln "$sample/WINDOWS/TICKER.EXE" "$WINPLAT_HOME/d/GEN$f/ZZ$f$i.EXE" 2>/dev/null ||
      cp "$sample/WINDOWS/TICKER.EXE" "$WINPLAT_HOME/d/GEN$f/ZZ$f$i.EXE"
    generated=$((generated + 1))
  done
done
printf '[Drives]\nC=%s,fixed\nD=%s,fixed\n' "$sample" "$WINPLAT_HOME/d" >"$WINPLAT_HOME/winplat.ini"
printf '[windows]\nPrograms=com exe bat pif\n' >"$WINPLAT_HOME/WIN.INI"
start_kelvane
lh=$(fields_of LINEHEIGHT)

# --- the Scan dialog opens by itself; Enter scans -------------------------------------
dialog=''
find_dialog() { dialog=$(xdotool search --name "^$1\$" 2>/dev/null | tail -1); [ -n "$dialog" ]; }
wait_until "the Scan dialog" find_dialog "Scan Disks"
expect_logged "ACTIVE Scan Disks"
xdotool windowfocus --sync "$dialog" key Return
expect_logged "SCAN START"

# The status bar while the scan runs: field 0 carries the progress.
field0="$((bw - 195 - 12)) $((bh - 8)) $((bx + 4)) $((by + 4))"
scan_shot=''
for _ in $(seq 1 200); do
  logged_like "^SCAN END" && break
  screenshot
  if ! logged_like "^SCAN END" && [ "$(dark_pixels $field0)" -gt 30 ]; then
    scan_shot=yes
    "$convert" "$work/shot.png" -crop "${bw}x$bh+$bx+$by" +repage "$work/bar.png"
    [ -n "${KELVANE_SHOTS:-}" ] && cp "$work/bar.png" "$KELVANE_SHOTS/kelvane-scanning.png"
    break
  fi
done
[ -n "$scan_shot" ] || fail "no progress seen in the status bar while the scan ran"
for _ in $(seq 1 120); do logged_like "^SCAN END" && break; sleep 0.5; done
logged_like "^SCAN END" || fail "the scan did not end within a minute"
listed=$(grep '^SCAN END ' "$log" | tail -1 | cut -d' ' -f3)
[ "$listed" -eq $((22 + generated)) ] || fail "the scan listed $listed files, not $((22 + generated))"

# --- the list: the sample disk's rows come first, by name -----------------------------
wait_until "the main window active again" logged "ACTIVE Kelvane"
sleep 0.3
screenshot
keep_shot kelvane-list.png
row_y() { echo $((cy + lh + $1 * lh)); }
# SCANNER.EXE (row 11) imports a module found nowhere: red. DLGKIT.DLL (rows 1
# and 2) and SETUP.EXE (rows 12 and 13) are two files each: yellow. DESKMGR.EXE
# (row 0) is neither.
for row in 11; do
  [ "$(colour_pixels 140 "$lh" "$cx" "$(row_y $row)" '#FF0000')" -gt 20 ] || fail "row $row is not red"
done
for row in 1 2 12 13; do
  [ "$(colour_pixels 140 "$lh" "$cx" "$(row_y $row)" '#FFFF00')" -gt 20 ] || fail "row $row is not yellow"
done
for colour in '#FF0000' '#FFFF00'; do
  [ "$(colour_pixels 140 "$lh" "$cx" "$(row_y 0)" "$colour")" -eq 0 ] || fail "row 0 is marked $colour"
done

# --- File Information on the shared library, and on to a program importing it ---------
xdotool mousemove --sync $((cx + 40)) $(($(row_y 1) + lh / 2)) click 1
xdotool windowfocus --sync "$xid" key Return
wait_until "File Information" logged "ACTIVE File Information"
sleep 0.3
read -r lx ly lw lhgt item_h <<<"$(control_of 506)"
screenshot
keep_shot kelvane-fileinfo.png
# Referenced By lists DESKMGR.EXE, JOTPAD.EXE, LEDGER.EXE: a double click on the third.
before=$(grep -c '^ACTIVE File Information' "$log")
xdotool mousemove --sync $((lx + 20)) $((ly + 2 + 2 * item_h + item_h / 2)) click --repeat 2 --delay 80 1
nested_open() { [ "$(grep -c '^ACTIVE File Information' "$log")" -gt "$before" ]; }
wait_until "the nested File Information" nested_open
read -r ax ay aw ah _ <<<"$(control_of 509)"
xdotool mousemove --sync $((ax + aw / 2)) $((ay + ah / 2)) click 1
info_gone() { ! xdotool search --name '^File Information$' >/dev/null 2>&1; }
wait_until "Close All to close both dialogs" info_gone

# --- each order from the Sort menu, by keyboard -----------------------------------------
for pair in e:231 p:232 m:233 r:234 n:230; do
  key=${pair%%:*} command=${pair##*:}
  xdotool windowfocus --sync "$xid" key alt+s
  sleep 0.2
  xdotool key "$key"
  expect_logged "WM_COMMAND $command 0"
done

# --- Exit from the File menu, by mouse; the placement is saved ------------------------
exit_from_file_menu

echo "PASS: $listed files listed, $(wc -l <"$log") lines logged"
