#!/usr/bin/env bash
# make uninstall takes back exactly what the install put in place: installs the build
# into a fresh prefix beside files of other software, removes it with the manifest as
# make uninstall does, and expects the others' files, and nothing else, to be left.
# Usage: uninstall_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
source=$2
source "$(dirname "$0")/common.sh"
# A prefix whose path holds a folder named clarid, as /opt/clarid would.
prefix=$work/clarid/prefix

# Files of other software in the folders that the install shares with them.
others=(bin/other share/man/man1/other.1.gz include/other.h share/zsh/site-functions/_other)
for file in "${others[@]}"; do
  mkdir -p "$(dirname "$prefix/$file")"
  echo other >"$prefix/$file"
done

if ! cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
cp "$build/install_manifest.txt" "$work/manifest"
[[ -x $prefix/bin/clarid ]] || fail "the install put no program in place"
if ! bash "$source/scripts/uninstall.sh" "$work/manifest" >"$work/log" 2>&1; then
  cat "$work/log"
  fail "uninstall.sh failed"
fi

left=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' "${others[@]}" | LC_ALL=C sort)
[[ $left == "$expected" ]] || fail "after uninstalling, the prefix holds [$(echo $left)], not [$(echo $expected)]"
# The folders of clarid's own go with its files.
clarid_dirs=$(cd "$prefix" && find . -type d -name clarid | sed 's|^\./||')
[[ -z $clarid_dirs ]] || fail "folders of clarid's own are left: $clarid_dirs"
# Shared folders stay, also those the uninstall emptied (no other file lies there).
for shared in bin share/bash-completion/completions share/fish/vendor_completions.d; do
  [[ -d $prefix/$shared ]] || fail "the shared folder $shared was removed"
done

((failures == 0)) || exit 1
echo "uninstall: every installed file removed, the others' files kept"
