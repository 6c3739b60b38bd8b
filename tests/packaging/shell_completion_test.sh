#!/usr/bin/env bash
# The zsh or fish completion as that shell loads it from an installed prefix: with only
# the prefix's completion folder in the shell's search path (zsh's fpath, fish's
# fish_complete_path) and the installed program on PATH, TAB after each line must offer
# the right candidates, and those of the program's own help.
# Usage: shell_completion_test.sh zsh|fish PREFIX PROGRAM
set -uo pipefail
shell=$1
prefix=$2
program=$3
here=$(dirname "$0")
command -v "$shell" >/dev/null || { echo "FAIL: $shell is not installed"; exit 1; }
source "$here/common.sh"
# Neither the user's files nor the shells' history and caches are read or written.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export PATH=$prefix/bin:$PATH LC_ALL=C.UTF-8

case $shell in
  zsh)
    dir=$prefix/share/zsh/site-functions
    [[ -f $dir/_clarid ]] || { echo "FAIL: no _clarid in $dir"; exit 1; }
    complete_lines() { timeout 60 zsh -f "$here/zsh_complete.zsh" "$dir" "$@"; }
    ;;
  fish)
    dir=$prefix/share/fish/vendor_completions.d
    [[ -f $dir/clarid.fish ]] || { echo "FAIL: no clarid.fish in $dir"; exit 1; }
    complete_lines() {
      local line
      for line in "$@"; do
        printf '%s|%s\n' "$line" "$(FISH_LINE=$line timeout 20 fish --no-config -c \
          "set fish_complete_path '$dir'; complete -C \"\$FISH_LINE\"" | cut -f1 | paste -sd ' ' -)"
      done
    }
    ;;
  *)
    echo "unknown shell $shell"
    exit 2
    ;;
esac

# Below /usr/local the same folder is one that the shell searches as it starts: zsh's
# own fpath; fish's path made from the data folders of XDG_DATA_DIRS, set here to the
# folders that the XDG rules name when it is unset (fish alone knows only its own).
folder=/usr/local/${dir#"$prefix"/}
case $shell in
  zsh) searched=$(zsh -f -c 'print -l -- $fpath') ;;
  fish) searched=$(XDG_DATA_DIRS=/usr/local/share:/usr/share fish -c 'printf "%s\n" $fish_complete_path') ;;
esac
grep -q -x -F -- "$folder" <<<"$searched" ||
  { echo "FAIL: $shell does not search $folder, where an install below /usr/local puts clarid's file"; exit 1; }

# Prints "LINE|candidates", the candidates sorted, for each LINE.
candidates() {
  complete_lines "$@" | while IFS='|' read -r line got; do
    # shellcheck disable=SC2086
    printf '%s|%s\n' "$line" "$(printf '%s\n' $got | LC_ALL=C sort -u | paste -sd ' ' -)"
  done
}

check() {
  local -a lines=() wanted=()
  local line expected got
  while IFS='|' read -r line expected _; do
    [[ -z $line ]] && continue
    lines+=("$line")
    wanted+=("$expected")
  done
  local i=0
  while IFS='|' read -r line got; do
    if [[ $line != "${lines[i]}" || $got != "${wanted[i]}" ]]; then
      echo "FAIL: $shell: '${lines[i]}<TAB>' offered [$got], expected [${wanted[i]}]"
      failures=$((failures + 1))
    fi
    i=$((i + 1))
  done < <(candidates "${lines[@]}")
  ((i == ${#lines[@]})) || { echo "FAIL: $shell answered $i of ${#lines[@]} lines"; failures=$((failures + 1)); }
}

check < <(awk -F'|' -v shell="$shell" '$1 !~ /^#/ && ($3 == "" || index(" " $3 " ", " " shell " "))' \
  "$here/completion_cases.txt")

# The names the program's help shows: every command, the options of push after each of
# its names, the options of watch.
names=$(bash "$here/help_names.sh" "$program") || { echo "cannot read the program's help"; exit 1; }
sorted() { LC_ALL=C sort -u | paste -sd ' ' -; }
commands=$(awk '$1 == "command" {print $2}' <<<"$names" | sorted)
push_options=$( (awk '$1 == "push" {print $2}' <<<"$names"; echo --help; echo -h) | sorted)
watch_options=$( (awk '$1 == "watch" {print $2}' <<<"$names"; echo --help; echo -h) | sorted)
[[ -n $commands && -n $push_options ]] || { echo "the program's help shows no names"; exit 1; }
# In this shell, not a pipeline's subshell, so that the failures are counted.
check < <(
  echo "clarid |$commands"
  for word in push $(awk '$1 == "alias" && $3 == "push" {print $2}' <<<"$names"); do
    echo "clarid $word -|$push_options"
  done
  echo "clarid watch -|$watch_options"
)

((failures == 0)) || { echo "$failures $shell completion case(s) failed"; exit 1; }
echo "$shell completion: all cases pass"
