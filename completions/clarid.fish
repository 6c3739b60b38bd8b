# fish completion for clarid: commands with their aliases, the options of each command,
# and a command name after `help`.

set -l clarid_commands init version v config push p help h

complete -c clarid -f
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -s h -l help -d 'show help'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -s v -l version -d 'print the version'

complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a init -d 'Initializes the Clarid-CLI'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a version -d 'Shows the version (alias v)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a config -d 'Shows the config'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a push -d 'Pushes a message (alias p)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a help -d 'Shows a list of commands or help for one command (alias h)'

set -l push_condition "__fish_seen_subcommand_from push p"
complete -c clarid -n $push_condition -s p -l priority -x -d 'Set the priority'
complete -c clarid -n $push_condition -s t -l title -x -d 'Set the title (empty for app name)'
complete -c clarid -n $push_condition -l token -x -d 'Override the app token'
complete -c clarid -n $push_condition -l url -x -d 'Override the Clarid URL'
complete -c clarid -n $push_condition -s q -l quiet -d 'Do not output anything (on success)'
complete -c clarid -n $push_condition -l retry -x -d 'Times to retry a failed connection or a 502/503/504 answer'

complete -c clarid -n "__fish_seen_subcommand_from init version v config push p" -s h -l help -d 'show help'
complete -c clarid -n "__fish_seen_subcommand_from help h" -a 'init version config push help'
