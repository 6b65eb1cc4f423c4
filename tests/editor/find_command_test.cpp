/* The Find command: the search pattern, matching forward and backward in
 * its three modes, and the walk through an icon tree. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "circuit_file_fixture.h"
#include "find_command.h"

namespace {

TEST(FindMatching, PatternMatchesNamesAndLabelsAlike) {
    EXPECT_EQ(VyrModifySearchPattern("a_b|[c_]"), "a[_|]b[_|][c_]");
    EXPECT_EQ(VyrModifySearchPattern("[^_|]x_"), "[^_|]x[_|]");
    EXPECT_EQ(VyrModifySearchPattern(""), "");
    /* a name with "_" finds the label that breaks the line there */
    const std::string p = VyrModifySearchPattern("plot_xy");
    EXPECT_GT(rux_strmatch1("plot|xy", p.c_str()), 0);
    EXPECT_GT(rux_strmatch1("plot_xy", VyrModifySearchPattern("plot|xy").c_str()), 0);
}

TEST(FindMatching, StrnequalIgnoresCaseWithinTheLength) {
    struct Case {
        const char *a, *b;
        int n, result;
    } cases[] = {
        {"Hello", "hEL", 3, 1}, {"Hello", "hel", 5, 1}, {"Hello", "help", 4, 0},
        {"Hello", "hello", 4, 0}, /* b longer than n */
        {"He", "hel", 3, 0},      {"abc", "", 0, 1}, {"", "", -1, 1},
        {"abc", "a", 0, 0},       {"abc", "a", -3, 0}, {"", "a", 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(strnequal1(c.a, c.b, c.n), c.result) << c.a << " / " << c.b << " / " << c.n;
}

TEST(FindMatching, StrstrForwardAndBackwardInEveryMode) {
    const char text[] = "Gain and gain, g_n";
    const size_t end = std::strlen(text) - 1;
    struct Case {
        const char *pattern;
        int mode;
        bool backward;
        size_t from;   /* where the search starts */
        long at;       /* the match, -1 none */
        int length;
    } cases[] = {
        {"gain", 0, false, 0, 9, 4},   {"gain", 1, false, 0, 0, 4},
        {"gain", 0, true, end, 9, 4},  {"gain", 1, true, end, 9, 4},
        {"gain", 1, true, 8, 0, 4},    {"gain", 0, true, 8, -1, 0},
        {"g?n", 2, false, 0, 15, 3},   {"g*n", 2, false, 1, 9, 4},
        {"g*n", 2, true, end, 15, 3},  {"[Gg]ain", 2, true, 8, 0, 4},
        {"and", 0, false, 6, -1, 0},   {"xyz", 1, false, 0, -1, 0},
        {"", 0, false, 0, -1, 0},      {"n", 0, true, 0, -1, 0},
        {"G", 0, true, 0, 0, 1}, /* backward down to and including the lower bound */
    };
    for (const Case &c : cases) {
        int length = -1;
        const char *found = vyr_strstr(text + c.from, c.backward ? text : nullptr, c.pattern, c.mode, &length);
        EXPECT_EQ(found ? found - text : -1, c.at) << c.pattern << " mode " << c.mode << " from " << c.from;
        EXPECT_EQ(length, c.length) << c.pattern << " mode " << c.mode;
    }
}

class IconWalks : public vyrtest::CircuitFileTest {};

TEST_F(IconWalks, DepthFirstPassingOverWiresAndNotes) {
    unitptr a = place(&ICONDEF_container, 100, 100);
    unitptr b = place(&ICONDEF_container, 200, 100);
    unitptr c = place(&ICONDEF_container, 300, 100);
    unitptr a1 = place(&ICONDEF_container, 100, 100, a);
    unitptr a2 = place(&ICONDEF_container, 200, 100, a);
    unitptr a21 = place(&ICONDEF_container, 100, 100, a2);
    void_unit(0, 0, a); /* stands where a wire does, after the icons */
    annotation_unit(a);
    annotation_unit(b); /* notes but no icons */
    annotation_unit(a21);
    const std::vector<unitptr> order = {a, a1, a2, a21, b, c};
    std::vector<unitptr> forward;
    for (unitptr u = a; u; u = NextIconUnit(u, root_)) forward.push_back(u);
    EXPECT_EQ(forward, order);
    std::vector<unitptr> backward;
    for (unitptr u = c; u; u = PrevIconUnit(u, root_)) backward.insert(backward.begin(), u);
    EXPECT_EQ(backward, order);
    /* the walk stops at its root */
    EXPECT_EQ(NextIconUnit(a1, a), a2);
    EXPECT_EQ(NextIconUnit(a21, a2), nullptr);
    EXPECT_EQ(PrevIconUnit(a1, a), nullptr);
    EXPECT_EQ(NextIconUnit(nullptr, root_), nullptr);
    EXPECT_EQ(GetDialogOf(a, 3), nullptr);
    EXPECT_EQ(GetDialogOf(nullptr, 0), nullptr);
}

} // namespace
