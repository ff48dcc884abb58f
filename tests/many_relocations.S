// A shared library of 100,000 relocations, one word of data each, whose data
// the build places far above the rest (--section-start=.data=0x10000000):
// the tests add tens of thousands of loadable segments in between, and the
// tools must check each relocation's place in time that does not grow with
// their number.
        .data
        .p2align 3
words:
        .rept 100000
        .quad words
        .endr
        .section .note.GNU-stack,"",@progbits
