if(TRAINER_SANITIZE)
    add_compile_options(-fsanitize=${TRAINER_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${TRAINER_SANITIZE})
endif()
