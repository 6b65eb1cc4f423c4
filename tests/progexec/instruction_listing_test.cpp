/* Tests of the instruction listing: the line of each kind, jump addresses and where a listing stops. */
#include <gtest/gtest.h>

#include <regex>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

/* What print_instructions wrote, with every address masked. */
std::string listing(int n, prog_instruction *first) {
    // Both printed forms of a pointer are masked, hexadecimal and the "(nil)" of a null one, so
    // the expected text does not depend on where the records were allocated.
    testing::internal::CaptureStdout();
    print_instructions(n, first);
    const std::string text = testing::internal::GetCapturedStdout();
    return std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "@");
}

class InstructionListing : public ruxtest::RuxTest {};

TEST_F(InstructionListing, EachKindPrintsItsLine) {
    Program p;
    const int f = p.function("twice", ".", PROG_FUN_FLOAT);
    const int pattern = p.text("badop:*");
    p.label(PROG_LABEL_EXEC);
    // The first record emitted after the label has number 7, since the builder's array already
    // holds records 0 to 6. The numbers in the expected text count on from there.
    const int first = p.emit(OP_CONST_INT);
    // Even the int constant keeps its value in the float member, which is why it is listed as
    // 3.000000.
    p.at(first).b.f = 3;
    // ljz and the loop kinds go to the record after the stored one, and the listing shows the real
    // target: 10 is listed as 11, and 12 in the next record as 13. jne, jmp and catch show the
    // number as stored.
    p.emit(OP_LJZ, 0, 10);
    p.emit(OP_JILT_INT, -1, 12);
    p.emit(OP_JNE, 4, 7);
    p.emit(OP_JMP, 0, 2);
    p.emit(OP_CATCH, VAR_NOT_FOUND, 14);
    p.emit(OP_CATCH, pattern, 14);
    // The number of arguments is part of the kind itself, so the 3 added here is listed as "(3
    // args)".
    p.emit(OP_PACKAGE_CALL + 3);
    p.emit(OP_CTRL_OPND);
    p.emit(OP_EXEC_CONTAINER_OPNDS);
    p.emit(OP_ADAPT_CONTAINER_OPNDS);
    p.emit(OP_EXEC_OPND);
    p.emit(OP_TORAD);
    p.emit(OP_ARGEND);
    p.emit(OP_KIND_58);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_ADD, 0, -1);
    // The first operand is one less than the number of elements: 3 is listed as "4 els".
    p.emit(OP_ARRAY, 3, -4);
    p.emit(OP_ASN_CLASS, -2, -5);
    p.emit(OP_BACKSTO, 1, -2);
    p.emit(OP_PASS_FUN, 2, 3);
    p.emit(OP_CASE, 0, PROG_LABEL_INIT);
    const int vec = p.emit(OP_ADD_VEC);
    p.at(vec).b.f = -1;
    p.konst(2.5f);
    p.emit(OP_RET);
    p.emit(OP_END);
    p.emit(OP_NOP); /* past the end: not listed */
    // The function's code follows the main program: the nop is record 33, the function's head 34
    // and its entry 35, which is the @35 shown by the call in record 22.
    p.begin(f);
    prog_data *prog = p.prog();
    // Record numbers and jump addresses are counted from this base, so it must be set before
    // anything is listed.
    gpInstructionBase = prog->instructions;
    const std::string expected =
        "     7 (@): const int: 3.000000\n"
        "     8 (@): ljz 11 (@)\n"
        "     9 (@): jilt int 13 (@)\n"
        "    10 (@): jne (4) 7 (@)\n"
        "    11 (@): jmp 2 (@)\n"
        "    12 (@): catch * 14 (@)\n"
        "    13 (@): catch badop:* 14 (@)\n"
        "    14 (@): loaded function (3 args)\n"
        "    15 (@): ins#119\n"
        "    16 (@): ins#121\n"
        "    17 (@): ins#123\n"
        "    18 (@): exec_opnd\n"
        "    19 (@): torad\n"
        "    20 (@): argend\n"
        "    21 (@): ins#58\n"
        "    22 (@): call #0 @35 (twice)\n"
        "    23 (@): add #-1\n"
        "    24 (@): array @-4 4 els\n"
        "    25 (@): asn_class #-5 <- #-2\n"
        "    26 (@): backsto #1\n"
        "    27 (@): pass fun #3 @2\n"
        "    28 (@): case INIT\n"
        "    29 (@): add_vec sign=-1\n"
        "    30 (@): const float: 2.500000\n"
        "    31 (@): ret\n"
        "    32 (@): end\n";
    // A count of 0 sets no limit, and the listing runs up to and including the end record.
    EXPECT_EQ(listing(0, prog->instructions + first), expected);
    EXPECT_EQ(listing(1, prog->instructions + 34), "    34 (@): fun  #0 @35 (twice)\n");
}

TEST_F(InstructionListing, ListingStopsAfterEndThrowOrCount) {
    Program p;
    p.label(PROG_LABEL_EXEC);
    const int first = p.emit(OP_NOP);
    p.emit(OP_RET);
    p.emit(OP_THROW);
    p.emit(OP_NOP);
    prog_data *prog = p.prog();
    gpInstructionBase = prog->instructions;
    // ret does not stop a listing, since code may follow it, but throw does, and the nop behind it
    // stays out.
    EXPECT_EQ(listing(0, prog->instructions + first),
              "     7 (@): nop\n     8 (@): ret\n     9 (@): throw\n");
    EXPECT_EQ(listing(2, prog->instructions + first), "     7 (@): nop\n     8 (@): ret\n");
    // The count is only an upper limit: five records are asked for, and the throw ends the listing
    // after one.
    EXPECT_EQ(listing(5, prog->instructions + first + 2), "     9 (@): throw\n");
    EXPECT_EQ(listing(1, prog->instructions), "     0 (@): end\n");
}

TEST_F(InstructionListing, JumpAddressesCountFromTheArraysFirstRecord) {
    Program p;
    p.label(PROG_LABEL_EXEC);
    const int jump = p.emit(OP_JMP, 0, 3);
    const int loop = p.emit(OP_LJNZ, 0, 5);
    prog_data *prog = p.prog();
    gpInstructionBase = prog->instructions;
    char expected[200];
    // The addresses are left unmasked here. jmp 3 must point at record 3, but ljnz with a stored 5
    // at record 6.
    snprintf(expected, sizeof expected, "%6i (%p): jmp 3 (%p)\n%6i (%p): ljnz 6 (%p)\n", jump,
             static_cast<void *>(prog->instructions + jump),
             static_cast<void *>(prog->instructions + 3), loop,
             static_cast<void *>(prog->instructions + loop),
             static_cast<void *>(prog->instructions + 6));
    testing::internal::CaptureStdout();
    print_instructions(2, prog->instructions + jump);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

} // namespace
