# fish completion for clarid: commands with their aliases, the options of each command,
# and a command name after `help`.

set -l clarid_commands init version v config push p watch help h

complete -c clarid -f
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -s h -l help -d 'show help'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -s v -l version -d 'print the version'

complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a init -d 'Initializes the Clarid-CLI'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a version -d 'Shows the version (alias v)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a config -d 'Shows the config'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a push -d 'Pushes a message (alias p)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a watch -d 'Shows each new message as it arrives'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a help -d 'Shows a list of commands or help for one command (alias h)'

set -l push_condition "__fish_seen_subcommand_from push p"
complete -c clarid -n $push_condition -s p -l priority -x -d 'Set the priority'
complete -c clarid -n $push_condition -s t -l title -x -d 'Set the title (empty for app name)'
complete -c clarid -n $push_condition -l token -x -d 'Override the app token'
complete -c clarid -n $push_condition -l url -x -d 'Override the Clarid URL'
complete -c clarid -n $push_condition -s q -l quiet -d 'Do not output anything (on success)'
complete -c clarid -n $push_condition -l retry -x -d 'Times to retry a failed connection or a 502/503/504 answer'

set -l watch_condition "__fish_seen_subcommand_from watch"
complete -c clarid -n $watch_condition -l url -x -d 'Override the Clarid URL (or CLARID_URL)'
complete -c clarid -n $watch_condition -l token -x -d 'The client token (or CLARID_CLIENT_TOKEN, else clientToken of the config)'
complete -c clarid -n $watch_condition -l json -d 'Print each message as one line of JSON'
complete -c clarid -n $watch_condition -s p -l priority -x -d 'Show only messages of at least this priority'
complete -c clarid -n $watch_condition -l app -x -d 'Show only the messages of this app, 0 for all'
complete -c clarid -n $watch_condition -l exec -x -a '(__fish_complete_command)' -d 'Run this program for each message (no shell)'
complete -c clarid -n $watch_condition -l exec-timeout -x -d 'Stop the program after this many seconds'
complete -c clarid -n $watch_condition -l state -r -F -d 'Keep the last message'"'"'s id in this file, show what came since'
complete -c clarid -n $watch_condition -l since -x -a 'all 30m 2h 1d' -d 'Show first the messages since an id, 30m, 2h, 1d or all'
complete -c clarid -n $watch_condition -l poll -d 'Show what --since or --state select, then exit'

complete -c clarid -n "__fish_seen_subcommand_from init version v config push p watch" -s h -l help -d 'show help'
complete -c clarid -n "__fish_seen_subcommand_from help h" -a 'init version config push watch help'
