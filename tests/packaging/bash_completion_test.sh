#!/usr/bin/env bash
# The bash completion as bash loads it on demand from an installed prefix: the file
# must lie where bash-completion looks for "clarid", and offer the right candidates.
# Usage: bash_completion_test.sh PREFIX PROGRAM
set -uo pipefail
prefix=$1
program=$2
here=$(dirname "$0")
framework=/usr/share/bash-completion/bash_completion
[[ -r $framework ]] || { echo "bash-completion is not installed ($framework)"; exit 1; }

# Only the prefix's share folder is searched, so a completion installed elsewhere on the
# machine cannot stand in for ours.
export XDG_DATA_DIRS=$prefix/share BASH_COMPLETION_USER_DIR=/nonexistent
# shellcheck disable=SC1090
source "$framework"
__load_completion clarid || { echo "no completion for clarid found below $prefix/share"; exit 1; }
complete -p clarid | grep -q -- '-F _clarid' || { echo "clarid is not completed by _clarid"; exit 1; }

# Completes LINE as if TAB were pressed at its end and prints the sorted candidates.
candidates() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _clarid clarid "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' -
}

failures=0
while IFS='|' read -r line expected shells; do
  [[ -z $line || $line == "#"* ]] && continue
  [[ -z $shells || " $shells " == *" bash "* ]] || continue
  got=$(candidates "$line")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line<TAB>' offered [$got], expected [$expected]"
    failures=$((failures + 1))
  fi
done <"$here/completion_cases.txt"

# The names the program's help shows: every command is offered first, every alias of
# push leads to the options of push, and watch offers its options.
names=$(bash "$here/help_names.sh" "$program") || { echo "cannot read the program's help"; exit 1; }
commands=$(awk '$1 == "command" {print $2}' <<<"$names" | LC_ALL=C sort | paste -sd ' ' -)
push_options=$( (awk '$1 == "push" {print $2}' <<<"$names"; echo --help; echo -h) |
  LC_ALL=C sort | paste -sd ' ' -)
[[ -n $commands && -n $push_options ]] || { echo "the program's help shows no names"; exit 1; }
got=$(candidates "clarid ")
[[ $got == "$commands" ]] || { echo "FAIL: commands offered [$got], the program has [$commands]"; failures=$((failures + 1)); }
for word in push $(awk '$1 == "alias" && $3 == "push" {print $2}' <<<"$names"); do
  got=$(candidates "clarid $word -")
  if [[ $got != "$push_options" ]]; then
    echo "FAIL: 'clarid $word -<TAB>' offered [$got], the program has [$push_options]"
    failures=$((failures + 1))
  fi
done

watch_options=$( (awk '$1 == "watch" {print $2}' <<<"$names"; echo --help; echo -h) |
  LC_ALL=C sort | paste -sd ' ' -)
got=$(candidates "clarid watch -")
[[ $got == "$watch_options" ]] || { echo "FAIL: 'clarid watch -<TAB>' offered [$got], the program has [$watch_options]"; failures=$((failures + 1)); }

# Each noun offers its verbs (and help), each verb the options its help shows.
for noun in $(awk '$1 == "verb" {print $2}' <<<"$names" | sort -u); do
  verbs=$( (awk -v noun="$noun" '$1 == "verb" && $2 == noun {print $3}' <<<"$names"; echo help) |
    LC_ALL=C sort | paste -sd ' ' -)
  got=$(candidates "clarid $noun ")
  [[ $got == "$verbs" ]] || { echo "FAIL: 'clarid $noun <TAB>' offered [$got], the program has [$verbs]"; failures=$((failures + 1)); }
  for verb in $(awk -v noun="$noun" '$1 == "verb" && $2 == noun {print $3}' <<<"$names"); do
    options=$( (awk -v at="$noun/$verb" '$1 == "verb-option" && $2 == at {print $3}' <<<"$names"; echo --help; echo -h) |
      LC_ALL=C sort | paste -sd ' ' -)
    got=$(candidates "clarid $noun $verb -")
    [[ $got == "$options" ]] || { echo "FAIL: 'clarid $noun $verb -<TAB>' offered [$got], the program has [$options]"; failures=$((failures + 1)); }
  done
done

if ((failures > 0)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
echo "bash completion: all cases pass"
