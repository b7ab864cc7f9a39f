# Shared by the pages' end-to-end runs (xvfb_*_page.sh), sourced inside the
# virtual X server: bounded waits, the program's window and positions on its
# pages, screenshots, button faces and message boxes.
# Expects $shots (screenshot folder); sets pids (processes ended at exit).

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A failure keeps a screenshot of the screen as it was.
fail() { echo "FAIL: $*" >&2; shot failed || true; exit 1; }
# Bounded wait for a condition outside the program (a module's log, the
# screen); the program itself gives no other sign.
wait_until() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Starts the program in $1 and waits for its main window; sets X Y WIDTH
# HEIGHT of the window and `top`, the top of the pages.
start_program() {
  (cd "$1" && exec "$program") &
  pids+=($!)
  local wid
  wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^VATROLINK Configuration Tool$' | head -n1)
  [ -n "$wid" ] || fail "main window not found"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
  # Below the menu bar (what the window has above its 561-pixel client) and
  # the 25-pixel tab strip.
  top=$((Y + HEIGHT - 561 + 25))
}
# Positions from the page template: dialog units to pixels (base units 7 x 15).
px() { echo $((X + ($1 * 14 + 4) / 8 + $2)); }
py() { echo $((top + ($1 * 30 + 8) / 16 + $2)); }
click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
step=0
shot() { step=$((step + 1)); import -window root "$shots/$(printf '%02d' $step)_$1.png"; }
# A screen area as it is drawn now (x y width [height, 25: a button's face]).
face() { import -window root -crop "$3x${4:-25}+$1+$2" rgb:- | md5sum; }
# The same with the expected value last: the area looks like it / not.
face_is() { [ "$(face "${@:1:$#-1}")" = "${!#}" ]; }
face_is_not() { [ "$(face "${@:1:$#-1}")" != "${!#}" ]; }
# The message box that ends a sequence: its window, named after the program.
dismiss_box() {
  local box
  box=$(timeout "$1" xdotool search --sync --onlyvisible --name '^Vatrolink$' | head -n1) || fail "no message box"
  shot "$2"
  xdotool windowfocus --sync "$box" key Return
  wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Vatrolink\$' >/dev/null" || fail "box stays"
}
# Chooses a port in a COM list: the list also holds the machine's own ports,
# so the name is typed into the open list.
choose_port() {
  click_at "$1" "$2"
  xdotool type --delay 100 "$3"
  xdotool key --delay 100 Return
}
