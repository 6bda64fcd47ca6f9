# uint16_t exec_child(const char* program, const void* parameter_block)
#
# Runs a child program through INT 21h AX=4B00h and waits for it. Returns 0,
# or the DOS error code when the child could not be started. DOS 2 loses
# SS:SP across EXEC and a child may leave garbage in the high halves of the
# 32-bit registers, so every register is saved on the stack and the stack is
# found again through storage addressed from CS, which DOS does preserve.

        .code16
        .section .text.exec_child, "ax"
        .globl  exec_child
exec_child:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        # 4 bytes of return address, 32 of pushal, 8 of segment registers.
        movl    44(%esp), %edx
        movl    48(%esp), %ebx
        movw    %ds, %ax
        movw    %ax, %es
        movw    %ss, %cs:saved_ss
        movl    %esp, %cs:saved_esp
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        sti
        cld
        jc      1f
        xorw    %ax, %ax
1:      movw    %ax, %cs:exec_result
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movzwl  %cs:exec_result, %eax
        retl

        .section .data.exec_child, "aw"
saved_esp:
        .long   0
saved_ss:
        .word   0
exec_result:
        .word   0
