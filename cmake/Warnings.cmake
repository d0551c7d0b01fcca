# Warnings are errors on our own targets only (GoogleTest builds with its own flags).
function(trainer_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                           -Wno-sign-conversion -Werror)
endfunction()
