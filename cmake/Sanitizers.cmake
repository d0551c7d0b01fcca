if(TRAINER_SANITIZE)
    add_compile_options(-fsanitize=${TRAINER_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${TRAINER_SANITIZE})
    # GCC's pointer-overflow check looks for wrap-around only; clang's also
    # stops at null + n, which a library header does (see the list).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignorelist.txt)
    endif()
endif()
