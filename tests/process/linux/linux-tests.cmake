# The recorded /proc files and headers of the Linux backends' tests.
target_compile_definitions(trainer_linux_tests PRIVATE
    TRAINER_LINUX_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/process/linux/fixtures")

# The native program that the backends are tried against.
add_executable(trainer_linux_child ${CMAKE_CURRENT_SOURCE_DIR}/process/linux/LinuxChild.cpp)
trainer_warnings(trainer_linux_child)
add_dependencies(trainer_linux_tests trainer_linux_child)
target_compile_definitions(trainer_linux_tests PRIVATE TRAINER_LINUX_CHILD="$<TARGET_FILE:trainer_linux_child>")
