#!/usr/bin/env bash
# Makes the Debian binary packages of debian/control from a build configured for /usr,
# one install component each, with the tools Debian's own packages are made with: each
# component is installed into the package's tree, its binaries stripped, the copyright
# and the changelog put in its documentation folder, the shared library registered
# (shlibs, ldconfig trigger), the dependencies read from the binaries (dpkg-shlibdeps),
# the control file written (dpkg-gencontrol) and the tree packed (dpkg-deb).
# The build target `deb` runs it (see cmake/package.cmake).
# Usage: debian-packages.sh SOURCE_DIR BUILD_DIR OUT_DIR PROJECT_VERSION PREFIX COMPONENT=PACKAGE...
set -euo pipefail
source=$(realpath "$1")
build=$(realpath "$2")
out=$3
project_version=$4
prefix=$5
shift 5
umask 022

fail() {
  echo "debian-packages: $*" >&2
  exit 1
}
[[ $prefix == /usr ]] ||
  fail "the build is configured for $prefix; packages need -DCMAKE_INSTALL_PREFIX=/usr (make package does it)"
changelog=$source/debian/changelog
version=$(dpkg-parsechangelog -l "$changelog" -S Version)
[[ ${version%-*} == "$project_version" ]] ||
  fail "debian/changelog ends at $version while the project is at $project_version: add an entry"
# Every time stamp in the packages is the changelog's, so two builds give the same bytes.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$changelog" -S Timestamp)}
export SOURCE_DATE_EPOCH

# dpkg-shlibdeps and dpkg-gencontrol work in a folder with debian/ in it, the packages'
# trees as debian/PACKAGE.
work=$build/debian-staging
rm -rf "$work"
mkdir -p "$work/debian" "$out"
out=$(realpath "$out")
cp "$source/debian/control" "$work/debian/control"
cd "$work"

is_elf() { [[ $(head -c 4 "$1" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]]; }
soname_of() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }

packages=()
own_libraries=()
for pair in "$@"; do
  component=${pair%%=*}
  package=${pair#*=}
  packages+=("$package")
  tree=debian/$package
  DESTDIR=$work/$tree cmake --install "$build" --component "$component" >/dev/null
  [[ -n $(find "$tree" -type f -print -quit 2>/dev/null) ]] ||
    fail "the component $component installs nothing (is the library built shared?)"
  mkdir -p "$tree/DEBIAN"

  doc=$tree/usr/share/doc/$package
  install -D -m 644 "$source/debian/copyright" "$doc/copyright"
  gzip -9n -c "$changelog" >"$doc/changelog.Debian.gz"

  # Stripped as Debian strips: shared objects of every symbol others need not see, the
  # program of its symbols, static archives of debugging sections only.
  : >"$tree/DEBIAN/shlibs"
  while IFS= read -r -d '' file; do
    if [[ $file == *.a ]]; then
      strip --strip-debug --remove-section=.comment --remove-section=.note \
        --enable-deterministic-archives "$file"
      continue
    fi
    is_elf "$file" || continue
    case $file in
      *.so | *.so.*)
        strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
        soname=$(soname_of "$file")
        # libclarid.so.1 -> "libclarid 1 libclarid1 (>= 1.2.0)"
        if [[ $soname =~ ^(.*)\.so\.([0-9]+)$ ]]; then
          echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $package (>= ${version%-*})" >>"$tree/DEBIAN/shlibs"
        fi
        ;;
      *) strip --remove-section=.comment --remove-section=.note "$file" ;;
    esac
  done < <(find "$tree/usr" -type f -print0)
  if [[ -s $tree/DEBIAN/shlibs ]]; then
    chmod 644 "$tree/DEBIAN/shlibs"
    own_libraries+=("-x$package")
    # ldconfig runs once, when dpkg is done, instead of from a maintainer script.
    echo "activate-noawait ldconfig" >"$tree/DEBIAN/triggers"
  else
    rm "$tree/DEBIAN/shlibs"
  fi
done

for package in "${packages[@]}"; do
  tree=debian/$package
  binaries=()
  while IFS= read -r -d '' file; do
    is_elf "$file" && binaries+=("$file")
  done < <(find "$tree/usr" -type f ! -name '*.a' -print0)
  substvars=debian/$package.substvars
  : >"$substvars"
  if ((${#binaries[@]} > 0)); then
    # Our own library is named in debian/control with the exact version instead.
    dpkg-shlibdeps -T"$substvars" "${own_libraries[@]}" "${binaries[@]}"
  fi
  dpkg-gencontrol -p"$package" -l"$changelog" -T"$substvars" -P"$tree" -fdebian/files
  (cd "$tree" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 -r md5sum) >"$tree/DEBIAN/md5sums"
  chmod 644 "$tree/DEBIAN/"*
  dpkg-deb --root-owner-group -b "$tree" "$out" >/dev/null
done
for package in "${packages[@]}"; do
  echo "debian-packages: $out/${package}_${version}_$(dpkg --print-architecture).deb"
done
