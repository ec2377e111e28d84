# bash completion for zumbrel-convert                                  -*- shell-script -*-

_zumbrel_convert() {
    local cur prev words cword
    _init_completion -s || return

    case $prev in
        --settings)
            _filedir ini
            return
            ;;
        --output)
            _filedir
            return
            ;;
        --render)
            _filedir '@(bmp|png)'
            return
            ;;
        --channels)
            COMPREPLY=($(compgen -W 'rgb r g b rg rb gb none' -- "$cur"))
            return
            ;;
        --width | --palette | --zen-palette | --tone | --area)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--settings --width --zenkaku --no-zenkaku --reverse
            --no-reverse --palette --zen-palette --channels --tone --auto-tone --area
            --sort-palette --trim --utf8 --output --render --help --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir '@(bmp|dib|jpg|jpeg|jpe|jfif|gif|ico|png)'
} &&
    complete -F _zumbrel_convert zumbrel-convert

# ex: filetype=sh
