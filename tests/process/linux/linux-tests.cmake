# The recorded /proc files and headers of the Linux backends' tests.
target_compile_definitions(trainer_linux_tests PRIVATE
    TRAINER_LINUX_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/process/linux/fixtures")

# The native program that the backends are tried against.
add_executable(trainer_linux_child ${CMAKE_CURRENT_SOURCE_DIR}/process/linux/LinuxChild.cpp)
trainer_warnings(trainer_linux_child)
add_dependencies(trainer_linux_tests trainer_linux_child)
target_compile_definitions(trainer_linux_tests PRIVATE TRAINER_LINUX_CHILD="$<TARGET_FILE:trainer_linux_child>")

# The thread sanitizer's build runs the threaded tests alone; what follows is the native build's.
if(TRAINER_SANITIZE STREQUAL "thread")
    return()
endif()

# The backends against the demo game of the win64 build under wine64, from
# outside Wine: one test program, one ctest (each Wine start costs seconds),
# with a prefix and a display of its own, and the wine lock of the other
# tests that run Wine games (tests/e2e/linux/trainer-run-e2e.cmake).
set(TRAINER_WIN64_DEMOGAME ${PROJECT_SOURCE_DIR}/build/win64/examples/demogame/demogame.exe CACHE FILEPATH
    "The demo game of the win64 preset, for the Linux backends' Wine tests")
add_executable(trainer_linux_wine_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/process/linux/WineBackendsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/process/linux/WineGame.cpp)
target_include_directories(trainer_linux_wine_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/examples)
target_link_libraries(trainer_linux_wine_tests PRIVATE trainer_linux GTest::gtest)
target_compile_definitions(trainer_linux_wine_tests PRIVATE TRAINER_WIN64_DEMOGAME="${TRAINER_WIN64_DEMOGAME}")
trainer_warnings(trainer_linux_wine_tests)
add_test(NAME linux_backends_wine
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-wine.sh $<TARGET_FILE:trainer_linux_wine_tests>)
set_tests_properties(linux_backends_wine PROPERTIES RESOURCE_LOCK wine COST 14 TIMEOUT 300 SKIP_RETURN_CODE 77)

# Every place resolves from outside Wine as the Windows build resolves it inside:
# trainer-pack's inspect --resolve of both builds over one demo game.
if(TARGET trainer-pack)
    set(TRAINER_WIN64_TRAINER_PACK ${PROJECT_SOURCE_DIR}/build/win64/tools/trainer-pack.exe CACHE FILEPATH
        "trainer-pack.exe of the win64 preset, to compare the places it resolves with the Linux build's")
    add_test(NAME linux_resolve_matches_wine
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-wine.sh
                     ${CMAKE_CURRENT_SOURCE_DIR}/process/linux/resolve-matches-wine.sh $<TARGET_FILE:trainer-pack>
                     ${TRAINER_WIN64_TRAINER_PACK} ${TRAINER_WIN64_DEMOGAME} ${PROJECT_SOURCE_DIR}/examples/demo-trainer.json)
    set_tests_properties(linux_resolve_matches_wine PROPERTIES RESOURCE_LOCK wine COST 12 TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
