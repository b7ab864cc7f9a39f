#!/usr/bin/env bash
# Builds the Debian packages from the build tree and checks them as a user and
# a developer would meet them:
#   - lintian, desktop-file-validate and appstreamcli find no errors;
#   - unpacked into a temporary root, the program starts (offscreen) from
#     there with the libraries beside it, and modsim answers an AT command;
#   - an outside project finds comwire with find_package and with pkg-config,
#     builds and runs against the unpacked development package.
# Usage: package_test.sh <build dir> <consumer project dir> <work dir>
set -euo pipefail
build=$1
consumer=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
sim=""
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $*"; }

step "cpack"
(cd "$build" && cpack -G DEB -B "$work/debs" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
program_deb=$(ls "$work"/debs/vatrolink_*.deb)
dev_deb=$(ls "$work"/debs/vatrolink-dev_*.deb)
for deb in "$program_deb" "$dev_deb"; do
  echo "$(basename "$deb"): $(dpkg-deb -c "$deb" | grep -vc '/$') files"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print "  " $6 ($7 ? " " $7 " " $8 : "")}'
done

step "lintian"
lintian --fail-on error --info "$program_deb" "$dev_deb" || fail "lintian found errors"

root=$work/root
dpkg-deb -x "$program_deb" "$root"
dpkg-deb -x "$dev_deb" "$root"

step "desktop entry and AppStream metainfo"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

step "installed files"
for f in usr/bin/vatrolink usr/bin/modsim usr/share/doc/vatrolink/Vatrolink_manual.pdf \
         usr/share/man/man1/vatrolink.1.gz usr/share/man/man1/modsim.1.gz \
         usr/share/icons/hicolor/48x48/apps/vatrolink.png usr/share/icons/hicolor/256x256/apps/vatrolink.png \
         usr/include/vatrolink/comwire.h; do
  [ -e "$root/$f" ] || fail "missing $f"
done
libdir=$(dirname "$(find "$root/usr/lib" -name 'libcomwire.so.1' | head -n1)")
[ -n "$libdir" ] && [ -d "$libdir" ] || fail "libcomwire.so.1 not installed"
for lib in comwire trailsum textconv; do
  [ -e "$libdir/lib$lib.so.1" ] && [ -L "$libdir/lib$lib.so" ] || fail "lib$lib: versioned library or link missing"
done

step "the unpacked program finds its own libraries"
ldd "$root/usr/bin/vatrolink" >"$work/ldd.txt"
grep -q "libcomwire.so.1 => $root/" "$work/ldd.txt" || { cat "$work/ldd.txt"; fail "vatrolink does not load the unpacked libcomwire"; }
! grep -q 'not found' "$work/ldd.txt" || { cat "$work/ldd.txt"; fail "unresolved libraries"; }

export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"

step "vatrolink starts offscreen"
# The program runs until its window closes: a start that fails ends at once
# (a missing library, plugin or resource); one that works is still up later.
rc=0
(cd "$work" && QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/vatrolink" >"$work/vatrolink.log" 2>&1) || rc=$?
[ "$rc" -eq 124 ] || { cat "$work/vatrolink.log"; fail "vatrolink ended by itself with $rc"; }

step "modsim answers"
# The log exists before tail looks for it: the background job's redirection
# may come after tail has started.
: >"$work/modsim.log"
"$root/usr/bin/modsim" --port auto --baud 115200 --flow off >>"$work/modsim.log" 2>&1 &
sim=$!
timeout 15 grep -q -m1 '^ready' <(tail -n +1 -f "$work/modsim.log") || { cat "$work/modsim.log"; fail "modsim did not start"; }
pty=$(awk '/^COM/ {print $2; exit}' "$work/modsim.log")
exec 3<>"$pty"
stty -F "$pty" 115200 raw -echo -crtscts
printf 'AT\r' >&3
timeout 5 grep -a -q -m1 'OK' <&3 || fail "modsim did not answer AT"
exec 3>&-
kill "$sim"; wait "$sim" 2>/dev/null || true
sim=""

step "an outside project finds comwire with find_package"
cmake -S "$consumer" -B "$work/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$root/usr" >"$work/consumer.log" 2>&1 \
  && cmake --build "$work/consumer-cmake" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "find_package build"; }
LD_LIBRARY_PATH=$libdir "$work/consumer-cmake/use_comwire"

step "an outside project finds comwire with pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_LIBDIR=$libdir/pkgconfig
flags=$(pkg-config --cflags --libs comwire) || fail "pkg-config comwire"
echo "pkg-config --cflags --libs comwire: $flags"
# shellcheck disable=SC2086
c++ -std=c++20 "$consumer/use_comwire.cpp" $flags -Wl,-rpath-link,"$libdir" -o "$work/use_comwire_pc" \
  || fail "pkg-config build"
LD_LIBRARY_PATH=$libdir "$work/use_comwire_pc"
echo "package test passed"
