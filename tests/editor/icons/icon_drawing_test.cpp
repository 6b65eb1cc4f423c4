/* Icons drawn into an editor window on the test's own Xvfb, read back raw:
 * tile colours by state, field marks by pin type, a thread-unsafe unit in a
 * thread box, the squeeze of the modules window and the hatch of an
 * unmodifiable circuit. */
#include "windows/drawing_fixture.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "circuit_windows/diagram_postscript.h"
#include "editor.h"
#include "icons/icons.h"
#include "wires/operator_scopes.h"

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
    /* How many pixels of a colour lie in the world box [x0, x1) by [y0, y1). */
    int count(unsigned long colour, int x0, int y0, int x1, int y1) {
        const std::vector<unsigned long> all = pixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (x >= 0 && x < kW && y >= 0 && y < kH &&
                    all[static_cast<size_t>((kH - 1 - y) * kW + x)] == colour)
                    ++n;
        return n;
    }
    /* Draws one icon anew on the background and mirrors it into a string. */
    std::string drawn(unitptr icon) {
        char *text = nullptr;
        size_t size = 0;
        fpPostScript = open_memstream(&text, &size);
        rux_color(13);
        rux_clear();
        exec_unit(icon);
        std::fclose(fpPostScript);
        fpPostScript = nullptr;
        std::string out(text, size);
        std::free(text);
        return out;
    }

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

