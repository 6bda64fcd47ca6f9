# The memory functions GCC calls for copies and fills. They are written in
# assembly because GCC would turn loops in C++ back into calls to themselves.
# Tiny model: ES = DS, every pointer is a 16-bit offset in the one segment,
# arguments are 32-bit stack slots and results come back in EAX.

        .code16
        .text

# void* memcpy(void* dest, const void* src, size_t count)
        .section .text.memcpy, "ax"
        .globl  memcpy
memcpy:
        pushl   %esi
        pushl   %edi
        movl    12(%esp), %edi
        movl    16(%esp), %esi
        movl    20(%esp), %ecx
        movl    %edi, %eax
        rep movsb
        popl    %edi
        popl    %esi
        retl

# void* memmove(void* dest, const void* src, size_t count)
        .section .text.memmove, "ax"
        .globl  memmove
memmove:
        pushl   %esi
        pushl   %edi
        movl    12(%esp), %edi
        movl    16(%esp), %esi
        movl    20(%esp), %ecx
        movl    %edi, %eax
        cmpw    %si, %di
        jbe     1f
        # The destination lies above the source: copy from the end down.
        addw    %cx, %si
        addw    %cx, %di
        decw    %si
        decw    %di
        std
        rep movsb
        cld
        jmp     2f
1:      rep movsb
2:      popl    %edi
        popl    %esi
        retl

# void* memset(void* dest, int value, size_t count)
        .section .text.memset, "ax"
        .globl  memset
memset:
        pushl   %edi
        movl    8(%esp), %edi
        movl    12(%esp), %eax
        movl    16(%esp), %ecx
        rep stosb
        movl    8(%esp), %eax
        popl    %edi
        retl

# int memcmp(const void* a, const void* b, size_t count)
        .section .text.memcmp, "ax"
        .globl  memcmp
memcmp:
        pushl   %esi
        pushl   %edi
        movl    12(%esp), %esi
        movl    16(%esp), %edi
        movl    20(%esp), %ecx
        xorl    %eax, %eax
        jcxz    1f
        repe cmpsb
        je      1f
        movzbl  -1(%si), %eax
        movzbl  -1(%di), %ecx
        subl    %ecx, %eax
1:      popl    %edi
        popl    %esi
        retl
