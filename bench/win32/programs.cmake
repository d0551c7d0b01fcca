# Whole-process timing programs for Windows, run by hand under wine64 (see
# docs/benchmarks.md and the scripts/bench-*.sh that run them). They land next
# to the tests in build/<preset>/tests; those that start the demo game do it
# through the Wine tests' helper. No test runs them, so the default build
# leaves them out: build each by its target name.
function(trainer_timing_program name source)
    cmake_parse_arguments(PARSE_ARGV 2 arg "WITH_DEMO_GAME" "" "")
    add_executable(${name} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source})
    target_link_libraries(${name} PRIVATE trainer_win32)
    trainer_warnings(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(arg_WITH_DEMO_GAME)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/process/win32/DemoGameProcess.cpp)
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/examples)
        add_dependencies(${name} demogame)
    endif()
endfunction()

trainer_timing_program(process_walk_timing ProcessWalkTiming.cpp)
trainer_timing_program(passes_against_game PassesAgainstGame.cpp WITH_DEMO_GAME)
trainer_timing_program(hotkey_idle_cost HotkeyIdleCost.cpp WITH_DEMO_GAME)
trainer_timing_program(chain_against_game ChainAgainstGame.cpp WITH_DEMO_GAME)

# A trainer of many rows held against the demo game, measured from outside
# through the end-to-end driver's window helpers (scripts/bench-load.sh).
add_executable(load_against_game EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/LoadAgainstGame.cpp)
target_link_libraries(load_against_game PRIVATE trainer_e2e_driver)
target_link_options(load_against_game PRIVATE -municode)
set_target_properties(load_against_game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
trainer_warnings(load_against_game)

# Which way of following the keyboard in the background sees every key under
# Wine: DirectInput's buffered data or raw input (docs/architecture.md).
trainer_timing_program(input_probe InputProbe.cpp)
target_link_libraries(input_probe PRIVATE winmm)
trainer_timing_program(cave_against_game CaveAgainstGame.cpp WITH_DEMO_GAME)
# How long the game's threads are held for a write into its code (docs/benchmarks.md).
trainer_timing_program(hold_against_game HoldAgainstGame.cpp WITH_DEMO_GAME)
# Where a hold's time goes under Wine, call by call (docs/benchmarks.md).
trainer_timing_program(hold_probe HoldProbe.cpp WITH_DEMO_GAME)
