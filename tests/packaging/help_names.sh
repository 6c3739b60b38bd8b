#!/usr/bin/env bash
# Prints the names the program's help screens show, one "kind name" a line:
#   command NAME / alias NAME COMMAND / global OPTION / push OPTION / watch OPTION /
#   verb NOUN VERB / verb-option NOUN/VERB OPTION
# so that the manual page and the completions can be checked against the program itself.
# Usage: help_names.sh PROGRAM
set -euo pipefail
program=$1
# "     version, v  Shows the version" in COMMANDS:; "   --help, -h     show help" in
# GLOBAL OPTIONS:; "   --priority value, -p value  Set ..." in the OPTIONS: of push and watch.
"$program" --help | awk '
  /^[A-Z ]+:$/ { section = $0; next }
  section == "COMMANDS:" && NF {
    split($0, columns, /  +/); n = split(columns[2], names, /, /)
    print "command", names[1]; for (i = 2; i <= n; i++) print "alias", names[i], names[1]
  }
  section == "GLOBAL OPTIONS:" && NF {
    split($0, columns, /  +/); n = split(columns[2], names, /, /)
    for (i = 1; i <= n; i++) print "global", names[i]
  }'
for command in push watch; do
  "$program" help "$command" | awk -v command="$command" '
    /^[A-Z ]+:$/ { section = $0; next }
    section == "OPTIONS:" && NF {
      split($0, columns, /  +/); n = split(columns[2], names, /, /)
      for (i = 1; i <= n; i++) { sub(/ value$/, "", names[i]); print command, names[i] }
    }'
done
# A noun's help lists its verbs under COMMANDS:, the first word of each row; each verb's
# help its options.
for noun in $("$program" --help | awk '/^[A-Z ]+:$/ { section = $0; next }
    section == "COMMANDS:" && NF { sub(/,.*/, "", $1); print $1 }'); do
  [[ $noun == help ]] && continue
  for verb in $("$program" help "$noun" | awk '/^[A-Z ]+:$/ { section = $0; next }
      !NF { section = "" } section == "COMMANDS:" && NF { print $1 }'); do
    echo "verb $noun $verb"
    "$program" help "$noun" "$verb" | awk -v at="$noun/$verb" '
      /^[A-Z ]+:$/ { section = $0; next }
      section == "OPTIONS:" && NF {
        split($0, columns, /  +/); n = split(columns[2], names, /, /)
        for (i = 1; i <= n; i++) { sub(/ value$/, "", names[i]); print "verb-option", at, names[i] }
      }'
  done
done
