# bash completion for velmora: its commands, options, power states, files,
# and the ports that `velmora ports` lists.

_velmora()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
    -p | --port)
        local ports
        ports="auto $(velmora ports 2>/dev/null | cut -d' ' -f1)"
        mapfile -t COMPREPLY < <(compgen -W "$ports" -- "$cur")
        return
        ;;
    --timeout)
        return
        ;;
    esac

    local command='' word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in
        ports | identify | select | power | selftest | upload | repair)
            command=$word
            break
            ;;
        esac
    done

    if [[ $cur == -* ]]; then
        local options="-p --port --all -j --json -q --quiet -v --verbose --trace -h --help --version"
        [[ $command == upload ]] && options+=" --no-search --wait --timeout --no-verify"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    case $command in
    "") mapfile -t COMPREPLY < <(compgen -W "ports identify select power selftest upload repair" -- "$cur") ;;
    power) mapfile -t COMPREPLY < <(compgen -W "on off" -- "$cur") ;;
    upload | repair) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    esac
}
complete -F _velmora velmora
