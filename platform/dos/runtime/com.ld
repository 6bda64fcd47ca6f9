/* MORVELIN.COM: a tiny-model MS-DOS program. Code, data, .bss and the stack
   share one 64 KiB segment; DOS loads the image at offset 0x100, right after
   the program segment prefix. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x2000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.com_entry))
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16) {
    . += STACK_SIZE;
    __stack_top = .;
  }
  /* Memory the program keeps when it shrinks its block for EXEC. */
  __memory_paragraphs = (__stack_top + 15) / 16;

  /* What the linker makes for position-independent or relocated code: a
     .COM has no use for it, so it must stay empty. Every other section is
     placed above (ld runs with --orphan-handling=error). */
  .unusable : {
    *(.got) *(.got.plt) *(.igot.plt) *(.plt) *(.iplt) *(.rel.*) *(.rela.*)
  }

  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.ctors) *(.dtors)
  }
}

ASSERT(__stack_top <= 0xFFFE, "MORVELIN.COM does not fit in one 64 KiB segment")
ASSERT(SIZEOF(.unusable) == 0, "a .COM cannot hold GOT, PLT or relocations")
ASSERT(__image_end <= 0xFF00, "MORVELIN.COM is larger than a .COM file may be")
