#!/usr/bin/env bash
# Packs the installed tree with the project's CPack settings into a .deb and checks what
# the package holds (dpkg-deb -c) and declares (dpkg-deb -f): every file below /usr where
# Debian and the shells look for it, nothing elsewhere, and dependencies read from the
# binaries. The files come from the install test's prefix rather than from a fresh
# install, so that the test never builds anything while other tests run.
# Usage: deb_test.sh BUILD_DIR PREFIX LIBDIR shared|static RUNTIME_LINKAGE
# RUNTIME_LINKAGE is static when the program carries Boost, OpenSSL and the C++ runtime
# inside it, shared when it uses the system's copies.
set -uo pipefail
build=$1
prefix=$2
libdir=$3
kind=$4
runtime_linkage=${5:-shared}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The prefix was installed for /usr/local; an install for /usr puts zsh's file in
# Debian's vendor-completions instead of site-functions, and so does the copy packed here.
tree=$work/tree
cp -a "$prefix" "$tree"
mkdir -p "$tree/share/zsh/vendor-completions"
mv "$tree/share/zsh/site-functions/_clarid" "$tree/share/zsh/vendor-completions/"
rmdir "$tree/share/zsh/site-functions"
cat >"$work/config.cmake" <<CONFIG
include("$build/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "$tree;\${CPACK_PACKAGING_INSTALL_PREFIX}")
set(CPACK_PACKAGE_DIRECTORY "$work")
CONFIG
if ! cpack --config "$work/config.cmake" >"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
debs=("$work"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}
[[ $(basename "$deb") == clarid_1.2.0_*.deb ]] || fail "the package is named $(basename "$deb")"

# "mode owner/group size date time ./path", directories ending in "/".
dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$work/contents"
mode_of() { awk -v path="./$1" '$2 == path {print $1}' "$work/contents"; }
expected=(
  usr/bin/clarid:-rwxr-xr-x
  usr/share/man/man1/clarid.1.gz:-rw-r--r--
  usr/share/bash-completion/completions/clarid:-rw-r--r--
  usr/share/zsh/vendor-completions/_clarid:-rw-r--r--
  usr/share/fish/vendor_completions.d/clarid.fish:-rw-r--r--
  usr/include/clarid/clarid.hpp:-rw-r--r--
  usr/include/clarid/restclient/clarid/factory.hpp:-rw-r--r--
  "usr/$libdir/cmake/clarid/claridConfig.cmake:-rw-r--r--"
  "usr/$libdir/cmake/clarid/claridConfigVersion.cmake:-rw-r--r--"
  "usr/$libdir/pkgconfig/clarid.pc:-rw-r--r--"
)
if [[ $kind == shared ]]; then
  expected+=("usr/$libdir/libclarid.so.1.2.0:-rw-r--r--" "usr/$libdir/libclarid.so.0:lrwxrwxrwx"
             "usr/$libdir/libclarid.so:lrwxrwxrwx")
else
  expected+=("usr/$libdir/libclarid.a:-rw-r--r--")
fi
for entry in "${expected[@]}"; do
  path=${entry%%:*}
  mode=${entry#*:}
  got=$(mode_of "$path")
  [[ $got == "$mode" ]] || fail "./$path: ${got:-missing}, expected $mode"
done
outside=$(awk '$2 !~ /^\.\/(usr\/.*)?$/ {print $2}' "$work/contents")
[[ -z $outside ]] || fail "files outside /usr: $outside"
grep -q -F -- "$(realpath "$prefix")" "$work/contents" && fail "the install prefix leaked into the paths"

control() { dpkg-deb -f "$deb" "$1"; }
[[ $(control Package) == clarid ]] || fail "Package: $(control Package)"
[[ $(control Version) == 1.2.0 ]] || fail "Version: $(control Version)"
[[ $(control Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(control Architecture)"
[[ -n $(control Maintainer) ]] || fail "no Maintainer"
depends=$(control Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
required=(libc6)
[[ $runtime_linkage == shared ]] && required+=(libstdc++6 libssl3)
for library in "${required[@]}"; do
  grep -q -x -F "$library" <<<"$depended" || fail "Depends lacks $library: [$depends]"
done
if [[ $kind == shared ]]; then
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs 2>/dev/null | grep -q '^libclarid 0 clarid' ||
    fail "the package declares no shlibs entry for libclarid.so.0"
fi

((failures == 0)) || { echo "$failures problem(s) with the Debian package"; exit 1; }
echo "deb: $(basename "$deb") holds the $kind build below /usr; Depends: $depends"
