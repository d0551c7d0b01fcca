# tinyxml2, the XML reader of trainer-pack's table import, as the target
# trainer_tinyxml2. The native builds link the distribution's library
# (libtinyxml2-dev). Debian ships no mingw build of it, so the Windows builds
# compile the one source file of Debian's source package of the same library,
# which scripts/install-deps.sh unpacks into third_party/tinyxml2; so does the
# fuzz build, whose sanitizers and coverage then reach into the parser too.
if(TARGET trainer_tinyxml2)
    return()
endif()

if(WIN32 OR TRAINER_FUZZ)
    set(TRAINER_TINYXML2_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/tinyxml2
        CACHE PATH "tinyxml2's source (Debian source package tinyxml2)")
    if(NOT EXISTS ${TRAINER_TINYXML2_SOURCE_DIR}/tinyxml2.cpp)
        message(FATAL_ERROR "tinyxml2's source is missing from ${TRAINER_TINYXML2_SOURCE_DIR}: "
                            "run scripts/install-deps.sh, which fetches it with apt-get source")
    endif()
    add_library(trainer_tinyxml2 STATIC ${TRAINER_TINYXML2_SOURCE_DIR}/tinyxml2.cpp)
    target_include_directories(trainer_tinyxml2 SYSTEM PUBLIC ${TRAINER_TINYXML2_SOURCE_DIR})
else()
    find_package(tinyxml2 CONFIG REQUIRED)
    add_library(trainer_tinyxml2 INTERFACE)
    target_link_libraries(trainer_tinyxml2 INTERFACE tinyxml2::tinyxml2)
endif()
