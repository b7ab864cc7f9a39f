#!/usr/bin/env bash
# The Device Connection page end to end: the real program in a virtual X
# server, driven with xdotool as a user would, against a virtual module with
# three remote devices on COM7 at real speed. Port Open (the module is put
# into the master role), Search Devices (three lines listed), the second line
# chosen, Connect, Disconnect, Port Close; checks what the module received and
# keeps a screenshot of every step.
# Usage: xvfb_connect_page.sh <program> <e2e_module> <screenshot folder>
set -euo pipefail
program=$1
module=$2
shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1; module=$2; shots=$3; work=$4; lib=$5
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME" "$work/cwd"
log=$work/commands.txt
source "$lib"
received() { grep -qxF -- "$1" "$log"; }

"$module" COM7 >"$log" &
pids+=($!)
wait_until 10 received ready || fail "module did not start"

start_program "$work/cwd"

# The third tab, right of "Local Device Settings" and "Device Pairing".
click_at "$((X + ${CONNECT_TAB_X:-300}))" "$((top - 12))"
shot connect_tab

com_x=$(px 33 40); com_y=$(py 72 10)
open_x=$(px 148 0); open_y=$(py 149 0)
list_x=$(px 247 60); list_y=$(py 55 0)
search_x=$(px 231 50); search_y=$(py 265 14)
connect_x=$(px 386 45); connect_y=$(py 265 14)

# Choose the module's port: type the name in the open list.
choose_port "$com_x" "$com_y" COM7
shot port_chosen

# Port Open: a slave module is told first, then put into the master role.
click_at "$((open_x + 50))" "$((open_y + 12))"
dismiss_box 20 master_role_notice
wait_until 20 received "ATO1" || fail "auto-connect not switched off"
grey_search=$(face "$((search_x - 50))" "$((search_y - 14))" 100)
wait_until 10 face_is_not "$((search_x - 50))" "$((search_y - 14))" 100 "$grey_search" || fail "page not open"
shot opened

# Search Devices: three lines, then the closing line ends the inquiry.
click_at "$search_x" "$search_y"
wait_until 10 received "ATF?" || fail "no inquiry"
shot searching
dismiss_box 30 searched

# The second list line, then Connect.
click_at "$list_x" "$((list_y + 4 + ${LINE_HEIGHT:-17} + 8))"
shot line_two_selected
click_at "$connect_x" "$connect_y"
wait_until 10 received "ATA2" || fail "no ATA2"
dismiss_box 20 connected

# Disconnect: a space, 2 s, "+++", 2 s, "ATH0", 3 s.
click_at "$connect_x" "$connect_y"
wait_until 10 received "+++" || fail "no escape"
shot disconnecting
dismiss_box 30 disconnected

# Port Close: nothing is sent; Port Open shows its usable face again.
dark_open=$(face "$open_x" "$open_y" 100)
click_at "$((open_x + 50))" "$((open_y + 12))"
wait_until 10 face_is_not "$open_x" "$open_y" 100 "$dark_open" || fail "port not closed"
shot closed

expected='ready
ATI1
ATB?
ATR0
ATO1
ATF?
ATA2
+++
ATH0'
if [ "$(cat "$log")" != "$expected" ]; then
  diff <(echo "$expected") "$log" >&2 || true
  fail "the module received something else"
fi
echo "connection page end to end: ok, $step screenshots in $shots"
INSIDE
# A display range of this run's own (-n): the end-to-end runs start side by side,
# and two searches for a free display from the same number can both take it.
xvfb-run -a -n 110 -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$module" "$shots" "$work" \
  "$(cd "$(dirname "$0")" && pwd)/xvfb_page_lib.sh"
