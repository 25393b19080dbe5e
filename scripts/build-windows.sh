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
# build-windows), LINUX_BUILD_DIR (an existing Linux build to compare with, such as build/ of
# scripts/build.sh; default build-windows/linux), QUELLORA_COMPARE=0 skips the Linux build and
# the comparison,
# QUELLORA_GUI_CHECK=0 skips the editor check. Arguments name single steps to run in the
# given order (packages deps cross dlls lanes probes probe-windows linux probe-linux compare
# timing gui standalone); timing is not among the default steps;
# without arguments all run. The probes' outputs land in build-windows/probe/.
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
linux_build=${LINUX_BUILD_DIR:-$out/linux}
probe_out=$out/probe
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

say() { printf '\n== %s\n' "$*"; }

# Runs one probe, keeping its output for the closing tally.
logged() {
    local name=$1
    shift
    mkdir -p "$probe_out/logs"
    "$@" 2>&1 | tee "$probe_out/logs/$(date +%s%N)-$name.log"
}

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

# FFTW for the shimmer's transforms, single precision only: static, SSE2 kernels (the
# Windows build keeps to SSE2 lanes), no threads, tests, docs or Fortran wrappers. Built from
# Debian's source package, fetched with the same private apt configuration. MinGW has no
# posix_memalign, so FFTW aligns its buffers itself (its documented choice for Windows).
build_fft_library() {
    [ -f "$prefix/lib/libfftw3f.a" ] && [ -f "$prefix/include/fftw3.h" ] && return
    [ -f "$deps/apt/apt.conf" ] || fetch_sources
    ls -d "$deps"/src/fftw3-*/ >/dev/null 2>&1 ||
        (cd "$deps/src" && APT_CONFIG=$deps/apt/apt.conf apt-get -qq source fftw3)
    say "static single-precision FFTW for Windows"
    local fftw_src
    fftw_src=$(ls -d "$deps"/src/fftw3-*/ | head -1)
    cmake -Wno-dev -S "$fftw_src" -B "$deps/build/fftw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DENABLE_FLOAT=ON -DENABLE_SSE=ON -DENABLE_SSE2=ON \
        -DENABLE_THREADS=OFF -DENABLE_OPENMP=OFF -DDISABLE_FORTRAN=ON -DCMAKE_C_FLAGS=-DWITH_OUR_MALLOC >/dev/null
    cmake --build "$deps/build/fftw" -j "$jobs" --target install >/dev/null
}

cross_build() {
    say "cross-build (MinGW-w64, $jobs jobs)"
    cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DQUELLORA_TESTS=OFF -DQUELLORA_BENCH=OFF \
        -DQUELLORA_WINDOWS_DEPS_PREFIX="$prefix" >/dev/null
    cmake --build "$win_build" -j "$jobs" --target Quellora_VST3 Quellora_Standalone quellora-lanes-check
}

artefacts=$win_build/source/Quellora_artefacts/Release
bundle=$artefacts/VST3/Quellora.vst3
exe=$artefacts/Standalone/Quellora.exe
linux_bundle=$linux_build/source/Quellora_artefacts/Release/VST3/Quellora.vst3

# DLLs that every 64-bit Windows installation has; anything else would have to be shipped.
system_dlls="advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 dwmapi dwrite dxgi gdi32 imm32 kernel32 msvcrt ntdll ole32 oleacc oleaut32 opengl32 rpcrt4 setupapi shcore shell32 shlwapi user32 uxtheme version winhttp wininet winmm winspool.drv ws2_32 wsock32"

