# bash completion for zumbrel-convert                                  -*- shell-script -*-

_zumbrel_convert() {
    local cur prev words cword
    _init_completion -s || return

    case $prev in
        --settings)
            _filedir ini
            return
            ;;
        --output | -o)
            _filedir
            return
            ;;
        --output-dir)
            _filedir -d
            return
            ;;
        --render)
            _filedir '@(bmp|png)'
            return
            ;;
        --jobs | -j)
            COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" -- "$cur"))
            return
            ;;
        --channels)
            COMPREPLY=($(compgen -W 'rgb r g b rg rb gb' -- "$cur"))
            return
            ;;
        --mode | -m)
            COMPREPLY=($(compgen -W 'tone trace mix' -- "$cur"))
            return
            ;;
        --color | --colour)
            COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'text html' -- "$cur"))
            return
            ;;
        --width | -w | --height | --size | --palette | --zen-palette | --tone | --area)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--settings --width --height --size --zenkaku --no-zenkaku
            --reverse --invert --no-reverse --palette --zen-palette --channels --tone
            --auto-tone --mode --area --sort-palette --trim --utf8 --sjis --color --colour --format
            --output --output-dir --render --jobs --help --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir '@(bmp|dib|jpg|jpeg|jpe|jfif|gif|ico|png|webp|tif|tiff)'
} &&
    complete -F _zumbrel_convert zumbrel-convert

# ex: filetype=sh
