#!/usr/bin/env bash
# Every installed public header compiles on its own, included as users write it
# (<clarid/...>) with nothing but the installed include folder, and reaches nothing beyond it except the C++ standard library (and the C and
# kernel headers below it): no Boost, no OpenSSL, no expat, nothing from the source tree.
# Compiled as C++20, each stops at one error that names C++23.
# Usage: headers_test.sh PREFIX [CXX]
set -euo pipefail
prefix=$1
cxx=${2:-g++}
include=$prefix/include
source "$(dirname "$0")/common.sh"
# g++ reads a whole file before it compiles any of it, so the error's stop comes first
# wherever a header includes it; clang compiles as it reads and so also shows a header
# that uses C++23 before it includes the check. The test group installs it.
older_cxx=$(command -v clang++-16 || echo "$cxx")

mapfile -t headers < <(cd "$include/clarid" && find . -name '*.hpp' -printf '%P\n' | LC_ALL=C sort)
((${#headers[@]} > 0)) || { echo "no headers below $include/clarid"; exit 1; }
[[ -f $include/clarid/clarid.hpp ]] || { echo "the umbrella header clarid/clarid.hpp is missing"; exit 1; }

compile_one() {  # header work include cxx older_cxx
  local header=$1 work=$2 include=$3 cxx=$4 older_cxx=$5
  local name=${header//\//_}
  printf '#include <clarid/%s>\n' "$header" >"$work/$name.cpp"
  if ! "$cxx" -std=c++23 -Wall -Wextra -Werror -fsyntax-only -I"$include" \
      -MD -MF "$work/$name.d" "$work/$name.cpp" 2>"$work/$name.err"; then
    echo "FAIL: $header does not compile alone:"
    head -20 "$work/$name.err"
    return 1
  fi
  # As C++20 it stops at the one error naming C++23, before anything of C++23 is met.
  if "$older_cxx" -std=c++20 -fsyntax-only -I"$include" "$work/$name.cpp" 2>"$work/$name.older"; then
    echo "FAIL: $header compiles as C++20"
    return 1
  elif ! grep -m1 'error:' "$work/$name.older" | grep -q -F 'clarid needs C++23' ||
      (($(grep -c 'error:' "$work/$name.older") != 2)); then
    echo "FAIL: as C++20, $header does not stop at one error naming C++23:"
    head -20 "$work/$name.older"
    return 1
  fi
}
export -f compile_one
status=0
printf '%s\n' "${headers[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'compile_one "$@"' _ {} "$work" "$include" "$cxx" "$older_cxx" || status=1

# The umbrella header as users write it.
printf '#include <clarid/clarid.hpp>\nint main() {}\n' >"$work/umbrella.cpp"
if ! "$cxx" -std=c++23 -Wall -Wextra -Werror -fsyntax-only -I"$include" "$work/umbrella.cpp"; then
  echo "FAIL: #include <clarid/clarid.hpp> does not compile"
  status=1
fi

# An older standard meets one error that names C++23, and the compile stops there: no
# template error from inside a header after it.
if "$older_cxx" -std=c++20 -fsyntax-only -I"$include" "$work/umbrella.cpp" 2>"$work/older.err"; then
  echo "FAIL: #include <clarid/clarid.hpp> compiles as C++20"
  status=1
elif ! grep -m1 'error:' "$work/older.err" | grep -q -F 'clarid needs C++23' ||
    (($(grep -c 'error:' "$work/older.err") != 2)); then
  echo "FAIL: as C++20, #include <clarid/clarid.hpp> does not stop at one error naming C++23:"
  head -20 "$work/older.err"
  status=1
fi
((status == 0)) || exit 1

# Every file the headers pulled in: ours from the prefix, the rest owned by the packages of
# the C++ standard library, the C library and the kernel headers.
real_include=$(realpath "$include")
cat "$work"/*.d | tr -s ' \\' '\n\n' | grep '^/' | xargs -r realpath -ms | LC_ALL=C sort -u |
  grep -v -e "^$real_include/" -e "^$work/" >"$work/outside" || true
mapfile -t standard_packages < <(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' \
  'libstdc++-*-dev' 'libgcc-*-dev' libc6-dev linux-libc-dev 2>/dev/null | awk '/^ii/ {print $2}')
dpkg-query -L "${standard_packages[@]}" | xargs -r realpath -ms | LC_ALL=C sort -u >"$work/standard"
LC_ALL=C comm -23 "$work/outside" "$work/standard" >"$work/foreign"
if [[ -s $work/foreign ]]; then
  echo "FAIL: the headers reach $(wc -l <"$work/foreign") files beyond the standard library, for example:"
  head -5 "$work/foreign" | xargs dpkg -S 2>&1 || true
  status=1
fi
((status == 0)) && echo "headers: ${#headers[@]} public headers compile alone and show only the standard library"
exit $status
