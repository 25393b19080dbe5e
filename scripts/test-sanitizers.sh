#!/usr/bin/env bash
# Sanitizer runs of the test suite.
#   scripts/test-sanitizers.sh            both runs below
#   scripts/test-sanitizers.sh address    build-asan/: the whole suite under AddressSanitizer
#                                         with UndefinedBehaviorSanitizer (leaks included)
#   scripts/test-sanitizers.sh thread     build-tsan/: the threaded tests and a short soak (with and
#                                         without the editor) under ThreadSanitizer
# JOBS limits the build's parallel jobs; extra arguments after the mode go to cmake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}
[ $# -gt 0 ] && shift
export BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}

# The threaded tests: analyser bursts, state restore during analysis, editor open and close
# during analysis, version check racing destruction.
threaded_filter='Threaded*'

run_address() {
    local build="$root/build-asan"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$root/scripts/sanitizers/asan.supp"
    export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Set before the build: the LV2 export step runs the instrumented plug-in.
    BUILD_DIR="$build" "$root/scripts/build.sh" -DQUELLORA_SANITIZE=address -DQUELLORA_BENCH=OFF -DQUELLORA_UPDATE_HOST= "$@"
    cd "$build"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "${JOBS:-$(nproc)}"
}

run_thread() {
    local build="$root/build-tsan"
    BUILD_DIR="$build" "$root/scripts/build.sh" -DQUELLORA_SANITIZE=thread -DQUELLORA_BENCH=OFF -DQUELLORA_UPDATE_HOST= "$@"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/sanitizers/tsan.supp"
    cd "$build"
    xvfb-run -a -s "-screen 0 1280x1024x24" tests/quellora_reliability_tests --gtest_filter="$threaded_filter"
    # The plug-in inside a host: with the editor the host's thread is the plug-in's message
    # thread; without it the plug-in runs a message thread of its own beside the audio.
    xvfb-run -a -s "-screen 0 1280x1024x24" tools/soak/quellora-soak --seconds 20 --seed 7
    # Without the editor the hand-over of results is timed, not pumped, so the run is checked
    # for races and bounds, not compared with a second one.
    xvfb-run -a -s "-screen 0 1280x1024x24" tools/soak/quellora-soak --seconds 20 --seed 7 --no-editor --runs 1
}

case "$mode" in
    address) run_address "$@" ;;
    thread) run_thread "$@" ;;
    all) (run_address "$@") && (run_thread "$@") ;;
    *) echo "usage: $0 [address|thread|all] [cmake arguments]" >&2; exit 2 ;;
esac
