#!/usr/bin/env bash
# Times zumbrel-convert on a large photograph against a full djpeg decode and jp2a, with peak
# memory: compare_cli.sh [BUILD_DIR] [PHOTO]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
photo="${2:-/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg}"
tool="$build/bin/zumbrel-convert"

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
command -v jp2a >/dev/null || need+=(jp2a)
[ -x /usr/bin/time ] || need+=(time)
# mate-backgrounds carries a 5640 x 3172 JPEG photograph.
[ -f "$photo" ] || need+=(mate-backgrounds)
((${#need[@]} == 0)) || "$here/../scripts/apt_install.sh" "${need[@]}"
[ -x "$tool" ] || { echo "build zumbrel-convert first (cmake --build $build)" >&2; exit 1; }

echo "Photograph: $photo"
hyperfine --warmup 2 --runs "${RUNS:-10}" -N \
    "djpeg -outfile /dev/null $photo" \
    "$tool --width 200 --output /dev/null $photo" \
    "$tool --width 999 --output /dev/null $photo" \
    "jp2a --width=200 --output=/dev/null $photo"

echo
echo "Peak memory (maximum resident set size):"
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }
printf '  %-36s %8s KB\n' "djpeg" "$(peak djpeg -outfile /dev/null "$photo")"
printf '  %-36s %8s KB\n' "zumbrel-convert --width 200" "$(peak "$tool" --width 200 "$photo")"
printf '  %-36s %8s KB\n' "zumbrel-convert --width 999" "$(peak "$tool" --width 999 "$photo")"
printf '  %-36s %8s KB\n' "jp2a --width=200" "$(peak jp2a --width=200 "$photo")"
