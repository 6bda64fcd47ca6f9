# HOLE.COM SIZE (hexadecimal paragraphs): leaves a free block of SIZE
# paragraphs as the only free memory, for the DOS tests of a program that
# DOS loads into less memory than it needs. It allocates that block, then
# all the memory after it, frees the block and stays resident (with the
# memory after the block).

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        cld
        movw    $0x81, %si
        call    parse_hex
        movw    %ax, %dx                # the size of the hole
        movw    $resident_end, %sp
        movw    $resident_end + 15, %bx
        shrw    $4, %bx
        movw    %bx, %di                # this program's size in paragraphs
        movb    $0x4a, %ah              # ES: this program's block
        int     $0x21
        jc      failed
        movw    %dx, %bx
        movb    $0x48, %ah
        int     $0x21
        jc      failed
        movw    %ax, %bp                # the hole
        movw    $0xffff, %bx
        movb    $0x48, %ah
        int     $0x21                   # fails; BX: the largest block left
        movb    $0x48, %ah
        int     $0x21
        jc      failed
        movw    %bp, %es
        movb    $0x49, %ah
        int     $0x21
        jc      failed
        movw    %di, %dx
        movw    $0x3100, %ax
        int     $0x21
failed:
        movw    $0x4c01, %ax
        int     $0x21

#include "parse_hex.inc"

        .balign 2
        .space  128                     # the stack while this runs
resident_end:
