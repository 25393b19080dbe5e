#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building and testing Quellora need.
# Packages already installed are skipped; nothing is downloaded outside apt.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    juce-modules-source
    libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libjpeg-turbo-progs
    libstb-dev libfftw3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth lilv-utils liblilv-dev lv2-dev python3 fonts-dejavu-core
    openssl
)
if [ "${QUELLORA_EXTRA_PACKAGES:-}" != "" ]; then
    read -r -a extra <<< "$QUELLORA_EXTRA_PACKAGES"
    packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
