#!/usr/bin/env bash
# Checks the Debian packages that `make package` made, as an archive's tools would:
# lintian without errors or warnings, hardening-check on the program and the library,
# which file lies in which package (and nothing outside /usr), the manual page through
# mandoc's and man-db's checks, the dependencies between
# the three and those read from the binaries, and the library's registration (shlibs,
# ldconfig trigger).
# Usage: deb_test.sh DEBS_DIR
set -uo pipefail
debs=$1
source "$(dirname "$0")/common.sh"

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
shopt -s nullglob
files=("$debs"/*.deb)
declare -A deb_of
for deb in "${files[@]}"; do deb_of[$(dpkg-deb -f "$deb" Package)]=$deb; done
library=""
for package in "${!deb_of[@]}"; do [[ $package =~ ^libclarid[0-9]+$ ]] && library=$package; done
for package in clarid libclarid-dev "$library"; do
  [[ -n $package && -n ${deb_of[$package]:-} ]] || { echo "FAIL: no package ${package:-libclarid<N>} in $debs: ${files[*]}"; exit 1; }
done
((${#files[@]} == 3)) || fail "expected three packages, found: ${files[*]}"
version=$(dpkg-deb -f "${deb_of[clarid]}" Version)
for package in "${!deb_of[@]}"; do
  [[ $(basename "${deb_of[$package]}") == "${package}_${version}_$arch.deb" ]] ||
    fail "$package is in $(basename "${deb_of[$package]}")"
done

# --- lintian: errors and warnings fail, pedantic and informational tags are listed ----
lintian --pedantic --display-info "${files[@]}" >"$work/lintian" 2>&1
status=$?
grep -E '^[EW]: ' "$work/lintian" | sed 's/^/FAIL: lintian: /'
failures=$((failures + $(grep -c -E '^[EW]: ' "$work/lintian")))
# 0: nothing to say, 1: tags at the level it fails on; anything else is its own fault.
if ((status > 1)) || grep -q -v -E '^[EWIPNX]: |^running with root' "$work/lintian"; then
  cat "$work/lintian"
  fail "lintian did not run through"
fi

# --- hardening of the packed binaries ---------------------------------------------------
for package in clarid "$library"; do dpkg-deb -x "${deb_of[$package]}" "$work/tree"; done
program=$work/tree/usr/bin/clarid
shared=$(find "$work/tree/usr/lib/$multiarch" -maxdepth 1 -type f -name 'libclarid.so.*')
# Debian 12's C start files (crti.o, Scrt1.o) carry no control-flow-protection property,
# so the linker drops it from every program and library built there, its own too: that
# check is left out. (The code is compiled with -fcf-protection all the same.)
hardening-check --nocfprotection "$shared" >"$work/hardening" 2>&1 ||
  { cat "$work/hardening"; fail "hardening-check on the library"; }
# Every fortifiable call the program makes itself has sizes the compiler proves in
# bounds or cannot know, so no checked variant is there to find.
hardening-check --nocfprotection --nofortify "$program" >"$work/hardening" 2>&1 ||
  { cat "$work/hardening"; fail "hardening-check on the program"; }
for binary in "$program" "$shared"; do
  readelf -S -W "$binary" | grep -q -E ' \.(symtab|debug_[a-z]+) ' && fail "$(basename "$binary") is not stripped"
done

# --- which file lies in which package ---------------------------------------------------
# The first rule that a file matches must name the package holding it; a file that no
# rule matches (anything outside these places, outside /usr too) belongs nowhere.
# PKG stands for the package at hand (its documentation folder).
rules=(
  "clarid:usr/bin/clarid"
  "clarid:usr/share/man/man1/clarid\.1\.gz"
  "clarid:usr/share/(bash-completion/completions/clarid|zsh/.*/_clarid|fish/.*/clarid\.fish)"
  "clarid:usr/lib/systemd/user/clarid[a-z-]*\.service"
  "clarid:usr/share/doc/clarid/(README\.md(\.gz)?|examples/.+)"
  "$library:usr/lib/$multiarch/libclarid\.so\.[0-9]+(\.[0-9]+){2}"
  "$library:usr/lib/$multiarch/libclarid\.so\.[0-9]+"
  "$library:usr/lib/$multiarch/clarid/clarid-tls\.so"
  "libclarid-dev:usr/lib/$multiarch/libclarid\.so"
  "libclarid-dev:usr/include/clarid/.+\.hpp"
  "libclarid-dev:usr/lib/$multiarch/cmake/clarid/clarid[A-Za-z-]*\.cmake"
  "libclarid-dev:usr/lib/$multiarch/pkgconfig/clarid\.pc"
  "libclarid-dev:usr/share/doc/libclarid-dev/(examples|html)/.+"
  "libclarid-dev:usr/share/doc-base/libclarid-dev\..+"
  "PKG:usr/share/doc/PKG/(copyright|changelog\.Debian\.gz)"
)
# What each package must hold at least; the library's package is named by its soname's
# number, the ABI's major.
abi_major=${library#libclarid}
required=(
  clarid:usr/bin/clarid clarid:usr/share/man/man1/clarid.1.gz
  "clarid:usr/share/bash-completion/completions/clarid"
  "$library:usr/lib/$multiarch/libclarid.so.$abi_major"
  "$library:usr/lib/$multiarch/clarid/clarid-tls.so"
  "libclarid-dev:usr/lib/$multiarch/libclarid.so" libclarid-dev:usr/include/clarid/clarid.hpp
  "libclarid-dev:usr/lib/$multiarch/cmake/clarid/claridConfig.cmake"
  "libclarid-dev:usr/lib/$multiarch/cmake/clarid/claridConfigVersion.cmake"
  "libclarid-dev:usr/lib/$multiarch/pkgconfig/clarid.pc"
  clarid:usr/share/doc/clarid/README.md.gz
  libclarid-dev:usr/share/doc/libclarid-dev/examples/push_and_list/main.cpp
  libclarid-dev:usr/share/doc/libclarid-dev/examples/app_with_image/CMakeLists.txt
  libclarid-dev:usr/share/doc/libclarid-dev/html/index.html
)
for package in clarid libclarid-dev "$library"; do
  # "mode owner/group size date time ./path [-> target]"; directories end in "/".
  dpkg-deb -c "${deb_of[$package]}" | awk '$1 !~ /^d/ {print $2, substr($6, 3)}' >"$work/$package.contents"
  while read -r owner path; do
    [[ $owner == root/root ]] || fail "$package: $path belongs to $owner"
    owner_rule=""
    for rule in "${rules[@]}"; do
      pattern=${rule#*:}
      rule_package=${rule%%:*}
      [[ $rule_package == PKG ]] && rule_package=$package
      pattern=${pattern//PKG/$package}
      if [[ $path =~ ^($pattern)$ ]]; then owner_rule=$rule_package; break; fi
    done
    [[ $owner_rule == "$package" ]] || fail "$package holds $path, which belongs in ${owner_rule:-no package}"
  done <"$work/$package.contents"
  for path in "usr/share/doc/$package/copyright" "usr/share/doc/$package/changelog.Debian.gz"; do
    grep -q -x -F "root/root $path" "$work/$package.contents" || fail "$package lacks $path"
  done
done
for entry in "${required[@]}"; do
  package=${entry%%:*}
  path=${entry#*:}
  grep -q -x -F "root/root $path" "$work/$package.contents" || fail "$package lacks $path"
done

# --- the manual page as packed, through the linters of man pages ------------------------
page=$work/tree/usr/share/man/man1/clarid.1.gz
if ! mandoc -Tlint -W warning "$page" >"$work/mandoc" 2>&1 || [[ -s $work/mandoc ]]; then
  fail "mandoc -Tlint warns about the manual page: $(cat "$work/mandoc")"
fi
[[ $(lexgrog "$page" 2>&1) == *'"clarid - '* ]] || fail "lexgrog finds no NAME line: $(lexgrog "$page" 2>&1)"

# --- what each package declares ---------------------------------------------------------
relations() { dpkg-deb -f "${deb_of[$1]}" "$2" | tr ',' '\n' | sed 's/^ *//'; }
relations clarid Depends | grep -q -x -F "$library (= $version)" ||
  fail "clarid does not depend on $library (= $version): $(relations clarid Depends | paste -sd,)"
relations libclarid-dev Depends | grep -q -x -F "$library (= $version)" ||
  fail "libclarid-dev does not depend on $library (= $version)"
for package in clarid "$library"; do
  relations "$package" Recommends | grep -q -x ca-certificates || fail "$package does not recommend ca-certificates"
done
# The library's own dependencies come from its binaries: the C and C++ runtimes, Boost's
# JSON library, expat, and OpenSSL for the TLS module (Boost.URL is compiled in).
for needed in libc6 'libstdc\+\+6' libssl3 'libboost-json[0-9.]*' libexpat1; do
  relations "$library" Depends | grep -q -E "^$needed( |$)" || fail "$library does not depend on $needed"
done
dpkg-deb --ctrl-tarfile "${deb_of[$library]}" | tar -x -C "$work" ./shlibs ./triggers 2>/dev/null
grep -q -x "libclarid $abi_major $library (>= ${version%-*})" "$work/shlibs" 2>/dev/null ||
  fail "$library's shlibs: $(cat "$work/shlibs" 2>/dev/null)"
grep -q -x 'activate-noawait ldconfig' "$work/triggers" 2>/dev/null || fail "$library has no ldconfig trigger"
for package in "${!deb_of[@]}"; do
  dpkg-deb --ctrl-tarfile "${deb_of[$package]}" | tar -t | grep -E '/(pre|post)(inst|rm)$' |
    sed "s/^/FAIL: $package has the maintainer script /" && failures=$((failures + 1))
done

((failures == 0)) || { echo "$failures problem(s) with the Debian packages"; exit 1; }
echo "deb: ${!deb_of[*]} $version: lintian clean, hardened, split as Debian splits libraries"
grep -E '^[IP]: ' "$work/lintian" | sed 's/^/  lintian /'
