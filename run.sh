#!/usr/bin/env bash
# Builds the program (only what it needs) and starts it: ./run.sh [PICTURE]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build" -- zumbrel
exec "$here/build/bin/zumbrel" "$@"
