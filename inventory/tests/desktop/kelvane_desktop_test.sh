#!/usr/bin/env bash
# Kelvane on the real desktop: starts a private Xvfb with openbox, runs the
# program (with its logging layer) in its own settings directory, and checks the
# Scan dialog that opens by itself, the window, its menu bar and two-field status
# bar with the hint to scan, the menu help of "Scan Disks", F1 and Help/About
# (each opens the About dialog, which a key closes), Exit from the File menu,
# and the placement saved in Kelvane.ini. With KELVANE_SCREENSHOT=<file> the
# screenshot of the menu help is kept.
#
# Usage: kelvane_desktop_test.sh <kelvane_desktop>. Exit status 77 means skipped (a tool is missing).
set -euo pipefail

app=$1
. "$(dirname "$0")/kelvane_session.sh"

# --- the desktop ----------------------------------------------------------------------
start_desktop 96

# --- the program ----------------------------------------------------------------------
export WINPLAT_HOME=$work/home
mkdir -p "$WINPLAT_HOME/c"
# One fixed drive of our own, so that the program does not look at the host's disks.
printf '[Drives]\nC=%s,fixed\n' "$WINPLAT_HOME/c" >"$WINPLAT_HOME/winplat.ini"
start_kelvane

# Waits for the dialog of a caption, presses a key in it and waits until it is gone.
dialog=''
find_dialog() { dialog=$(xdotool search --name "^$1\$" 2>/dev/null | head -1); [ -n "$dialog" ]; }
dialog_gone() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }
close_dialog() {
  wait_until "the dialog \"$1\"" find_dialog "$1"
  xdotool windowfocus --sync "$dialog" key "$2"
  wait_until "the dialog \"$1\" to close" dialog_gone "$1"
}
# The Scan dialog opens by itself; Esc leaves it without scanning.
close_dialog "Scan Disks" Escape

echo "client $cx,$cy ${cw}x$ch; bar $bx,$by ${bw}x$bh; menu bar $menu_h high"

[ "$bx" -eq "$cx" ] && [ "$bw" -eq "$cw" ] || fail "the bar does not span the client area"
[ $((by + bh)) -eq $((cy + ch)) ] || fail "the bar is not at the bottom of the client area"

sleep 0.3
screenshot
# The menu bar carries text above the client area.
[ "$(dark_pixels 200 $((menu_h - 2)) "$cx" $((cy - menu_h + 1)))" -gt 50 ] || fail "no menu bar text"
# Two sunken fields: a dark left edge and a white right edge each, field 1 195 pixels wide at the right.
row=$("$convert" "$work/shot.png" -crop "${bw}x1+$bx+$((by + bh / 2))" +repage txt:- | awk 'NR > 1 {print $1, $3}')
dark_edges=$(awk '$2 == "#808080" {sub(/,.*/, "", $1); print $1}' <<<"$row" | tr '\n' ' ')
white_edges=$(awk '$2 == "#FFFFFF" {sub(/,.*/, "", $1); print $1}' <<<"$row" | wc -l)
read -r edge0 edge1 extra <<<"$dark_edges"
[ -n "$edge1" ] && [ -z "${extra:-}" ] && [ "$white_edges" -eq 2 ] || fail "the bar does not show two fields (dark edges at: $dark_edges)"
[ $((bw - edge1)) -ge 190 ] && [ $((bw - edge1)) -le 200 ] || fail "field 1 starts at $edge1 of $bw"
# Field 0 holds the hint to scan (there is no inventory yet).
field0="$((edge1 - edge0 - 8)) $((bh - 8)) $((bx + edge0 + 4)) $((by + 4))"
hint_ink=$(dark_pixels $field0)
[ "$hint_ink" -gt 30 ] || fail "field 0 shows no hint before any menu is open"

# --- menu help: hovering "&Scan Disks" ------------------------------------------------
xdotool mousemove --sync $((cx + 20)) $((cy - menu_h / 2)) click 1
wait_until "the File popup" grep -q '^WM_MENUSELECT [0-9]* ' "$log"
hover_until 200
sleep 0.3
screenshot
[ -n "${KELVANE_SCREENSHOT:-}" ] && cp "$work/shot.png" "$KELVANE_SCREENSHOT"
help_ink=$(dark_pixels $field0)
[ "$help_ink" -gt 30 ] && [ "$help_ink" -ne "$hint_ink" ] || fail "field 0 shows no help text while Scan Disks is highlighted"
xdotool key Escape
sleep 0.1
xdotool key Escape
expect_logged "WM_MENUSELECT 0 65535"
sleep 0.3
screenshot
[ "$(dark_pixels $field0)" -ne "$help_ink" ] || fail "field 0 keeps the help text after the menu closed"

# --- F1 and Help / About --------------------------------------------------------------
# Each opens the About dialog, which a key closes (Esc the first time, Enter the second).
xdotool windowfocus --sync "$xid" key F1
expect_logged "WM_COMMAND 260 1"
close_dialog "About Kelvane" Escape
xdotool windowfocus --sync "$xid" key alt+h
wait_until "the Help popup" grep -q '^WM_MENUSELECT 260 ' "$log"
xdotool key a
expect_logged "WM_COMMAND 260 0"
close_dialog "About Kelvane" Return

# --- Exit from the File menu ----------------------------------------------------------
exit_from_file_menu
# No Kelvane.ini before: one eighth of the 1024 x 768 screen from the edges, six eighths in size.
[ "$wx $wy $ww $wh" = "128 96 768 576" ] || fail "the window was at $wx,$wy ${ww}x$wh, not at the defaults"

echo "PASS: $(wc -l <"$log") lines logged"
