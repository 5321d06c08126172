# bash completion for gearspan-cli
_gearspan_cli()
{
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        -f|--format)
            mapfile -t COMPREPLY < <(compgen -W 'text csv tsv json' -- "$cur")
            return ;;
        --input-format)
            mapfile -t COMPREPLY < <(compgen -W 'csv tsv' -- "$cur")
            return ;;
        --batch)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
        -z|--teeth|-m|--module|-a|--pressure-angle|-b|--helix-angle|-x|--profile-shift|--decimal-separator)
            return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-z --teeth -m --module -a --pressure-angle
            -b --helix-angle -x --profile-shift -f --format --batch --input-format
            --decimal-separator -h --help --version' -- "$cur")
    fi
}
complete -F _gearspan_cli gearspan-cli