TEST_F(IconDrawing, ScopeIsDashedAndAnOffsetOperatorGetsAConnector) {
    unitptr op = icon_at(40, 100, root_);
    icon_at(140, 100, root_);
    VyrScope_ scope{30, 95, 230, 185, 0, 0, 1};
    VyrIconRecord(op)->scope = &scope;
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    const unsigned long red = colour_of(giScopeColor), back = colour_of(13);
    /* the left side: dashes of the scope colour with gaps of the background */
    EXPECT_GT(count(red, 30, 96, 31, 185), 20);
    EXPECT_GT(count(back, 30, 96, 31, 185), 5);
    EXPECT_GT(count(red, 31, 185, 230, 186), 50); /* the top */
    EXPECT_EQ(count(red, 60, 200, 170, 201), 0);  /* no connector yet */

    /* an offset operator in the upper half: up from its top, over and down
     * to the middle of the scope's top */
    scope.offset = 2;
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    EXPECT_GT(count(red, 80, 195, 130, 196), 10);
    EXPECT_GT(count(red, 80, 186, 81, 195), 2);
    /* the rectangle and the connector in the diagram stream, dashed */
    const std::string ps = drawn(op);
    EXPECT_NE(ps.find("30 95 M\n30 185 L\n230 185 L\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("newpath\n"), ps.rfind("newpath\n"));
    EXPECT_NE(ps.find("80 185 M\n80 195 L\n130 195 L\n130 185 L\nS\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("DD\n"), std::string::npos);

    /* all scopes of a host, into the circuit window, colour and window kept */
    const int other = open_window(500, 300, 50, 50, "other");
    ASSERT_GE(other, 0);
    rux_winset(id_);
    rux_color(13);
    rux_clear();
    rux_winset(other);
    rux_color(4);
    VyrDrawAllScopes(giScopeColor, root_);
    EXPECT_EQ(rux_winget(), other);
    EXPECT_EQ(rux_getcolor(), 4);
    rux_winset(id_);
    EXPECT_GT(count(red, 30, 96, 31, 185), 20);
    rux_color(13);
    rux_clear();
    gasIconWdw[VYR_CIRCUIT_ROW].visible = 0; /* a hidden circuit window shows none */
    VyrDrawAllScopes(giScopeColor, root_);
    EXPECT_EQ(count(red, 30, 96, 31, 185), 0);
    gasIconWdw[VYR_CIRCUIT_ROW].visible = 1;
    close_window(other);
    rux_winset(id_);

    /* the displayed icon never shows a scope */
    VyrIconRecord(op)->scope = nullptr;
    VyrIconRecord(root_)->scope = &scope;
    rux_color(13);
    rux_clear();
    VyrDrawScope(giScopeColor, root_);
    EXPECT_EQ(count(red, 30, 96, 31, 185), 0);
    VyrIconRecord(root_)->scope = nullptr;
}

int gDummy = 0, gRemote = 0;
unitptr gMarked = nullptr;
int marked_dummy(unitptr icon) { return gDummy && icon == gMarked; }
int marked_remote(unitptr icon) { return gRemote && icon == gMarked; }

TEST_F(IconDrawing, TitleLinesNameDummyRemoteAndTypes) {
    unitptr icon = icon_at(100, 100, root_);
    VyrSetIconLabel("plot", icon);
    gMarked = icon;
    gpVyrIsDummyIcon = marked_dummy;
    gpVyrIsRemoteIcon = marked_remote;
    const unsigned long red = colour_of(1);
    struct Case {
        const char *name;
        int dummy, remote, types;
        const char *last_line;
        bool red_title;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, "(-0-) show", false},
        {"dummy", 1, 0, 0, "([dummy]) show", true},
        {"remote", 0, 1, 0, "(remote) show", true},
        {"types", 0, 0, 1, "(#12) show", false},
    };
    VyrIconRecord(icon)->orig_name = strdup("plot_xy#12");
    for (const Case &c : cases) {
        gDummy = c.dummy, gRemote = c.remote;
        if (c.types) VyrToggleCircuitDisplay();
        const std::string ps = drawn(icon);
        if (c.types) VyrToggleCircuitDisplay();
        EXPECT_EQ(ps.rfind("newpath\n", 0), 0u) << c.name;
        EXPECT_EQ(ps.substr(ps.size() - 2), "S\n") << c.name;
        EXPECT_NE(ps.find(c.last_line), std::string::npos) << c.name << "\n" << ps;
        EXPECT_NE(ps.find("(plot"), std::string::npos) << c.name;
        EXPECT_EQ(count(red, 110, 110, 170, 160) > 0, c.red_title) << c.name;
    }
    EXPECT_EQ(giDisplayIconTypes, 0);
    /* a dummy may always be modified */
    gDummy = 0;
    EXPECT_EQ(VyrIconAllowsModify(icon), 0);
    gDummy = 1;
    EXPECT_EQ(VyrIconAllowsModify(icon), 1);
    gpVyrIsDummyIcon = nullptr;
    gpVyrIsRemoteIcon = nullptr;
    gMarked = nullptr;
}

TEST_F(IconDrawing, VirtualIconIsTitledByItsOperand) {
    /* P { H { v -> pos 1 }, B } and their icons in the same order */
    unitptr p = void_unit(0, 0, ROOT);
    unitptr h = void_unit(0, 0, p);
    int dims[] = {1, 1}, index[] = {1, 0};
    unitptr v = virtual_unit(1, dims, index, dims, index, h);
    ASSERT_NE(v, nullptr);
    unitptr b = primitive_unit(1, 1, 1, 1, p);
    unitptr host_icon = icon_at(20, 100, root_, h);
    unitptr operand_icon = icon_at(140, 100, root_, b);
    VyrSetIconLabel("gauss", operand_icon);
    unitptr virtual_icon = icon_at(20, 100, host_icon, v);
    EXPECT_EQ(getUltimateOperandOfVirtualIcon(virtual_icon), operand_icon);
    std::string ps = drawn(virtual_icon);
    EXPECT_NE(ps.find("(gauss) show"), std::string::npos) << ps;
    EXPECT_NE(ps.find("([virt]) show"), std::string::npos) << ps;
    /* without its operand the virtual icon says so, in red */
    change_host(operand_icon, guIconRoot);
    EXPECT_EQ(getUltimateOperandOfVirtualIcon(virtual_icon), nullptr);
    ps = drawn(virtual_icon);
    EXPECT_NE(ps.find("(NO"), std::string::npos) << ps;
    EXPECT_GT(count(colour_of(1), 30, 110, 90, 160), 0);
    remove_unit(host_icon); /* the icons own their units */
    remove_unit(operand_icon);
    remove_unit(p);
}

TEST_F(IconDrawing, WholeIconIsMirroredInWorldUnits) {
    unitptr icon = icon_at(20, 100, root_);
    VyrSetIconLabel("CONTAINER", icon);
    const std::string ps = drawn(icon);
    /* the body tile, a field mark, the title lines split by type mode only */
    EXPECT_NE(ps.find("1 SLW S N 20 100 M 100 100 L 100 180 L 20 180 L F\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("(CONTAINER) show"), std::string::npos);
    size_t fills = 0;
    for (size_t at = ps.find(" L F\n"); at != std::string::npos; at = ps.find(" L F\n", at + 1)) ++fills;
    EXPECT_EQ(fills, 3u); /* the tile and one mark a side */
    VyrIconRecord(icon)->orig_name = strdup("CONTAINER");
    VyrToggleCircuitDisplay();
    const std::string types = drawn(icon);
    VyrToggleCircuitDisplay();
    EXPECT_NE(types.find("(CON) show"), std::string::npos) << types;
    EXPECT_NE(types.find("(TAINER) show"), std::string::npos);
    /* a wire: its twelve points truncated, stroked black */
    char *text = nullptr;
    size_t size = 0;
    fpPostScript = open_memstream(&text, &size);
    float shape[3] = {120.5f, 50, 20};
    VyrDrawWireShape(0, 0, 300, 120, shape, 1);
    std::fclose(fpPostScript);
    fpPostScript = nullptr;
    const std::string wire(text, size);
    std::free(text);
    EXPECT_NE(wire.find("newpath\n0 0 M\n15 0 L\n96 0 L\n100 4 L\n"), std::string::npos) << wire;
    EXPECT_NE(wire.find("285 120 L\n300 120 L\n1 SLW S\n"), std::string::npos) << wire;
    auto count = [&](const char *end) {
        size_t n = 0;
        for (size_t at = wire.find(end); at != std::string::npos; at = wire.find(end, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" M\n"), 1u);
    EXPECT_EQ(count(" L\n"), 11u);
    EXPECT_EQ(count("newpath\n"), 1u);
}

TEST_F(IconDrawing, MethodUsersAreUnderlinedWithoutANumberLine) {
    const char *out[] = {"s1"};
    unitptr user = use_method("nowhere", 0, nullptr, 1, out, "", ROOT);
    ASSERT_NE(user, nullptr);
    unitptr method = icon_at(40, 100, root_, user);
    unitptr plain = icon_at(200, 100, root_);
    VyrSetIconLabel("OK", method);
    VyrSetIconLabel("OK", plain);
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    const unsigned long black = colour_of(0);
    const int width = static_cast<int>(2 * gfRuxCurrentFontDx);
    const int x0 = static_cast<int>(80 - gfRuxCurrentFontDx), x1 = x0 + width;
    /* one pixel under the first line's baseline */
    EXPECT_GE(count(black, x0, 147, x1, 148), width - 1);
    EXPECT_LT(count(black, x0 + 160, 147, x1 + 160, 148), width / 2);
    /* the plain icon has its number line, the method user none */
    EXPECT_GT(count(black, 225, 133, 255, 146), 0);
    EXPECT_EQ(count(black, 65, 133, 95, 146), 0);
}

int gActive = 0;
int fake_active(unitptr u) { return gActive && is_thread_box_unit(u); }

TEST_F(IconDrawing, ActiveThreadBoxShowsItsMarks) {
    unitptr box = thread_box(0, nullptr, 0, nullptr, ROOT);
    ASSERT_NE(box, nullptr);
    icon_at(100, 100, root_, box);
    rux_register_thread_box_indicators(is_thread_box_unit, fake_active);
    const unsigned long mark = colour_of(-22);
    for (int active : {0, 1}) {
        gActive = active;
        VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
        const int first = count(mark, 110, 165, 125, 180);  /* "t" when idle */
        const int sixth = count(mark, 140, 165, 155, 180);  /* "a" when running */
        EXPECT_EQ(first > 0, !active) << "active " << active;
        EXPECT_EQ(sixth > 0, active != 0) << "active " << active;
    }
    rux_register_thread_box_indicators(is_thread_box_unit, is_active_thread_box_unit);
    gActive = 0;
}

TEST_F(IconDrawing, ScaledPrimitivesCoverTheirBoxes) {
    gfVyrXScale = gfVyrYScale = 2.0f;
    rux_color(13);
    rux_clear();
    rux_color(4);
    VyrDiamondf(10, 10, 30, 30); /* pixels 20 to 60 */
    VyrDrawArrow(0, 50, 10, 70, 30, 3, 0, 0);
    rux_color(14);
    VyrGridf(80, 10, 110, 40);
    VyrDrawDashedFrame2i(120, 10, 150, 40, 1);
    gfVyrXScale = gfVyrYScale = 1.0f;
    const unsigned long blue = colour_of(4), yellow = colour_of(3), c14 = colour_of(14),
                        c13 = colour_of(13), red = colour_of(1);
    EXPECT_EQ(world(40, 40), blue);
    EXPECT_EQ(world(22, 22), c13); /* outside the diamond, inside its box */
    EXPECT_EQ(world(110, 40), yellow);
    EXPECT_EQ(world(137, 57), c13); /* beside the tip */
    EXPECT_GT(count(c14, 162, 50, 218, 51), 10);
    EXPECT_GT(count(c13, 162, 50, 218, 51), 2); /* the hatch */
    EXPECT_GT(count(red, 240, 21, 241, 80), 10);
    EXPECT_GT(count(c13, 240, 21, 241, 80), 5); /* dashes */
}

} // namespace
