# trainer-run: the native Linux program that runs a Windows trainer's package
# beside a game under Wine or Proton. Included by src/CMakeLists.txt once the
# library of the Linux backends exists.
add_executable(trainer-run ${CMAKE_CURRENT_SOURCE_DIR}/app/linux/main.cpp)
target_link_libraries(trainer-run PRIVATE trainer_linux)
trainer_warnings(trainer-run)
