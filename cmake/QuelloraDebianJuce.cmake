# Debian's JUCE package strips the bundled libpng, libjpeg, zlib, FLAC and Ogg sources:
# the product links the system libraries instead. The shimmer's transforms come from FFTW.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUELLORA_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib libcurl flac vorbis vorbisenc vorbisfile ogg fftw3f)

add_library(quellora_system_libs INTERFACE)
target_link_libraries(quellora_system_libs INTERFACE PkgConfig::QUELLORA_SYSLIBS)
target_compile_definitions(quellora_system_libs INTERFACE
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_CURL=1
    JUCE_USE_FLAC=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_USE_OGGVORBIS=1
    JUCE_WEB_BROWSER=0)

# The standalone offers JACK beside ALSA. JUCE opens libjack when the program runs, so the
# build needs only its header (libjack-jackd2-dev) and nothing links against it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_path(QUELLORA_JACK_INCLUDE_DIR jack/jack.h)
    if(NOT QUELLORA_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "jack/jack.h not found: install libjack-jackd2-dev (scripts/install-deps.sh)")
    endif()
    target_include_directories(quellora_system_libs INTERFACE "${QUELLORA_JACK_INCLUDE_DIR}")
    target_compile_definitions(quellora_system_libs INTERFACE JUCE_JACK=1)
endif()
