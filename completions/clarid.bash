# bash completion for clarid                                    -*- shell-script -*-
#
# Completes the command names, the options of each command, a program after
# `watch --exec` and, after `help`, the name of a command. Aliases (v, p, h) are understood where a command stands; the names
# offered are the full ones, so that "clarid p<TAB>" becomes "clarid push".

# The verbs of a noun (`clarid app list`), then the options of the verb; the callers'
# cur, prev, words and cword are in scope.
_clarid_noun() {
  local noun=$1 noun_at=$2
  local -A verbs=(
    [app]="list create update delete image"
    [client]="list create update delete"
    [message]="list delete"
    [user]="list me create update delete password"
    [server]="version"
  )
  if ((cword == noun_at + 1)); then
    mapfile -t COMPREPLY < <(compgen -W "${verbs[$noun]} help" -- "$cur")
    return
  fi
  local verb=${words[noun_at + 1]} options
  case $noun/$verb in
    app/list | app/image) options="--json --show-tokens" ;;
    app/create) options="--description --json" ;;
    app/update) options="--name --description --json --show-tokens" ;;
    client/list) options="--json --show-tokens" ;;
    client/create) options="--save --json" ;;
    client/update) options="--name --json --show-tokens" ;;
    message/list) options="--app --limit --since --all --json" ;;
    message/delete) options="--app --all --yes -y" ;;
    user/list | user/me) options="--json" ;;
    user/create) options="--admin --password-stdin --json" ;;
    user/update) options="--name --admin --json" ;;
    user/password) options="--password-stdin" ;;
    server/version) options="--json --url" ;;
    *) options="" ;;
  esac
  [[ $noun == server ]] || options+=" --url --token --user"
  case $prev in
    --url | --token | --user | --name | --description | --app | --limit | --since) return ;;
    --admin) [[ $verb == update ]] && mapfile -t COMPREPLY < <(compgen -W "true false" -- "$cur") && return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --help -h" -- "$cur")
  elif [[ $noun/$verb == app/image ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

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

  local commands="init version config push watch app client message user server help"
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
        --priority | -p | --title | -t | --token | --url | --retry | --extras) return ;;
        --extras-file)
          mapfile -t COMPREPLY < <(compgen -f -- "$cur")
          return
          ;;
      esac
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W \
          "--priority -p --title -t --token --url --quiet -q --retry --extras --extras-file --json --help -h" \
          -- "$cur")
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
    app | client | message | user | server)
      _clarid_noun "$command" "$command_at"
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
