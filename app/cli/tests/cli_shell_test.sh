#!/usr/bin/env bash
# vatrolink-cli as a user's script runs it, against modsim at real speed:
# --help, a bad command line, read --json that parses, find-line whose
# output opens the module, a loop over two modules, and pair.
set -euo pipefail
cli=$1
modsim=$2
dir=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
export XDG_CONFIG_HOME=$dir

"$cli" --help | grep -q '^Usage: vatrolink-cli COMMAND' || { echo "--help"; exit 1; }
status=0
"$cli" read 2>"$dir/err" || status=$?
[ "$status" = 64 ] && grep -q 'missing arguments for read' "$dir/err" || { echo "usage: exit $status"; exit 1; }

mkfifo "$dir/out"
"$modsim" --port COM61 --port "COM62,Second One" --baud 5 --flow off --name 'Quote "Me"' >"$dir/out" &
pid=$!
exec 3<"$dir/out"
for _ in 1 2 3; do read -r -t 10 -u 3 line; done
[ "$line" = ready ] || { echo "modsim not ready: $line"; exit 1; }

"$cli" read COM61 --json >"$dir/json"
python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
assert d["ATN"] == "Quote \"Me\"", d
assert d["ATL"] == "5" and d["ATC"] == "0", d
assert len(d) == 16, d
' "$dir/json" || { echo "json: $(cat "$dir/json")"; exit 1; }

# find-line prints line options for the next command.
opts=$("$cli" find-line COM62)
[ "$opts" = "--baud 115200 --parity none --stop 1 --flow off" ] || { echo "find-line: $opts"; exit 1; }
# shellcheck disable=SC2086
"$cli" read COM62 $opts | grep -qx 'ATN=Second One' || { echo "read after find-line"; exit 1; }

# Ten modules are a loop; two will do here.
for port in COM61 COM62; do
  "$cli" at "$port" 'ATN=Looped' >/dev/null
done
for port in COM61 COM62; do
  [ "$("$cli" at "$port" 'ATN?' | head -1)" = Looped ] || { echo "$port not renamed"; exit 1; }
done
# A production script: both modules at once through xargs -P, one JSON
# object each; a bad value exits 64 before anything is sent.
printf 'COM61\nCOM62\n' |
  XDG_CONFIG_HOME=$dir xargs -P 2 -I{} sh -c '"$0" write {} ATN=Parallel --json > "$1/{}.json"' "$cli" "$dir"
for port in COM61 COM62; do
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
assert d["result"] == "success" and d["exit"] == 0 and d["acknowledged"] == ["ATN"], d
assert d["line"] == "--baud 115200 --parity none --stop 1 --flow off", d
' "$dir/$port.json" || { echo "$port json: $(cat "$dir/$port.json")"; exit 1; }
done
status=0
"$cli" write COM61 ATC=x 2>"$dir/err" || status=$?
[ "$status" = 64 ] && grep -q 'ATC takes 0 (flow control off) or 1 (on), not "x"' "$dir/err" ||
  { echo "bad value: exit $status $(cat "$dir/err")"; exit 1; }

status=0
"$cli" at COM61 'ATX9' >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || { echo "ERROR reply: exit $status"; exit 1; }

# pair: each module bonded to the other; one port twice is bad usage.
status=0
"$cli" pair COM61 COM61 2>"$dir/err" || status=$?
[ "$status" = 64 ] && grep -q 'Please choose a different Port' "$dir/err" || { echo "pair, one port: exit $status"; exit 1; }
"$cli" pair COM61 COM62 2>"$dir/err" || { echo "pair: $(cat "$dir/err")"; exit 1; }
grep -qx 'vatrolink-cli: Paring Success' "$dir/err" || { echo "pair said: $(cat "$dir/err")"; exit 1; }
first=$("$cli" at COM61 'ATB?' | head -1 | tr -d -)
second=$("$cli" at COM62 'ATB?' | head -1 | tr -d -)
[ -n "$first" ] && [ "$first" != "$second" ] || { echo "addresses: $first $second"; exit 1; }
[ "$("$cli" at COM61 'ATD?' | head -1 | tr -d -)" = "$second" ] || { echo "COM61 not bonded to $second"; exit 1; }
[ "$("$cli" at COM62 'ATD?' | head -1 | tr -d -)" = "$first" ] || { echo "COM62 not bonded to $first"; exit 1; }

# The man page is well-formed troff.
man_page=$(dirname "$0")/../vatrolink-cli.1
if command -v groff >/dev/null; then
  warnings=$(groff -man -Tutf8 -ww -z "$man_page" 2>&1)
  [ -z "$warnings" ] || { echo "man page: $warnings"; exit 1; }
fi
echo "vatrolink-cli ok"
