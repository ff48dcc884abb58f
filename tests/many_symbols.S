// A shared library that exports 64,000 symbols, one byte of data each: the
// tests gather them all into one chain of its hash tables, which the loader
// walks as it is, and the tools must check it in time proportional to it.
        .altmacro
        .macro one_symbol n
        .globl many_\n
        .type many_\n, @object
        .size many_\n, 1
many_\n: .byte 1
        .endm
        .data
        .set index, 0
        .rept 64000
        one_symbol %index
        .set index, index + 1
        .endr
        .section .note.GNU-stack,"",@progbits
