#!/usr/bin/env bash
# Desktop smoke test of menus and modal windows on the SDL backend: starts a private
# Xvfb with openbox, runs the dialog smoke program on it with its own settings
# directory, opens its File popup with a mouse click on the bar and with the keyboard
# (Alt, then the mnemonics), opens the modal dialog both ways and the message box,
# and checks the init value the dialog got, where the popup and the dialog are on the
# screen (also after the dialog is moved), their pixels on screenshots, that the
# disabled owner takes no clicks, the results of Esc, of a click on Cancel, of closing
# the dialog from the desktop and of Enter in the message box, and the program's exit.
# With SMOKE_DIALOG_SCREENSHOT=<file> the screenshot of the open dialog is kept.
#
# Usage: smoke_dialog_test.sh <winplat_smoke_dialog_app>. Exit status 77 means skipped (a tool is missing).
set -euo pipefail

app=$1
. "$(dirname "$0")/../../../tests/desktop/desktop_session.sh"

# Checks look at the lines logged after the last mark only, so that a line logged
# by an earlier step does not count for a later one.
mark=0
set_mark() { mark=$(wc -l <"$log"); }
since_mark() { tail -n +$((mark + 1)) "$log"; }
logged() { since_mark | grep -qx -- "$1"; }
expect_logged() { wait_until "the message '$1'" logged "$1"; }
# The fields after the word of the last line since the mark that starts with it.
fields_of() { since_mark | grep "^$1 " | tail -1 | cut -d' ' -f$(($(wc -w <<<"$1") + 1))-; }

expect_pixel() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: pixel $1,$2 of the screen is $got, not $3"
}

# The upper-left corner and size of a native window: x y w h.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
found=''
find_named() { found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1); [ -n "$found" ]; }
# The program's visible override-redirect window (an open popup menu), if there is one.
find_popup() {
  local w
  found=''
  for w in $(xdotool search --onlyvisible --classname '^winplat_smoke_dialog_app$' 2>/dev/null); do
    if xwininfo -id "$w" | grep -q 'Override Redirect State: yes'; then
      found=$w
      return 0
    fi
  done
  return 1
}
no_popup() { ! find_popup; }
gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# --- the desktop ----------------------------------------------------------------------
start_desktop 96

# --- the program ----------------------------------------------------------------------
export WINPLAT_HOME=$work/home
mkdir -p "$WINPLAT_HOME"
export WINPLAT_BACKEND=sdl
export SDL_VIDEODRIVER=x11
: >"$log"
"$app" "$log" &
app_pid=$!
expect_logged READY
wait_until "the program's window" find_named 'Winplat Smoke Dialog'
main=$found
client_agrees() {
  read -r cx cy cw ch <<<"$(fields_of CLIENT)"
  read -r nx ny _ _ <<<"$(geometry "$main")"
  # The native window holds the menu bar and, below it, the client area.
  [ "$nx" -eq "$cx" ] && [ $((ny + menu_h)) -eq "$cy" ]
}
menu_h=$(fields_of MENUHEIGHT)
wait_until "the client area where the program has it" client_agrees
echo "client area at $cx,$cy ${cw}x$ch, menu bar $menu_h high"
owner_colour=008080

# --- the File popup by mouse, the dialog from it ---------------------------------------
# Moves down the open popup until the item is highlighted (MF_HILITE | MF_MOUSESELECT).
hover_until() {
  local item=$1 y
  for y in $(seq $((cy + 3)) 3 $((cy + 90))); do
    xdotool mousemove --sync $((cx + 30)) "$y"
    for _ in 1 2 3 4; do
      logged "WM_MENUSELECT $item 32896" && return 0
      sleep 0.03
    done
  done
  fail "no menu item $item under the mouse"
}
set_mark
xdotool mousemove --sync $((cx + 15)) $((cy - menu_h / 2)) click 1
expect_logged "WM_INITMENUPOPUP 0"
wait_until "the popup's native window" find_popup
read -r px py pw ph <<<"$(geometry "$found")"
# MF_POPUP | MF_HILITE | MF_MOUSESELECT for the bar item.
logged "WM_MENUSELECT 0 32912" || fail "the bar item was not highlighted as chosen with the mouse"
[ "$px $py" = "$cx $cy" ] || fail "the popup is at $px,$py, not under its bar item at $cx,$cy"
echo "popup at $px,$py ${pw}x$ph"
hover_until 101
xdotool click 1
expect_logged "WM_MENUSELECT 0 65535"
expect_logged "WM_COMMAND 101"
wait_until "the popup to close" no_popup

expect_logged "WM_INITDIALOG 5a17c3"
wait_until "the dialog's window" find_named 'Smoke Dialog'
dialog=$found
read -r ox oy <<<"$(fields_of 'TEMPLATE ORIGIN')"
dialog_agrees() {
  read -r dx dy dw dh <<<"$(fields_of DIALOG)"
  [ "$(geometry "$dialog")" = "$dx $dy $dw $dh" ]
}
wait_until "the dialog's window where the program has it" dialog_agrees
echo "dialog at $dx,$dy ${dw}x$dh"
# The template places it in dialog units from the owner's client area.
[ "$dx $dy" = "$((cx + ox)) $((cy + oy))" ] || fail "the dialog is at $dx,$dy, not at $((cx + ox)),$((cy + oy))"

