# The Windows build's image libraries, all linked statically: zlib from Debian's MinGW
# package, libpng, libjpeg and single-precision FFTW built from Debian's sources by
# scripts/build-windows.sh.
# Windows has no curl (JUCE uses WinINet there) and the products read no FLAC or Ogg files.
set(QUELLORA_WINDOWS_DEPS_PREFIX "${PROJECT_SOURCE_DIR}/build-windows/deps/prefix" CACHE PATH
    "Install prefix of the statically built libpng, libjpeg and FFTW for Windows")
list(GET CMAKE_FIND_ROOT_PATH 0 quellora_mingw_sysroot)

set(quellora_windows_libs
    "${QUELLORA_WINDOWS_DEPS_PREFIX}/lib/libpng16.a"
    "${QUELLORA_WINDOWS_DEPS_PREFIX}/lib/libjpeg.a"
    "${QUELLORA_WINDOWS_DEPS_PREFIX}/lib/libfftw3f.a"
    "${quellora_mingw_sysroot}/lib/libz.a")
foreach(lib IN LISTS quellora_windows_libs)
    if(NOT EXISTS "${lib}")
        message(FATAL_ERROR "${lib} is missing: run scripts/build-windows.sh deps first")
    endif()
endforeach()

add_library(quellora_system_libs INTERFACE)
target_include_directories(quellora_system_libs SYSTEM INTERFACE "${QUELLORA_WINDOWS_DEPS_PREFIX}/include")
target_link_libraries(quellora_system_libs INTERFACE ${quellora_windows_libs})
target_compile_definitions(quellora_system_libs INTERFACE
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0)
