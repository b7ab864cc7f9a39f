#!/usr/bin/env bash
# Starts the real program in a virtual X server, finds its main window by the
# caption, takes a screenshot of the screen and ends the program.
# Usage: xvfb_smoke.sh <program> <screenshot.png>
set -euo pipefail
program=$1
shot=$2
mkdir -p "$(dirname "$shot")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1; shot=$2
export XDG_CONFIG_HOME=$3
"$program" &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap cleanup EXIT
# xdotool waits for the window itself; timeout bounds the wait.
if ! wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^VATROLINK Configuration Tool$' | head -n1); then
  echo "main window did not appear" >&2
  exit 1
fi
[ -n "$wid" ] || { echo "main window not found" >&2; exit 1; }
kill -0 "$pid"  # still running
import -window root "$shot"
echo "window $wid, screenshot $shot"
INSIDE
mkdir -p "$work/config"
# A display range of this run's own (-n): the end-to-end runs start side by side,
# and two searches for a free display from the same number can both take it.
xvfb-run -a -n 150 -s "-screen 0 1024x768x24" bash "$work/inside.sh" "$program" "$shot" "$work/config"
test -s "$shot"
