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

# The timer interrupt while the PC speaker plays, at the sample rate: it
# must cost little, so the common cases are here and touch only AX and BX
# on the interrupted stack. Each tick writes one count to timer channel 2
# (one-shot), the width of the speaker's pulse: the count of the next
# sample of the half that plays, or while no half plays the held count,
# which moves one step toward speak_pwm_target every 14 ticks (the ramp
# from the speaker's rest to the level of silence and back). At the end of
# a half speak_timer_interrupt (C++, on a stack of its own) takes over for
# the tick. Every 607th tick goes on to the BIOS's own handler so that its
# clock keeps time; otherwise the interrupt is acknowledged here.
        .section .text.speak_timer_entry, "ax"
        .globl  speak_timer_entry
speak_timer_entry:
        pushw   %ax
        pushw   %bx
        movw    %cs:speak_pwm_next, %bx
        cmpw    %cs:speak_pwm_end, %bx
        jae     no_sample
        movzbw  %cs:(%bx), %bx
        movb    %cs:speak_pwm_counts(%bx), %al
        incw    %cs:speak_pwm_next
        movb    %al, %cs:speak_pwm_last
        outb    %al, $0x42
tick_done:
        addw    $108, %cs:speak_pwm_clock
        jc      chain_to_bios
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %bx
        popw    %ax
        iret
chain_to_bios:
        popw    %bx
        popw    %ax
        ljmpw   *%cs:speak_old_timer
no_sample:
        cmpb    $0, %cs:speak_pwm_idle
        je      half_ended
        decb    %cs:speak_pwm_wait
        jnz     hold
        movb    $14, %cs:speak_pwm_wait
        movb    %cs:speak_pwm_last, %al
        cmpb    %cs:speak_pwm_target, %al
        je      hold
        jb      1f
        decb    %cs:speak_pwm_last
        jmp     hold
1:      incb    %cs:speak_pwm_last
hold:
        movb    %cs:speak_pwm_last, %al
        outb    %al, $0x42
        jmp     tick_done
half_ended:
        popw    %bx
        popw    %ax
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
        pushw   %ax
        pushw   %bx
        jmp     tick_done

        .section .data.speak_timer, "aw"
        .globl  speak_old_timer
        .globl  speak_pwm_next
        .globl  speak_pwm_end
        .globl  speak_pwm_idle
        .globl  speak_pwm_last
        .globl  speak_pwm_target
        .globl  speak_pwm_wait
        .globl  speak_pwm_clock
        .globl  speak_pwm_counts
speak_old_timer:
        .word   0, 0
speak_pwm_next:                 # offset of the next sample
        .word   0
speak_pwm_end:                  # offset past the half's last sample
        .word   0
speak_pwm_clock:                # timer counts since the BIOS's last tick
        .word   0
speak_pwm_idle:                 # no half plays: hold the count
        .byte   1
speak_pwm_last:                 # the count written last
        .byte   0
speak_pwm_target:               # where the held count moves
        .byte   0
speak_pwm_wait:                 # ticks to its next step
        .byte   14

        .section .bss.speak_timer, "aw", @nobits
speak_pwm_counts:               # the count for each sample value
        .space  256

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
