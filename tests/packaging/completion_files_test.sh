#!/usr/bin/env bash
# The zsh and fish completions name every command, alias and option of push and watch that the
# program's help shows, each in its shell's own syntax.
# Usage: completion_files_test.sh PREFIX PROGRAM
set -uo pipefail
prefix=$1
program=$2
here=$(dirname "$0")
zsh_file=$prefix/share/zsh/site-functions/_clarid
fish_file=$prefix/share/fish/vendor_completions.d/clarid.fish
source "$here/common.sh"
for file in "$zsh_file" "$fish_file"; do
  [[ -f $file ]] || { echo "FAIL: $file is not installed"; exit 1; }
done
head -1 "$zsh_file" | grep -q -x '#compdef clarid' || fail "$zsh_file does not start with '#compdef clarid'"

names=$(bash "$here/help_names.sh" "$program") || { echo "cannot read the program's help"; exit 1; }
[[ -n $names ]] || { echo "the program's help shows no names"; exit 1; }
while read -r kind name command; do
  case $kind in
    command)
      grep -q -E "^ +'$name:" "$zsh_file" || fail "zsh does not offer the command $name"
      grep -q -E -- "-a $name( |\$)" "$fish_file" || fail "fish does not offer the command $name"
      ;;
    alias)
      # zsh: the alias is a case pattern beside its command; fish: a seen subcommand.
      grep -q -E "(^|[ |])$command\|$name[|)]" "$zsh_file" || fail "zsh does not know the alias $name"
      grep -q -E "clarid_commands .*\b$command $name\b" "$fish_file" ||
        fail "fish does not know the alias $name"
      ;;
    push | watch)
      # zsh: the option's spec in the branch of its command, up to the next ";;".
      sed -n "/^ *$kind[|)]/,/;;/p" "$zsh_file" | grep -q -F -- "$name" ||
        fail "zsh does not offer $name for $kind"
      if [[ $name == --* ]]; then flag="-l ${name#--}"; else flag="-s ${name#-}"; fi
      grep -q -E -- "${kind}_condition .*$flag( |\$)" "$fish_file" || fail "fish does not offer $name for $kind"
      ;;
    verb)
      grep -q -F "'$command:" "$zsh_file" || fail "zsh does not offer $name $command"
      grep -q -E "(${name}_verbs .*\b$command\b|-a $command )" "$fish_file" ||
        fail "fish does not offer $name $command"
      ;;
    verb-option)
      grep -q -F -- "$command" "$zsh_file" || fail "zsh does not offer $command for $name"
      if [[ $command == --* ]]; then flag="-l ${command#--}"; else flag="-s ${command#-}"; fi
      grep -q -E -- "$flag( |\$)" "$fish_file" || fail "fish does not offer $command for $name"
      ;;
  esac
done <<<"$names"
((failures == 0)) || { echo "$failures problem(s) with the zsh and fish completions"; exit 1; }
echo "zsh and fish completions: every command, alias and option of push and watch is there"
