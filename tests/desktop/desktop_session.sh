# Shared by the desktop test scripts: a private Xvfb with openbox, clean-up on exit,
# waiting, failing with the program's log, and screenshots. Source it, then call
# start_desktop. The sourcing script sets $app_pid when it starts its program and may
# set $log before failing.
#
# Exit status 77 means skipped: a tool is missing.

for tool in Xvfb openbox xdotool wmctrl xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# The ImageMagick tools proper; /usr/local may hold stand-ins.
convert=/usr/bin/convert
import=/usr/bin/import
[ -x "$convert" ] && [ -x "$import" ] || { echo "SKIP: ImageMagick is not installed"; exit 77; }

work=$(mktemp -d)
log=$work/messages.log
xvfb_pid='' wm_pid='' app_pid=''
cleanup() {
  for pid in $app_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- logged:"
  cat "$log" 2>/dev/null || true
  exit 1
}

# Waits up to five seconds for a command to succeed.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 1 100); do
    "$@" && return 0
    sleep 0.05
  done
  fail "timed out waiting for $what"
}

screenshot() { "$import" -window root "$work/shot.png"; }
pixel() { "$convert" "$work/shot.png" -format "%[hex:p{$1,$2}]" info:; }
# Pixels darker than mid-grey in a screen rectangle (w h x y): text.
dark_pixels() {
  "$convert" "$work/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace gray -threshold 50% \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

# start_desktop [dpi]: a 1024 x 768 Xvfb (96 dots per inch unless given) with openbox;
# exports DISPLAY.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi "${1:-96}" -nolisten tcp -br -noreset \
    3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  wait_until "Xvfb" grep -q . "$work/display"
  export DISPLAY=:$(head -1 "$work/display")
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  # openbox has finished starting once it has published the work area; a window
  # mapped before that may never be managed.
  wait_until "openbox" sh -c 'wmctrl -m >/dev/null 2>&1 && xprop -root _NET_WORKAREA | grep -q ='
}
