#!/usr/bin/env bash
# The Wine prefix of a test run (WINEPREFIX, from the test's environment).
#   wine_prefix.sh start WINE64 WINESERVER PORTS_DIR COM<n>...
#     makes the prefix when it is missing, maps each COM<n> to PORTS_DIR/COM<n>
#     (the line peer points those links at pseudo-terminals; COM43 is left
#     without a device and COM44 is a plain file, for the open-error tests),
#     and starts a persistent wineserver.
#   wine_prefix.sh stop WINE64 WINESERVER
#     stops this prefix's wineserver.
set -euo pipefail
action=$1 wine64=$2 wineserver=$3
: "${WINEPREFIX:?}"
unset LD_PRELOAD  # the modem-line shim is for the tests' processes

if [ "$action" = stop ]; then
  "$wineserver" -k 2>/dev/null || true
  exit 0
fi

ports_dir=$4; shift 4
mkdir -p "$ports_dir"
printf 'not a serial line\n' > "$ports_dir/COM44"
rm -f "$ports_dir/COM43"

reg=$(printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
      for name in "$@"; do printf '"%s"="%s/%s"\n' "$name" "$ports_dir" "$name"; done)
marker="$WINEPREFIX/.vatro-ports"
# A new prefix is a copy of the one made before on this machine, kept per
# Wine version outside the build tree (a fresh clone or build folder saves
# the 6 to 10 s of making one).
template="${XDG_CACHE_HOME:-$HOME/.cache}/vatrolink/wine-prefix-$("$wine64" --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' _)"
if [ ! -f "$WINEPREFIX/system.reg" ] && [ -f "$template/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  cp -a "$template/." "$WINEPREFIX/"
  rm -f "$marker"
fi
if [ ! -f "$WINEPREFIX/system.reg" ] || [ "$(cat "$marker" 2>/dev/null)" != "$reg" ]; then
  started=$(date +%s)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine64" wineboot -i >/dev/null 2>&1 || true
    "$wineserver" -w
    if [ -f "$WINEPREFIX/system.reg" ] && mkdir -p "$template.new"; then
      cp -a "$WINEPREFIX/." "$template.new/" && rm -rf "$template" && mv "$template.new" "$template" ||
        rm -rf "$template.new"
    fi
  fi
  printf '%s\n' "$reg" > "$WINEPREFIX/ports.reg"
  "$wine64" regedit /S "Z:${WINEPREFIX//\//\\}\\ports.reg"
  # The port mapping takes effect when the server starts again.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  printf '%s' "$reg" > "$marker"
  echo "Wine prefix made in $(( $(date +%s) - started )) s: $WINEPREFIX"
fi
# The server and Wine's services (device manager, plug and play...) outlive
# the programs that start them: started here, with no test's output to hold
# open (ctest waits for that), and kept until stop.
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1
