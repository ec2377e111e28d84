#!/usr/bin/env bash
# Decoding alone, CPU time (user + system) and peak memory, median of interleaved runs:
#   bench/compare_decode.sh [BUILD_DIR] [RUNS]
# Compares the decoders (rows only, and the window's whole picture) with djpeg's full decode and
# with Qt's reader as the window used it before; "app" is the start-up of Qt Gui alone, which
# "window" and "qt" include (see decode_file.cpp and decode_rows.cpp). Needs djpeg
# (libjpeg-turbo-progs) and ImageMagick's convert.
set -euo pipefail
build=${1:-build}
runs=${2:-7}
tool="$build/bin/decode_file"
photo=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$photo" -interlace none -quality 92 "$work/baseline.jpg"
convert "$photo" "$work/photo.png"
export QT_QPA_PLATFORM=offscreen

# Prints "cpu_seconds peak_kib" of one run: the shell's own timing keeps milliseconds.
measure() {
    local TIMEFORMAT='%3U %3S'
    { time /usr/bin/time -f %M -o "$work/m" "$@" >/dev/null 2>&1; } 2>"$work/t" || true
    awk -v m="$(cat "$work/m" | tail -1)" '{printf "%.3f %d\n", $1 + $2, m}' "$work/t"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

report() { # name file commands...
    local name=$1 file=$2
    shift 2
    local -a labels=("$@")
    declare -A cpu mem
    for ((r = 0; r < runs; r++)); do
        for label in "${labels[@]}"; do
            case $label in
            djpeg) set -- djpeg -outfile /dev/null "$file" ;;
            rows) set -- "$build/bin/decode_rows" "$file" ;;
            *) set -- "$tool" "$label" "$file" ;;
            esac
            read -r c m < <(measure "$@")
            cpu[$label]+="$c "
            mem[$label]+="$m "
        done
    done
    local base=""
    for label in "${labels[@]}"; do
        local c m
        c=$(tr ' ' '\n' <<<"${cpu[$label]}" | grep . | median)
        m=$(tr ' ' '\n' <<<"${mem[$label]}" | grep . | median)
        [ -n "$base" ] || base=$c
        printf '%-12s %-8s cpu %6.3f s  (%.2fx %s)  peak %6.1f MiB\n' "$name" "$label" "$c" \
            "$(awk -v a="$c" -v b="$base" 'BEGIN{print (b > 0 ? a / b : 0)}')" "${labels[0]}" \
            "$(awk -v k="$m" 'BEGIN{print k / 1024}')"
    done
}

report progressive "$photo" djpeg rows window qt app
report baseline "$work/baseline.jpg" djpeg rows window qt app
report wood /usr/share/backgrounds/mate/nature/Wood.jpg djpeg rows window qt app
report png "$work/photo.png" qt rows window app
