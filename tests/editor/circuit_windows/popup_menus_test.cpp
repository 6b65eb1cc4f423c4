/* Popup menus in-process: definitions parsed into entries and lines, value directives rewritten into pin values, and the placement of a menu in its window. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor.h"
#include "circuit_windows/popups.h"
#include "unit_fixture.h"

namespace {

std::vector<std::string> entries_of(char **entries) {
    std::vector<std::string> out;
    for (int i = 0; entries && entries[i]; ++i) out.push_back(entries[i]);
    return out;
}

std::string take(char *text) {
    std::string s = text ? text : "(null)";
    std::free(text);
    return s;
}

class PopupMenus : public ruxtest::UnitTest {
protected:
    void TearDown() override {
        gacPopupMenuDelim[0] = ',';
        UnitTest::TearDown();
    }
    struct Parsed {
        std::vector<std::string> entries;
        int lines = -1, width = -1;
    };
    static Parsed parse(const std::string &definition) {
        Parsed p;
        char **e = ParseMenuDefinition(definition.c_str(), &p.lines, &p.width);
        p.entries = entries_of(e);
        VyrFreeMenu(e);
        return p;
    }
    /* The entries of a definition after its value directives are rewritten
     * with context unit. */
    static std::vector<std::string> reparsed(const std::string &definition, unitptr context,
                                             int *width = nullptr) {
        char **e = ParseMenuDefinition(definition.c_str(), nullptr, nullptr);
        const int w = ReparseMenu(e, nullptr, context);
        if (width) *width = w;
        std::vector<std::string> out = entries_of(e);
        VyrFreeMenu(e);
        return out;
    }
};

TEST_F(PopupMenus, DefinitionsGiveEntriesLinesAndWidths) {
    struct Case {
        const char *definition;
        std::vector<std::string> entries;
        int lines, width;
    } cases[] = {
        {"alpha,beta,gamma", {"alpha", "beta", "gamma"}, 3, 5},
        {"~res shown text,b", {"~res shown text", "b"}, 2, 10},
        {"a,{t,x,y},b", {"a", "t", "'x,y", "b"}, 3, 1},
        {"'x,y", {"x", "y"}, 2, 1},                              /* a submenu's own definition */
        {"{single},z", {"single", "z"}, 2, 6},                     /* braces round one line */
        {"{t,{u,p,q},z},w", {"t", "'{u,p,q},z", "w"}, 2, 1},        /* nested groups */
        {"{open,x", {"open", "'x"}, 1, 4},                         /* no closing brace */
        {"a,,b", {"a", "b"}, 2, 1},                                /* an empty entry shows no line */
        {"", {}, 0, 0},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.definition);
        EXPECT_EQ(p.entries, c.entries) << c.definition;
        EXPECT_EQ(p.lines, c.lines) << c.definition;
        EXPECT_EQ(p.width, c.width) << c.definition;
    }
}

