# Shared by Kelvane's desktop test scripts, on top of the desktop session: the
# program's log (written by kelvane_desktop) and waiting on its lines, starting
# the program, hovering a menu item, and Exit from the File menu with the
# placement it saves. Source it after setting $app; call start_kelvane once the
# desktop runs and WINPLAT_HOME is prepared.
. "$(dirname "${BASH_SOURCE[0]}")/../../../tests/desktop/desktop_session.sh"
log=$work/kelvane.log
logged() { grep -qx -- "$1" "$log" 2>/dev/null; }
expect_logged() { wait_until "the line '$1'" logged "$1"; }
# The numbers of the last line starting with a word.
fields_of() { grep "^$1 " "$log" | tail -1 | cut -d' ' -f2-; }

# Runs the program on the SDL backend and waits for its window: sets $xid and
# the screen places $cx $cy $cw $ch (client area), $bx $by $bw $bh (bar) and
# $menu_h.
start_kelvane() {
  export WINPLAT_BACKEND=sdl
  export SDL_VIDEODRIVER=x11
  "$app" "$log" &
  app_pid=$!
  expect_logged READY
  xid=''
  find_window() { xid=$(xdotool search --name '^Kelvane$' 2>/dev/null | head -1); [ -n "$xid" ]; }
  wait_until "the window \"Kelvane\"" find_window
  read -r cx cy cw ch <<<"$(fields_of CLIENT)"
  read -r bx by bw bh <<<"$(fields_of BAR)"
  menu_h=$(fields_of MENUHEIGHT)
}

# Moves the mouse down an open File popup until the item is selected.
hover_until() {
  local item=$1 y
  for y in $(seq $((cy + 4)) 4 $((cy + 140))); do
    xdotool mousemove --sync $((cx + 30)) "$y"
    for _ in 1 2 3 4; do
      grep -q "^WM_MENUSELECT $item " "$log" && return 0
      sleep 0.03
    done
  done
  fail "no menu item $item under the mouse"
}

# Exit from the File menu with the mouse; the program must end with 0 and leave
# its last placement in Kelvane.ini. Sets $wx $wy $ww $wh to that placement.
exit_from_file_menu() {
  xdotool mousemove --sync $((cx + 20)) $((cy - menu_h / 2)) click 1
  hover_until 204
  xdotool click 1
  expect_logged "WM_COMMAND 204 0"
  expect_logged "EXIT 0"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=''
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  read -r wx wy ww wh <<<"$(fields_of WM_DESTROY)"
  local ini expected
  ini=$(cat "$WINPLAT_HOME/Kelvane.ini" 2>/dev/null || true)
  expected=$(printf '[WinKelvane]\nWinPosX=%s\nWinPosY=%s\nWinSizeX=%s\nWinSizeY=%s' "$wx" "$wy" "$ww" "$wh")
  [ "$ini" = "$expected" ] || fail "Kelvane.ini holds: $ini"
}
