#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `make install PREFIX=...` does (stripped),
# and checks what lands where: program, library with its soname, the public headers and
# no others, the CMake package with its version rules, the pkg-config file naming the
# prefix, the manual page, the completions; and that nothing installed carries debugging
# information.
# The prefix then serves the other packaging tests.
# Usage: install_test.sh BUILD_DIR PREFIX LIBDIR shared|static SOURCE_DIR
set -uo pipefail
build=$1
prefix=$2
libdir=$3
kind=$4
source=$5
source "$(dirname "$0")/common.sh"

rm -rf "$prefix"
log=$work/log
if ! cmake --install "$build" --prefix "$prefix" --strip >"$log" 2>&1; then
  cat "$log"
  echo "FAIL: cmake --install failed"
  exit 1
fi

expected=(
  bin/clarid
  include/clarid/clarid.hpp
  "$libdir/cmake/clarid/claridConfig.cmake"
  "$libdir/cmake/clarid/claridConfigVersion.cmake"
  "$libdir/cmake/clarid/claridTargets.cmake"
  "$libdir/pkgconfig/clarid.pc"
  "$libdir/clarid/clarid-tls.so"
  share/man/man1/clarid.1.gz
  share/bash-completion/completions/clarid
  share/zsh/site-functions/_clarid
  share/fish/vendor_completions.d/clarid.fish
  lib/systemd/user/clarid-watch.service
  share/doc/clarid/examples/hooks/desktop-notify
)
if [[ $kind == shared ]]; then
  expected+=("$libdir/libclarid.so.2.0.0" "$libdir/libclarid.so.2" "$libdir/libclarid.so")
  unexpected=("$libdir/libclarid.a")
else
  expected+=("$libdir/libclarid.a")
  unexpected=("$libdir/libclarid.so")
fi
# Below any prefix but /usr, zsh looks in site-functions; vendor-completions is Debian's.
unexpected+=(share/zsh/vendor-completions/_clarid)
for path in "${expected[@]}"; do
  [[ -e $prefix/$path ]] || fail "$path is not installed"
done
for path in "${unexpected[@]}"; do
  [[ -e $prefix/$path ]] && fail "$path is installed by a $kind build"
done
[[ -x $prefix/bin/clarid ]] || fail "bin/clarid is not executable"

if [[ $kind == shared ]]; then
  [[ $(readlink "$prefix/$libdir/libclarid.so") == libclarid.so.2 ]] ||
    fail "libclarid.so does not point to libclarid.so.2"
  [[ $(readlink "$prefix/$libdir/libclarid.so.2") == libclarid.so.2.0.0 ]] ||
    fail "libclarid.so.2 does not point to libclarid.so.2.0.0"
  soname=$(readelf -d "$prefix/$libdir/libclarid.so.2.0.0" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [[ $soname == libclarid.so.2 ]] || fail "the library's soname is '$soname', not libclarid.so.2"
  # The installed program must load the installed library, not the one in the build tree.
  loaded=$(ldd "$prefix/bin/clarid" | awk '$1 == "libclarid.so.2" {print $3}')
  [[ $(realpath -m "$loaded") == $(realpath "$prefix/$libdir/libclarid.so.2") ]] ||
    fail "the installed program loads libclarid.so.2 from '$loaded'"
fi
# Stripped as make install strips: the program and shared objects of their symbols, a
# static library of its debugging sections.
for binary in bin/clarid "$libdir/clarid/clarid-tls.so" "$libdir/libclarid.so.2.0.0" "$libdir/libclarid.a"; do
  [[ -e $prefix/$binary ]] || continue
  readelf -S -W "$prefix/$binary" 2>/dev/null | grep -q -E ' \.debug_[a-z]+ ' &&
    fail "$binary is installed with debugging information"
done
first_line=$("$prefix/bin/clarid" version 2>&1 | head -1)
[[ $first_line == "Version:   1.2.0" ]] || fail "the installed program prints '$first_line'"

# The public headers and no others: the list pinned beside this test, which is what
# include/clarid of the source tree holds; the internal/ folders of src/ stay behind.
pinned=$(dirname "$0")/installed_headers.txt
diff "$pinned" <(cd "$prefix/include" && find clarid -type f | LC_ALL=C sort) ||
  fail "the installed headers differ from $pinned (< pinned, > installed)"
diff <(grep -v -x clarid/clarid.hpp "$pinned") <(cd "$source/include" && find clarid -type f | LC_ALL=C sort) ||
  fail "include/clarid of the source tree differs from $pinned (< pinned, > source)"
while read -r header; do
  [[ $header == clarid/clarid.hpp ]] && continue
  grep -q -x -F "#include <$header>" "$prefix/include/clarid/clarid.hpp" ||
    fail "clarid/clarid.hpp does not include $header"
done <"$pinned"
if grep -r -l -E '#include "(core|model|restclient)/' "$prefix/include" >"$log"; then
  fail "installed headers include ours by a path that a user's own header could answer: $(head -3 "$log")"
fi

# pkg-config: our file, wherever the prefix is.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[[ $(pkg-config --modversion clarid) == 1.2.0 ]] || fail "pkg-config gives another version"
for flag in $(pkg-config --cflags-only-I clarid) $(pkg-config --libs-only-L clarid); do
  dir=$(realpath -m "${flag:2}")
  case $dir in
    "$(realpath "$prefix")/include" | "$(realpath "$prefix")/$libdir") ;;
    *) fail "pkg-config names $dir, outside the prefix" ;;
  esac
done
pkg-config --libs clarid | grep -q -w -- -lclarid || fail "pkg-config --libs lacks -lclarid"
# The prefix as it is, not a path relative to the file: pkg-config recognises the
# system's folders only in that form (a /usr install then prints -lclarid alone).
grep -q -x -F "prefix=$prefix" "$prefix/$libdir/pkgconfig/clarid.pc" ||
  fail "clarid.pc does not name its prefix plainly: $(grep '^prefix=' "$prefix/$libdir/pkgconfig/clarid.pc")"

# The CMake package accepts the versions of its major release, no older minor ones.
version_build=$work/version_build
if ! cmake -S "$(dirname "$0")/version_check" -B "$version_build" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$log" 2>&1; then
  cat "$log"
  fail "the CMake package's version rules"
fi

# A static library's package finds its Boost: any release from 1.81 on.
if [[ $kind == static ]]; then
  rm -rf "$version_build"
  if ! cmake -S "$(dirname "$0")/boost_release" -B "$version_build" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$log" 2>&1; then
    cat "$log"
    fail "the CMake package does not take a later Boost release"
  fi
fi

((failures == 0)) || { echo "$failures problem(s) with the installed tree"; exit 1; }
echo "install: the $kind build installs completely into $prefix"
