/* Icons drawn into an editor window on the test's own Xvfb, read back raw:
 * tile colours by state, field marks by pin type, a thread-unsafe unit in a
 * thread box, the squeeze of the modules window and the hatch of an
 * unmodifiable circuit. */
#include "windows/drawing_fixture.h" /* GoogleTest before Xlib */

#include <cstring>
#include <set>

#include "editor.h"
#include "icons.h"

namespace {

constexpr int kW = 400, kH = 300;

bool gFixed = false;
int fixed_circuit(void) { return gFixed ? 1 : 0; }

class IconDrawing : public ruxtest::DrawingWindowTest<kW, kH> {
protected:
    void SetUp() override {
        DrawingWindowTest::SetUp();
        saved_ = gasIconWdw[VYR_CIRCUIT_ROW];
        saved_modules_ = gasIconWdw[VYR_MODULE_ROW];
        gfVyrXScale = gfVyrYScale = 1.0f;
        guIconRoot = void_unit(0, 0, ROOT);
        root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
        VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
        row.index = VYR_CIRCUIT_ROW;
        row.title = "circuit";
        row.window = id_;
        row.visible = 1;
        row.background = 13;
        row.width = kW;
        row.height = kH;
        row.icon = root_;
        gpVyrCircuitIsNotModifyable = fixed_circuit;
        gFixed = false;
        guSelectedIcon = guHighlightedIcon = nullptr;
    }
    void TearDown() override {
        gpVyrCircuitIsNotModifyable = nullptr;
        gasIconWdw[VYR_CIRCUIT_ROW] = saved_;
        gasIconWdw[VYR_MODULE_ROW] = saved_modules_;
        guSelectedIcon = guHighlightedIcon = nullptr;
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        DrawingWindowTest::TearDown();
    }
    /* A unit with one input field of three scalars and one output field of
     * a float vector, shown by an icon at (x, y) in host. */
    static unitptr icon_at(int x, int y, unitptr host, unitptr unit = nullptr) {
        if (!unit) {
            const char *in[] = {"s3"};
            const char *out[] = {"f4"};
            unit = primitive_unit3(1, in, 1, out, ROOT);
        }
        return icon_unit(x, y, nullptr, nullptr, nullptr, unit, host);
    }
    /* The colour of a colour index, read from a swatch drawn in the corner. */
    unsigned long colour_of(int index) {
        rux_color(index);
        rux_rectfi(kW - 6, kH - 6, kW - 1, kH - 1);
        return at(kW - 3, 2);
    }
    /* A world point (y upwards) read from the window. */
    unsigned long world(float x, float y) { return at(static_cast<int>(x), kH - 1 - static_cast<int>(y)); }

