#!/usr/bin/env bash
# Builds Quellora, installs the plug-ins into the user's folders (~/.vst3, ~/.lv2) and the
# standalone app and the CLI into ~/.local/bin, then shows what was installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DQUELLORA_UPDATE_HOST="${QUELLORA_UPDATE_HOST:-www.ambercove.audio}"
build=${BUILD_DIR:-$root/build}
artefacts="$build/source/Quellora_artefacts/${BUILD_TYPE:-Release}"

mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Quellora.vst3" "$HOME/.lv2/Quellora.lv2"
cp -r "$artefacts/VST3/Quellora.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Quellora.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/Quellora" "$HOME/.local/bin/Quellora"
[ -x "$build/tools/render/quellora-render" ] && install -m 755 "$build/tools/render/quellora-render" "$HOME/.local/bin/"

echo "Installed:"
echo "  VST3        $HOME/.vst3/Quellora.vst3"
echo "  LV2         $HOME/.lv2/Quellora.lv2"
echo "  standalone  $HOME/.local/bin/Quellora"
if command -v lv2ls >/dev/null; then
    # What an LV2 host finds in the user's folder.
    uri=$(LV2_PATH="$HOME/.lv2" lv2ls | grep -i quellora | head -n 1 || true)
    [ -n "$uri" ] && LV2_PATH="$HOME/.lv2" lv2info "$uri" | sed -n '1,4p' || true
fi

# Hear it: render the demo (a dry signal and a picture made here) through three settings.
"$root/scripts/demo.sh"
