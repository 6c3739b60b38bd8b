#!/usr/bin/env bash
# Builds examples/push_and_list against the installed package the way a user does, with
# find_package (cmake) or with pkg-config and g++ (pkgconfig), then runs it against the
# loopback test server: it must push a message and find it in the listing.
# Usage: example_test.sh cmake|pkgconfig PREFIX LIBDIR shared|static EXAMPLE_DIR TESTSERVER [CXX]
set -uo pipefail
mode=$1
prefix=$2
libdir=$3
kind=$4
example=$5
testserver=$6
cxx=${7:-g++}
work=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

case $mode in
  cmake)
    # Only the prefix may provide the package: no user package registry, nothing else.
    if ! cmake -S "$example" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        >"$work/log" 2>&1 || ! cmake --build "$work/build" >>"$work/log" 2>&1; then
      cat "$work/log"
      echo "FAIL: the example does not build with find_package(clarid)"
      exit 1
    fi
    found=$(sed -n 's/^clarid_DIR:PATH=//p' "$work/build/CMakeCache.txt")
    if [[ $(realpath -m "$found") != $(realpath "$prefix/$libdir/cmake/clarid") ]]; then
      echo "FAIL: find_package took the package from $found"
      exit 1
    fi
    program=$work/build/push_and_list
    ;;
  pkgconfig)
    export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    static=""
    rpath=""
    if [[ $kind == static ]]; then static=--static; else rpath="-Wl,-rpath,$prefix/$libdir"; fi
    # shellcheck disable=SC2046
    if ! "$cxx" -std=c++23 -Wall -Wextra -Werror $(pkg-config --cflags clarid) \
        "$example/main.cpp" -o "$work/push_and_list" $rpath \
        $(pkg-config --libs $static clarid) >"$work/log" 2>&1; then
      cat "$work/log"
      echo "FAIL: the example does not build with pkg-config"
      exit 1
    fi
    program=$work/push_and_list
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

if [[ $kind == shared ]]; then
  loaded=$(ldd "$program" | awk '$1 == "libclarid.so.1" {print $3}')
  if [[ $(realpath -m "$loaded") != $(realpath "$prefix/$libdir/libclarid.so.1") ]]; then
    echo "FAIL: the example loads libclarid.so.1 from '$loaded', not from the prefix"
    exit 1
  fi
fi

# The server picks a free loopback port.
source "$(dirname "$0")/testserver.sh"
start_testserver "$testserver" "$work/server.out" --user packager --pass "pass word"

text="packaged $mode build $$"
CLARID_USER=packager CLARID_PASSWORD="pass word" "$program" "http://$address" "$token" "$text" \
  >"$work/out" 2>&1
status=$?
if ((status != 0)) || ! grep -q -x 'pushed message [0-9]*' "$work/out" ||
    ! grep -q -x -F "  $(sed -n 's/^pushed message //p' "$work/out") [push_and_list] $text" "$work/out"; then
  cat "$work/out"
  echo "FAIL: the example (status $status) did not push and list the message"
  exit 1
fi
# Wrong credentials for the listing: the server's refusal is the one line, status 1.
CLARID_USER=packager CLARID_PASSWORD=wrong "$program" "http://$address" "$token" "$text" \
  >"$work/out" 2>&1
status=$?
if ((status != 1)) || ! grep -q -F '[GET /message][401] getMessagesUnauthorized' "$work/out"; then
  cat "$work/out"
  echo "FAIL: with wrong credentials the example ended with status $status"
  exit 1
fi
echo "example ($mode, $kind): built against $prefix, pushed and listed through the library"