sleep 0.3
screenshot
[ -n "${SMOKE_DIALOG_SCREENSHOT:-}" ] && cp "$work/shot.png" "$SMOKE_DIALOG_SCREENSHOT"
expect_pixel $((dx + 3)) $((dy + 3)) FFFFFF "the dialog's background"
expect_pixel $((dx + dw - 3)) $((dy + dh - 3)) FFFFFF "the dialog's background"
expect_pixel $((dx + dw + 8)) $((dy + 8)) "$owner_colour" "the owner beside the dialog"
read -r tx ty tw th <<<"$(fields_of 'ITEM 201')"
[ "$(dark_pixels "$tw" "$th" "$tx" "$ty")" -gt 40 ] || fail "the dialog's static text is not on the screen"
for id in 1 2; do
  read -r bx by bw bh <<<"$(fields_of "ITEM $id")"
  expect_pixel $((bx + 5)) $((by + bh / 2)) C0C0C0 "the face of button $id"
  [ "$(dark_pixels $((bw - 10)) $((bh - 8)) $((bx + 5)) $((by + 4)))" -gt 15 ] || fail "button $id shows no text"
done

# The owner is disabled while the dialog is open: a click on it reaches nobody.
xdotool mousemove --sync $((cx + 20)) $((cy + ch - 20)) click 1
sleep 0.3
! since_mark | grep -q '^WM_LBUTTONDOWN' || fail "the disabled owner took a click"

xdotool windowfocus --sync "$dialog" key Escape
expect_logged "DIALOG WM_COMMAND 2 0"
expect_logged "DIALOG RESULT 2"
wait_until "the dialog to go" gone "$dialog"
sleep 0.3
screenshot
expect_pixel $((dx + 3)) $((dy + 3)) "$owner_colour" "the owner where the dialog was"

# --- the File popup by keyboard, the dialog again, closed with Cancel -----------------
set_mark
xdotool windowfocus --sync "$main" key alt
# Alt alone selects the bar's first item without opening it: MF_POPUP | MF_HILITE.
expect_logged "WM_MENUSELECT 0 144"
logged "WM_INITMENUPOPUP 0" && fail "Alt alone opened the popup"
xdotool key f
expect_logged "WM_INITMENUPOPUP 0"
wait_until "the popup's native window" find_popup
xdotool key d
expect_logged "WM_COMMAND 101"
expect_logged "WM_INITDIALOG 5a17c3"
wait_until "the dialog's window" find_named 'Smoke Dialog'
dialog=$found
wait_until "the dialog's window where the program has it" dialog_agrees
# Moved on the desktop, the dialog and its controls follow; the click lands on Cancel there.
xdotool windowmove "$dialog" 500 400
moved() { dialog_agrees && [ "$dx $dy" != "$((cx + ox)) $((cy + oy))" ]; }
wait_until "the moved dialog where the program has it" moved
echo "dialog moved to $dx,$dy"
read -r bx by bw bh <<<"$(fields_of 'ITEM 2')"
xdotool mousemove --sync $((bx + bw / 2)) $((by + bh / 2)) click 1
expect_logged "DIALOG WM_COMMAND 2 0"
expect_logged "DIALOG RESULT 2"
wait_until "the dialog to go" gone "$dialog"

# --- the dialog once more, closed from the desktop: IDCANCEL --------------------------
set_mark
xdotool windowfocus --sync "$main" key alt+f
expect_logged "WM_INITMENUPOPUP 0"
xdotool key d
expect_logged "WM_INITDIALOG 5a17c3"
wait_until "the dialog's window" find_named 'Smoke Dialog'
dialog=$found
wmctrl -i -c "$dialog"
expect_logged "DIALOG WM_COMMAND 2 0"
expect_logged "DIALOG RESULT 2"
wait_until "the dialog to go" gone "$dialog"
logged WM_CLOSE && fail "closing the dialog reached its owner"

# --- the message box by keyboard, answered with Enter ---------------------------------
set_mark
xdotool windowfocus --sync "$main" key alt+f
expect_logged "WM_INITMENUPOPUP 0"
xdotool key m
expect_logged "WM_COMMAND 102"
wait_until "the message box's window" find_named 'Smoke Message'
box=$found
read -r mx my mw mh <<<"$(geometry "$box")"
sleep 0.3
screenshot
[ "$(dark_pixels "$mw" "$mh" "$mx" "$my")" -gt 100 ] || fail "the message box shows no text"
expect_pixel $((mx + 3)) $((my + 3)) FFFFFF "the message box's background"
xdotool windowfocus --sync "$box" key Return
expect_logged "MESSAGEBOX RESULT 1"
wait_until "the message box to go" gone "$box"

# --- closing --------------------------------------------------------------------------
set_mark
wmctrl -i -c "$main"
expect_logged "WM_CLOSE"
expect_logged "WM_DESTROY"
expect_logged "EXIT 0"
status=0
wait "$app_pid" || status=$?
app_pid=''
[ "$status" -eq 0 ] || fail "the program ended with status $status"

echo "PASS: $(wc -l <"$log") messages logged"
