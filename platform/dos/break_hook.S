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

        .section .data.ctrl_break_pressed, "aw"
        .globl  ctrl_break_pressed
ctrl_break_pressed:
        .byte   0
