/* The highlight of the icon under the pointer in the circuit window on the
 * test's Xvfb: one icon at a time, the nearest of overlapping icons, and
 * nothing drawn when nothing changes. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include "pointer/icon_moves.h"

namespace {

// Clears the highlight global before and after each test, since it would otherwise keep pointing
// at an icon of a finished test.
class IconHighlight : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        guHighlightedIcon = nullptr;
    }
    void TearDown() override {
        guHighlightedIcon = nullptr;
        IconWindowTest::TearDown();
    }
    static bool lit(unitptr icon) { return (VyrIconRecord(icon)->flags & VYR_ICON_HIGHLIGHTED) != 0; }
    // Wipes the window to color 0, so that whatever lit_count() or pixels() finds next was drawn
    // after this call.
    void blank() {
        rux_winset(id_);
        rux_color(0);
        rux_clear();
    }
};

TEST_F(IconHighlight, HighlightingAnAlreadyHighlightedIconDrawsNothing) {
    unitptr a = add_icon(100, 100, {"s1"}, {"s1"});
    VyrHighlightIcon(1, a);
    EXPECT_TRUE(lit(a));
    EXPECT_EQ(guHighlightedIcon, a);
    EXPECT_GT(lit_count(), 0) << "the icon is drawn highlighted";
    blank();
    // Repeats the call on a blank window: a redraw would leave lit pixels.
    VyrHighlightIcon(1, a);
    EXPECT_EQ(lit_count(), 0);
    VyrHighlightIcon(0, a);
    EXPECT_FALSE(lit(a));
    EXPECT_EQ(guHighlightedIcon, nullptr);
    EXPECT_GT(lit_count(), 0) << "drawn again without the highlight";
    blank();
    VyrHighlightIcon(0, a);
    EXPECT_EQ(lit_count(), 0);
}

TEST_F(IconHighlight, PointerPicksOneIconAndKeepsItAmongOverlappingOnes) {
    unitptr a = add_icon(100, 100, {}, {});
    unitptr b = add_icon(140, 100, {}, {});
    // The icons cover x 100 to 180 and 140 to 220, so x 150 lies on both. The queue order decides
    // the first pick, which is why it is asserted.
    ASSERT_EQ(a->succ, b);
    // The moves build on each other and must keep their order: the same point (150, 120) gives a
    // at first, but b once b carries the highlight.
    const struct {
        float x, y;
        unitptr want;
        const char *what;
    } moves[] = {
        {150, 120, a, "nothing highlighted: the first in the queue"},
        {110, 120, a, "only a there"},
        {200, 120, b, "only b there"},
        {150, 120, b, "b stays while the pointer is on it"},
        {300, 250, nullptr, "on no icon"},
    };
    for (const auto &m : moves) {
        // The call always gets a, even where b is picked: a only leads to the queue that is
        // searched.
        VyrHighlightIcon1(m.x, m.y, a);
        EXPECT_EQ(guHighlightedIcon, m.want) << m.what;
        EXPECT_EQ(lit(a), m.want == a) << m.what;
        EXPECT_EQ(lit(b), m.want == b) << m.what;
    }
}

TEST_F(IconHighlight, HighlightMovingIntoAnotherWindowLeavesTheOldIconPlain) {
    /* the modules window shows a folder box, in the same drawing window */
    unitptr folder = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    VyrIconWdw_ &modules = gasIconWdw[VYR_MODULE_ROW];
    // Both rows draw into one window, so a single pixel comparison sees the icons of both.
    modules.window = id_, modules.visible = 1, modules.icon = folder;
    modules.width = 400, modules.height = 300;
    unitptr a = add_icon(100, 100, {"s1"}, {"s1"});
    unitptr b = icon_unit(250, 150, nullptr, nullptr, nullptr, primitive_unit3(0, nullptr, 0, nullptr, circuit_),
                          folder);
    VyrHighlightIcon1(110, 120, a);
    ASSERT_TRUE(lit(a));
    blank();
    // b stands in another queue than a, so a search of b's queue alone would not find the old
    // highlight.
    VyrHighlightIcon1(260, 170, b);
    EXPECT_EQ(guHighlightedIcon, b);
    EXPECT_TRUE(lit(b));
    EXPECT_FALSE(lit(a)) << "one icon carries the highlight";
    const std::vector<unsigned long> drawn = pixels();
    // Draws both icons afresh in their present state. Equal pixels prove that the move itself
    // redrew a without its highlight and b with it.
    blank();
    vyr::draw_unit(a);
    vyr::draw_unit(b);
    EXPECT_EQ(difference(drawn, pixels()), "equal") << "a drawn plain where it stands, b highlighted";
    // The folder lies outside the fixture's circuit and is removed here with b inside; TearDown
    // then resets guHighlightedIcon, which named b.
    RemoveUnit(folder);
}

} // namespace
