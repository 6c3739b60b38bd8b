#!/usr/bin/env bash
# A build that is up to date stays so: configuring again, as every `make` does, and
# building once more compiles, links and generates nothing, so `sudo make install`
# installs the very program the tests ran.
# Usage: rebuild_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
source=$2
log=$(mktemp)
# A make around ctest hands its job server down; the builds here are make's own.
unset MAKEFLAGS MFLAGS MAKELEVEL
trap 'rm -f "$log"' EXIT

generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
# What a build would do, without doing it: the steps' descriptions, one a line.
dry_run() {
  case $generator in
    "Unix Makefiles") cmake --build "$build" -- -n "$@" ;;
    Ninja) cmake --build "$build" -- -n ;;
    *) echo "no dry run for the generator '$generator'" >&2; return 2 ;;
  esac
}
work='(Building|Linking|Generating|Compressing)'

configure() {
  cmake -S "$source" -B "$build" >"$log" 2>&1 || { cat "$log"; echo "FAIL: configuring again failed"; exit 1; }
}

# The detector sees work where there is some: asked to remake everything, the dry run
# names the program's link.
if [[ $generator == "Unix Makefiles" ]]; then
  dry_run -B >"$log" 2>&1
  grep -q -E "Linking CXX executable (.*/)?clarid\b" "$log" ||
    { head -20 "$log"; echo "FAIL: a dry run of a full rebuild does not show the program's link"; exit 1; }
fi

# Once to catch up with what may have changed since the build (a new commit), then the
# check: configure and build once more.
configure
cmake --build "$build" >"$log" 2>&1 || { tail -20 "$log"; echo "FAIL: the build failed"; exit 1; }
before=$(stat -c %Y "$build/clarid")
configure
dry_run >"$log" 2>&1
if grep -E "$work" "$log" >"$log.work"; then
  head -20 "$log.work"
  rm -f "$log.work"
  echo "FAIL: a second build with nothing changed would do the work above"
  exit 1
fi
rm -f "$log.work"
[[ $(stat -c %Y "$build/clarid") == "$before" ]] || { echo "FAIL: configuring again touched the program"; exit 1; }
echo "rebuild: configuring and building again does nothing"
