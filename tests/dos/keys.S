# KEYS.COM: types scripted keys for the DOS tests. Loads KEYS.BIN from the
# current directory (little-endian words, as INT 16h function 00h returns
# them: scan code high, character low) and stays resident, answering
# INT 16h functions 00h, 01h, 10h and 11h from that list. Two words are
# commands rather than keys:
#   FFFFh  Ctrl-Break: calls INT 1Bh as the BIOS does, and types nothing;
#   FFFEh  a pause: the next check for a key finds none, so a program that
#          drops its type-ahead stops there;
#   FFFDh  a snapshot of kind "K" (see snapshot.inc) when the program next
#          asks for a key, with the screen and cursor as it shows them then.
# When the list is used up, the calls go on to the BIOS.

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        jmp     install

kCtrlBreak = 0xffff
kPause = 0xfffe
kSnapshot = 0xfffd

keyboard_handler:
        cmpb    $0x00, %ah
        je      take_key
        cmpb    $0x10, %ah
        je      take_key
        cmpb    $0x01, %ah
        je      peek_key
        cmpb    $0x11, %ah
        je      peek_key
chain:
        ljmp    *%cs:old_keyboard

take_key:
        pushw   %bx
take_next:
        movw    %cs:position, %bx
        cmpw    %cs:key_count, %bx
        jae     take_chain
        incw    %cs:position
        shlw    $1, %bx
        movw    %cs:keys(%bx), %bx
        cmpw    $kPause, %bx
        je      take_next
        cmpw    $kSnapshot, %bx
        jne     1f
        call    snapshot
        jmp     take_next
1:      cmpw    $kCtrlBreak, %bx
        jne     2f
        int     $0x1b
        jmp     take_next
2:      movw    %bx, %ax
        popw    %bx
        iret
take_chain:
        popw    %bx
        jmp     chain

peek_key:
        pushw   %bx
        movw    %cs:position, %bx
        cmpw    %cs:key_count, %bx
        jae     take_chain
        shlw    $1, %bx
        movw    %cs:keys(%bx), %bx
        cmpw    $kPause, %bx
        je      1f
        cmpw    $kSnapshot, %bx
        jne     3f
        call    snapshot
        jmp     1f
3:      cmpw    $kCtrlBreak, %bx
        jne     2f
        int     $0x1b
1:      incw    %cs:position
        popw    %bx
        cmpw    %ax, %ax                # ZF set: no key
        sti
        lret    $2
2:      movw    %bx, %ax
        popw    %bx
        cmpw    $0, %cs:one             # ZF clear: a key in AX
        sti
        lret    $2

# Called from the program's own INT 16h call, outside DOS, so DOS may be
# used. Keeps every register of the caller.
snapshot:
        pushaw
        pushw   %ds
        pushw   %es
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        cld
        call    write_snapshot
        popw    %es
        popw    %ds
        popaw
        ret

        SNAPSHOT_KIND = 'K'
#include "snapshot.inc"

old_keyboard:
        .word   0, 0
position:
        .word   0
key_count:
        .word   0
one:
        .word   1
keys:
        .space  4096
resident_end:

install:
        movw    $0x3d00, %ax
        movw    $keys_name, %dx
        int     $0x21
        jc      fail
        movw    %ax, %bx
        movb    $0x3f, %ah
        movw    $4096, %cx
        movw    $keys, %dx
        int     $0x21
        jc      fail
        shrw    $1, %ax
        movw    %ax, key_count
        movb    $0x3e, %ah
        int     $0x21

        movw    $0x3516, %ax
        int     $0x21
        movw    %bx, old_keyboard
        movw    %es, old_keyboard + 2
        movw    $0x2516, %ax
        movw    $keyboard_handler, %dx
        int     $0x21
        movw    $0x3100, %ax
        movw    $resident_end + 15, %dx
        shrw    $4, %dx
        int     $0x21
fail:
        movw    $0x4c01, %ax
        int     $0x21

keys_name:
        .asciz  "KEYS.BIN"
