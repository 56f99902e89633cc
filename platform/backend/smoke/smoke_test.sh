#!/usr/bin/env bash
# Desktop smoke test of the SDL backend: starts a private Xvfb with openbox, runs the
# smoke program on it with its own settings directory, clicks, double-clicks and
# scrolls in it, types into it, resizes and maximises it with xdotool and wmctrl,
# closes it, and checks the messages it logged (the screen it saw among them) and the
# pixels of its picture on a screenshot.
#
# Usage: smoke_test.sh <winplat_smoke_app>. Exit status 77 means skipped (a tool is missing).
set -euo pipefail

app=$1
. "$(dirname "$0")/../../../tests/desktop/desktop_session.sh"

logged() { grep -qx -- "$1" "$log" 2>/dev/null; }
expect_logged() { wait_until "the message '$1'" logged "$1"; }
# Line number of the first line matching exactly.
line_of() { grep -nx -- "$1" "$log" | head -1 | cut -d: -f1; }

# --- the desktop ----------------------------------------------------------------------
start_desktop 120

# --- the program ----------------------------------------------------------------------
export WINPLAT_HOME=$work/home
mkdir -p "$WINPLAT_HOME"
export WINPLAT_BACKEND=sdl
export SDL_VIDEODRIVER=x11
"$app" "$log" &
app_pid=$!
expect_logged "WM_CREATE"
# The real screen: 1024 x 768 at 120 pixels per inch is 217 x 163 mm.
expect_logged "SCREEN 120 120 1024 768 217 163"
expect_logged "DESKTOP 0 0 1024 768"
expect_logged "WM_PAINT"
xid=''
find_window() { xid=$(xdotool search --name '^Winplat Smoke$' 2>/dev/null | head -1); [ -n "$xid" ]; }
wait_until "the program's window" find_window

# The native window shows the client area (the program has no menu). Where the desktop
# put it must be where the program believes its client area is.
client_x=0 client_y=0
screen_position() {
  local info
  info=$(xwininfo -id "$xid")
  client_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  client_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
}
position_agrees() {
  screen_position
  grep '^CLIENT ' "$log" | tail -1 | grep -qx "CLIENT $client_x $client_y [0-9]* [0-9]*"
}
wait_until "the client area where the program has it" position_agrees
echo "client area at $client_x,$client_y: $(grep '^CLIENT ' "$log" | tail -1)"

# --- the picture ----------------------------------------------------------------------
expect_pixel() {
  local x=$((client_x + $1)) y=$((client_y + $2)) got
  got=$(pixel "$x" "$y")
  [ "$got" = "$3" ] || fail "pixel $1,$2 of the client area (screen $x,$y) is $got, not $3"
}
reject_pixel() {
  local got
  got=$(pixel $((client_x + $1)) $((client_y + $2)))
  [ "$got" != "$3" ] || fail "pixel $1,$2 of the client area should not be $3"
}

screenshot
expect_pixel 10 10 FF0000
expect_pixel 109 59 FF0000
expect_pixel 110 59 FFFFFF
expect_pixel 109 60 FFFFFF
expect_pixel 9 10 FFFFFF
expect_pixel 10 70 0000FF
expect_pixel 109 70 0000FF
expect_pixel 110 70 FFFFFF
expect_pixel 10 69 FFFFFF
expect_pixel 10 71 FFFFFF
expect_pixel 0 0 FFFFFF

# --- input ----------------------------------------------------------------------------
xdotool mousemove --sync $((client_x + 40)) $((client_y + 30)) click 1
expect_logged "WM_LBUTTONDOWN 40 30"
expect_logged "WM_LBUTTONUP 40 30"

# A double click: press, release, then the second press as WM_LBUTTONDBLCLK.
xdotool mousemove --sync $((client_x + 60)) $((client_y + 50)) click --repeat 2 --delay 80 1
expect_logged "WM_LBUTTONDBLCLK 60 50"
[ "$(grep -c '^WM_LBUTTONDOWN 60 50$' "$log")" -eq 1 ] || fail "the double click's second press also came as WM_LBUTTONDOWN"

xdotool click 4
expect_logged "WM_MOUSEWHEEL 120"
xdotool click 5
expect_logged "WM_MOUSEWHEEL -120"

xdotool windowfocus --sync "$xid" key a
expect_logged "WM_KEYDOWN 65"
expect_logged "WM_CHAR 97"

# --- resizing from the desktop --------------------------------------------------------
paints=$(grep -c '^WM_PAINT$' "$log")
xdotool windowsize "$xid" 400 300
expect_logged "WM_SIZE 0 400 300"
wait_until "a repaint after the resize" sh -c "[ \$(grep -c '^WM_PAINT\$' '$log') -gt $paints ]"
screen_position
screenshot
expect_pixel 399 299 FFFFFF
expect_pixel 10 10 FF0000
reject_pixel 400 150 FFFFFF

wmctrl -i -r "$xid" -b add,maximized_vert,maximized_horz
wait_until "WM_SIZE with SIZE_MAXIMIZED" grep -q '^WM_SIZE 2 ' "$log"
wmctrl -i -r "$xid" -b remove,maximized_vert,maximized_horz
wait_until "WM_SIZE restoring 400 x 300" sh -c "grep '^WM_SIZE ' '$log' | tail -1 | grep -qx 'WM_SIZE 0 400 300'"

# --- closing --------------------------------------------------------------------------
wmctrl -i -c "$xid"
expect_logged "WM_CLOSE"
expect_logged "WM_DESTROY"
expect_logged "EXIT 0"
status=0
wait "$app_pid" || status=$?
app_pid=''
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ "$(line_of WM_CLOSE)" -lt "$(line_of WM_DESTROY)" ] || fail "WM_DESTROY came before WM_CLOSE"

echo "PASS: $(wc -l <"$log") messages logged"