    VyrIconWdw_ saved_{}, saved_modules_{};
    unitptr root_ = nullptr;
};

TEST_F(IconDrawing, TilesByStateAndFieldMarksByPinType) {
    unitptr plain = icon_at(20, 100, root_);
    unitptr selected = icon_at(140, 100, root_);
    unitptr lit = icon_at(260, 100, root_);
    VyrSelectIcon(selected);
    VyrIconRecord(lit)->flags |= VYR_ICON_HIGHLIGHTED;
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    const unsigned long tile = world(20 + 60, 100 + 25);
    const unsigned long sel = world(140 + 60, 100 + 25);
    const unsigned long hi = world(260 + 60, 100 + 25);
    const unsigned long yellow = world(20 + 5, 100 + 40);
    const unsigned long red = world(20 + 75, 100 + 40);
    const unsigned long outside = world(10, 10);
    EXPECT_EQ(tile, colour_of(12));
    EXPECT_EQ(sel, colour_of(15));
    EXPECT_EQ(hi, colour_of(18));
    EXPECT_EQ(yellow, colour_of(3));
    EXPECT_EQ(red, colour_of(1));
    EXPECT_EQ(outside, colour_of(13));
    EXPECT_EQ(std::set<unsigned long>({tile, sel, hi, yellow, red, outside}).size(), 6u);
    (void)plain;
}

TEST_F(IconDrawing, MixedFieldIsWhiteWithOrangeFrame) {
    const char *in[] = {"s1-i3"};
    const char *out[] = {"s1"};
    unitptr unit = primitive_unit3(1, in, 1, out, ROOT);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(getFieldColor(unit->inp[0]), 7); /* scalar and int vector pins */
    ASSERT_EQ(getFieldColor(unit->out[0]), 3);
    icon_at(100, 100, root_, unit);
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    EXPECT_EQ(world(100 + 5, 100 + 40), colour_of(7));
    EXPECT_EQ(world(100 + 1, 100 + 40), colour_of(-5));
}

TEST_F(IconDrawing, ThreadUnsafeUnitInThreadBoxIsKhaki) {
    unitptr box = thread_box(0, nullptr, 0, nullptr, ROOT);
    ASSERT_NE(box, nullptr);
    const char *out[] = {"s1"};
    unitptr unsafe = primitive_unit3(0, nullptr, 1, out, box);
    unsafe->flags &= ~UNIT_THREAD_SAFE;
    icon_at(100, 100, root_, unsafe);
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    EXPECT_EQ(world(100 + 60, 100 + 25), colour_of(rux_colorname_to_id("khaki")));
    EXPECT_NE(world(100 + 60, 100 + 25), colour_of(12));
    remove_unit(box);
}

TEST_F(IconDrawing, ModulesWindowIconsAreShorter) {
    unitptr shelf = icon_at(0, 0, guIconRoot, void_unit(0, 0, ROOT));
    gasIconWdw[VYR_MODULE_ROW] = gasIconWdw[VYR_CIRCUIT_ROW];
    gasIconWdw[VYR_MODULE_ROW].index = VYR_MODULE_ROW;
    gasIconWdw[VYR_MODULE_ROW].icon = shelf;
    gasIconWdw[VYR_CIRCUIT_ROW].visible = 0;
    icon_at(100, 100, shelf);
    icon_at(250, 100, root_);
    VyrRedrawIconWdw(&gasIconWdw[VYR_MODULE_ROW]);
    for (unitptr u = root_->first; u; u = u->succ) exec_unit(u);
    const float s = static_cast<float>(giVyrSqueezeDy) * gfRuxCurrentFontDy;
    ASSERT_GT(s, 2.0f);
    /* near the top: background in the modules window, tile in the circuit window */
    EXPECT_EQ(world(100 + 60, 100 + 80 - s / 2), colour_of(13));
    EXPECT_EQ(world(250 + 60, 100 + 80 - s / 2), colour_of(12));
    EXPECT_EQ(world(100 + 60, 100 + 25), colour_of(12));
}

TEST_F(IconDrawing, InitMethodTitleSitsOnAnOrangeBox) {
    unitptr named = icon_at(100, 100, root_);
    VyrIconRecord(named)->name = strdup("_init");
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    const float half = gfRuxCurrentFontDx / 2;
    const float y = 100 + 46 + 2 - 11.25f;
    /* between the box's left edge and the text's start, above the baseline */
    EXPECT_EQ(world(140 - 5.5f * half, y + 4), colour_of(-5));
    EXPECT_EQ(world(140 + 5.5f * half, y + 4), colour_of(-5));
    /* outside the box: the tile */
    EXPECT_EQ(world(140 - 8 * half, y + 4), colour_of(12));
}

TEST_F(IconDrawing, UnmodifiableCircuitIsHatchedOnTextAreaColour) {
    gFixed = true;
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    std::set<unsigned long> seen;
    for (int x = 0; x < 60; ++x) seen.insert(world(static_cast<float>(x), 50));
    const unsigned long c14 = colour_of(14), c13 = colour_of(13);
    EXPECT_TRUE(seen.count(c14));
    EXPECT_TRUE(seen.count(c13));
    gFixed = false;
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    seen.clear();
    for (int x = 0; x < 60; ++x) seen.insert(world(static_cast<float>(x), 50));
    EXPECT_EQ(seen, std::set<unsigned long>({c13}));
}

} // namespace
