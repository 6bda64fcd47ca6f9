# VIDEO.COM MODE [FONT [PAGE]] (hexadecimal): sets a BIOS video mode for the
# DOS tests, so that the program starts on a screen of another size or
# page. With FONT 8, the 8 x 8 font is loaded afterwards (43 rows on an EGA,
# 50 on a VGA); with a PAGE, that video page is shown.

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
1:      call    parse_hex
        movb    $0x05, %ah              # AL: the page to show
        pushw   %bp
        int     $0x10
        popw    %bp
        movw    $0x4c00, %ax
        int     $0x21

#include "parse_hex.inc"
