#!/usr/bin/env bash
# Desktop test of a metafile viewer on the SDL backend: starts a private Xvfb with
# openbox, runs the viewer in a folder holding the bundled picture, and checks on
# screenshots that the picture's frame is centred in the client area at its true
# size for 96 pixels per inch, also after a resize; prints with File > Print through
# a private CUPS queue (or, where no scheduler can run, to a file port): one PDF page,
# no error box, and the hourglass on the window while the frozen scheduler holds the
# print; opens Help > About and closes it, and ends the program with File > Exit.
# With VIEWER_SCREENSHOT=<file> the screenshot of the first picture is kept, with
# VIEWER_ABOUT_SCREENSHOT=<file> the About box cut out of its screenshot.
#
# Usage: viewer_desktop_test.sh <viewer> <picture> <name> <winplat-private-cupsd>
# [<winplat-x-cursor>]. A picture named *.emf is the bundled one, copied into the
# folder as pellum.emf; any other (the same picture as a Windows metafile) is named
# on the viewer's command line. Exit status 77 means skipped (a tool is missing).
set -euo pipefail

app=$(realpath "$1")
picture=$2
name=$3
cupsd_tool=$4
cursor_probe=${5:-}
. "$(dirname "$0")/../../../tests/desktop/desktop_session.sh"
command -v pdfinfo >/dev/null || { echo "SKIP: pdfinfo is not installed"; exit 77; }

found=''
find_window() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1); [ -n "$found" ]; }
gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# The upper-left corner and size of a native window: x y w h.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
# The bounding box (x y w h) of the pixels of a colour (fuzz 20%) in a screen rectangle.
bbox_of() {
  "$convert" "$work/shot.png" -crop "$3x$4+$1+$2" +repage -fuzz 20% -fill white +opaque "$5" \
    -format '%@' info: | awk -F'[x+]' '{print $3, $4, $1, $2}'
}
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN {d = a - b; if (d < 0) d = -d; exit !(d <= t)}'; }

start_desktop 96

export WINPLAT_HOME=$work/home
mkdir -p "$WINPLAT_HOME" "$work/run"
named=()
case $picture in
  *.emf) cp "$picture" "$work/run/pellum.emf" ;;
  *) cp "$picture" "$work/picture file.wmf" && named=("$work/picture file.wmf") ;;
esac
# The printer: the private scheduler's queue when one can run here, else a file.
cupsd_pid=''
# A named picture prints through a file port, whose page is measured below.
if [ "${#named[@]}" -eq 0 ]; then
  coproc CUPSD { exec "$cupsd_tool" "$work/printed.pdf" 2>/dev/null; }
fi
if [ "${#named[@]}" -eq 0 ] && read -r socket cupsd_pid <&"${CUPSD[0]}"; then
  export CUPS_SERVER=$socket
  printf '[windows]\ndevice=Desk,winplat,LPT1:\n' >"$WINPLAT_HOME/WIN.INI"
else
  echo "no private scheduler here: printing to a file"
  printf '[windows]\ndevice=Desk,winplat,FILE:%s\n' "$work/printed.pdf" >"$WINPLAT_HOME/WIN.INI"
fi
export WINPLAT_BACKEND=sdl SDL_VIDEODRIVER=x11
(cd "$work/run" && exec "$app" "${named[@]}") &
app_pid=$!
wait_until "the viewer's window" find_window "^$name: "
main=$found

# The client area is the native window below the menu bar: the bar's height is where
# the first row of the client's white starts below the bar's bottom line.
menu_height() {
  local x y w h
  read -r x y w h <<<"$(geometry "$main")"
  screenshot
  local row
  for row in $(seq 1 40); do
    if [ "$(pixel $((x + 2)) $((y + row - 1)))" != FFFFFF ] && [ "$(pixel $((x + 2)) $((y + row)))" = FFFFFF ]; then
      echo "$row"
      return
    fi
  done
  echo 0
}

# Checks the frame of the picture (its black border) and the red corner mark in the
# client area: width and height at 96 dpi, centred.
check_picture() {
  local what=$1 x y w h mh cx cy cw ch bx by bw bh
  read -r x y w h <<<"$(geometry "$main")"
  sleep 0.3
  mh=$(menu_height)
  [ "$mh" -gt 0 ] || fail "$what: no menu bar found"
  cx=$x cy=$((y + mh)) cw=$w ch=$((h - mh))
  read -r bx by bw bh <<<"$(bbox_of "$cx" "$cy" "$cw" "$ch" '#000000')"
  echo "$what: client ${cw}x$ch at $cx,$cy; frame ${bw}x$bh at +$bx+$by"
  if [ "$name" = Brannic ]; then
    near "$bw" 453.5 1.5 || fail "$what: the frame is $bw pixels wide, not 12 cm at 96 dpi (453.5)"
    near "$bh" 302.4 1.5 || fail "$what: the frame is $bh pixels high, not 8 cm at 96 dpi (302.4)"
  else
    # Turned by 45 degrees: (120 + 80) mm x cos 45 on both axes.
    near "$bw" 534.5 2 || fail "$what: the turned frame is $bw pixels wide, not 534.5"
    near "$bh" 534.5 2 || fail "$what: the turned frame is $bh pixels high, not 534.5"
  fi
  near "$((2 * bx + bw))" "$cw" 2 || fail "$what: the frame is not centred across ($bx + $bw in $cw)"
  near "$((2 * by + bh))" "$ch" 2 || fail "$what: the frame is not centred down ($by + $bh in $ch)"
  read -r mx my mw mh <<<"$(bbox_of "$cx" "$cy" "$cw" "$ch" '#DC0000')"
  [ "${mw:-0}" -gt 10 ] || fail "$what: the red corner mark is not on the screen"
  if [ "$name" = Brannic ]; then
    near "$mx" "$((bx + 11))" 2 || fail "$what: the mark is not at the top-left corner"
  else
    # Turned counter-clockwise, the top-left corner is now the leftmost point.
    near "$((mx + mw / 2))" "$((bx + 48))" 3 || fail "$what: the mark is not at the left corner ($mx)"
  fi
}

