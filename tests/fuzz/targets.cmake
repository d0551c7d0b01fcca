trainer_fuzz_target(fuzz_archive_loader ${CMAKE_CURRENT_SOURCE_DIR}/ArchiveLoaderFuzz.cpp)
trainer_fuzz_target(fuzz_value_text ${CMAKE_CURRENT_SOURCE_DIR}/ValueTextFuzz.cpp)
trainer_fuzz_target(fuzz_package_trailer ${CMAKE_CURRENT_SOURCE_DIR}/PackageTrailerFuzz.cpp)
# trainer-pack reads descriptions and archives from anyone; the fuzz build has
# no tools, so it builds trainer-pack's library here.
include(${PROJECT_SOURCE_DIR}/tools/trainer-pack/sources.cmake)
add_library(trainer_pack_fuzz_lib STATIC ${TRAINER_PACK_LIB_SOURCES})
target_include_directories(trainer_pack_fuzz_lib PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(trainer_pack_fuzz_lib PUBLIC trainer_platform)
trainer_warnings(trainer_pack_fuzz_lib)
trainer_fuzz_target(fuzz_trainer_description ${CMAKE_CURRENT_SOURCE_DIR}/TrainerDescriptionFuzz.cpp)
trainer_fuzz_target(fuzz_trainer_inspect ${CMAKE_CURRENT_SOURCE_DIR}/TrainerInspectFuzz.cpp)
target_link_libraries(fuzz_trainer_description PRIVATE trainer_pack_fuzz_lib)
target_link_libraries(fuzz_trainer_inspect PRIVATE trainer_pack_fuzz_lib)
