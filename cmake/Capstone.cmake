# capstone, the disassembler of trainer-pack's inspect, as the target
# trainer_capstone. The native builds link the distribution's library
# (libcapstone-dev). Debian ships no mingw build of it, so the Windows builds
# compile its engine and its x86 part (Intel syntax only) from Debian's source
# package, which scripts/install-deps.sh unpacks into third_party/capstone.
# The runtime links none of it.
if(TARGET trainer_capstone)
    return()
endif()

if(WIN32)
    set(TRAINER_CAPSTONE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/third_party/capstone
        CACHE PATH "capstone's source (Debian source package capstone)")
    if(NOT EXISTS ${TRAINER_CAPSTONE_SOURCE_DIR}/arch/X86/X86Disassembler.c)
        message(FATAL_ERROR "capstone's source is missing from ${TRAINER_CAPSTONE_SOURCE_DIR}: "
                            "run scripts/install-deps.sh, which fetches it with apt-get source")
    endif()
    set(dir ${TRAINER_CAPSTONE_SOURCE_DIR})
    add_library(trainer_capstone STATIC
        ${dir}/cs.c ${dir}/MCInst.c ${dir}/MCInstrDesc.c ${dir}/MCRegisterInfo.c ${dir}/SStream.c ${dir}/utils.c
        ${dir}/arch/X86/X86Disassembler.c ${dir}/arch/X86/X86DisassemblerDecoder.c
        ${dir}/arch/X86/X86IntelInstPrinter.c ${dir}/arch/X86/X86Mapping.c ${dir}/arch/X86/X86Module.c)
    target_include_directories(trainer_capstone SYSTEM PUBLIC ${dir}/include)
    target_compile_definitions(trainer_capstone PRIVATE CAPSTONE_HAS_X86 CAPSTONE_USE_SYS_DYN_MEM
                               CAPSTONE_X86_ATT_DISABLE)
    target_compile_options(trainer_capstone PRIVATE -w)
else()
    find_path(TRAINER_CAPSTONE_INCLUDE capstone/capstone.h REQUIRED)
    find_library(TRAINER_CAPSTONE_LIBRARY NAMES libcapstone.a capstone REQUIRED)
    add_library(trainer_capstone INTERFACE)
    target_include_directories(trainer_capstone SYSTEM INTERFACE ${TRAINER_CAPSTONE_INCLUDE})
    target_link_libraries(trainer_capstone INTERFACE ${TRAINER_CAPSTONE_LIBRARY})
endif()
