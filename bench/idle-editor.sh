#!/usr/bin/env bash
# CPU of standalone apps left alone with their editors open: all of them in one virtual
# display on one dummy JACK server, measured over the same seconds of the same run.
#   bench/idle-editor.sh [APP ...]     default: the built Quellora standalone and Dragonfly Hall
#   SECONDS_MEASURED=10 (default)
# Needs xvfb-run, jackd (jackd2) and, for the default peer, dragonfly-reverb-standalone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
apps=("$@")
if [ ${#apps[@]} -eq 0 ]; then
    apps=("${BUILD_DIR:-$root/build}/source/Quellora_artefacts/Release/Standalone/Quellora" /usr/bin/DragonflyHallReverb)
fi
secs=${SECONDS_MEASURED:-10}

run() {
    jackd -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
    local jack=$!
    sleep 2
    local pids=()
    for app in "${apps[@]}"; do
        "$app" >/dev/null 2>&1 &
        pids+=($!)
    done
    sleep 5 # windows open, first paints over
    local before=() after=()
    for pid in "${pids[@]}"; do before+=("$(awk '{print $14 + $15}' "/proc/$pid/stat")"); done
    sleep "$secs"
    for pid in "${pids[@]}"; do after+=("$(awk '{print $14 + $15}' "/proc/$pid/stat")"); done
    local hz
    hz=$(getconf CLK_TCK)
    for i in "${!apps[@]}"; do
        python3 -c "import sys; print('%-40s %5.1f %% of a core' % (sys.argv[1], 100.0 * (int(sys.argv[3]) - int(sys.argv[2])) / int(sys.argv[4]) / int(sys.argv[5])))" \
            "${apps[$i]##*/}" "${before[$i]}" "${after[$i]}" "$hz" "$secs"
    done
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
    kill "$jack" 2>/dev/null || true
    wait "$jack" 2>/dev/null || true
}

APPS="${apps[*]}" xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$(declare -f run); apps=(\$APPS); secs=$secs; run"
