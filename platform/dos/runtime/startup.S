# Entry of MORVELIN.COM. DOS starts a .COM with CS = DS = ES = SS = the
# program segment prefix, IP = 0x100, and SP at the top of the block it gave
# the program, which may be smaller than the program needs. Everything up to
# the processor check uses 8086 instructions only, so that the oldest
# systems still get their answer; the rest of the program needs a 386.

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
        movw    $requires_dos_message, %dx
        jmp     refuse
silent_end:
        int     $0x20                   # the only exit that DOS 1 knows

version_ok:
        # FLAGS bits 12-15 tell the processors apart: an 8086 keeps them all
        # set, a 286 in real mode keeps them all clear, a 386 lets the
        # program change bits 12-14.
        pushf
        popw    %bx                     # the flags as found
        movw    %bx, %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      not_386
        movw    %bx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %bx
        popf
        testw   $0x7000, %ax
        jnz     cpu_ok
not_386:
        movw    $requires_386_message, %dx
refuse:
        movb    $0x09, %ah
        int     $0x21
        int     $0x20

cpu_ok:
        # Make the program's block exactly as large as the program with its
        # stack: give back the rest, which EXEC needs to run a child in, or
        # grow a block that DOS found too small. Until this has succeeded the
        # stack is the one DOS set up, inside the block. ES is the program
        # segment prefix.
        movw    $__memory_paragraphs, %bx
        movb    $0x4a, %ah
        int     $0x21
        jnc     memory_ok
        movw    $no_memory_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c01, %ax
        int     $0x21

memory_ok:
        cld
        cli
        movl    $__stack_top, %esp      # high half zero: the code is 32-bit
        sti
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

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

requires_dos_message:
        .ascii  "Requires DOS 2.10 or later\r\n$"
requires_386_message:
        .ascii  "Requires a 386 or later\r\n$"
no_memory_message:
        .ascii  "Not enough memory\r\n$"
