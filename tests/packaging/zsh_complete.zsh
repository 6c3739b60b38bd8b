# Types each LINE into an interactive zsh on a pseudo-terminal (zpty), presses TAB at its
# end and prints "LINE|candidates", the candidates as compadd received them. Only DIR is
# added to fpath, and every wait is bounded.
# Usage: zsh -f zsh_complete.zsh DIR LINE...
zmodload zsh/zpty || { print -u2 "zsh has no zpty module"; exit 2; }
dir=$1
shift
local out chunk line l i
local -a found

# Reads the shell's output until the end mark appears (at most about ten seconds).
awaitMark() {
  out=''
  for i in {1..400}; do
    if zpty -r -t z chunk; then
      out+=$chunk
      [[ $out == *'<done>'* ]] && return 0
    else
      sleep 0.025
    fi
  done
  return 1
}
# The mark is printed by a command whose echo does not show it ("<do""ne>").
mark='print -r -- "<do""ne>"'

zpty z zsh -f -i
zpty -w z "PS1=''; fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
# compadd prints each candidate it is given, behind a tag, then adds it as usual.
zpty -w z 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits
  builtin compadd -A hits "$@"
  local hit; for hit in $hits; do print -r -- "<c>$hit"; done
}'
zpty -w z "bindkey '^I' complete-word; $mark"
awaitMark || { print -u2 "zsh did not start"; zpty -d z; exit 2; }

for line in "$@"; do
  zpty -w -n z "$line"$'\t'
  zpty -w z $'\C-u'"$mark"
  if ! awaitMark; then
    print -r -- "$line|<no answer>"
    continue
  fi
  found=()
  for l in ${(f)out//$'\r'/$'\n'}; do [[ $l == *'<c>'* ]] && found+=("${l##*<c>}"); done
  print -r -- "$line|${(j: :)found}"
done
zpty -d z
