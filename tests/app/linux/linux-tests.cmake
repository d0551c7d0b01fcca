# The window's tests reach the kept bindings of the core, which reach back
# into the platform library for paths: the platform library once more after the core.
target_link_libraries(trainer_linux_tests PRIVATE trainer_core trainer_platform)
