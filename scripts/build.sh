#!/usr/bin/env bash
# Configures and builds Quellora (plug-ins, CLI, tests, benchmarks) into build/ or $BUILD_DIR.
# Extra arguments go to cmake's configure step, e.g. -DQUELLORA_SANITIZE=address.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
