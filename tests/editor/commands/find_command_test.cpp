/* The Find command: the search pattern, matching forward and backward in
 * its three modes, and the walk through an icon tree. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "circuit_file_fixture.h"
#include "commands/find_command.h"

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

class IconWalks : public vyrtest::CircuitFileTest {
protected:
    /* A stand-in dialog of the icon: output field 0 of values, then texts. */
    static unitptr dialog(unitptr icon, int which, std::vector<const char *> texts) {
        std::vector<const char *> fields{"s2"};
        for (size_t k = 0; k < texts.size(); ++k) fields.push_back("t80");
        unitptr d = primitive_unit3(1, fields.data(), static_cast<int>(fields.size()), fields.data(), ROOT);
        for (size_t k = 0; k < texts.size(); ++k)
            std::strcpy(static_cast<char *>(get_adr(d->out[k + 1]->p[0])), texts[k]);
        VyrIcon_ *r = VyrIconRecord(icon);
        (which == 0 ? r->config_dialog : which == 1 ? r->creation_dialog : r->define_window) = d;
        return d;
    }
    static void label(unitptr icon, const char *text) {
        std::snprintf(VyrIconRecord(icon)->label, VYR_LABEL_LEN, "%s", text);
    }
    struct Match {
        unitptr dialog;
        int field, offset, length;
        bool operator==(const Match &) const = default;
    };
    static Match at(const SearchState &s) { return {s.dialog, s.field, s.offset, s.match_length}; }
    /* A new search for "gain" from icon. */
    SearchState search(unitptr icon, int mode, int forward) {
        SearchState s;
        s.icon = icon;
        s.root = root_;
        s.pattern = "gain";
        s.mode = mode;
        s.forward = forward;
        return s;
    }
};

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

TEST_F(IconWalks, NameSearchFindsLabelsWithLineBreaksAndNames) {
    unitptr a = place(&ICONDEF_container, 100, 100);
    unitptr b = place(&ICONDEF_container, 200, 100);
    unitptr b1 = place(&ICONDEF_container, 100, 100, b);
    label(a, "gain");
    label(b, "plot|xy");
    label(b1, "Plot_xy");
    SearchState s;
    s.icon = a;
    s.root = root_;
    s.pattern = VyrModifySearchPattern("plot_xy");
    ASSERT_TRUE(vyr::match_name_or_label(s, true));
    EXPECT_EQ(s.icon, b); /* the label breaks its line where the name has "_" */
    /* names and labels are matched as they are written, whatever the mode */
    s.mode = 1;
    EXPECT_FALSE(vyr::match_name_or_label(s, true));
    s.icon = b1;
    s.forward = 0;
    s.start = 0;
    s.pattern = "gai";
    ASSERT_TRUE(vyr::match_name_or_label(s, true));
    EXPECT_EQ(s.icon, a); /* a beginning of the label is enough */
}

TEST_F(IconWalks, DialogSearchGoesThroughFieldsDialogsAndIconsBothWays) {
    unitptr a = place(&ICONDEF_container, 100, 100);
    unitptr b = place(&ICONDEF_container, 200, 100);
    unitptr a_config = dialog(a, 0, {"gain gain", "", "no match", "a Gain"});
    unitptr a_define = dialog(a, 2, {"gain"});
    unitptr b_creation = dialog(b, 1, {"x gain"});
    SearchState s = search(a, 0, 1);
    const std::vector<Match> forward = {
        {a_config, 1, 0, 4}, {a_config, 1, 5, 4}, {a_define, 1, 0, 4}, {b_creation, 1, 2, 4}};
    for (const Match &m : forward) {
        ASSERT_TRUE(vyr::match_dialog(s, false));
        EXPECT_EQ(at(s), m);
    }
    EXPECT_FALSE(vyr::match_dialog(s, false));
    /* case-blind, the same walk finds the capital one too */
    s = search(a, 1, 1);
    ASSERT_TRUE(vyr::match_dialog(s, false));
    ASSERT_TRUE(vyr::match_dialog(s, false));
    /* Find Prev after Find Next: the earlier match of the same field first */
    s.forward = 0;
    ASSERT_TRUE(vyr::match_dialog(s, false));
    EXPECT_EQ(at(s), (Match{a_config, 1, 0, 4}));
    EXPECT_FALSE(vyr::match_dialog(s, false));
    /* forward again from there passes through the capital "Gain" of field 4 */
    s.forward = 1;
    ASSERT_TRUE(vyr::match_dialog(s, false));
    ASSERT_TRUE(vyr::match_dialog(s, false));
    EXPECT_EQ(at(s), (Match{a_config, 4, 2, 4}));
    /* checking only tells whether the next match lies in the same dialog
     * and changes nothing */
    const Match before = at(s);
    EXPECT_FALSE(vyr::match_dialog(s, true));
    EXPECT_EQ(at(s), before);
    /* backward from the start begins at the last icon's last dialog */
    s = search(a, 0, 0);
    ASSERT_TRUE(vyr::match_dialog(s, false));
    EXPECT_EQ(at(s), (Match{b_creation, 1, 2, 4}));
    ASSERT_TRUE(vyr::match_dialog(s, false));
    EXPECT_EQ(at(s), (Match{a_define, 1, 0, 4}));
    EXPECT_FALSE(vyr::match_dialog(s, true)); /* the next lies in a's configuration dialog */
    ASSERT_TRUE(vyr::match_dialog(s, false));
    EXPECT_EQ(at(s), (Match{a_config, 1, 5, 4}));
    EXPECT_TRUE(vyr::match_dialog(s, true)); /* and the one before it too */
    EXPECT_EQ(at(s), (Match{a_config, 1, 5, 4}));
}

} // namespace
