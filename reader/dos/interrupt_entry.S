# The hardware interrupt of the sound output. It may arrive while any code
# runs, DOS or the BIOS included, on any stack, so it saves every register,
# switches to a stack of its own inside the program's segment with
# DS = ES = SS = CS, as the compiled code expects, calls
# speak_sound_interrupt and returns to what it interrupted.

        .code16
        .section .text.speak_interrupt_entry, "ax"
        .globl  speak_interrupt_entry
speak_interrupt_entry:
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, interrupted_ss
        movl    %esp, interrupted_esp
        movw    %ax, %ss
        movl    $interrupt_stack_top, %esp
        cld
        calll   speak_sound_interrupt
        movw    interrupted_ss, %ss
        movl    interrupted_esp, %esp
        popw    %es
        popw    %ds
        popal
        iret

# The timer interrupt while the PC speaker plays: as above with
# speak_timer_interrupt, which sets speak_timer_chain when the BIOS's own
# 18.2 Hz tick is due; the BIOS handler then runs (and acknowledges the
# interrupt) as if it had been called directly, else the interrupt is
# acknowledged here.
        .section .text.speak_timer_entry, "ax"
        .globl  speak_timer_entry
speak_timer_entry:
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, interrupted_ss
        movl    %esp, interrupted_esp
        movw    %ax, %ss
        movl    $interrupt_stack_top, %esp
        cld
        calll   speak_timer_interrupt
        movw    interrupted_ss, %ss
        movl    interrupted_esp, %esp
        popw    %es
        popw    %ds
        popal
        cmpb    $0, %cs:speak_timer_chain
        je      1f
        ljmpw   *%cs:speak_old_timer
1:      pushw   %ax
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        iret

        .section .data.speak_timer, "aw"
        .globl  speak_timer_chain
        .globl  speak_old_timer
speak_old_timer:
        .word   0, 0
speak_timer_chain:
        .byte   0

# Ctrl-C during a DOS call does not end the reader: the program waits for
# the speech to end, and the vectors must be put back first.
        .section .text.speak_ignore_break, "ax"
        .globl  speak_ignore_break
speak_ignore_break:
        iret

        .section .bss.speak_interrupt_stack, "aw", @nobits
        .balign 4
interrupted_esp:
        .space  4
interrupted_ss:
        .space  2
        .balign 16
        .space  1024
interrupt_stack_top:
