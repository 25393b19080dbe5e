#!/usr/bin/env bash
# Prints a checksum for each of a set of renders and analysis records made with the built
# quellora-render: the demo's signal and picture in every mode, with shimmer and modulation,
# at two block sizes, plus the impulse response. A refactor or speed-up that must not change
# the sound keeps every line the same:
#   scripts/render-fingerprint.sh > before.txt   (on the old build)
#   scripts/render-fingerprint.sh > after.txt && diff before.txt after.txt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
render=${QUELLORA_RENDER:-$build/tools/render/quellora-render}
# Extra options for every render (not the analyses), e.g. RENDER_ARGS="--pre-roll 0".
read -r -a extra <<< "${RENDER_ARGS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/demo.sh" "$work/demo" >/dev/null 2>&1
input="$work/demo/dry.wav"
picture="$work/demo/picture.png"

for mode in chromatic structural spectral textural; do
    "$render" --analyse "$picture" --mode "$mode" >"$work/$mode.json"
    for block in 64 512; do
        "$render" "$input" -o "$work/$mode-$block.wav" "${extra[@]}" --image "$picture" --mode "$mode" --block "$block" \
            --bits 32 --set imageInfluence=85 --set shimmerAmount=60 --set modDepth=40 --set decayTime=4 \
            >/dev/null 2>&1
    done
done
"$render" "$input" -o "$work/knobs.wav" "${extra[@]}" --bits 32 >/dev/null 2>&1
"$render" --impulse-response "$work/ir.wav" --image "$picture" --mode spectral --set imageInfluence=100 \
    >/dev/null 2>&1
cd "$work" && sha256sum -- *.json *.wav | sed 's/  / /'
