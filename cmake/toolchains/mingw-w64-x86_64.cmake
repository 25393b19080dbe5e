# Cross-builds the 64-bit Windows products on Debian with MinGW-w64 (posix threads, so that
# std::thread and std::mutex work), linking the C and C++ runtimes and winpthread statically:
# the products then import only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUELLORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELLORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLORA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot (and the statically built image
# libraries); programs run on the build machine. Package configs are searched on the build
# machine too, so that Debian's JUCE package is found: its juceaide is a build-machine tool.
set(CMAKE_FIND_ROOT_PATH /usr/${QUELLORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Debian installs JUCE's package config under the build machine's multiarch folder, which a
# Windows target does not search by itself.
list(APPEND CMAKE_PREFIX_PATH /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# JUCE's larger translation units exceed the default COFF section count. MinGW's GCC assumes
# a 16-byte aligned stack yet spills 32-byte AVX vectors with aligned moves, which fault on
# such a stack: assembled as unaligned moves (as fast on aligned data wherever AVX runs) they
# cannot, so code built for AVX2 (the engine's wide lanes, chosen at run time) is safe here.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj -Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj -Wa,-muse-unaligned-vector-move")
# MinGW's debug information is of no use to Windows debuggers: ship release binaries stripped.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
