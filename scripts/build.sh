#!/usr/bin/env bash
# Configures and builds into the given folder with Ninja: build.sh DIR [CMAKE ARGS...]
set -euo pipefail
dir=$1
shift
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir"
