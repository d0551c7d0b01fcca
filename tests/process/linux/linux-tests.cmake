# The recorded /proc files and headers of the Linux backends' tests.
target_compile_definitions(trainer_linux_tests PRIVATE
    TRAINER_LINUX_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/process/linux/fixtures")
