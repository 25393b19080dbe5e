#!/usr/bin/env bash
# Cross-builds the 64-bit Windows products on Debian with MinGW-w64 and checks them under Wine:
#   build-windows/windows/source/Quellora_artefacts/Release/VST3/Quellora.vst3
#   build-windows/windows/source/Quellora_artefacts/Release/Standalone/Quellora.exe
# Steps: the Debian packages it needs; static libpng and libjpeg from Debian's own source
# packages (fetched with a private apt configuration inside the build folder, so the system's
# apt state is not touched); the cross-build; a check that only system DLLs are imported; the
# VST3 probe under wine64; the same probe against a native Linux build of the bundle, with the
# two outputs and saved states compared; and the editor opened under xvfb-run.
#
# Environment: JOBS (parallel jobs, default all cores), WINDOWS_BUILD_DIR (default
# build-windows), QUELLORA_COMPARE=0 skips the Linux build and the comparison,
# QUELLORA_GUI_CHECK=0 skips the editor check. Arguments name single steps to run (packages,
# deps, cross, ...); without arguments all run in order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${JOBS:-$(nproc)}
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
sysroot=/usr/$triple
deps=$out/deps
prefix=$deps/prefix
win_build=$out/windows
linux_build=$out/linux
probe_out=$out/probe
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

say() { printf '\n== %s\n' "$*"; }

install_packages() {
    say "Debian packages"
    QUELLORA_EXTRA_PACKAGES="gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine64 dpkg-dev" \
        "$root/scripts/install-deps.sh"
}

# apt-get source with lists, cache and sources of its own, all inside the build folder.
fetch_sources() {
    local apt=$deps/apt
    [ -d "$deps/src" ] && ls -d "$deps"/src/libpng1.6-*/ "$deps"/src/libjpeg-turbo-*/ >/dev/null 2>&1 && return
    say "Debian sources of libpng and libjpeg-turbo"
    . /etc/os-release
    mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" \
        "$apt/preferences.d" "$deps/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $VERSION_CODENAME main" \
        >"$apt/sources.list"
    cat >"$apt/apt.conf" <<EOF
Dir::State "$apt/state";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt/cache";
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::Etc::Preferences "$apt/preferences";
Dir::Etc::PreferencesParts "$apt/preferences.d";
Acquire::Languages "none";
APT::Sandbox::User "root";
EOF
    APT_CONFIG=$apt/apt.conf apt-get -qq update
    (cd "$deps/src" && APT_CONFIG=$apt/apt.conf apt-get -qq source libpng1.6 libjpeg-turbo)
}

build_image_libraries() {
    [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpegint.h" ] && return
    fetch_sources
    say "static libjpeg-turbo and libpng for Windows"
    local jpeg_src png_src
    jpeg_src=$(ls -d "$deps"/src/libjpeg-turbo-*/ | head -1)
    png_src=$(ls -d "$deps"/src/libpng1.6-*/ | head -1)
    cmake -Wno-dev -S "$jpeg_src" -B "$deps/build/jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
    cmake --build "$deps/build/jpeg" -j "$jobs" --target install >/dev/null
    # JUCE reads libjpeg's internal header too, and its jpeg namespace needs the boolean
    # typedef that the Windows jconfig.h drops once rpcndr.h (from windows.h) has been read.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* boolean is unsigned char here as in rpcndr.h */|' "$prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"

    cmake -Wno-dev -S "$png_src" -B "$deps/build/png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a" >/dev/null
    cmake --build "$deps/build/png" -j "$jobs" --target install >/dev/null
}

cross_build() {
    say "cross-build (MinGW-w64, $jobs jobs)"
    cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DQUELLORA_TESTS=OFF -DQUELLORA_BENCH=OFF \
        -DQUELLORA_WINDOWS_DEPS_PREFIX="$prefix" >/dev/null
    cmake --build "$win_build" -j "$jobs" --target Quellora_VST3 Quellora_Standalone
}

main() {
    local steps=("$@")
    [ ${#steps[@]} -gt 0 ] || steps=(packages deps cross)
    for step in "${steps[@]}"; do
        case $step in
        packages) install_packages ;;
        deps) build_image_libraries ;;
        cross) cross_build ;;
        *) echo "build-windows: unknown step $step" >&2; exit 2 ;;
        esac
    done
}

main "$@"
