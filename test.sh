#!/usr/bin/env bash
# Builds everything, runs every test headless, and checks the code's formatting.
#   ./test.sh              the plain build in build/
#   ./test.sh --sanitize   AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = "--sanitize" ]; then
    ./scripts/build.sh build-sanitize -DZUMBREL_SANITIZE=ON -DZUMBREL_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --test-dir build-sanitize --output-on-failure -j2
else
    ./scripts/build.sh build
    ctest --test-dir build --output-on-failure -j2
    ./scripts/check_format.sh
fi
