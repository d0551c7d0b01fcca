# End-to-end tests of trainer-run: the program of this build against the demo
# game of the win64 build under wine64, from outside Wine, each group in a
# Wine prefix and an Xvfb display of its own (scripts/with-wine.sh). Without
# the win64 build they skip, saying so. Included from tests/CMakeLists.txt in
# the native build.
set(TRAINER_WIN64_BUILD ${PROJECT_SOURCE_DIR}/build/win64 CACHE PATH "The win64 build whose demo game and runtime the trainer-run tests use")

# A virtual game controller put into trainer-run's own process (LD_PRELOAD):
# there is no /dev/uinput here, and SDL's virtual pads exist per process.
add_library(trainer_run_pad_shim MODULE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/VirtualPadShim.cpp)
target_link_libraries(trainer_run_pad_shim PRIVATE SDL2::SDL2)
trainer_warnings(trainer_run_pad_shim)

add_executable(trainer_run_e2e
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/TrainerPackages.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/LinuxProcess.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/RunHarness.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/RunE2e.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/CaveE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/FindE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/GameExitE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/HotkeysE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/ValuesE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/WindowE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/WrapperE2eTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/input/linux/PrivateXServer.cpp)
target_include_directories(trainer_run_e2e PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/examples)
target_link_libraries(trainer_run_e2e PRIVATE trainer_pack_lib GTest::gtest_main)
target_compile_definitions(trainer_run_e2e PRIVATE
    E2E_TRAINER_RUN="$<TARGET_FILE:trainer-run>"
    E2E_WIN64_DIR="${TRAINER_WIN64_BUILD}"
    E2E_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
    E2E_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/artifacts"
    E2E_WINE64="/usr/lib/wine/wine64"
    E2E_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/e2e/linux/lsan-suppressions.txt"
    E2E_PAD_SHIM="$<TARGET_FILE:trainer_run_pad_shim>")
add_dependencies(trainer_run_e2e trainer-run trainer_run_pad_shim)
trainer_warnings(trainer_run_e2e)

# Each group with its seconds on two cores: ctest starts the longest first.
# Every group has a display and a prefix of its own, so the unit tests run
# beside them; but two Wine games at once would share two cores, and the
# groups' waits are measured in seconds: they take the wine lock in turn.
foreach(group_cost Cave:80 WindowPad:35 Values:22 Hotkeys:20 Window:18 Find:15 GameExit:14 Wrapper:14)
    string(REPLACE ":" ";" group_cost ${group_cost})
    list(GET group_cost 0 group)
    list(GET group_cost 1 cost)
    add_test(NAME trainer_run_e2e_${group}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-wine.sh $<TARGET_FILE:trainer_run_e2e>
                     --gtest_filter=${group}Test.*)
    set_tests_properties(trainer_run_e2e_${group} PROPERTIES RESOURCE_LOCK wine COST ${cost} TIMEOUT 600
                         LABELS trainer-run-e2e)
endforeach()
