#!/usr/bin/env bash
# A folder of 200 photographs converted by one zumbrel-convert call (in parallel on every core)
# and by 200 sequential calls, beside jp2a over the same files:
#   batch_cli.sh [BUILD_DIR] [WIDTH]
# Wall, user and system times are hyperfine's means over RUNS runs (default 3). The photographs,
# JPEG and PNG from 640 to 2560 pixels wide, are made once from the desktop backgrounds into
# ${XDG_CACHE_HOME:-~/.cache}/zumbrel-bench/photos200, not in the repository. Every command
# writes its text to /dev/null.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
width="${2:-100}"
runs="${RUNS:-3}"
tool="$(cd "$build/bin" && pwd)/zumbrel-convert"
photos="${XDG_CACHE_HOME:-$HOME/.cache}/zumbrel-bench/photos200"

"$here/../scripts/apt_install.sh" hyperfine jp2a imagemagick jq mate-backgrounds
[ -x "$tool" ] || { echo "build zumbrel-convert first (cmake --build $build)" >&2; exit 1; }

# The photographs: the backgrounds in turn, at five widths; every fourth one a PNG.
mkdir -p "$photos"
mapfile -t sources < <(find /usr/share/backgrounds/mate \( -name '*.jpg' -o -name '*.png' \) | sort)
sizes=(640 1024 1600 1920 2560)
for i in $(seq 0 199); do
    w=${sizes[i % ${#sizes[@]}]}
    ext=jpg
    ((i % 4 == 3)) && ext=png
    name=$(printf '%s/photo%03d.%s' "$photos" "$i" "$ext")
    # jpeg:size lets the JPEG decoder scale down while it reads.
    [ -s "$name" ] || convert -define jpeg:size=$((w * 2))x$((w * 2)) "${sources[i % ${#sources[@]}]}" \
        -resize "${w}x" -quality 90 "$name"
done
mapfile -t files < <(find "$photos" -type f -name 'photo*' | sort)
list=$(printf '%q ' "${files[@]}")

# hyperfine's means from the last run, one line a command.
table() {
    printf '%-34s %9s %9s %9s\n' command wall/s user/s system/s
    jq -r '.results[] | [.command, .mean, .user, .system] | @tsv' "$json" |
        while IFS=$'\t' read -r name wall user sys; do
            printf '%-34s %9.2f %9.2f %9.2f\n' "$name" "$wall" "$user" "$sys"
        done
}

json=$(mktemp)
trap 'rm -f "$json"' EXIT
hyperfine --runs "$runs" --warmup 1 --export-json "$json" --style basic \
    -n "zumbrel-convert, one call" "$tool -w $width $list > /dev/null" \
    -n "zumbrel-convert, 200 calls" "for f in $list; do $tool -w $width \"\$f\"; done > /dev/null" \
    -n "zumbrel-convert, one call, -j 1" "$tool -j 1 -w $width $list > /dev/null" \
    -n "jp2a, one call" "jp2a --width=$width $list > /dev/null" \
    -n "jp2a, 200 calls" "for f in $list; do jp2a --width=$width \"\$f\"; done > /dev/null" \
    >/dev/null

echo "${#files[@]} photographs ($(find "$photos" -type f -name '*.jpg' | wc -l) JPEG," \
    "$(find "$photos" -type f -name '*.png' | wc -l) PNG), width $width, $(nproc) cores, $runs runs"
table
jq -r '.results | "one call vs 200 calls: \(.[1].mean / .[0].mean * 100 | round / 100)x faster (target 1.8x)"' "$json"

# The first 40 photographs drawn as well (--render png into a folder): the workers draw too, so
# two jobs should take well under the time of one.
drawn=$(mktemp -d)
trap 'rm -f "$json"; rm -rf "$drawn"' EXIT
list40=$(printf '%q ' "${files[@]:0:40}")
hyperfine --runs "$runs" --warmup 1 --export-json "$json" --style basic \
    -n "drawn too, -j 1" "$tool -j 1 -w $width --output-dir $drawn --render png $list40" \
    -n "drawn too, -j 2" "$tool -j 2 -w $width --output-dir $drawn --render png $list40" \
    >/dev/null
printf '\n40 photographs drawn too\n'
table
jq -r '.results | "-j 2 vs -j 1: \(.[0].mean / .[1].mean * 100 | round / 100)x faster (target 1.6x)"' "$json"
