# fish completion for velmora: its commands, options, power states, files,
# and the ports that `velmora ports` lists.

set -l commands ports identify select power selftest upload repair
complete -c velmora -f
complete -c velmora -n "not __fish_seen_subcommand_from $commands" -a "$commands"
complete -c velmora -s p -l port -x -a "auto (velmora ports 2>/dev/null | string split -f1 ' ')" -d 'the port to use'
complete -c velmora -l all -d 'with auto: every port where the adapter answers'
complete -c velmora -s q -l quiet -d 'print only the results and the errors'
complete -c velmora -s v -l verbose -d "also print each exchange's steps"
complete -c velmora -s j -l json -d 'print one JSON object per event'
complete -c velmora -l trace -d 'write every byte on the port to standard error'
complete -c velmora -s h -l help -d 'print the help'
complete -c velmora -l version -d 'print the version'
complete -c velmora -n "__fish_seen_subcommand_from upload" -l no-search -d 'do not look for the adapter first'
complete -c velmora -n "__fish_seen_subcommand_from upload" -l wait -d 'wait for the bootloader prompt before connecting'
complete -c velmora -n "__fish_seen_subcommand_from upload" -l timeout -x -d 'cancel when the bootloader has not answered in time'
complete -c velmora -n "__fish_seen_subcommand_from upload" -l no-verify -d 'do not look for the adapter after the upload'
complete -c velmora -n "__fish_seen_subcommand_from power" -a "on off"
complete -c velmora -n "__fish_seen_subcommand_from upload repair" -F
