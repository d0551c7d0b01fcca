# The ThreadSanitizer build runs only the tests named *Threaded*, so it builds
# only the test files that name such a test; the native build checks that this
# choice missed none (its test threaded_tests_chosen).

# The files of ${ARGN} that hold the word Threaded, into out. A file chosen too
# many only costs its compile; the check catches one that is missed. Also
# used by cmake/CheckThreadedTests.cmake in script mode.
function(trainer_files_naming_threaded out)
    set(chosen)
    foreach(file IN LISTS ARGN)
        file(STRINGS ${file} hits REGEX "Threaded" LIMIT_COUNT 1)
        if(hits)
            list(APPEND chosen ${file})
        endif()
    endforeach()
    set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# The test files the ThreadSanitizer build compiles, into out.
function(trainer_threaded_test_files out)
    trainer_files_naming_threaded(chosen ${ARGN})
    # A test file that gains or loses the word chooses anew.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
    set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# A test that fails when program's *Threaded* tests come from a file of
# ${ARGN} that the choice above leaves out. It chooses when it runs, so that
# the native build need not configure again whenever a test file changes.
function(trainer_check_threaded_choice program)
    set(list ${CMAKE_CURRENT_BINARY_DIR}/unit-test-files.txt)
    list(JOIN ARGN "\n" text)
    file(WRITE ${list} "${text}\n")
    add_test(NAME threaded_tests_chosen
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DFILES=${list}
                     -DLISTING=${CMAKE_CURRENT_BINARY_DIR}/threaded-tests.json -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckThreadedTests.cmake)
endfunction()
