#!/usr/bin/env bash
# Compares the renderer with a host: installs Ardour 7 (large, and needed by nothing else, so
# install-deps.sh leaves it out), then runs the test that plays the same input through the
# built VST3 in Ardour and through quellora-render. Here the test must run, not skip.
# Needs a build of the tree (scripts/test.sh or scripts/build.sh) in BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
QUELLORA_EXTRA_PACKAGES="ardour ${QUELLORA_EXTRA_PACKAGES:-}" "$root/scripts/install-deps.sh"
cmake --build "$build" --target quellora_render_tests -j "${JOBS:-$(nproc)}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/quellora_render_tests" --gtest_filter='HostPlayback.*' | tee "$log"
if grep -q '\[  SKIPPED \]' "$log"; then
    echo "test-ardour: the comparison skipped although Ardour was installed" >&2
    exit 1
fi
