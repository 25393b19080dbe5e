#!/usr/bin/env bash
# Renders the Quellora demo: a short dry signal and a picture, both made here, through three
# settings (the knobs alone, then the picture steering the reverb in two analysis modes).
# Writes the WAVs, the analysis JSON, a saved state and the impulse-response plot into one
# folder (the first argument, default build/demo) and names it at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(mkdir -p "${1:-$build/demo}" && cd "${1:-$build/demo}" && pwd)

render=${QUELLORA_RENDER:-$build/tools/render/quellora-render}
if [ ! -x "$render" ]; then
    if command -v quellora-render >/dev/null; then
        render=$(command -v quellora-render)
    else
        "$root/scripts/build.sh" -DQUELLORA_TESTS=OFF -DQUELLORA_BENCH=OFF
    fi
fi

# The dry signal (plucked notes, a clap, a held chord; 4 s stereo at 48 kHz) and the picture
# (a warm sky over a dark sea with bright ripples and a sun, 256 x 256), both computed.
python3 - "$out" <<'PY'
import math, random, struct, sys, wave, zlib
out = sys.argv[1]
rate, seconds = 48000, 4.0
n = int(rate * seconds)
left, right = [0.0] * n, [0.0] * n

def pluck(start, freq, pan, level=0.5, decay=5.0):
    for i in range(int(start * rate), min(n, int((start + 1.2) * rate))):
        t = i / rate - start
        v = level * math.exp(-decay * t) * sum(math.sin(2 * math.pi * freq * k * t) / k for k in (1, 2, 3, 5))
        left[i] += v * (1 - pan)
        right[i] += v * pan

random.seed(3)
for k, (start, freq) in enumerate([(0.0, 220.0), (0.35, 277.2), (0.7, 329.6), (1.05, 440.0)]):
    pluck(start, freq, 0.2 + 0.2 * k)
for i in range(int(1.6 * rate), int(1.65 * rate)):            # a clap
    v = 0.7 * random.uniform(-1, 1) * math.exp(-60 * (i / rate - 1.6))
    left[i] += v
    right[i] += v
for freq in (196.0, 246.9, 293.7):                             # a short chord
    pluck(2.1, freq, 0.5, level=0.3, decay=2.5)

with wave.open(f"{out}/dry.wav", "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    clip = lambda x: max(-32767, min(32767, int(x * 32767 * 0.8)))
    w.writeframes(b"".join(struct.pack("<hh", clip(a), clip(b)) for a, b in zip(left, right)))

size = 256
rows = []
for y in range(size):
    row = bytearray([0])
    for x in range(size):
        if y < 150:                                            # sky: orange to violet
            t = y / 150
            r, g, b = 255 - 90 * t, 150 - 100 * t, 60 + 110 * t
            if (x - 170) ** 2 + (y - 110) ** 2 < 30 ** 2:        # the sun
                r, g, b = 255, 230, 120
        else:                                                  # sea: dark blue with ripples
            t = (y - 150) / 106
            ripple = 1 if math.sin(x * 0.35 + y * 1.7) > 0.93 - 0.2 * t else 0
            r, g, b = (20, 40, 90) if not ripple else (250, 200, 120)
        row += bytes((int(r), int(g), int(b)))
    rows.append(bytes(row))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

with open(f"{out}/picture.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
PY

knobs=(--set decayTime=3.5 --set wetDryMix=45 --set preDelay=25)
"$render" "$out/dry.wav" -o "$out/1-knobs-only.wav" "${knobs[@]}"
"$render" "$out/dry.wav" -o "$out/2-picture-spectral.wav" "${knobs[@]}" \
    --image "$out/picture.png" --mode spectral --set imageInfluence=100 --save-state "$out/2-picture-spectral.state"
"$render" "$out/dry.wav" -o "$out/3-picture-textural.wav" "${knobs[@]}" \
    --image "$out/picture.png" --mode textural --set imageInfluence=100

for mode in spectral textural; do
    "$render" --analyse "$out/picture.png" --mode "$mode" > "$out/analysis-$mode.json"
done
"$render" --state "$out/2-picture-spectral.state" --impulse-response "$out/impulse-response.wav"

echo "Demo written to $out:"
ls -1 "$out" | sed 's/^/  /'
echo "Listen to 1-knobs-only.wav against 2-picture-spectral.wav and 3-picture-textural.wav;"
echo "impulse-response.png shows the tail of the spectral setting."