TEST_F(PopupMenus, LinesAnswerTheirFirstWordWithoutHiddenPrefixOrSubmenus) {
    char **e = ParseMenuDefinition("alpha one,~res shown text,{t,x,y},last", nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    const char *expected[] = {"alpha", "res", "t", "last"};
    for (int line = 0; line < 4; ++line) {
        const int i = IndexOfToken(line, e);
        ASSERT_GE(i, 0) << line;
        EXPECT_EQ(take(StrDupOfFirstToken(e[i])), expected[line]) << line;
    }
    EXPECT_EQ(IndexOfToken(4, e), -1);
    EXPECT_STREQ(DisplayedRestOf(e[1]), "shown text");
    EXPECT_STREQ(DisplayedRestOf(e[0]), "alpha one");
    EXPECT_EQ(IsSubMenuEntry(e[3]), 1) << "the group's submenu follows its title";
    EXPECT_EQ(take(StrDupOfFirstToken("   ")), "");
    VyrFreeMenu(e);
}

TEST_F(PopupMenus, AFullEntryListIgnoresTheRest) {
    std::string many;
    for (int i = 0; i < 150; ++i) many += (i ? "," : "") + std::to_string(i);
    Parsed p = parse(many);
    ASSERT_EQ(p.entries.size(), 99u) << "99 entries and the end mark";
    EXPECT_EQ(p.entries.back(), "98");
    EXPECT_EQ(p.lines, 99);

    /* a group needs two places: with one left it is not taken */
    std::string edge;
    for (int i = 0; i < 98; ++i) edge += std::to_string(i) + ",";
    p = parse(edge + "{g,x,y},after");
    EXPECT_EQ(p.entries.size(), 98u);
    EXPECT_EQ(p.entries.back(), "97");
}

TEST_F(PopupMenus, NewlineDelimitedDefinitionsSplitAtLineEnds) {
    gacPopupMenuDelim[0] = '\n';
    const Parsed p = parse("\nout_0: title, with comma\n 1 \n 2 ");
    EXPECT_EQ(p.entries, (std::vector<std::string>{"out_0: title, with comma", " 1 ", " 2 "}));
}

TEST_F(PopupMenus, ValueDirectivesShowPinValuesOfNamedUnits) {
    unitptr context = container({}, {});
    unitptr gain = unit({"s1", "f4", "i3", "c2", "t10f3"}, {"t40"}, context);
    rux_name_unit("gain", gain);
    val(in(gain, 0)) = 1.5f;
    set_floats(in(gain, 1), {0.25f, 2, 3, 4});
    ints(in(gain, 2))[1] = -42;
    bytes(in(gain, 3))[1] = 200;
    RuxOutStrCpy(gain, 0, 0, "hello");
    struct Case {
        const char *entry, *shown;
    } cases[] = {
        {"gain %0:0:5:2i", "gain   1.5"},        /* width 5, 2 digits, a blank for the sign */
        {"nosuch %0:0:5:2i", "nosuch ???"},      /* no unit of that name */
        {"gain %i|", "gain  1.5   |"},           /* kept width -7: left-justified */
        {"gain %", "gain  1.5   "},              /* a lone "%" reads input field 0, pin 0 */
        {"gain %1:0:6:3i", "gain   0.25"},       /* an element of a packed float field */
        {"gain %1:3:6:3i", "gain      4"},
        {"gain %1:9:6:3i", "gain ???"},          /* past the vector's end */
        {"gain %2:1:5i", "gain   -42"},
        {"gain %3:1:-5i|", "gain 200  |"},       /* bytes unsigned */
        {"gain %0o|", "gain hello|"},             /* a text as it is */
        {"gain %0:0:8o|", "gain    hello|"},
        {"gain %0:0:-8:3o|", "gain hel     |"},
        {"gain %7:0i", "gain ???"},              /* no such field */
        {"gain %4:1:6:3i", "gain ???"},          /* the field's first pin holds no floats */
        {"gain %0:0:3:2:9i", "gain  1.5   0:0:3:2:9i"}, /* five numbers: a lone "%" */
    };
    for (const Case &c : cases) {
        const std::vector<std::string> out = reparsed(c.entry, context);
        ASSERT_EQ(out.size(), 1u) << c.entry;
        EXPECT_EQ(out[0], c.shown) << c.entry;
    }
    int width = 0;
    reparsed("gain %0:0:5:2i,~x gain", context, &width);
    EXPECT_EQ(width, 10) << "the rewritten lines are measured";
    remove_unit(context);
}

TEST_F(PopupMenus, ALongTextValueIsCutToTheReplacementBuffer) {
    unitptr context = container({}, {});
    unitptr text = unit({"t900"}, {}, context);
    rux_name_unit("txt", text);
    RuxInpStrCpy(text, 0, 0, std::string(800, 'x').c_str());
    const std::vector<std::string> out = reparsed("txt %i", context);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "txt " + std::string(VYR_MENU_VALUE_MAX - 1, 'x'));
    remove_unit(context);
}

TEST_F(PopupMenus, PinsAreFoundOnlyInsideTheUnitsCounts) {
    unitptr u = unit({"s2", "f3"}, {"s1"});
    EXPECT_EQ(FindPin(u, 0, 1, 0), in(u, 0, 1));
    EXPECT_EQ(FindPin(u, 0, 2, 0), nullptr);
    EXPECT_EQ(FindPin(u, 1, 2, 0), in(u, 1)) << "an element of a packed field";
    EXPECT_EQ(FindPin(u, 1, 3, 0), nullptr);
    EXPECT_EQ(FindPin(u, 0, 0, 1), out(u, 0));
    EXPECT_EQ(FindPin(u, 1, 0, 1), nullptr);
    EXPECT_EQ(FindPin(u, -1, 0, 0), nullptr);
    EXPECT_EQ(FindPin(nullptr, 0, 0, 0), nullptr);
    remove_unit(u);
}

TEST_F(PopupMenus, MenusAreMovedIntoTheirWindow) {
    const float sx = gfVyrXScale, sy = gfVyrYScale, dx = gfRuxCurrentFontDx;
    gfVyrXScale = gfVyrYScale = 1, gfRuxCurrentFontDx = 8;
    struct Case {
        int hotspot, top, x, y;
        float box[4]; /* xll, yll, xur, yur */
    } cases[] = {
        {3, 1, 10, 100, {10, 60, 60, 100}},   /* upper left corner at the pointer */
        {0, 1, 10, 100, {10, 100, 60, 140}},  /* lower left: above and to the right */
        {1, 1, 100, 100, {50, 100, 100, 140}}, /* lower right: above and to the left */
        {1, 0, 100, 100, {100, 60, 150, 100}}, /* a submenu ignores the placement */
        {3, 1, 180, 100, {150, 60, 200, 100}}, /* past the right edge: left by the overlap */
        {3, 1, 10, 20, {10, 0, 60, 40}},       /* past the bottom: up to the edge */
        {0, 1, 10, 180, {10, 150, 60, 190}},   /* past the top: down to it */
        {1, 1, 30, 100, {8, 100, 58, 140}},    /* past the left edge */
    };
    const int saved = giPopupHotspot;
    for (const Case &c : cases) {
        giPopupHotspot = c.hotspot;
        float box[4];
        VyrPlaceMenu(box, c.x, c.y, 50, 40, c.top, 200, 190);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], c.box[k]) << c.hotspot << " " << c.x << "," << c.y << " #" << k;
    }
    giPopupHotspot = saved;
    gfVyrXScale = sx, gfVyrYScale = sy, gfRuxCurrentFontDx = dx;
}

} // namespace
