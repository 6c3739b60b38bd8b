#!/usr/bin/env bash
# A program with its own src/model/message.hpp, the path below src/ that the library's
# model header once had, builds against the installed package with find_package and runs:
# its own header answers its own #include, the library's headers reach only their own.
# The project asks for C++20 only: the package raises the standard to the C++23 that its
# headers need.
# Usage: own_model_test.sh PREFIX PROJECT_DIR [CXX]
set -uo pipefail
prefix=$1
project=$2
cxx=${3:-g++}
source "$(dirname "$0")/common.sh"

if ! cmake -S "$project" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" -DCMAKE_CXX_STANDARD=20 \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/log" 2>&1 ||
    ! cmake --build "$work/build" >>"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAIL: a program with its own model/message.hpp does not build against the package"
  exit 1
fi
out=$("$work/build/own_model" 2>&1)
if [[ $out != "own library" ]]; then
  echo "$out"
  echo "FAIL: the program printed the above, not 'own library'"
  exit 1
fi
echo "own_model: a program's own model/message.hpp and the library's headers live side by side"
