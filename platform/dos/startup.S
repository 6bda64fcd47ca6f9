# Entry of MORVELIN.COM. DOS starts a .COM with CS = DS = ES = SS = the
# program segment prefix, IP = 0x100. Everything up to the version check uses
# 8086 instructions only, so that the oldest systems still get their answer;
# the rest of the program needs a 386.

        .code16
        .section .com_entry, "ax"
        .globl _start
_start:
        movb    $0x30, %ah              # DOS version: AL major (0 before 2.0)
        int     $0x21
        cmpb    $2, %al
        jb      silent_end
        ja      version_ok
        cmpb    $10, %ah
        jae     version_ok
        movw    $requires_message, %dx
        movb    $0x09, %ah
        int     $0x21
silent_end:
        int     $0x20                   # the only exit that DOS 1 knows

version_ok:
        cld
        cli
        movl    $__stack_top, %esp      # high half zero: the code is 32-bit
        sti
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        # Give back the memory past the stack, or EXEC has none to run a
        # child in. ES is still the program segment prefix.
        movw    $__memory_paragraphs, %bx
        movb    $0x4a, %ah
        int     $0x21

        movw    $__init_array_start, %si
run_constructors:
        cmpw    $__init_array_end, %si
        jae     constructors_done
        calll   *(%si)
        addw    $4, %si
        jmp     run_constructors
constructors_done:

        calll   main
        movb    $0x4c, %ah              # exit with main's result in AL
        int     $0x21

requires_message:
        .ascii  "Requires DOS 2.10 or later\r\n$"
