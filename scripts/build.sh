#!/usr/bin/env bash
# Configures DIR with Ninja and builds it: build.sh DIR [CMAKE ARGS...] [-- TARGET...]
# Every build gets the same base flags, so ./run.sh and ./test.sh share build/ and neither
# rebuilds the other's work; no TARGET builds everything.
set -euo pipefail
dir=$1
shift
args=()
while (($#)) && [ "$1" != "--" ]; do
    args+=("$1")
    shift
done
(($#)) && shift
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUMBREL_WERROR=ON "${args[@]}" >/dev/null
cmake --build "$dir" "${targets[@]}"
