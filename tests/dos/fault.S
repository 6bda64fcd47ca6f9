# FAULT.COM FUNCTION ERROR SKIP COUNT (four hexadecimal numbers)
#
# An INT 21h fault injector for the DOS tests, staying resident. It watches
# the program that creates MORVELIN.TMP (learned from the caller's CS at the
# first create of that name) and, among that program's calls of FUNCTION
# (the value of AH; 4B means AX=4B00h), lets SKIP calls through and makes
# the next COUNT calls fail without doing anything: with carry set and
# AX = ERROR, or, for ERROR 0, with carry clear and AX = 0 (a write of no
# bytes, as on a full disk). Later calls go through again. Other programs,
# such as the command interpreter and the snapshot tool, are left alone.
#
# An ERROR of 80xxh is a critical error xx (0 write-protected, 2 drive not
# ready, ...) reported as DOS does it, through INT 24h, with the answers
# fail, retry and ignore allowed. It fails the call with error 53h only if
# the watched program handles INT 24h itself and answers "fail"; otherwise
# the call succeeds without doing anything, as if the user had answered
# "ignore". C0xxh allows only "retry", and DOS ends the program ("abort")
# on any other answer, as it does.

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        jmp     install

dos_handler:
        cmpb    $0x3c, %ah
        jne     1f
        cmpw    $0, %cs:watched_segment
        jne     1f
        call    names_speech_file
        jne     1f
        pushw   %bp
        movw    %sp, %bp
        pushw   4(%bp)                  # the caller's CS
        popw    %cs:watched_segment
        popw    %bp
1:      cmpb    %cs:function, %ah
        jne     chain
        cmpb    $0x4b, %ah
        jne     2f
        cmpb    $0, %al
        jne     chain
2:      pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        movw    4(%bp), %ax
        cmpw    %cs:watched_segment, %ax
        popw    %ax
        popw    %bp
        jne     chain
        incw    %cs:calls_seen
        pushw   %ax
        movw    %cs:calls_seen, %ax
        cmpw    %cs:skip, %ax
        jbe     pass_on
        subw    %cs:skip, %ax
        cmpw    %cs:count, %ax
        ja      pass_on
        popw    %ax
        movw    %cs:error, %ax
        cmpw    $0, %ax
        je      3f
        testw   $0x8000, %ax
        jnz     critical
fail_call:
        stc
        sti
        lret    $2
critical:
        pushw   %es
        pushw   %bx
        pushw   %di
        pushw   %si
        pushw   %bp
        movw    %ax, %di
        andw    $0x00ff, %di
        xorw    %bx, %bx                # DOS is busy: read the vector
        movw    %bx, %es                # from the table itself
        movw    %es:0x24 * 4 + 2, %bx   # segment of the INT 24h handler
        cmpw    %cs:watched_segment, %bx
        jne     ignored
        movw    %cs, %bp
        movw    $device_header, %si
        movw    $0x3f02, %ax            # disk, data area, write; fail,
        testw   $0x4000, %cs:error      # retry and ignore allowed; drive C
        jz      1f
        movb    $0x17, %ah              # only retry allowed
1:      int     $0x24
        testw   $0x4000, %cs:error
        jnz     abort
        cmpb    $3, %al
        jne     ignored
        popw    %bp
        popw    %si
        popw    %di
        popw    %bx
        popw    %es
        movw    $0x53, %ax
        jmp     fail_call
abort:
        movw    $0x4c00, %ax
        int     $0x21
ignored:
        popw    %bp
        popw    %si
        popw    %di
        popw    %bx
        popw    %es
        xorw    %ax, %ax
3:      clc
        sti
        lret    $2
pass_on:
        popw    %ax
chain:
        ljmp    *%cs:old_dos

# ZF set if DS:DX is "MORVELIN.TMP".
names_speech_file:
        pushw   %si
        pushw   %di
        pushw   %cx
        pushw   %es
        pushw   %cs
        popw    %es
        movw    %dx, %si
        movw    $speech_name, %di
        movw    $13, %cx
        cld
        repe cmpsb
        popw    %es
        popw    %cx
        popw    %di
        popw    %si
        ret

old_dos:
        .word   0, 0
watched_segment:
        .word   0
calls_seen:
        .word   0
function:
        .word   0
error:
        .word   0
skip:
        .word   0
count:
        .word   0
speech_name:
        .asciz  "MORVELIN.TMP"
device_header:
        .word   0xffff, 0xffff, 0x0000, 0, 0
        .ascii  "\001       "
resident_end:

#include "parse_hex.inc"

install:
        movw    $0x81, %si
        call    parse_hex
        movw    %ax, function
        call    parse_hex
        movw    %ax, error
        call    parse_hex
        movw    %ax, skip
        call    parse_hex
        movw    %ax, count

        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old_dos
        movw    %es, old_dos + 2
        movw    $0x2521, %ax
        movw    $dos_handler, %dx
        int     $0x21
        movw    $resident_end + 15, %dx
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21
