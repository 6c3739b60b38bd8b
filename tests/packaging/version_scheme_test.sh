#!/usr/bin/env bash
# The version scheme of the packaged library: the file libclarid.so.X.Y.Z carries the
# ABI's version, its soname libclarid.so.X (ELF SONAME) and the package libclarid<X> its
# major, so two ABIs can be told apart by their names. The package's upstream version is
# the project's, P.Q.R, and so is the CMake package's: a program that asks for P.W
# compiles when W <= Q, and every other major is refused.
# Usage: version_scheme_test.sh DEBS_DIR
set -uo pipefail
debs=$1
source "$(dirname "$0")/common.sh"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
shopt -s nullglob
library_debs=("$debs"/libclarid[0-9]*_*.deb)
dev_debs=("$debs"/libclarid-dev_*.deb)
((${#library_debs[@]} == 1 && ${#dev_debs[@]} == 1)) || { echo "FAIL: no library and -dev package in $debs"; exit 1; }
dpkg-deb -x "${library_debs[0]}" "$work"
dpkg-deb -x "${dev_debs[0]}" "$work"
lib=$work/usr/lib/$multiarch

real=$(find "$lib" -maxdepth 1 -type f -name 'libclarid.so.*' -printf '%f\n')
[[ $real =~ ^libclarid\.so\.([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "FAIL: the library's file is '$real'"; exit 1; }
abi=${BASH_REMATCH[1]}
soname=$(readelf -d "$lib/$real" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[[ $soname == "libclarid.so.$abi" ]] || fail "$real has the soname '$soname', not libclarid.so.$abi"
[[ $(readlink "$lib/libclarid.so.$abi") == "$real" ]] || fail "libclarid.so.$abi does not point to $real"
[[ $(readlink "$lib/libclarid.so") == "libclarid.so.$abi" ]] || fail "libclarid.so does not point to libclarid.so.$abi"
package=$(dpkg-deb -f "${library_debs[0]}" Package)
[[ $package == "libclarid$abi" ]] || fail "the library's package is $package, not libclarid$abi"
upstream=$(dpkg-deb -f "${library_debs[0]}" Version)
upstream=${upstream%-*}
[[ $upstream =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "FAIL: the package's version is '$upstream'"; exit 1; }
major=${BASH_REMATCH[1]}
minor=${BASH_REMATCH[2]}
patch=${BASH_REMATCH[3]}

# The CMake package's version file, asked as find_package(clarid VERSION) asks it.
version_file=$lib/cmake/clarid/claridConfigVersion.cmake
[[ -f $version_file ]] || { echo "FAIL: no $version_file"; exit 1; }
cases=("$major.0:accepted" "$major.$minor:accepted" "$major.$minor.$patch:accepted"
       "$major.$((minor + 1)):refused" "$((major + 1)).0:refused")
((major > 0)) && cases+=("$((major - 1)).$minor:refused")
for case in "${cases[@]}"; do
  requested=${case%%:*}
  expected=${case#*:}
  cat >"$work/ask.cmake" <<ASK
set(PACKAGE_FIND_NAME clarid)
set(PACKAGE_FIND_VERSION $requested)
string(REPLACE "." ";" parts $requested)
list(LENGTH parts PACKAGE_FIND_VERSION_COUNT)
list(APPEND parts 0 0)
list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
list(GET parts 2 PACKAGE_FIND_VERSION_PATCH)
include("$version_file")
if(PACKAGE_VERSION_UNSUITABLE OR NOT PACKAGE_VERSION_COMPATIBLE)
  message("refused \${PACKAGE_VERSION}")
else()
  message("accepted \${PACKAGE_VERSION}")
endif()
ASK
  answer=$(cmake -P "$work/ask.cmake" 2>&1)
  [[ $answer == "$expected $major.$minor.$patch" ]] ||
    fail "find_package(clarid $requested) against $real: '$answer', expected $expected"
done

((failures == 0)) || { echo "$failures problem(s) with the version scheme"; exit 1; }
echo "version scheme: $real, soname $soname, package $package $upstream, CMake: same major $major, up to $major.$minor.$patch"
