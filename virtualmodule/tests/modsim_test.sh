#!/usr/bin/env bash
# modsim from the outside: registers the names asked for, answers a plain
# shell talking over the COM link, removes its links on SIGTERM.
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
"$modsim" --port COM5 --port auto --baud 5 --flow off --name "Shell Test" >"$dir/out" &
pid=$!
exec 3<"$dir/out"
read -r -t 10 -u 3 first
read -r -t 10 -u 3 second
read -r -t 10 -u 3 ready
[ "$ready" = ready ] || { echo "no ready line: $ready"; exit 1; }

read -r name dev <<<"$first"
[ "$name" = COM5 ] || { echo "first module is $name"; exit 1; }
[ "$(readlink "$ports/COM5")" = "$dev" ] || { echo "COM5 does not lead to $dev"; exit 1; }
read -r auto _ <<<"$second"
[ -L "$ports/$auto" ] || { echo "no link for $auto"; exit 1; }

# Talk to it the way a user's script would: the program's default line.
exec 4<>"$ports/COM5"
stty -F "$ports/COM5" 115200 raw -echo -crtscts -cstopb
printf 'ATN?\r' >&4
expected=$'ATN?\r\r\nShell Test\r\nOK\r\n'
reply=$(timeout 5 head -c ${#expected} <&4 | od -c)
[ "$reply" = "$(printf '%s' "$expected" | od -c)" ] || { echo "reply: $reply"; exit 1; }
exec 4<&-

kill -TERM "$pid"
wait "$pid"
pid=
[ ! -e "$ports/COM5" ] && [ ! -e "$ports/$auto" ] || { echo "links left behind"; exit 1; }
echo "modsim ok"
