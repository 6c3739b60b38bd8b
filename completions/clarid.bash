# bash completion for clarid                                    -*- shell-script -*-
#
# Completes the command names, the options of each command, a program after
# `watch --exec` and, after `help`, the name of a command. Aliases (v, p, h) are understood where a command stands; the names
# offered are the full ones, so that "clarid p<TAB>" becomes "clarid push".

_clarid() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion -s || return
  else
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
  fi

  local commands="init version config push watch help"
  local global_options="--help -h --version -v"

  # The command is the first word after the global options.
  local i command="" command_at=0
  for ((i = 1; i < cword; i++)); do
    if [[ ${words[i]} != -* ]]; then
      command=${words[i]}
      command_at=$i
      break
    fi
  done

  case $command in
    "")
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$global_options" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
      fi
      ;;
    push | p)
      # After "--" every word is part of the message.
      for ((i = command_at + 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return
      done
      case $prev in
        --priority | -p | --title | -t | --token | --url | --retry) return ;;
      esac
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W \
          "--priority -p --title -t --token --url --quiet -q --retry --help -h" -- "$cur")
      fi
      ;;
    watch)
      # After "--" the words are the program's arguments.
      for ((i = command_at + 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && return
      done
      case $prev in
        --exec)
          mapfile -t COMPREPLY < <(compgen -c -- "$cur")
          return
          ;;
        --url | --token | --priority | -p | --app | --exec-timeout | --since) return ;;
        --state)
          mapfile -t COMPREPLY < <(compgen -f -- "$cur")
          return
          ;;
      esac
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W \
          "--url --token --json --priority -p --app --exec --exec-timeout --state --since --poll --help -h" -- "$cur")
      fi
      ;;
    help | h)
      if ((cword == command_at + 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
      fi
      ;;
    init | version | v | config)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--help -h" -- "$cur")
      fi
      ;;
  esac
} && complete -F _clarid clarid

# ex: filetype=sh
