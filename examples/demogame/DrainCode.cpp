// The hero's drain code: a real function in the executable's code section,
// called every tick. A trainer finds it by the bytes of its tag and the sub
// that follows (demogame::kDrainPattern) and NOPs the sub out.
#include "DrainCode.h"

#if defined(__x86_64__)
// Microsoft x64 calling convention: the argument comes in rcx. A leaf that
// leaves rsp alone needs no unwind data.
__asm__(R"(
    .text
    .globl demoDrainHealth
    .globl demoDrainTag
    .p2align 4
demoDrainHealth:
demoDrainTag:
    movl $0x214E5244, %eax
    subl $1, (%rcx)
    ret
)");
#elif defined(__i386__)
// cdecl: the argument on the stack, moved to ecx so that the sub has the same bytes as in the x86_64 build.
__asm__(R"(
    .text
    .globl demoDrainHealth
    .globl demoDrainTag
    .p2align 4
demoDrainHealth:
    movl 4(%esp), %ecx
demoDrainTag:
    movl $0x214E5244, %eax
    subl $1, (%ecx)
    ret
)");
#else
#error "the drain code is written for x86_64 and i686"
#endif
