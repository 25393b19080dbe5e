# Warnings for our own sources only; JUCE's module sources keep their own settings.
function(quellora_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
endfunction()
