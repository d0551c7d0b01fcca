// The hero's hurt code: a real function in the executable's code section,
// called every tick while the hero fights, with the hero object in a
// register. A god-mode injection sends its sub into a cave that writes full
// health instead and keeps the register, the hero's address, in a slot.
// Beside it the potion code, which the game calls after it: a relative jump
// over the drink when the flask is empty, for a cave to copy.
#include "HurtCode.h"

#if defined(__x86_64__)
// Microsoft x64 calling convention: the object comes in rcx. A leaf that
// leaves rsp alone needs no unwind data.
__asm__(R"(
    .text
    .globl demoHurtHero
    .globl demoHurtTag
    .p2align 4
demoHurtHero:
demoHurtTag:
    movl $0x54525548, %eax
    subl $2, 8(%rcx)
    movl 8(%rcx), %eax
    ret

    .globl demoDrinkPotion
    .globl demoDrinkTag
    .p2align 4
demoDrinkPotion:
demoDrinkTag:
    movl $0x4E544F50, %eax
    cmpl $0, 20(%rcx)
    je 1f
    decl 20(%rcx)
1:  ret
)");
#elif defined(__i386__)
// cdecl: the object on the stack, moved to ecx so that the site has the same bytes as in the x86_64 build.
__asm__(R"(
    .text
    .globl demoHurtHero
    .globl demoHurtTag
    .p2align 4
demoHurtHero:
    movl 4(%esp), %ecx
demoHurtTag:
    movl $0x54525548, %eax
    subl $2, 8(%ecx)
    movl 8(%ecx), %eax
    ret

    .globl demoDrinkPotion
    .globl demoDrinkTag
    .p2align 4
demoDrinkPotion:
    movl 4(%esp), %ecx
demoDrinkTag:
    movl $0x4E544F50, %eax
    cmpl $0, 20(%ecx)
    je 1f
    decl 20(%ecx)
1:  ret
)");
#else
#error "the hurt code is written for x86_64 and i686"
#endif
