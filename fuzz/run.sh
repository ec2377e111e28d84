#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS: fuzz/run.sh SECONDS [TARGET...]
# Corpora start from tests/data and grow in build-fuzz/corpus/; crashes land in build-fuzz/findings/,
# each target's output in build-fuzz/logs/. Exits 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
./scripts/deps.sh
# libFuzzer comes with clang's runtime.
./scripts/apt_install.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUMBREL_FUZZ=ON -DZUMBREL_TESTS=OFF -DZUMBREL_BENCH=OFF >/dev/null
cmake --build build-fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
    mapfile -t targets < <(find build-fuzz/bin -maxdepth 1 -name 'fuzz_*' -type f -printf '%f\n' | sort)
fi
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/findings build-fuzz/logs
failed=()
for t in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$t
    mkdir -p "$corpus"
    seeds=tests/data
    [ -d "fuzz/seeds/$t" ] && seeds="fuzz/seeds/$t"
    find "$seeds" -type f -size -256k -exec cp -n {} "$corpus/" \; 2>/dev/null || true
    echo "== $t for ${seconds}s"
    log=build-fuzz/logs/$t.log
    status=0
    "build-fuzz/bin/$t" "$corpus" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
        -artifact_prefix="build-fuzz/findings/$t-" -print_final_stats=1 >"$log" 2>&1 || status=$?
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb|==.*ERROR|SUMMARY)' \
        "$log" || true
    if ((status != 0)); then
        echo "!! $t stopped with status $status: see $log and build-fuzz/findings/$t-*"
        failed+=("$t")
    fi
done
if ((${#failed[@]})); then
    echo "Findings in: ${failed[*]}" >&2
    exit 1
fi
