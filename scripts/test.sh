#!/usr/bin/env bash
# The whole test suite on a fresh machine: installs what is missing, builds, and runs every
# test under a virtual X display (the editor tests draw real windows).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The tests' build has no update host, so the product's update check never starts and no
# test talks to the maker's site; the checker's own tests run against a local HTTP server.
"$root/scripts/build.sh" -DQUELLORA_UPDATE_HOST= "$@"
build=${BUILD_DIR:-$root/build}
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "${JOBS:-$(nproc)}"
