# VIDEO.COM MODE [8] (hexadecimal): sets a BIOS video mode for the DOS
# tests, so that the program starts on a screen of another size. With "8",
# the 8 x 8 font is loaded afterwards (43 rows on an EGA, 50 on a VGA).

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        cld
        movw    $0x81, %si
        call    parse_hex
        xorb    %ah, %ah                # AL: the mode
        pushw   %bp
        int     $0x10
        popw    %bp
        call    parse_hex
        cmpb    $8, %al
        jne     1f
        movw    $0x1112, %ax
        xorb    %bl, %bl
        pushw   %bp
        int     $0x10
        popw    %bp
1:      movw    $0x4c00, %ax
        int     $0x21

#include "parse_hex.inc"
