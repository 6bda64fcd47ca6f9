# SNAP.COM: a snapshot of the screen for the DOS tests. Writes the next free
# SNAPnnn.BIN in the current directory with:
#   "MSNP", 4000 bytes of text video memory (B800:0000, glyph and attribute
#   per cell), cursor row and column (from 0, BIOS page 0), cursor start and
#   end scan lines, the video mode, the 128 bytes of its own command tail
#   (PSP:80h), then the length of MORVELIN.TMP as a word (FFFFh if there is
#   none) and up to 1024 of its bytes.
# Run from a test READTEMP.BAT, or named by COMSPEC in place of the command
# interpreter, it records each speech hand-off; run after the program, the
# final screen. It prints nothing and leaves the screen as it is.

        .code16
        .section .com_entry, "ax"
        .globl  _start
_start:
        cld
        # Find the first SNAPnnn.BIN that does not exist yet.
next_name:
        movw    $0x3d00, %ax
        movw    $snap_name, %dx
        int     $0x21
        jc      name_found
        movw    %ax, %bx
        movb    $0x3e, %ah
        int     $0x21
        movw    $snap_digits + 2, %si
increment:
        incb    (%si)
        cmpb    $'9', (%si)
        jbe     next_name
        movb    $'0', (%si)
        decw    %si
        cmpw    $snap_digits, %si
        jae     increment
        jmp     fail
name_found:
        movw    $dump_video, %di
        pushw   %ds
        movw    $0xb800, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    $2000, %cx
        rep movsw
        popw    %ds

        movb    $0x03, %ah
        xorb    %bh, %bh
        int     $0x10
        movb    %dh, dump_cursor
        movb    %dl, dump_cursor + 1
        movb    %ch, dump_cursor + 2
        movb    %cl, dump_cursor + 3
        movb    $0x0f, %ah
        int     $0x10
        movb    %al, dump_cursor + 4

        movw    $0x80, %si
        movw    $dump_tail, %di
        movw    $128, %cx
        rep movsb

        movw    $0xffff, dump_speech_length
        movw    $0x3d00, %ax
        movw    $speech_name, %dx
        int     $0x21
        jc      write_dump
        movw    %ax, %bx
        movb    $0x3f, %ah
        movw    $1024, %cx
        movw    $dump_speech, %dx
        int     $0x21
        jc      1f
        movw    %ax, dump_speech_length
1:      movb    $0x3e, %ah
        int     $0x21

write_dump:
        movb    $0x3c, %ah
        xorw    %cx, %cx
        movw    $snap_name, %dx
        int     $0x21
        jc      fail
        movw    %ax, %bx
        movb    $0x40, %ah
        movw    $dump_end - dump, %cx
        movw    $dump, %dx
        int     $0x21
        jc      fail
        movb    $0x3e, %ah
        int     $0x21
        movw    $0x4c00, %ax
        int     $0x21
fail:
        movw    $0x4c01, %ax
        int     $0x21

snap_name:
        .ascii  "SNAP"
snap_digits:
        .asciz  "000.BIN"
speech_name:
        .asciz  "MORVELIN.TMP"

dump:
        .ascii  "MSNP"
dump_video:
        .space  4000
dump_cursor:
        .space  5
dump_tail:
        .space  128
dump_speech_length:
        .word   0
dump_speech:
        .space  1024
dump_end:
