# Whole-process timing programs for Windows, run by hand under wine64 (see
# docs/benchmarks.md). They start the demo game through the Wine tests' helper.
add_executable(passes_against_game ${CMAKE_CURRENT_LIST_DIR}/PassesAgainstGame.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/process/win32/DemoGameProcess.cpp)
target_include_directories(passes_against_game PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/examples)
target_link_libraries(passes_against_game PRIVATE trainer_win32)
trainer_warnings(passes_against_game)
add_dependencies(passes_against_game demogame)
set_target_properties(passes_against_game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_executable(hotkey_idle_cost ${CMAKE_CURRENT_LIST_DIR}/HotkeyIdleCost.cpp
                                ${PROJECT_SOURCE_DIR}/tests/process/win32/DemoGameProcess.cpp)
target_include_directories(hotkey_idle_cost PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/examples)
target_link_libraries(hotkey_idle_cost PRIVATE trainer_win32)
trainer_warnings(hotkey_idle_cost)
add_dependencies(hotkey_idle_cost demogame)
set_target_properties(hotkey_idle_cost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
