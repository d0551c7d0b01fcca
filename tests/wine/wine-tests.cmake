# Tests that need the whole Windows build: the runtime executable driven from
# outside under Wine, and the check that it stands alone. Included from
# tests/CMakeLists.txt when cross-compiling.

# --- self-contained runtime: only system DLLs imported, and small ---
add_test(NAME runtime_imports
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE:trainer>)
add_test(NAME runtime_size
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-runtime-size.sh $<TARGET_FILE:trainer>)

# --- end-to-end: the real trainer, the demo game and a driver of our own ---
include(${CMAKE_CURRENT_SOURCE_DIR}/e2e/sources.cmake)
list(TRANSFORM e2e_DRIVER PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/)
list(TRANSFORM e2e_TESTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/)
add_library(trainer_e2e_driver STATIC ${e2e_DRIVER})
target_include_directories(trainer_e2e_driver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/examples)
# Screenshots are encoded by the Windows Imaging Component (windowscodecs, through COM).
target_link_libraries(trainer_e2e_driver PUBLIC trainer_pack_lib GTest::gtest windowscodecs ole32 uuid)
set(E2E_ARTIFACTS_DIR ${CMAKE_BINARY_DIR}/artifacts)
target_compile_definitions(trainer_e2e_driver PUBLIC
    E2E_TRAINER_EXE="$<TARGET_FILE:trainer>"
    E2E_DEMOGAME_EXE="$<TARGET_FILE:demogame>"
    E2E_DEMOBANK_DLL="$<TARGET_FILE:demobank>"
    E2E_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/e2e/fixtures"
    E2E_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
    E2E_ARTIFACTS_DIR="${E2E_ARTIFACTS_DIR}")
trainer_warnings(trainer_e2e_driver)

add_executable(trainer_e2e ${e2e_TESTS})
target_link_libraries(trainer_e2e PRIVATE trainer_e2e_driver GTest::gtest_main)
add_dependencies(trainer_e2e trainer demogame)
trainer_warnings(trainer_e2e)

# Each group is one Wine start of the driver; the groups press real keys and
# take the focus, so they never run beside each other or other Wine tests.
foreach(group Startup Actions Hotkeys Bindings GameExit BrokenPackages Window DisplayScale Manifest Expressions
      OldPackages UnreadableMemory Places Caves ImportedTable Safety Values)
    add_test(NAME e2e_${group} COMMAND trainer_e2e --gtest_filter=${group}Test.*)
    set_tests_properties(e2e_${group} PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)
endforeach()
# Forty taps a second and more apart, and a held binding.
set_tests_properties(e2e_Hotkeys PROPERTIES TIMEOUT 300)
# Four hundred switches of god mode.
set_tests_properties(e2e_Safety PROPERTIES TIMEOUT 600)

# The figures' programs below are no tests: the default build leaves them out,
# and the scripts that run them build them by name.

# Whole-program figures under Wine (scripts/bench-whole-program.sh).
add_executable(trainer_whole_program EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/e2e/WholeProgramBench.cpp)
target_link_libraries(trainer_whole_program PRIVATE trainer_e2e_driver psapi)
target_link_options(trainer_whole_program PRIVATE -municode)
add_dependencies(trainer_whole_program trainer demogame)
trainer_warnings(trainer_whole_program)

# Faults measured with the real program under Wine (scripts/bench-reliability.sh).
add_executable(trainer_reliability EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/e2e/ReliabilityBench.cpp)
target_link_libraries(trainer_reliability PRIVATE trainer_e2e_driver psapi ntdll)
target_link_options(trainer_reliability PRIVATE -municode)
add_dependencies(trainer_reliability trainer demogame)
trainer_warnings(trainer_reliability)

# Hotkey figures of the whole program under Wine (scripts/bench-hotkeys.sh).
add_executable(trainer_hotkey_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/e2e/HotkeyBench.cpp)
target_link_libraries(trainer_hotkey_bench PRIVATE trainer_e2e_driver winmm)
target_link_options(trainer_hotkey_bench PRIVATE -municode)
add_dependencies(trainer_hotkey_bench trainer demogame)
trainer_warnings(trainer_hotkey_bench)
