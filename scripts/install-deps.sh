#!/usr/bin/env bash
# The one list of Debian packages that clarid needs, in groups; the arguments name the
# groups to install (all of them without arguments):
#   build  building and installing the program and the library (make, make install)
#   test   the tests (nginx and tinyproxy for the real-peer group), the benchmarks'
#          compilation, the sanitizer, fuzz and memcheck runs
#   bench  the side-by-side figures of make bench
#   demo   make demo
#   package  make package
#   lint   make lint and clang-format
# Idempotent: installs only what is missing, and refreshes the package lists only then.
# Usage: install-deps.sh [GROUP...]
set -euo pipefail

declare -A groups
groups[build]="build-essential cmake pkg-config git gzip
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev libssl-dev libexpat1-dev
  ca-certificates"
groups[test]="libgtest-dev libgmock-dev googletest libbenchmark-dev openssl tinyproxy
  nginx-light libnginx-mod-http-echo
  python3 bash-completion zsh fish man-db bsdextrautils dpkg-dev
  valgrind clang-16 libclang-rt-16-dev doxygen lintian devscripts systemd"
groups[bench]="nginx-light curl wrk golang-go time valgrind strace python3 openssl"
groups[demo]="curl python3"
# dpkg-buildpackage and what debian/control's Build-Depends add to the build group
# (the test group has the rest of them, for a build that runs the unit tests); mandoc
# checks the packed manual page.
groups[package]="dpkg-dev debhelper doxygen mandoc"
# make docs; the test group has it too, as make test renders the reference once.
groups[docs]="doxygen"
groups[lint]="clang libclang-rt-14-dev clang-format clang-tidy-14"

wanted=("$@")
if [ ${#wanted[@]} -eq 0 ]; then wanted=(build test bench demo package docs lint); fi

packages=()
for group in "${wanted[@]}"; do
  if [ -z "${groups[$group]+set}" ]; then
    echo "install-deps.sh: no group '$group' (groups: ${!groups[*]})" >&2
    exit 2
  fi
  # shellcheck disable=SC2206
  packages+=(${groups[$group]})
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0
# One name once, however many groups list it.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
