/* Pins bound to float variables of the calling program. */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "unit_fixture.h"

namespace {

class VariableJoins : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
    }
    void TearDown() override {
        TRACE_ON = 0;
        UnitTest::TearDown();
    }
};

TEST_F(VariableJoins, PinAndItsReadersSeeTheVariable) {
    unitptr c = closed_container({"s2"}, {});
    unitptr sub = closed_unit({"s1"}, {}, c);
    ASSERT_EQ(join(c, sub, in_0, in_0, 1, 0), 1) << diag();
    float v = 2.5f;
    TRACE_ON = 1;
    EXPECT_EQ(joinvar(c, in_0, 1, &v), 1) << diag();
    TRACE_ON = 0;
    EXPECT_EQ(w_of(in(c, 0, 1)), &VPIN);
    EXPECT_EQ(get_adr(in(c, 0, 1)), &v);
    EXPECT_EQ(get_adr(in(sub, 0, 0)), &v);
    v = -4.0f;
    EXPECT_FLOAT_EQ(val(in(sub, 0, 0)), -4.0f);
    EXPECT_NE(out_text().find("pin  in[0,1] of "), std::string::npos) << out_text();
    EXPECT_NE(out_text().find(" (=  2.500)\n"), std::string::npos) << out_text();
    EXPECT_TRUE(diag().empty()) << diag();
}

TEST_F(VariableJoins, ValueOutOfRangeWarnsAndStillBinds) {
    unitptr u = closed_unit({"s1"}, {});
    float v = 3.0e8f;
    EXPECT_EQ(joinvar(u, in_0, 0, &v), 1);
    EXPECT_TRUE(
        said("Warning in line #0 of file --- (routine joinvar):\n   argument 4 out of "
             "range! (possibly not initialized)\n"))
        << diag();
    EXPECT_EQ(get_adr(in(u, 0, 0)), &v);
}

TEST_F(VariableJoins, BadArgumentsAreRefused) {
    unitptr u = closed_unit({"s2", "f3"}, {});
    u->inp[0]->flags |= FIELD_OPEN; /* an open field binds existing pins only */
    float v = 1.0f;
    struct Case {
        const char *what;
        unitptr u;
        fielddesc d;
        int pin;
        float *variable;
        int argument;
    } cases[] = {
        {"stale unit", nullptr, in_0, 0, &v, 1},
        {"missing field", u, in_2, 0, &v, 2},
        {"pin past the open field", u, in_0, 2, &v, 3},
        {"negative pin", u, in_0, -1, &v, 3},
        {"vector pin", u, in_1, 0, &v, 3},
        {"no variable", u, in_0, 0, nullptr, 4},
    };
    for (const Case &k : cases) {
        clear_diag();
        EXPECT_EQ(joinvar(k.u, k.d, k.pin, k.variable), -1) << k.what;
        EXPECT_TRUE(said("(routine joinvar):\n   argument " + std::to_string(k.argument) +
                         " has improper value!"))
            << k.what << ": " << diag();
    }
    EXPECT_FALSE(connected(u->inp[0]));
    EXPECT_FALSE(connected(u->inp[1]));
}

TEST_F(VariableJoins, ArrayBindsPinsByLetters) {
    unitptr u = closed_unit({"s4"}, {});
    float values[3] = {10.0f, 20.0f, 30.0f};
    TRACE_ON = 1;
    EXPECT_EQ(joinarrbystr(u, in_0, "xy#z", values, "zyx"), 3) << diag();
    TRACE_ON = 0;
    EXPECT_EQ(get_adr(in(u, 0, 0)), &values[2]);
    EXPECT_EQ(get_adr(in(u, 0, 1)), &values[1]);
    EXPECT_EQ(w_of(in(u, 0, 2)), nullptr);
    EXPECT_EQ(get_adr(in(u, 0, 3)), &values[0]);
    EXPECT_NE(out_text().find("joinarrbystr matched 'xy#z'[] & 'zyx'. connected 3 pins\n"),
              std::string::npos)
        << out_text();
    EXPECT_EQ(joinarrbystr(u, in_0, "xyz", values, ""), 0);
}

TEST_F(VariableJoins, FailedBindReportsWhereAndHowManyWereBound) {
    unitptr u = closed_unit({"s2"}, {});
    float values[3] = {};
    EXPECT_EQ(E_joinarrbystr(42, "prog.c", u, in_0, "abc", values, "abc"), -3);
    EXPECT_TRUE(said("Error in line #42 of file prog.c (routine joinvar)")) << diag();
    EXPECT_TRUE(said("joinarrbystr 2th match c='abc'[2]='" + std::string(u->name) +
                     "'.0.in but failed to connect\n"))
        << diag();
    EXPECT_EQ(get_adr(in(u, 0, 1)), &values[1]); /* bound before the failure */
    ERROR_LINE = 0;
    ERROR_FILE = "---";
}

} // namespace
