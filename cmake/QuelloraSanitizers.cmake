# Sanitizer builds for the whole tree (product code, JUCE modules and tests alike).
if(QUELLORA_SANITIZE STREQUAL "address")
    # Left shifts of negative values are defined from C++20 on and JUCE's FLAC reader relies
    # on them; every other undefined behaviour stops the run.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=shift-base -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QUELLORA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT QUELLORA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUELLORA_SANITIZE must be empty, 'address' or 'thread'")
endif()
