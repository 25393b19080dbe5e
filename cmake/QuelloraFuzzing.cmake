# libFuzzer builds: coverage instrumentation for the whole tree (product code and JUCE modules
# alike), so the fuzz targets in fuzz/ are guided through our code. Needs clang for everything,
# hence a build folder of its own: CC=clang CXX=clang++ cmake -B build-fuzz -DQUELLORA_FUZZ=ON.
if(QUELLORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUELLORA_FUZZ needs clang: configure a separate build folder with CC=clang CXX=clang++ (scripts/fuzz.sh does)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
