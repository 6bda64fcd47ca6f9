# SNAP.COM: a snapshot of the screen for the DOS tests, of kind "P" (see
# snapshot.inc). Run from a test READTEMP.BAT, or named by COMSPEC in place
# of the command interpreter, it records each speech hand-off with the
# command tail it was given; run after the program, the final screen. It
# prints nothing and leaves the screen as it is. Exit code 1 if the snapshot
# could not be written.
# It ends with garbage in the high halves of the 32-bit registers and in FS
# and GS, as a child program may, so that every hand-off checks that the
# program gets its own registers back.

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        cld
        call    write_snapshot
        movl    $0xdead0000, %eax
        movl    %eax, %ebx
        movl    %eax, %ecx
        movl    %eax, %edx
        movl    %eax, %esi
        movl    %eax, %edi
        movl    %eax, %ebp
        movw    $0x4c00, %ax
        adcb    $0, %al
        movw    $0xdead, %bx
        movw    %bx, %fs
        movw    %bx, %gs
        int     $0x21

        SNAPSHOT_KIND = 'P'
#include "snapshot.inc"
