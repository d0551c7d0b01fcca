# asmjit, the assembler of trainer-pack's injections, as the target
# trainer_asmjit. The native builds link the distribution's library
# (libasmjit-dev, a static library). Debian ships no mingw build of it, so the
# Windows builds compile the x86 part of Debian's source package of the same
# library, which scripts/install-deps.sh unpacks into third_party/asmjit. The
# runtime links none of it.
if(TARGET trainer_asmjit)
    return()
endif()

if(WIN32)
    set(TRAINER_ASMJIT_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/asmjit
        CACHE PATH "asmjit's source (Debian source package asmjit)")
    if(NOT EXISTS ${TRAINER_ASMJIT_SOURCE_DIR}/src/asmjit/x86/x86assembler.cpp)
        message(FATAL_ERROR "asmjit's source is missing from ${TRAINER_ASMJIT_SOURCE_DIR}: "
                            "run scripts/install-deps.sh, which fetches it with apt-get source")
    endif()
    # The assembler alone: no JIT runtime, builder, compiler or other architectures.
    file(GLOB TRAINER_ASMJIT_SOURCES ${TRAINER_ASMJIT_SOURCE_DIR}/src/asmjit/core/*.cpp
         ${TRAINER_ASMJIT_SOURCE_DIR}/src/asmjit/x86/*.cpp)
    # The parts those options leave empty are not compiled at all.
    list(FILTER TRAINER_ASMJIT_SOURCES EXCLUDE REGEX
         "/(builder|compiler|jitallocator|jitruntime|virtmem|ralocal|rapass|rastack|x86builder|x86compiler|x86rapass)\\.cpp$")
    add_library(trainer_asmjit STATIC ${TRAINER_ASMJIT_SOURCES})
    target_include_directories(trainer_asmjit SYSTEM PUBLIC ${TRAINER_ASMJIT_SOURCE_DIR}/src)
    target_compile_definitions(trainer_asmjit PUBLIC ASMJIT_STATIC ASMJIT_NO_AARCH64 ASMJIT_NO_AARCH32 ASMJIT_NO_JIT
                               ASMJIT_NO_BUILDER ASMJIT_NO_COMPILER)
    target_compile_options(trainer_asmjit PRIVATE -w)
else()
    find_package(asmjit CONFIG REQUIRED)
    add_library(trainer_asmjit INTERFACE)
    target_link_libraries(trainer_asmjit INTERFACE asmjit::asmjit)
endif()
