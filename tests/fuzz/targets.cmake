# The readers whose coverage stops growing within a few seconds of their seeds
# run a quarter or half of the budget (tests/fuzz/CMakeLists.txt).
trainer_fuzz_target(fuzz_archive_loader SECONDS_DIVIDED_BY 4 ${CMAKE_CURRENT_SOURCE_DIR}/ArchiveLoaderFuzz.cpp)
trainer_fuzz_target(fuzz_value_text SECONDS_DIVIDED_BY 4 ${CMAKE_CURRENT_SOURCE_DIR}/ValueTextFuzz.cpp)
trainer_fuzz_target(fuzz_package_trailer SECONDS_DIVIDED_BY 4 ${CMAKE_CURRENT_SOURCE_DIR}/PackageTrailerFuzz.cpp)
trainer_fuzz_target(fuzz_trainer_extension ${CMAKE_CURRENT_SOURCE_DIR}/TrainerExtensionFuzz.cpp)
trainer_fuzz_target(fuzz_injection_extension ${CMAKE_CURRENT_SOURCE_DIR}/InjectionExtensionFuzz.cpp)
trainer_fuzz_target(fuzz_address_expression SECONDS_DIVIDED_BY 2 ${CMAKE_CURRENT_SOURCE_DIR}/AddressExpressionFuzz.cpp)
trainer_fuzz_target(fuzz_kept_bindings SECONDS_DIVIDED_BY 2 ${CMAKE_CURRENT_SOURCE_DIR}/KeptBindingsFuzz.cpp)
# trainer-run reads evdev keyboards' bytes; the decoder alone, without the X and SDL libraries.
trainer_fuzz_target(fuzz_evdev_keys SECONDS_DIVIDED_BY 4 ${CMAKE_CURRENT_SOURCE_DIR}/EvdevKeysFuzz.cpp
                    ${PROJECT_SOURCE_DIR}/src/input/linux/EvdevDecoding.cpp
                    ${PROJECT_SOURCE_DIR}/src/input/linux/NativeKeyCodes.cpp)
# trainer-run's control socket takes lines from any local program of the player's.
trainer_fuzz_target(fuzz_control_request ${CMAKE_CURRENT_SOURCE_DIR}/ControlRequestFuzz.cpp)
# trainer-pack reads descriptions and archives from anyone; the fuzz build has
# no tools, so it builds trainer-pack's library here.
include(${PROJECT_SOURCE_DIR}/tools/trainer-pack/sources.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/TinyXml2.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/Asmjit.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/Capstone.cmake)
add_library(trainer_pack_fuzz_lib STATIC ${TRAINER_PACK_LIB_SOURCES} ${TRAINER_PACK_POSIX_SOURCES})
target_include_directories(trainer_pack_fuzz_lib PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(trainer_pack_fuzz_lib PUBLIC trainer_platform PRIVATE trainer_tinyxml2 trainer_asmjit
                      trainer_capstone)
trainer_warnings(trainer_pack_fuzz_lib)
trainer_fuzz_target(fuzz_trainer_description ${CMAKE_CURRENT_SOURCE_DIR}/TrainerDescriptionFuzz.cpp)
trainer_fuzz_target(fuzz_trainer_inspect ${CMAKE_CURRENT_SOURCE_DIR}/TrainerInspectFuzz.cpp)
target_link_libraries(fuzz_trainer_description PRIVATE trainer_pack_fuzz_lib)
target_link_libraries(fuzz_trainer_inspect PRIVATE trainer_pack_fuzz_lib)
# Injections' assembly text comes from anyone too: the parser and asmjit under it.
trainer_fuzz_target(fuzz_assembly_text ${CMAKE_CURRENT_SOURCE_DIR}/AssemblyTextFuzz.cpp)
target_link_libraries(fuzz_assembly_text PRIVATE trainer_pack_fuzz_lib)
# Cheat tables come from anyone too: the importer, and build on what it writes.
trainer_fuzz_target(fuzz_cheat_table_import ${CMAKE_CURRENT_SOURCE_DIR}/CheatTableImportFuzz.cpp)
target_link_libraries(fuzz_cheat_table_import PRIVATE trainer_pack_fuzz_lib)
# Scripts of cheat tables come from anyone too: the translator of their assembler scripts.
trainer_fuzz_target(fuzz_script_translator ${CMAKE_CURRENT_SOURCE_DIR}/ScriptTranslatorFuzz.cpp)
target_link_libraries(fuzz_script_translator PRIVATE trainer_pack_fuzz_lib)
# A game's /proc files and image headers, as the Linux backends read them.
if(TARGET trainer_linux)
    trainer_fuzz_target(fuzz_proc_files SECONDS_DIVIDED_BY 2 ${CMAKE_CURRENT_SOURCE_DIR}/ProcFilesFuzz.cpp)
    target_link_libraries(fuzz_proc_files PRIVATE trainer_linux)
endif()
