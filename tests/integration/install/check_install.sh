#!/usr/bin/env bash
# Installs the build into a fresh prefix (under a strict umask), checks the installed layout, builds
# a small C host against the installed files alone (pkg-config, then the CMake package) and runs it
# against the installed program from the installed resources' directory.
# Usage: check_install.sh <build dir> <C compiler>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
cc=$2
tmp=$(mktemp -d)
server=""
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

prefix=$tmp/prefix
# Directories made by the install follow the umask; files get their modes from the install rules.
(umask 022 && cmake --install "$build" --prefix "$prefix") >"$tmp/install.log" 2>&1 \
  || { cat "$tmp/install.log"; fail "cmake --install failed"; }

# Where the README tells a host developer to point pkg-config for an install with --prefix.
export PKG_CONFIG_PATH=
pc_dir=$prefix/lib/pkgconfig
[ -f "$pc_dir/tavrin-client-capi.pc" ] || fail "no tavrin-client-capi.pc in $pc_dir"
pc() { PKG_CONFIG_PATH=$pc_dir pkg-config "$@" tavrin-client-capi; }
libdir=$(realpath -e "$(pc --variable=libdir)") || fail "pkg-config libdir does not exist"
includedir=$(realpath -e "$(pc --variable=includedir)") || fail "pkg-config includedir does not exist"
program=$(realpath -e "$(pc --variable=program)") || fail "pkg-config program does not exist"
resourcedir=$(realpath -e "$(pc --variable=resourcedir)") || fail "pkg-config resourcedir does not exist"
for path in "$libdir" "$includedir" "$program" "$resourcedir"; do
  case "$path" in "$(realpath "$prefix")"/*) ;; *) fail "$path lies outside the install prefix" ;; esac
done

# The header as it stands in the tree; the library under its soname with the link for linkers.
cmp -s "$includedir/tavrin/client_capi.h" "$here/../../../client/include/tavrin/client_capi.h" \
  || fail "the installed header differs from client/include/tavrin/client_capi.h"
soname=$(readelf -d "$libdir/libtavrin-client-capi.so" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
[[ "$soname" =~ ^libtavrin-client-capi\.so\.[0-9]+$ ]] || fail "unversioned soname '$soname'"
[ -f "$libdir/$soname" ] || fail "no $soname in $libdir"

# The bundle and the resources the program loads at run time.
bundle=$(dirname "$(dirname "$program")")
for file in "Frameworks/Chromium Embedded Framework.framework/Chromium Embedded Framework" \
            "Frameworks/tavrin Helper.app/Contents/MacOS/libtavrin-helper.so" \
            "Resources/WindowController.ui"; do
  [ -f "$bundle/$file" ] || fail "the installed bundle lacks $file"
done
for file in scripts/wrapper.js pages/proxy.html pages/error/no_connection.html; do
  [ -f "$resourcedir/resources/$file" ] || fail "the installed resources lack $file"
done
# Only those: the example's own pages are no part of the program.
extra=$(cd "$resourcedir/resources" && find . -type f ! -path ./scripts/wrapper.js ! -path ./pages/proxy.html \
  ! -path ./pages/error/no_connection.html)
[ -z "$extra" ] || fail "the installed resources hold files the program does not load: $extra"

# Nothing installed may load from the build tree, and every user may read and run it all.
while IFS= read -r -d '' file; do
  if readelf -d "$file" 2>/dev/null | grep -E '\((RPATH|RUNPATH)\)' | grep -qF "$build"; then
    fail "$file loads from the build tree: $(readelf -d "$file" | grep -E 'RPATH|RUNPATH')"
  fi
done < <(find "$prefix" -type f -print0)
unusable=$(find "$prefix" -mindepth 1 \( -type d ! -perm -0555 \) -o \( -type f ! -perm -0444 \))
[ -z "$unusable" ] || fail "not usable by other users: $unusable"
[ -x "$program" ] && [ "$(stat -c %a "$program")" = 755 ] || fail "the program is not executable by all"

# A host built with pkg-config alone; it must record the versioned name.
host=$tmp/installed_host
# shellcheck disable=SC2046
"$cc" -std=c11 -pedantic -Wall -Wextra -Werror "$here/installed_host.c" -o "$host" \
  $(pc --cflags --libs) -Wl,-rpath,"$libdir" || fail "the host does not build against the installed files"
readelf -d "$host" | grep -qF "Shared library: [$soname]" || fail "the host does not record $soname"

# The same host through the CMake package, with CMAKE_PREFIX_PATH alone as the README says (the
# build tree's run-time path to the imported library is CMake's own).
cmake -S "$here/consumer" -B "$tmp/consumer" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$tmp/consumer.log" 2>&1 && cmake --build "$tmp/consumer" >>"$tmp/consumer.log" 2>&1 \
  || { cat "$tmp/consumer.log"; fail "the host does not build through the CMake package"; }
[ "$(realpath "$(sed -n 1p "$tmp/consumer/program.txt")")" = "$program" ] || fail "TAVRIN_PROGRAM differs from pkg-config's"
[ "$(realpath "$(sed -n 2p "$tmp/consumer/program.txt")")" = "$resourcedir" ] || fail "TAVRIN_RESOURCE_DIR differs"
"$tmp/consumer/installed_host" >/dev/null 2>&1
[ $? -eq 2 ] || fail "the CMake-built host does not run"

# The page comes from a local HTTP server; the program runs in the resources' directory.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$here" >"$tmp/http.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 300); do
  port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$tmp/http.log")
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { cat "$tmp/http.log"; fail "the HTTP server did not start"; }

out=$tmp/run.log
(cd "$resourcedir" && timeout 300 "$host" "$program" "http://127.0.0.1:$port/install_check.html" "$tmp/cache") \
  >"$out" 2>&1
rc=$?
cat "$out"
grep -qE 'AddressSanitizer|runtime error' "$out" && fail "a sanitizer reported a fault"
grep -qF 'installed_host: page called report(wrapper=function extension=object)' "$out" \
  || fail "the page lacked the program's page script or extension"
[ "$rc" -eq 0 ] || fail "the installed host exited with $rc"
echo "check_install: the installed files work"
