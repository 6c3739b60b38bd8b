#!/usr/bin/env bash
# Makes the Debian packages as Debian builds them: `dpkg-buildpackage -us -uc -b` in a
# clean copy of the source tree (debian/rules does the rest), so `make package` and an
# archive's builder run the same build. dpkg-buildpackage writes its results beside the
# tree it builds, so the copy lies in OUT_DIR/source and the .deb files are moved to
# OUT_DIR/debs (the -dbgsym packages to OUT_DIR/dbgsym). DEB_BUILD_OPTIONS passes on (`make package` sets nocheck: the tests are
# make test's job).
# Usage: debian-packages.sh OUT_DIR JOBS
set -euo pipefail
source=$(realpath "$(dirname "$0")/..")
out=$1
jobs=$2
umask 022

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
mkdir -p "$out"
out=$(realpath "$out")
copy=$out/source/clarid-${version%-*}
rm -rf "$out/source" "$out/debs" "$out/dbgsym"
mkdir -p "$copy" "$out/debs"

# The tree as git has it, with the changes not yet committed and without what git
# ignores (build folders); outside a git checkout, everything but build folders.
cd "$source"
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$source" ]]; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
    done | tar --null -T - -cf - | tar -xf - -C "$copy"
else
  tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$copy"
fi

# debian/rules is a makefile of its own: nothing of the make that called this script
# (its variables, its job server) may reach it.
(cd "$copy" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKEOVERRIDES \
  DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log"
  echo "debian-packages: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
# The debugging symbols (the -dbgsym packages) apart from the three.
mkdir -p "$out/dbgsym"
mv "$out/source/"*-dbgsym_*.deb "$out/dbgsym/" 2>/dev/null || true
mv "$out/source/"*.deb "$out/debs/"
for deb in "$out/debs/"*.deb; do echo "debian-packages: $deb"; done
