# Debian's JUCE package strips the bundled libpng, libjpeg, zlib, FLAC and Ogg sources:
# the product links the system libraries instead.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUELLORA_SYSLIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib libcurl flac vorbis vorbisenc vorbisfile ogg)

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
