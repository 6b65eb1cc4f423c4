/* The record layouts of the public header are a fixed interface. */
#include <cstddef>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

// Pins down what other code may rely on in the public header: the order of record fields, some
// sizes, the numeric codes and the default settings. Field order is checked by static_assert, so a
// reordered record stops the build, while sizes and values are checked when the tests run.
// Neighbouring offsets are compared with each other and not with fixed numbers, which leaves
// padding and pointer width free to differ between platforms.
TEST(HeaderLayout, UnitRecordKeepsFieldOrder) {
    static_assert(offsetof(def_unittype, self) == 0);
    static_assert(offsetof(def_unittype, self) < offsetof(def_unittype, inp));
    static_assert(offsetof(def_unittype, inp) < offsetof(def_unittype, out));
    static_assert(offsetof(def_unittype, out) < offsetof(def_unittype, ninp));
    static_assert(offsetof(def_unittype, ninp) < offsetof(def_unittype, nout));
    static_assert(offsetof(def_unittype, nout) < offsetof(def_unittype, host));
    static_assert(offsetof(def_unittype, host) < offsetof(def_unittype, first));
    static_assert(offsetof(def_unittype, first) < offsetof(def_unittype, last));
    static_assert(offsetof(def_unittype, last) < offsetof(def_unittype, pred));
    static_assert(offsetof(def_unittype, pred) < offsetof(def_unittype, succ));
    static_assert(offsetof(def_unittype, succ) < offsetof(def_unittype, ctl));
    static_assert(offsetof(def_unittype, ctl) < offsetof(def_unittype, nops));
    static_assert(offsetof(def_unittype, nops) < offsetof(def_unittype, nops2));
    static_assert(offsetof(def_unittype, nops2) < offsetof(def_unittype, exec));
    static_assert(offsetof(def_unittype, exec) < offsetof(def_unittype, remove));
    static_assert(offsetof(def_unittype, remove) < offsetof(def_unittype, adapt));
    static_assert(offsetof(def_unittype, adapt) < offsetof(def_unittype, ctrl));
    static_assert(offsetof(def_unittype, ctrl) < offsetof(def_unittype, load));
    static_assert(offsetof(def_unittype, load) < offsetof(def_unittype, save));
    static_assert(offsetof(def_unittype, save) < offsetof(def_unittype, vq));
    static_assert(offsetof(def_unittype, vq) < offsetof(def_unittype, name));
    static_assert(offsetof(def_unittype, name) < offsetof(def_unittype, flags));
    static_assert(offsetof(def_unittype, flags) < offsetof(def_unittype, dbx));
    static_assert(offsetof(def_unittype, dbx) < offsetof(def_unittype, vcur));
    static_assert(offsetof(def_unittype, vcur) < offsetof(def_unittype, nvq));
    // The operand of sizeof is not evaluated, so the null pointer is never followed. 20 bytes
    // leave room for 19 characters and a terminator.
    EXPECT_EQ(sizeof(((def_unittype *)nullptr)->name), 20u);
    EXPECT_EQ(sizeof(def_unittype::ninp), 4u);
    EXPECT_EQ(sizeof(def_unittype::flags), 4u);
}

TEST(HeaderLayout, PinAndExtensionKeepFieldOrder) {
    static_assert(offsetof(pin, rdr) == 0);
    static_assert(offsetof(pin, rdr) < offsetof(pin, link));
    static_assert(offsetof(pin, link) < offsetof(pin, flags));
    static_assert(offsetof(pin, flags) < offsetof(pin, adr));
    static_assert(offsetof(pin, adr) < offsetof(pin, owner));
    /* A typed pin reaches its field through the extension's first member. */
    static_assert(offsetof(pinext, f) == 0);
    static_assert(offsetof(pinext, n) < offsetof(pinext, type));
    static_assert(offsetof(pinext, type) < offsetof(pinext, fbuf));
    // The chain starts afresh at cbuf; the order of fbuf and cbuf to each other is not part of the
    // check.
    static_assert(offsetof(pinext, cbuf) < offsetof(pinext, td));
    static_assert(offsetof(pinext, td) < offsetof(pinext, tof));
    // With p at offset 0, the address of a field is also the address of its p member.
    static_assert(offsetof(field, p) == 0);
    static_assert(offsetof(field, roi) < offsetof(field, u));
    // The checks above are all done at compile time, so nothing is left to run here.
    SUCCEED();
}

TEST(HeaderLayout, CreationTokensAndCodes) {
    // Compared as literal numbers, so that renumbering a token in the header shows up here even
    // when all code using its name still compiles.
    EXPECT_EQ(RUX_INP, -99999999);
    EXPECT_EQ(RUX_FLOAT, -99999990);
    EXPECT_EQ(RUX_ANY, -99999988);
    EXPECT_EQ(RUX_RC_THROWN, -252);
    EXPECT_EQ(RUX_RC_STOP_OK, -255);
    EXPECT_EQ(RUX_ARRAY_UPDATE, -1234567);
}

TEST(HeaderLayout, SettingsHaveTheirDefaults) {
    // The blank flag reserves a place for the sign, so 1.5 and -1.5 take the same width: 15
    // characters after the leading blank, with 8 decimals.
    EXPECT_STREQ(FFMT, " % 15.8e");
    EXPECT_STREQ(NFMT, " %d ");
    EXPECT_EQ(COMPRESS_ON, 1);
    EXPECT_FLOAT_EQ(RND_LIMIT1, -1.0f);
    EXPECT_FLOAT_EQ(RND_LIMIT2, 1.0f);
    EXPECT_FLOAT_EQ(RND_PROB, 0.5f);
    // NaN is the one value that differs from itself, so an equality check against it could not
    // succeed.
    EXPECT_TRUE(gfRuxNaN != gfRuxNaN);
    // Two names for one token: code that tells types apart by this value cannot distinguish them.
    EXPECT_EQ(RUX_VAR, RUX_FLOAT);
}

} // namespace
