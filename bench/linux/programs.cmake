# Whole-process timing programs for trainer-run's Linux backends (see
# docs/benchmarks.md for what they measure and the commands that run them).
find_library(TRAINER_XTST_LIBRARY Xtst REQUIRED) # package libxtst-dev

# Key-down to event in the keyboard device: keys sent through XTest to a private Xvfb.
add_executable(key_latency ${CMAKE_CURRENT_LIST_DIR}/KeyLatency.cpp
                           ${PROJECT_SOURCE_DIR}/tests/input/linux/PrivateXServer.cpp)
target_include_directories(key_latency PRIVATE ${PROJECT_SOURCE_DIR}/tests/input/linux)
target_link_libraries(key_latency PRIVATE trainer_linux ${TRAINER_XTST_LIBRARY})
trainer_warnings(key_latency)
