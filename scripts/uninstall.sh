#!/usr/bin/env bash
# Removes the files that an install listed in its manifest (one absolute path a line),
# then the folders of clarid's own among their parents (include/clarid and the folders
# below it, lib/.../cmake/clarid) once they are empty. Folders that other software shares
# (bin, share/man/man1, the completion folders) stay, even when empty.
# Usage: uninstall.sh MANIFEST
set -euo pipefail
manifest=$1
if [[ ! -f $manifest ]]; then
  echo "uninstall: $manifest not found (nothing was installed with make install)" >&2
  exit 1
fi

removed=0
declare -A parents
while IFS= read -r path || [[ -n $path ]]; do  # the last line has no line feed
  [[ -z $path ]] && continue
  if [[ -e $path || -L $path ]]; then
    rm -f -- "$path"
    removed=$((removed + 1))
  fi
  parents[$(dirname -- "$path")]=1
done <"$manifest"

# Deepest first, so that include/clarid/model goes before include/clarid.
while IFS= read -r dir; do
  [[ -z $dir ]] && continue
  # Only clarid's own folders, matched with their parent, so that a prefix whose path
  # happens to hold a folder named clarid (/opt/clarid) is not taken for one of them.
  while [[ $dir =~ /(include/clarid(/.*)?|doc/clarid(/.*)?|cmake/clarid|lib[^/]*(/[^/]+)?/clarid)$ ]]; do
    rmdir -- "$dir" 2>/dev/null || break
    dir=$(dirname -- "$dir")
  done
done < <(printf '%s\n' "${!parents[@]}" | awk '{ print gsub("/", "/"), $0 }' | sort -rn | cut -d' ' -f2-)
echo "uninstall: removed $removed file(s) listed in $manifest"
