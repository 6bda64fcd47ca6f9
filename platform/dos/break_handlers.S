# Interrupt handlers for the keyboard's break keys. They run at interrupt
# time with unknown DS, so they touch only storage addressed from CS.

        .code16

# INT 1Bh, called by the BIOS when Ctrl-Break is pressed: note it for the
# keyboard, which reports it as a break at the next key read.
        .section .text.ctrl_break_handler, "ax"
        .globl  ctrl_break_handler
ctrl_break_handler:
        movb    $1, %cs:ctrl_break_pressed
        iret

# INT 23h, called by DOS when it sees Ctrl-C during a DOS call: returning
# with IRET lets the call go on, instead of DOS ending the program. The
# program handles Ctrl-C itself at the prompt.
        .section .text.ctrl_c_handler, "ax"
        .globl  ctrl_c_handler
ctrl_c_handler:
        iret

# Where DOS goes when it ends the program in a way the program does not see
# coming (the answer "abort" to a critical error): installed as the
# program's terminate address (PSP:0Ah), it puts the BIOS's INT 1Bh vector
# back, which would otherwise point into freed memory, and goes on to the
# parent's terminate address. DOS has freed the program's memory by then,
# but nothing has used it yet.
        .section .text.termination_handler, "ax"
        .globl  termination_handler
termination_handler:
        cli
        pushw   %ax
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %cs:original_ctrl_break, %ax
        movw    %ax, 0x1b * 4
        movw    %cs:original_ctrl_break + 2, %ax
        movw    %ax, 0x1b * 4 + 2
        popw    %ds
        popw    %ax
        sti
        ljmp    *%cs:parent_terminate_address

        .section .data.termination_handler, "aw"
        .globl  original_ctrl_break
        .globl  parent_terminate_address
original_ctrl_break:
        .word   0, 0
parent_terminate_address:
        .word   0, 0

        .section .data.ctrl_break_pressed, "aw"
        .globl  ctrl_break_pressed
ctrl_break_pressed:
        .byte   0
