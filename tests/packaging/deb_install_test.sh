#!/usr/bin/env bash
# Installs the three Debian packages with dpkg, uses them, and purges them again:
# `clarid push` of the installed program against the loopback test server, the example
# built against libclarid-dev with find_package and run, pkg-config's answer (and, in
# /usr itself, the README's g++ line), then `dpkg --purge`, after which none of their
# files may be left.
#   private: into a dpkg root of its own (dpkg --root), the installed files reached
#            through their paths there; needs no privileges and changes nothing else.
#   system:  the real `dpkg -i` into /usr, as root and only under CI (CI=true): on a
#            developer's machine it would replace whatever clarid is installed there.
#            Skipped, with the reason, otherwise.
# Usage: deb_install_test.sh private|system DEBS_DIR TESTSERVER EXAMPLE_DIR CXX README
set -uo pipefail
mode=$1
debs=$(realpath "$2")
testserver=$3
example=$4
cxx=$5
readme=$6
here=$(dirname "$(realpath "$0")")
skip() { echo "SKIPPED: $*"; exit 77; }
source "$here/common.sh"
server_pid=""
installed=()

shopt -s nullglob
files=("$debs"/*.deb)
((${#files[@]} == 3)) || { echo "FAIL: expected three packages in $debs: ${files[*]}"; exit 1; }
packages=()
for deb in "${files[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

case $mode in
  private)
    root=$work/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    # The private root has none of the packages the three depend on (libc, OpenSSL,
    # Boost): they are this machine's, which the program then loads from /.
    dpkg_cmd=(dpkg --root="$root" --log=/dev/null --force-depends --force-not-root)
    ;;
  system)
    (($(id -u) == 0)) || skip "not root: the real dpkg -i needs root (the private install test covers the rest)"
    [[ ${CI:-} == true ]] ||
      skip "outside CI: the real dpkg -i would change /usr of this machine (run with CI=true to do it)"
    for package in "${packages[@]}"; do
      dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q ' installed$' &&
        skip "$package is already installed here; the test would purge it"
    done
    root=""
    dpkg_cmd=(dpkg --force-confnew)
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
prefix=$root/usr

before_cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  # A failure half-way must not leave the packages on the machine.
  ((${#installed[@]} > 0)) && "${dpkg_cmd[@]}" --purge "${installed[@]}" >/dev/null 2>&1
}

if ! "${dpkg_cmd[@]}" -i "${files[@]}" >"$work/dpkg.log" 2>&1; then
  cat "$work/dpkg.log"
  installed=("${packages[@]}")
  echo "FAIL: dpkg -i of ${packages[*]}"
  exit 1
fi
installed=("${packages[@]}")
for package in "${packages[@]}"; do
  status=$(dpkg-query ${root:+--admindir="$root/var/lib/dpkg"} -W -f '${Status}' "$package")
  [[ $status == "install ok installed" ]] || fail "$package is '$status' after dpkg -i"
  dpkg-query ${root:+--admindir="$root/var/lib/dpkg"} -L "$package" >>"$work/listed"
done

# --- the installed program --------------------------------------------------------------
program=$prefix/bin/clarid
[[ -n $root ]] && export LD_LIBRARY_PATH=$prefix/lib/$multiarch
loaded=$(ldd "$program" | awk '$1 ~ /^libclarid\.so\./ {print $3}')
[[ -n $loaded && $(realpath "$loaded") == $(realpath "$prefix/lib/$multiarch")/* ]] ||
  fail "the installed program loads libclarid from '$loaded'"
first_line=$("$program" version 2>&1 | head -1)
[[ $first_line == "Version:   $(dpkg-deb -f "${files[0]}" Version | sed 's/-[^-]*$//')" ]] ||
  fail "the installed program prints '$first_line'"

source "$here/testserver.sh"
start_testserver "$testserver" "$work/server.out"
text="pushed by the packaged program $$"
mkdir -p "$work/home"
if ! HOME=$work/home "$program" push --url "http://$address" --token "$token" -t Packaged "$text" \
    >"$work/push.out" 2>&1; then
  cat "$work/push.out"
  fail "clarid push of the installed program failed"
fi
curl -s -u admin:admin "http://$address/message" >"$work/stored" 2>&1
grep -q -F "$text" "$work/stored" || fail "the server did not store the pushed message: $(head -c 300 "$work/stored")"

# --- the example, built against libclarid-dev -------------------------------------------
bash "$here/example_test.sh" cmake "$prefix" "lib/$multiarch" shared "$example" "$testserver" "$cxx" \
  >"$work/example.out" 2>&1 || { cat "$work/example.out"; fail "the example against the installed packages"; }
# pkg-config as Debian's own .pc files answer: below /usr nothing but the library.
# (Its words, without the blank it ends with.)
read -r -a words < <(PKG_CONFIG_PATH=$prefix/lib/$multiarch/pkgconfig pkg-config --cflags --libs clarid 2>&1)
flags=${words[*]}
[[ $flags == "-lclarid" ]] || fail "pkg-config --cflags --libs clarid prints '$flags', not -lclarid"
# Installed into /usr itself, the README's g++ line builds the example as it is written.
if [[ $mode == system ]]; then
  bash "$here/example_test.sh" pkgconfig /usr "lib/$multiarch" shared "$example" "$testserver" "$cxx" "$readme" \
    >"$work/example.out" 2>&1 || { cat "$work/example.out"; fail "the README's pkg-config line against the packages"; }
fi

# --- purge: nothing of the packages is left ---------------------------------------------
if ! "${dpkg_cmd[@]}" --purge "${packages[@]}" >"$work/purge.log" 2>&1; then
  cat "$work/purge.log"
  fail "dpkg --purge"
fi
installed=()
while read -r path; do
  [[ -z $path || $path == /. ]] && continue
  # Directories that other packages share (/usr/share/doc, /usr/lib/<arch>) stay.
  if [[ -e $root$path || -L $root$path ]] && ! [[ -d $root$path && ! -L $root$path ]]; then
    fail "$path is left after the purge"
  fi
done <"$work/listed"
for package in "${packages[@]}"; do
  [[ -d $root/usr/share/doc/$package ]] && fail "/usr/share/doc/$package is left after the purge"
  dpkg-query ${root:+--admindir="$root/var/lib/dpkg"} -W -f '${Status}' "$package" 2>/dev/null |
    grep -q ' installed$' && fail "$package is still installed"
done
if [[ -n $root ]]; then
  left=$(cd "$root" && find . -mindepth 1 ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*' \
    ! -path ./var/lib ! -path ./var)
  [[ -z $left ]] || fail "left in the private root after the purge: $left"
fi

((failures == 0)) || { echo "$failures problem(s) installing the Debian packages ($mode)"; exit 1; }
echo "deb install ($mode): ${packages[*]} installed, clarid push and the example worked, purged without a trace"
