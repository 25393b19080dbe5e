#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# into build-fuzz/ and runs each for a bounded time.
#   scripts/fuzz.sh                      every target (state picture version audio options settings), 60 s each
#   FUZZ_SECONDS=900 scripts/fuzz.sh picture
#   FUZZ_WORKERS=4 FUZZ_SECONDS=1800 scripts/fuzz.sh state   four processes (libFuzzer's fork mode)
# Seeds: made by each target (QUELLORA_FUZZ_WRITE_SEEDS) plus fuzz/seeds/<target>/; the corpus
# grows in build-fuzz/fuzz-corpus/<target>/ across runs; crashes land in
# build-fuzz/fuzz-crashes/<target>/ and make the script fail. Needs clang and libclang-rt-14-dev,
# which it installs through scripts/install-deps.sh (QUELLORA_EXTRA_PACKAGES).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
workers=${FUZZ_WORKERS:-1}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(state picture version audio options settings)

QUELLORA_EXTRA_PACKAGES="clang libclang-rt-14-dev ${QUELLORA_EXTRA_PACKAGES:-}" "$root/scripts/install-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUELLORA_FUZZ=ON -DQUELLORA_SANITIZE=address -DQUELLORA_TESTS=OFF -DQUELLORA_BENCH=OFF \
    -DQUELLORA_UPDATE_HOST= >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:suppressions=$root/scripts/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
    exe="$build/fuzz/fuzz_$target"
    seeds="$build/fuzz-seeds/$target"
    corpus="$build/fuzz-corpus/$target"
    crashes="$build/fuzz-crashes/$target"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" "$crashes"
    [ -d "$root/fuzz/seeds/$target" ] && cp "$root/fuzz/seeds/$target"/* "$seeds"/
    (cd "$build" && QUELLORA_FUZZ_WRITE_SEEDS="$seeds" "$exe")
    echo "fuzz_$target: $seconds s from $(ls "$seeds" | wc -l) seeds and $(ls "$corpus" | wc -l) corpus entries"
    parallel=()
    [ "$workers" -gt 1 ] && parallel=(-fork="$workers")
    if ! "$exe" "${parallel[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
        -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "$seeds" 2>"$build/fuzz-$target.log"; then
        status=1
        echo "fuzz_$target FOUND A FAULT: see $build/fuzz-$target.log and $crashes/"
        grep -m5 -E "ERROR|SUMMARY|deadly|Test unit written" "$build/fuzz-$target.log" || true
    else
        # One process prints its final statistics; fork mode only its progress lines.
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz-$target.log" | sed "s/^/  /" || true
        grep -E "^#[0-9]+" "$build/fuzz-$target.log" | tail -1 | sed "s/^/  last: /" || true
    fi
done
exit $status
