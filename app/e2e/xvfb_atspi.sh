#!/usr/bin/env bash
# The program as a screen reader meets it: the real program in a virtual X
# server with a session bus and the accessibility bus, accessibility on, and
# an AT-SPI client (atspi_client.py) that finds the controls of the three
# pages by name and runs Save Setting against a virtual module on COM7.
# Usage: xvfb_atspi.sh <program> <e2e_module> <python with pyatspi> <at-spi-bus-launcher>
set -euo pipefail
program=$1
module=$2
python=$3
launcher=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1; module=$2; python=$3; work=$4; here=$5; launcher=$6
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME" "$work/cwd"
log=$work/commands.txt
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

"$module" COM7 >"$log" &
pids+=($!)
deadline=$((SECONDS + 10))
until grep -qsx ready "$log"; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: module did not start" >&2; exit 1; }
  sleep 0.1
done

# The program connects to the display once, at its start: wait until the
# display takes connections.
deadline=$((SECONDS + 10))
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: the display did not come up" >&2; exit 1; }
  sleep 0.1
done

"$launcher" --launch-immediately &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
(cd "$work/cwd" && exec "$program") &
pids+=($!)
timeout 240 "$python" "$here/atspi_client.py" "$log"
INSIDE
# A display range of this run's own (-n): the end-to-end runs start side by side,
# and two searches for a free display from the same number can both take it.
xvfb-run -a -n 140 -s "-screen 0 1024x768x24" dbus-run-session -- bash "$work/inside.sh" "$program" "$module" "$python" \
  "$work" "$here" "$launcher"
