# The ThreadSanitizer build runs only the tests named *Threaded*, so it builds
# only the test files that name such a test; the other builds check that this
# choice missed none (threaded_tests_chosen).

# The files of ${ARGN} that hold the word Threaded, into out. A file chosen too
# many only costs its compile; the check catches one that is missed.
function(trainer_threaded_test_files out)
    set(chosen)
    foreach(file IN LISTS ARGN)
        file(STRINGS ${file} hits REGEX "Threaded" LIMIT_COUNT 1)
        if(hits)
            list(APPEND chosen ${file})
        endif()
        # A test file that gains or loses the word chooses anew.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endforeach()
    set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# A test that fails when program's *Threaded* tests come from a file outside
# the chosen ones.
function(trainer_check_threaded_choice program)
    trainer_threaded_test_files(chosen ${ARGN})
    set(list ${CMAKE_CURRENT_BINARY_DIR}/threaded-test-files.txt)
    list(JOIN chosen "\n" text)
    file(WRITE ${list} "${text}\n")
    add_test(NAME threaded_tests_chosen
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DCHOSEN=${list}
                     -DLISTING=${CMAKE_CURRENT_BINARY_DIR}/threaded-tests.json -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckThreadedTests.cmake)
endfunction()
