# Whole-process timing programs for trainer-run's Linux backends (see
# docs/benchmarks.md for what they measure and the commands that run them).
find_library(TRAINER_XTST_LIBRARY Xtst REQUIRED) # package libxtst-dev

# Key-down to event in the keyboard device: keys sent through XTest to a private Xvfb.
add_executable(key_latency ${CMAKE_CURRENT_LIST_DIR}/KeyLatency.cpp
                           ${PROJECT_SOURCE_DIR}/tests/input/linux/PrivateXServer.cpp)
target_include_directories(key_latency PRIVATE ${PROJECT_SOURCE_DIR}/tests/input/linux)
target_link_libraries(key_latency PRIVATE trainer_linux ${TRAINER_XTST_LIBRARY})
trainer_warnings(key_latency)

# The process backends' costs against the demo game of the win64 build under
# wine64, from outside Wine (run through scripts/with-wine.sh).
add_executable(linux_backends_bench ${CMAKE_CURRENT_LIST_DIR}/BackendsAgainstWineGame.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/process/linux/WineGame.cpp)
target_include_directories(linux_backends_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/examples)
target_link_libraries(linux_backends_bench PRIVATE trainer_linux benchmark::benchmark_main)
target_compile_definitions(linux_backends_bench PRIVATE
    TRAINER_WIN64_DEMOGAME="${PROJECT_SOURCE_DIR}/build/win64/examples/demogame/demogame.exe")
trainer_warnings(linux_backends_bench)