check_dlls() {
    say "imported DLLs"
    local file dll bad=0
    for file in "$bundle/Contents/x86_64-win/Quellora.vst3" "$exe"; do
        echo "${file#"$out"/}:"
        for dll in $($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
            local name=${dll,,}
            name=${name%.dll}
            [ "$name" = winspool ] && name=winspool.drv
            if [[ " $system_dlls " == *" $name "* ]]; then
                echo "  $dll"
            else
                echo "  $dll   <- not a system DLL"
                bad=1
            fi
        done
    done
    [ $bad -eq 0 ] || { echo "build-windows: the products import DLLs that Windows does not have" >&2; exit 1; }
}

build_probes() {
    say "VST3 probe, for Windows and for Linux"
    cmake -S "$root/tools/win-probe" -B "$out/probe-build/windows" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
    cmake --build "$out/probe-build/windows" -j "$jobs" >/dev/null
    cmake -S "$root/tools/win-probe" -B "$out/probe-build/linux" -G Ninja >/dev/null
    cmake --build "$out/probe-build/linux" -j "$jobs" >/dev/null
}

# Runs the Windows probe under wine64 in the build's own prefix.
wine_probe() {
    "$wineserver" -k 2>/dev/null || true
    "$wine" "$out/probe-build/windows/quellora-vst3-probe.exe" "$@"
}

probe_windows() {
    say "VST3 probe under wine64 (headless)"
    mkdir -p "$probe_out/windows"
    local restore=()
    [ -f "$probe_out/linux/state.bin" ] && restore=(--restore "Z:$probe_out/linux/state.bin")
    (unset DISPLAY; logged windows wine_probe "$bundle" --out "Z:$probe_out/windows" "${restore[@]}")
    unload_check
}

# Loads and unloads the VST3 again and again while its update check is in flight, on one core
# so that the check's thread is still busy when the host lets the module go: no thread of the
# plug-in may run from the module after that.
unload_check() {
    say "VST3 unloaded under wine64 while its update check runs"
    local log round faults=0
    log=$(mktemp)
    for round in 1 2 3 4 5; do
        "$wineserver" -k 2>/dev/null || true
        (unset DISPLAY; WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" \
            taskset -c "${QUELLORA_TIME_CPU:-1}" "$wine" "$out/probe-build/windows/quellora-vst3-probe.exe" \
            "$bundle" --time) >"$log" 2>&1 || true
        grep -q 'Unhandled' "$log" && faults=$((faults + 1))
    done
    rm -f "$log"
    if [ "$faults" -eq 0 ]; then
        logged unload echo "ok   five loads and unloads without a fault"$'\n'"1 passed, 0 failed"
    else
        logged unload echo "FAIL $faults of five unloads faulted"$'\n'"0 passed, 1 failed"
        exit 1
    fi
}

# The engine's line paths compared bit for bit on this processor, its AVX2 lanes included.
lanes_check() {
    say "line paths bit for bit under wine64"
    "$wineserver" -k 2>/dev/null || true
    (unset DISPLAY; logged lanes "$wine" "$win_build/tools/lanes-check/quellora-lanes-check.exe")
}

linux_build() {
    say "Linux VST3 from the same sources, for the comparison ($jobs jobs)"
    # An existing build keeps its own configuration.
    [ -f "$linux_build/CMakeCache.txt" ] || cmake -S "$root" -B "$linux_build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DQUELLORA_TESTS=OFF -DQUELLORA_BENCH=OFF >/dev/null
    cmake --build "$linux_build" -j "$jobs" --target Quellora_VST3
}

probe_linux() {
    say "VST3 probe against the Linux bundle"
    mkdir -p "$probe_out/linux"
    local restore=()
    [ -f "$probe_out/windows/state.bin" ] && restore=(--restore "$probe_out/windows/state.bin")
    logged linux "$out/probe-build/linux/quellora-vst3-probe" "$linux_bundle" --out "$probe_out/linux" "${restore[@]}"
}

compare() {
    say "Linux and Windows outputs"
    logged compare "$out/probe-build/linux/quellora-vst3-probe" --compare "$probe_out/linux" "$probe_out/windows"
}

# Real-time factors of the Windows bundle under wine64 and of the Linux bundle, round after
# round on one pinned core (QUELLORA_TIME_CPU, default 1), with the medians side by side.
time_probes() {
    say "real-time factors: Windows VST3 under wine64 and Linux VST3"
    local cpu=${QUELLORA_TIME_CPU:-1} table=$probe_out/timing/rtf.txt round
    mkdir -p "$probe_out/timing"
    : >"$table"
    for round in 1 2 3; do
        "$wineserver" -k 2>/dev/null || true
        # A fault ends the run at once instead of waiting in Wine's debugger.
        (unset DISPLAY; WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" \
            taskset -c "$cpu" "$wine" "$out/probe-build/windows/quellora-vst3-probe.exe" "$bundle" --time) |
            tr -d '\r' | sed -n 's/^rtf /windows /p' >>"$table"
        taskset -c "$cpu" "$out/probe-build/linux/quellora-vst3-probe" "$linux_bundle" --time |
            sed -n 's/^rtf /linux /p' >>"$table"
    done
    logged timing python3 - "$table" <<'PY'
import collections, statistics, sys
rtf = collections.defaultdict(list)
for line in open(sys.argv[1]):
    platform, setting, block, value = line.split()
    rtf[(setting, int(block), platform)].append(float(value))
print(f"{'setting':12s} {'block':>5s} {'Windows':>8s} {'Linux':>8s} {'ratio':>6s}")
for setting, block in sorted({(s, b) for s, b, _ in rtf}):
    w, l = (statistics.median(rtf[(setting, block, p)]) for p in ("windows", "linux"))
    print(f"{setting:12s} {block:5d} {w:8.1f} {l:8.1f} {w / l:6.3f}")
PY
}

gui_check() {
    say "editor under wine64 and xvfb-run"
    mkdir -p "$probe_out/windows-editor"
    # A wineserver left from a headless run has no display for the window.
    "$wineserver" -k 2>/dev/null || true
    # The wineserver is waited for inside the display's lifetime, so that it shuts down cleanly.
    logged editor xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '"$1" "$2" "$3" --out "$4" --editor; status=$?; "$5" -w; exit $status' \
        sh "$wine" "$out/probe-build/windows/quellora-vst3-probe.exe" "$bundle" "Z:$probe_out/windows-editor" "$wineserver"
}

# The standalone app must start and keep running (there is no sound card under Wine here).
standalone_check() {
    say "standalone app under wine64 and xvfb-run"
    mkdir -p "$probe_out/logs"
    "$wineserver" -k 2>/dev/null || true
    logged standalone xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        "$1" "$2" >/dev/null 2>&1 &
        app=$!
        sleep 8
        if kill -0 $app 2>/dev/null; then
            echo "ok   Quellora.exe is running after 8 s"; kill $app; "$3" -k; echo "1 passed, 0 failed"
        else
            wait $app; echo "FAIL Quellora.exe exited with status $?"; echo "0 passed, 1 failed"; exit 1
        fi' sh "$wine" "$exe" "$wineserver"
}

timed() {
    local started=$SECONDS
    "$@"
    timings+=("$1 $((SECONDS - started)) s")
}

main() {
    local steps=("$@")
    if [ ${#steps[@]} -eq 0 ]; then
        steps=(packages deps cross dlls lanes probes)
        if [ "${QUELLORA_COMPARE:-1}" != 0 ]; then
            # The Linux probe runs twice: once to save a state for Windows to restore, then
            # restoring the state that Windows saved.
            steps+=(linux probe-linux probe-windows probe-linux compare)
        else
            steps+=(probe-windows)
        fi
        [ "${QUELLORA_GUI_CHECK:-1}" != 0 ] && steps+=(gui standalone)
        rm -rf "$probe_out"
    fi
    timings=()
    rm -rf "$probe_out/logs"
    for step in "${steps[@]}"; do
        case $step in
        packages) timed install_packages ;;
        deps) timed build_image_libraries; timed build_fft_library ;;
        cross) timed cross_build ;;
        dlls) timed check_dlls ;;
        lanes) timed lanes_check ;;
        probes) timed build_probes ;;
        probe-windows) timed probe_windows ;;
        linux) timed linux_build ;;
        probe-linux) timed probe_linux ;;
        compare) timed compare ;;
        timing) timed time_probes ;;
        gui) timed gui_check ;;
        standalone) timed standalone_check ;;
        *) echo "build-windows: unknown step $step" >&2; exit 2 ;;
        esac
    done
    say "done"
    printf '  %s\n' "${timings[@]}"
    echo "  VST3 bundle: $bundle"
    echo "  standalone:  $exe"
    if [ -d "$probe_out/logs" ]; then
        cat "$probe_out"/logs/*.log | awk '{ sub(/\r$/, "") } /^[0-9]+ passed, [0-9]+ failed$/ { p += $1; f += $3 }
            END { printf "probes: %d passed, %d failed\n", p, f }'
    fi
}

main "$@"
