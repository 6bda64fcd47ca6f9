# SNAP.COM: a snapshot of the screen for the DOS tests, of kind "P" (see
# snapshot.inc). Run from a test READTEMP.BAT, or named by COMSPEC in place
# of the command interpreter, it records each speech hand-off with the
# command tail it was given; run after the program, the final screen. It
# prints nothing and leaves the screen as it is. Exit code 1 if the snapshot
# could not be written.

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        cld
        call    write_snapshot
        movw    $0x4c00, %ax
        adcb    $0, %al
        int     $0x21

        SNAPSHOT_KIND = 'P'
#include "snapshot.inc"
