#!/usr/bin/env bash
# The Local Device Settings page end to end: the real program in a virtual X
# server, driven with xdotool as a user would, against a virtual module on
# COM7 at real speed. Chooses the port, Port Open, Transmit "ATI", changes
# the device name, Save Setting, Factory Reset, Port Close; checks what the
# module received and keeps a screenshot of every step.
# Usage: xvfb_settings_page.sh <program> <e2e_module> <screenshot folder>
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

com_x=$(px 33 40); com_y=$(py 72 10)
open_x=$(px 148 0); open_y=$(py 138 0)
name_x=$(px 102 90); name_y=$(py 203 11)
at_x=$(px 245 90); at_y=$(py 61 11)
transmit_x=$(px 364 0); transmit_y=$(py 59 0)
save_x=$(px 164 0); save_y=$(py 263 0)
reset_x=$(px 250 0); reset_y=$(py 263 0)

shot started
# Choose the module's port.
choose_port "$com_x" "$com_y" COM7
shot port_chosen

# Port Open: the module is read, then Save Setting turns usable.
grey_save=$(face "$save_x" "$save_y" 141)
click_at "$((open_x + 50))" "$((open_y + 12))"
wait_until 10 received "ATB?" || fail "no read"
wait_until 10 face_is_not "$save_x" "$save_y" 141 "$grey_save" || fail "page not open"
shot opened

# Transmit "ATI": the Transmit face goes dark while it waits for the reply.
blue_transmit=$(face "$transmit_x" "$transmit_y" 111)
click_at "$at_x" "$at_y"
xdotool type --delay 50 "ATI"
click_at "$((transmit_x + 50))" "$((transmit_y + 12))"
wait_until 10 received "ATI" || fail "no ATI"
wait_until 10 face_is "$transmit_x" "$transmit_y" 111 "$blue_transmit" || fail "Transmit did not end"
shot transmitted

# A new device name, then Save Setting.
click_at "$name_x" "$name_y"
xdotool key ctrl+a
xdotool type --delay 50 "E2E Unit"
shot name_changed
click_at "$((save_x + 70))" "$((save_y + 12))"
wait_until 10 received "ATR1" || fail "Save Setting did not start"
shot saving
dismiss_box 60 saved

# Factory Reset.
click_at "$((reset_x + 70))" "$((reset_y + 12))"
wait_until 10 received "ATZ0" || fail "Factory Reset did not start"
shot resetting
dismiss_box 60 reset

# Port Close: Port Open shows its usable face again.
dark_open=$(face "$open_x" "$open_y" 111)
click_at "$((open_x + 50))" "$((open_y + 12))"
wait_until 10 face_is_not "$open_x" "$open_y" 111 "$dark_open" || fail "port not closed"
shot closed

expected='ready
ATI1
ATB?
ATI
ATR1
ATN=E2E Unit
ATP=5807
ATD=000000000000
ATG=00000
ATH1
ATE1
ATX1
ATS0
ATL5
ATM0
ATK0
ATC0
ATQ0
ATZ0
ATL5
ATR0
ATN=VATROHOST2
ATX0
ATQ1'
if [ "$(cat "$log")" != "$expected" ]; then
  diff <(echo "$expected") "$log" >&2 || true
  fail "the module received something else"
fi
[ -s "$work/cwd/DevInfo.cfg" ] || fail "Save Setting wrote no DevInfo.cfg"
grep -qx "ATN=E2E Unit" "$work/cwd/DevInfo.cfg" || fail "DevInfo.cfg lacks the new name"
echo "settings page end to end: ok, $step screenshots in $shots"
INSIDE
# A display range of this run's own (-n): the end-to-end runs start side by side,
# and two searches for a free display from the same number can both take it.
xvfb-run -a -n 130 -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$module" "$shots" "$work" \
  "$(cd "$(dirname "$0")" && pwd)/xvfb_page_lib.sh"
