#!/usr/bin/env bash
# Builds an example of examples/ against the installed package the way a user does, with
# find_package (cmake) or with pkg-config and g++ (pkgconfig), then runs it against the
# loopback test server: push_and_list must push a message and find it in the listing,
# app_with_image must create an application and upload its image; both must say what
# failed when the server refuses them or is gone.
# Usage: example_test.sh cmake|pkgconfig PREFIX LIBDIR shared|static EXAMPLE_DIR TESTSERVER CXX [README]
set -uo pipefail
mode=$1
prefix=$2
libdir=$3
kind=$4
example=$5
testserver=$6
cxx=${7:-g++}
name=$(basename "$example")
readme=${8:-}
source "$(dirname "$0")/common.sh"
server_pid=""
before_cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
}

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
    program=$work/build/$name
    ;;
  pkgconfig)
    # The README's line as it is written, with the example for app.cpp, the test's
    # compiler and warnings as errors; a shared library is found at run time by its path.
    line=$(grep -o -m1 'g++ -std=c++23 app.cpp \$(pkg-config [^)]*)' "$readme")
    [[ -n $line ]] || { echo "FAIL: $readme shows no 'g++ -std=c++23 app.cpp \$(pkg-config ...)' line"; exit 1; }
    rpath=""
    [[ $kind == shared ]] && rpath="-Wl,-rpath,$(printf %q "$prefix/$libdir")"
    line=${line/#g++ /$(printf %q "$cxx") -Wall -Wextra -Werror }
    line=${line/ app.cpp / $(printf %q "$example/main.cpp") -o $(printf %q "$work/$name") $rpath }
    export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    if ! eval "$line" >"$work/log" 2>&1; then
      cat "$work/log"
      echo "FAIL: the example does not build with the README's line: $line"
      exit 1
    fi
    program=$work/$name
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac

if [[ $kind == shared ]]; then
  loaded=$(ldd "$program" | awk '$1 == "libclarid.so.2" {print $3}')
  if [[ $(realpath -m "$loaded") != $(realpath "$prefix/$libdir/libclarid.so.2") ]]; then
    echo "FAIL: the example loads libclarid.so.2 from '$loaded', not from the prefix"
    exit 1
  fi
fi

# The server picks a free loopback port.
source "$(dirname "$0")/testserver.sh"
start_testserver "$testserver" "$work/server.out" --user packager --pass "pass word"

run() { CLARID_USER=packager CLARID_PASSWORD=$1 "$program" "http://$address" "${args[@]}" >"$work/out" 2>&1; }
case $name in
  push_and_list)
    text="packaged $mode build $$"
    args=("$token" "$text")
    run "pass word"
    status=$?
    if ((status != 0)) || ! grep -q -x 'pushed message [0-9]*' "$work/out" ||
        ! grep -q -x -F "  $(sed -n 's/^pushed message //p' "$work/out") [push_and_list] $text" "$work/out"; then
      cat "$work/out"
      echo "FAIL: the example (status $status) did not push and list the message"
      exit 1
    fi
    # Wrong credentials for the listing: the server's refusal is the one line, status 1.
    run wrong
    status=$?
    if ((status != 1)) || ! grep -q -F '[GET /message][401] getMessagesUnauthorized' "$work/out"; then
      cat "$work/out"
      echo "FAIL: with wrong credentials the example ended with status $status"
      exit 1
    fi
    ;;
  app_with_image)
    printf 'not really a png' >"$work/logo.png"
    args=(backups "$work/logo.png")
    run "pass word"
    status=$?
    if ((status != 0)) || ! grep -q -x 'application [0-9]* with image image/logo.png, token .*' "$work/out"; then
      cat "$work/out"
      echo "FAIL: the example (status $status) did not create the application with its image"
      exit 1
    fi
    # The refusal told by the error's type (As<T>() across the library's edge), not by
    # its text.
    run wrong
    status=$?
    if ((status != 1)) || ! grep -q -F '[POST /application][401] createAppUnauthorized' "$work/out" ||
        ! grep -q -F 'the server refused the user (you need to provide' "$work/out"; then
      cat "$work/out"
      echo "FAIL: with wrong credentials the example ended with status $status"
      exit 1
    fi
    ;;
esac

# The server gone: nothing listens at its address. The image example tells it by the
# error's kind.
kill "$server_pid" && wait "$server_pid" 2>/dev/null
server_pid=""
run "pass word"
status=$?
if ((status != 1)) || { [[ $name == app_with_image ]] &&
    ! grep -q -x 'nothing was sent: the same call may be tried again' "$work/out"; }; then
  cat "$work/out"
  echo "FAIL: with the server gone the example ended with status $status"
  exit 1
fi
echo "example $name ($mode, $kind): built against $prefix, ran through the library"
