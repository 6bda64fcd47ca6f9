# CLOBBER.COM: a command interpreter for the DOS tests that does nothing but
# end badly. It overwrites the stack pointer that DOS saved for the parent
# in the parent's program segment prefix (PSP:2Eh, SS at 30h), which DOS
# then loads when the child ends, as some DOS versions leave it; and it
# ends with garbage in the high halves of the 32-bit registers. A parent
# that does not find its own stack again crashes.

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        movw    0x16, %ax               # the parent's PSP
        movw    %ax, %es
        movw    $0x0200, %es:0x2e
        movw    $0x9000, %es:0x30
        movl    $0xbeef1111, %ebx
        movl    $0xcafe2222, %ecx
        movl    $0xf00d3333, %edx
        movl    $0xabcd4444, %esi
        movl    $0x12345555, %edi
        movl    $0x87656666, %ebp
        movw    $0x4c00, %ax
        int     $0x21
