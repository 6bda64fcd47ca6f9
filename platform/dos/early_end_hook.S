# Where DOS goes when it ends the program in a way the program does not see
# coming (the answer "abort" to a critical error): installed as the
# program's terminate address (PSP:0Ah), it puts back what the program's
# own end would have put back, the BIOS's INT 1Bh vector (which would
# otherwise point into freed memory) and a visible cursor, and goes on to
# the parent's terminate address. DOS has freed the program's memory by
# then, but nothing has used it yet.

        .code16
        .section .text.early_end_handler, "ax"
        .globl  early_end_handler
early_end_handler:
        pushw   %ax
        pushw   %cx
        pushw   %ds
        pushw   %bp                     # some BIOSes lose BP in INT 10h
        xorw    %ax, %ax
        movw    %ax, %ds
        cli
        movw    %cs:early_end_ctrl_break, %ax
        movw    %ax, 0x1b * 4
        movw    %cs:early_end_ctrl_break + 2, %ax
        movw    %ax, 0x1b * 4 + 2
        sti
        movb    $0x01, %ah
        movw    %cs:early_end_cursor_shape, %cx
        int     $0x10
        popw    %bp
        popw    %ds
        popw    %cx
        popw    %ax
        ljmp    *%cs:early_end_parent

        .section .data.early_end_handler, "aw"
        .globl  early_end_ctrl_break
        .globl  early_end_cursor_shape
        .globl  early_end_parent
early_end_ctrl_break:
        .word   0, 0
early_end_cursor_shape:
        .word   0
early_end_parent:
        .word   0, 0
