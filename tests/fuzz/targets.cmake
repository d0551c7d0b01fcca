trainer_fuzz_target(fuzz_archive_loader ${CMAKE_CURRENT_SOURCE_DIR}/ArchiveLoaderFuzz.cpp)
trainer_fuzz_target(fuzz_value_text ${CMAKE_CURRENT_SOURCE_DIR}/ValueTextFuzz.cpp)
trainer_fuzz_target(fuzz_package_trailer ${CMAKE_CURRENT_SOURCE_DIR}/PackageTrailerFuzz.cpp)
