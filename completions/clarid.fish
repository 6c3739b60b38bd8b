# fish completion for clarid: commands with their aliases, the options of each command,
# and a command name after `help`.

set -l clarid_commands init version v config push p watch app client message user server help h

complete -c clarid -f
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -s h -l help -d 'show help'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -s v -l version -d 'print the version'

complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a init -d 'Initializes the Clarid-CLI'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a version -d 'Shows the version (alias v)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a config -d 'Shows the config'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a push -d 'Pushes a message (alias p)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a watch -d 'Shows each new message as it arrives'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a app -d 'Lists, creates, changes and deletes applications (the senders of messages)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a client -d 'Lists, creates, renames and deletes clients (the receivers of messages)'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a message -d 'Lists and deletes the stored messages'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a user -d 'Lists, creates, changes and deletes users; sets your password'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a server -d 'Shows what the server says of itself'
complete -c clarid -n "not __fish_seen_subcommand_from $clarid_commands" -a help -d 'Shows a list of commands or help for one command (alias h)'

set -l push_condition "__fish_seen_subcommand_from push p"
complete -c clarid -n $push_condition -s p -l priority -x -d 'Set the priority'
complete -c clarid -n $push_condition -s t -l title -x -d 'Set the title (empty for app name)'
complete -c clarid -n $push_condition -l token -x -d 'Override the app token'
complete -c clarid -n $push_condition -l url -x -d 'Override the Clarid URL'
complete -c clarid -n $push_condition -s q -l quiet -d 'Do not output anything (on success)'
complete -c clarid -n $push_condition -l retry -x -d 'Times to retry a failed connection or a 408/429/502/503/504 answer'
complete -c clarid -n $push_condition -l extras -x -d "Send this JSON object as the message's extras"
complete -c clarid -n $push_condition -l extras-file -r -F -d 'Send the JSON object in this file as the extras'
complete -c clarid -n $push_condition -l json -d 'Print the created message as JSON, with its id'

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
complete -c clarid -n "__fish_seen_subcommand_from help h" -a 'init version config push watch app client message user server help'

# The nouns: their verbs first, then the verb's options.
set -l app_verbs list create update delete image
set -l client_verbs list create update delete
set -l message_verbs list delete
set -l user_verbs list me create update delete password
complete -c clarid -n "__fish_seen_subcommand_from app; and not __fish_seen_subcommand_from $app_verbs" -a "$app_verbs"
complete -c clarid -n "__fish_seen_subcommand_from client; and not __fish_seen_subcommand_from $client_verbs" -a "$client_verbs"
complete -c clarid -n "__fish_seen_subcommand_from message; and not __fish_seen_subcommand_from $message_verbs" -a "$message_verbs"
complete -c clarid -n "__fish_seen_subcommand_from user; and not __fish_seen_subcommand_from $user_verbs" -a "$user_verbs"
complete -c clarid -n "__fish_seen_subcommand_from server; and not __fish_seen_subcommand_from version" -a version -d "Shows the server's version"
set -l api_condition "__fish_seen_subcommand_from app client message user server"
complete -c clarid -n $api_condition -l url -x -d 'Override the Clarid URL (or CLARID_URL)'
complete -c clarid -n "__fish_seen_subcommand_from app client message user" -l token -x -d 'A client token (or CLARID_CLIENT_TOKEN)'
complete -c clarid -n "__fish_seen_subcommand_from app client message user" -l user -x -d 'A user name (or CLARID_USER)'
complete -c clarid -n $api_condition -l json -d 'Print the records as one JSON document'
complete -c clarid -n $api_condition -s h -l help -d 'show help'
complete -c clarid -n "__fish_seen_subcommand_from app client; and __fish_seen_subcommand_from list update image" -l show-tokens -d 'Show the tokens in full'
complete -c clarid -n "__fish_seen_subcommand_from app client user; and __fish_seen_subcommand_from update" -l name -x -d 'The new name'
complete -c clarid -n "__fish_seen_subcommand_from app; and __fish_seen_subcommand_from create update" -l description -x -d "The application's description"
complete -c clarid -n "__fish_seen_subcommand_from app; and __fish_seen_subcommand_from image" -F
complete -c clarid -n "__fish_seen_subcommand_from client; and __fish_seen_subcommand_from create" -l save -d 'Keep the token in the configuration file, for watch'
complete -c clarid -n "__fish_seen_subcommand_from message" -l app -x -d 'The application'
complete -c clarid -n "__fish_seen_subcommand_from message; and __fish_seen_subcommand_from list" -l limit -x -d 'At most this many messages a page'
complete -c clarid -n "__fish_seen_subcommand_from message; and __fish_seen_subcommand_from list" -l since -x -d 'Only the messages older than this id'
complete -c clarid -n "__fish_seen_subcommand_from message" -l all -d 'Every page, or every message'
complete -c clarid -n "__fish_seen_subcommand_from message; and __fish_seen_subcommand_from delete" -s y -l yes -d 'Delete more than one without asking'
complete -c clarid -n "__fish_seen_subcommand_from user; and __fish_seen_subcommand_from create" -l admin -d 'Make the user an administrator'
complete -c clarid -n "__fish_seen_subcommand_from user; and __fish_seen_subcommand_from update" -l admin -x -a 'true false' -d 'An administrator or not'
complete -c clarid -n "__fish_seen_subcommand_from user; and __fish_seen_subcommand_from create password" -l password-stdin -d 'Read the new password from standard input'