# Room for the turned picture (535 pixels square at 96 dpi).
xdotool windowsize --sync "$main" 900 700
check_picture "at the start"
[ -n "${VIEWER_SCREENSHOT:-}" ] && cp "$work/shot.png" "$VIEWER_SCREENSHOT"

# A smaller window: the whole client area is repainted with the picture in its new centre.
xdotool windowsize --sync "$main" 700 640
check_picture "resized"

# Maximised by the desktop: the client area is painted to its last row and column
# (openbox's title bar is thinner than the platform's caption, so the client is
# taller than the platform would make it), with the picture in its new centre.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
maximised() { read -r x y w h <<<"$(geometry "$main")"; [ "$w" -ge 1000 ]; }
wait_until "the maximised window" maximised
sleep 0.5
read -r x y w h <<<"$(geometry "$main")"
mh=$(menu_height)
cx=$x cy=$((y + mh)) cw=$w ch=$((h - mh))
black_in() {
  "$convert" "$work/shot.png" -crop "$1x$2+$3+$4" +repage -fill white +opaque '#000000' \
    -format '%[fx:round((1-mean)*w*h)]' info:
}
[ "$(black_in "$cw" 1 "$cx" $((cy + ch - 1)))" -eq 0 ] || fail "maximised: the client's last row is not painted"
[ "$(black_in 1 "$ch" $((cx + cw - 1)) "$cy")" -eq 0 ] || fail "maximised: the client's last column is not painted"
read -r bx by bw bh <<<"$(bbox_of "$cx" "$cy" "$cw" "$ch" '#000000')"
echo "maximised: client ${cw}x$ch at $cx,$cy; frame ${bw}x$bh at +$bx+$by"
near "$((2 * bx + bw))" "$cw" 2 || fail "maximised: the frame is not centred across ($bx + $bw in $cw)"
near "$((2 * by + bh))" "$ch" 2 || fail "maximised: the frame is not centred down ($by + $bh in $ch)"
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
restored() { read -r x y w h <<<"$(geometry "$main")"; [ "$w" -lt 1000 ]; }
wait_until "the restored window" restored

# File > Print with the keyboard, the pointer over the picture. With the scheduler
# frozen the print waits inside the command: the hourglass shows until it goes on.
read -r x y w h <<<"$(geometry "$main")"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
cursor() { "$cursor_probe"; }
probe=''
[ -n "$cursor_probe" ] && [ -n "$cupsd_pid" ] && probe=yes
if [ -n "$probe" ]; then
  sleep 0.3
  arrow=$(cursor)
  kill -STOP "$cupsd_pid"
fi
xdotool windowfocus --sync "$main" key alt+f
sleep 0.2
xdotool key p
if [ -n "$probe" ]; then
  not_arrow() { [ "$(cursor)" != "$arrow" ]; }
  wait_until "the hourglass while printing" not_arrow
  echo "cursor: $arrow, while printing $(cursor)"
  kill -CONT "$cupsd_pid"
  is_arrow() { [ "$(cursor)" = "$arrow" ]; }
  wait_until "the arrow after printing" is_arrow
else
  echo "the hourglass is not checked: no cursor probe or no scheduler"
fi
wait_until "the printed file" test -s "$work/printed.pdf"
pages=$(pdfinfo "$work/printed.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] || fail "the printout has $pages pages"
if [ "${#named[@]}" -gt 0 ] && command -v pdftoppm >/dev/null; then
  # The page at 96 dpi: the frame's border at its true size, 12 by 8 cm.
  pdftoppm -r 96 -gray -singlefile "$work/printed.pdf" "$work/page"
  read -r pw ph px py <<<"$("$convert" "$work/page.pgm" -threshold 60% -negate -format '%@' info: | awk -F'[x+]' '{print $1, $2, $3, $4}')"
  echo "printed: frame ${pw}x$ph at +$px+$py"
  near "$pw" 453.5 2.5 || fail "the printed frame is $pw pixels wide, not 12 cm at 96 dpi"
  near "$ph" 302.4 2.5 || fail "the printed frame is $ph pixels high, not 8 cm at 96 dpi"
fi
sleep 0.3
find_window "^$name\$" && fail "printing showed a message box"

# Help > About: a box captioned with the program's name; Enter closes it.
xdotool windowfocus --sync "$main" key alt+h
sleep 0.2
xdotool key a
wait_until "the About box" find_window "^$name\$"
box=$found
sleep 0.3
screenshot
read -r ax ay aw ah <<<"$(geometry "$box")"
[ -n "${VIEWER_ABOUT_SCREENSHOT:-}" ] && "$convert" "$work/shot.png" -crop "${aw}x$ah+$ax+$ay" +repage "$VIEWER_ABOUT_SCREENSHOT"
[ "$(dark_pixels "$aw" "$ah" "$ax" "$ay")" -gt 100 ] || fail "the About box shows no text"
xdotool windowfocus --sync "$box" key Return
wait_until "the About box to go" gone "$box"

# File > Exit ends the program with status 0.
xdotool windowfocus --sync "$main" key alt+f
sleep 0.2
xdotool key x
status=0
wait "$app_pid" || status=$?
app_pid=''
[ "$status" -eq 0 ] || fail "the viewer ended with status $status"
echo "PASS: $name"
