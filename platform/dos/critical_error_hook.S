# INT 24h, called by DOS when a disk or device fails (write-protected disk,
# drive not ready, ...). Instead of asking the user "Abort, Retry, Fail?"
# over the program's screen, it notes the error and fails the DOS call,
# which then returns error 53h to the program. DOS 3.10 and later only:
# earlier versions cannot fail a call from here.
# On entry the low byte of DI holds the error, 0 to 0Ch, which stands for
# the DOS error code 13h to 1Fh, and AH tells which answers DOS allows.
# Where failing is not allowed DOS would take it as "abort" and end the
# program with its vectors still hooked, so then the error is ignored,
# where DOS allows that.

        .code16
        .section .text.critical_error_handler, "ax"
        .globl  critical_error_handler
critical_error_handler:
        movw    %di, %cs:critical_error
        andw    $0x00ff, %cs:critical_error
        addw    $0x0013, %cs:critical_error
        testb   $0x08, %ah              # may the call fail?
        jnz     1f
        testb   $0x20, %ah              # may the error be ignored?
        jz      1f
        movb    $0, %al                 # ignore
        iret
1:      movb    $3, %al                 # fail the call
        iret

        .section .data.critical_error, "aw"
        .globl  critical_error
critical_error:
        .word   0
