# Warnings for our own sources only; JUCE's module sources keep their own settings.
set(QUELLORA_WARNING_FLAGS -Wall -Wextra)

function(quellora_warnings target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${QUELLORA_WARNING_FLAGS}>)
endfunction()

# For targets that also compile JUCE's module sources (the plug-in's shared code).
function(quellora_source_warnings)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${QUELLORA_WARNING_FLAGS})
endfunction()
