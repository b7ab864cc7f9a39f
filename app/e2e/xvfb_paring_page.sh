#!/usr/bin/env bash
# The Device Pairing page end to end: the real program in a virtual X server,
# driven with xdotool as a user would, against two virtual modules at real
# speed (COM7 for the master group, COM8 for the slave group). Chooses the
# ports, opens both groups, pairs them, closes both; checks what each module
# received and keeps a screenshot of every step.
# Usage: xvfb_paring_page.sh <program> <e2e_module> <screenshot folder>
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
master_log=$work/master.txt
slave_log=$work/slave.txt
source "$lib"
received() { grep -qxF -- "$2" "$1"; }

"$module" COM7 00-1A-7D-DA-71-13 >"$master_log" &
pids+=($!)
"$module" COM8 00-1A-7D-DA-71-24 >"$slave_log" &
pids+=($!)
wait_until 10 received "$master_log" ready || fail "master module did not start"
wait_until 10 received "$slave_log" ready || fail "slave module did not start"

start_program "$work/cwd"

master_com_x=$(px 33 40); master_com_y=$(py 72 10)
slave_com_x=$(px 250 40); slave_com_y=$(py 72 10)
master_open_x=$(px 148 0); master_open_y=$(py 138 0)
slave_open_x=$(px 365 0); slave_open_y=$(py 138 0)
master_address_x=$(px 28 0); master_address_y=$(py 193 0)
paring_x=$(px 189 0); paring_y=$(py 263 0)

shot started
# The second tab.
click_at "$((X + 190))" "$((top - 12))"
shot paring_page

choose_port "$master_com_x" "$master_com_y" COM7
choose_port "$slave_com_x" "$slave_com_y" COM8
shot ports_chosen

# Master Port Open: the module is read and made master (a 3000 ms pause);
# its address box is filled at the end.
empty_master=$(face "$master_address_x" "$master_address_y" 300 20)
click_at "$((master_open_x + 50))" "$((master_open_y + 12))"
wait_until 10 received "$master_log" "ATR0" || fail "master not given its role"
shot master_opening
wait_until 15 face_is_not "$master_address_x" "$master_address_y" 300 20 "$empty_master" || fail "master not read"
shot master_open

# Slave Port Open: the Paring button turns usable.
grey_paring=$(face "$paring_x" "$paring_y" 120)
click_at "$((slave_open_x + 50))" "$((slave_open_y + 12))"
wait_until 10 received "$slave_log" "ATB?" || fail "no slave read"
wait_until 15 face_is_not "$paring_x" "$paring_y" 120 "$grey_paring" || fail "Paring not usable"
shot slave_open

# Paring: each module gets the other's address.
blue_paring=$(face "$paring_x" "$paring_y" 120)
click_at "$((paring_x + 60))" "$((paring_y + 14))"
wait_until 10 received "$master_log" "ATD=001A7DDA7124" || fail "master not bonded"
shot paring
dismiss_box 30 paired
wait_until 10 face_is "$paring_x" "$paring_y" 120 "$blue_paring" || fail "Paring not usable again"
shot after_paring

# Both Port Close: the Paring button is grey again.
click_at "$((master_open_x + 50))" "$((master_open_y + 12))"
click_at "$((slave_open_x + 50))" "$((slave_open_y + 12))"
wait_until 10 face_is "$paring_x" "$paring_y" 120 "$grey_paring" || fail "Paring still usable"
shot closed

check() {
  if [ "$(cat "$1")" != "$2" ]; then
    diff <(echo "$2") "$1" >&2 || true
    fail "the $3 module received something else"
  fi
}
check "$master_log" 'ready
ATI1
ATB?
ATR0
ATD=001A7DDA7124' master
check "$slave_log" 'ready
ATI1
ATB?
ATD=001A7DDA7113' slave
echo "pairing page end to end: ok, $step screenshots in $shots"
INSIDE
# A display range of this run's own (-n): the end-to-end runs start side by side,
# and two searches for a free display from the same number can both take it.
xvfb-run -a -n 120 -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$module" "$shots" "$work" \
  "$(cd "$(dirname "$0")" && pwd)/xvfb_page_lib.sh"
