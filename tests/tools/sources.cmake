# trainer-pack's tests, by its rooms; builds without the tools (native-tsan) leave them out.
set(tools_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_TESTS
        TrainerPackCommandTest.cpp
        assembly/AssemblyTextTest.cpp
        assembly/InjectionAssemblerTest.cpp
        description/InjectionDescriptionTest.cpp
        description/TrainerDescriptionTest.cpp
        inspect/PlaceReportTest.cpp
        table/CheatTableTest.cpp
        table/TableAddressTest.cpp
        table/TableValueTest.cpp
        table/VirtualKeysTest.cpp
        script/ScriptTranslatorTest.cpp
        import/ImportRoundTripTest.cpp
        import/TableImportTest.cpp
    )
endif()
# inspect --resolve against the running demo game (Wine).
set(tools_WIN32_TESTS)
if(TARGET trainer_pack_lib)
    set(tools_WIN32_TESTS
        inspect/win32/ResolveGameTest.cpp
    )
endif()
# The rooms' include order: the check on the sources, and the check's own
# cases (each wrong arrow refused). Plain scripts: native builds only.
if(TARGET trainer_pack_lib AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME trainer_pack_rooms COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-pack-rooms.sh)
    add_test(NAME trainer_pack_rooms_check COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-pack-rooms-test.sh ${PROJECT_SOURCE_DIR})
endif()
