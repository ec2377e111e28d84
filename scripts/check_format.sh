#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; `scripts/check_format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
elif ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "Not formatted as .clang-format says: run scripts/check_format.sh --fix" >&2
    exit 1
fi
