#!/usr/bin/env bash
# modsim from the outside: registers the names asked for, gives each module
# its own name and address when told, answers a plain shell talking over the
# COM link, removes its links on SIGTERM.
set -euo pipefail
modsim=$1
dir=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
export XDG_CONFIG_HOME=$dir
ports=$dir/comwire/ports

# --help is no error: usage on stdout, nothing on stderr, exit 0. A bad
# option still is one.
help=$("$modsim" --help 2>"$dir/err") || { echo "--help failed"; exit 1; }
[[ "$help" == "usage: modsim "* ]] || { echo "--help printed: $help"; exit 1; }
[ ! -s "$dir/err" ] || { echo "--help wrote to stderr"; exit 1; }
status=0
"$modsim" --bogus 2>"$dir/err" >/dev/null || status=$?
[ "$status" = 2 ] && grep -q '^usage: modsim' "$dir/err" || { echo "bad option: exit $status"; exit 1; }

mkfifo "$dir/out"
"$modsim" --port COM5 --port "auto,Other One,00-11-22-33-44-55" --baud 5 --flow off \
  --name "Shell Test" --transcript >"$dir/out" &
pid=$!
exec 3<"$dir/out"
read -r -t 10 -u 3 first
read -r -t 10 -u 3 second
read -r -t 10 -u 3 ready
[ "$ready" = ready ] || { echo "no ready line: $ready"; exit 1; }

read -r name dev address <<<"$first"
[ "$name" = COM5 ] || { echo "first module is $name"; exit 1; }
[ "$(readlink "$ports/COM5")" = "$dev" ] || { echo "COM5 does not lead to $dev"; exit 1; }
read -r auto _ address2 <<<"$second"
[ -L "$ports/$auto" ] || { echo "no link for $auto"; exit 1; }
[ "$address2" = 00-11-22-33-44-55 ] || { echo "second address: $address2"; exit 1; }

# Talk to them the way a user's script would: the program's default line.
ask() {  # port, line, expected answer
  exec 4<>"$ports/$1"
  stty -F "$ports/$1" 115200 raw -echo -crtscts -cstopb
  printf '%s\r' "$2" >&4
  local reply
  reply=$(timeout 5 head -c ${#3} <&4 | od -c)
  exec 4<&-
  [ "$reply" = "$(printf '%s' "$3" | od -c)" ] || { echo "$1 $2: $reply"; exit 1; }
}
ask COM5 'ATN?' $'ATN?\r\r\nShell Test\r\nOK\r\n'
ask COM5 'ATB?' $'ATB?\r\r\n'"$address"$'\r\nOK\r\n'
ask "$auto" 'ATN?' $'ATN?\r\r\nOther One\r\nOK\r\n'

# --transcript: each module's command lines, in order per module.
transcript=()
for i in 1 2 3; do
  read -r -t 10 -u 3 line || { echo "transcript ends after: ${transcript[*]}"; exit 1; }
  transcript+=("$line")
done
printf '%s\n' "${transcript[@]}" | grep -x 'COM5 .*' | tr '\n' '|' | grep -qx 'COM5 ATN?|COM5 ATB?|' &&
  printf '%s\n' "${transcript[@]}" | grep -qx "$auto ATN?" || { echo "transcript: ${transcript[*]}"; exit 1; }

kill -TERM "$pid"
wait "$pid"
pid=
[ ! -e "$ports/COM5" ] && [ ! -e "$ports/$auto" ] || { echo "links left behind"; exit 1; }
echo "modsim ok"
