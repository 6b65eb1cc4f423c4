/* The plot_xy unit on Xvfb: fields from options, option warnings, labels, steps drawn and stored, histogram boxes, error bars, batches, shift mode, controls, the scaling lent to other units, saving and loading, and a step in a thread racing a redraw. */
#include "plot_xy_fixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

using ruxtest::PlotXYTest;
// NaN compares unequal to everything, itself included, so as an input it counts as a change on
// each step, and as a stored coordinate it has to be left out of rescaling.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The text plot_xy writes for a unit, caught in memory instead of a file. buf and size hold the
// final text only once the stream is flushed or closed, so fclose comes before the string is
// built. The string is made from the length, not from a terminator, and the buffer that
// open_memstream allocated is the caller's to free.
std::string saved(unitptr u) {
    char *buf = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buf, &size);
    save_plot_xy(fp, u);
    std::fclose(fp);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

// Feeds text to the loader as if it were a file and hands back the loader's result: 1 for a
// complete file, 0 for one that is cut short. The stream is opened for reading, so the const_cast
// does not lead to a write into the caller's string.
int loaded(unitptr u, const std::string &text) {
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    const int r = load_plot_xy(fp, u);
    std::fclose(fp);
    return r;
}

/* The stored steps as text, newest first: "x y size symbol colour" per curve. */
std::string stored(unitptr u) {
    rux::plot::plot_head h;
    if (!rux::plot::plot_xy_head(u, &h)) return "?";
    std::ostringstream out;
    // vp_get reads at the unit's vcur and moves on, so the reads below must follow the stored
    // layout exactly: one float for the step, then one plot_entry per curve. A read too many or
    // too few would make every later item be taken for the wrong type.
    u->vcur = h.first_step;
    for (int g = 0; g < *h.count; ++g) {
        out << "[" << *static_cast<float *>(vp_get(u)) << "]";
        for (int c = 0; c < h.data->curves; ++c) {
            const auto *e = static_cast<rux::plot::plot_entry *>(vp_get(u));
            out << " " << e->x << " " << e->y << " " << e->size << " " << e->symbol << " "
                << e->colour;
        }
        out << ";";
    }
    return out.str();
}

// With n = 0 the curves come from the options alone: an "m" curve gets two pins (x, y) and an "a"
// curve five. With n = 3 and one "%a", the other two curves are plain pairs. The last field has
// one pin holding 1, unless limits are asked for: %X makes it xmin, xmax, %Y makes it ymin, ymax,
// and both together give xmin, ymin, xmax, ymax, here 0, -5, 10, 5.
TEST_F(PlotXYTest, OptionsMakeTheCurveFieldsAndTheLastField) {
    struct Case {
        int n;
        const char *options;
        std::vector<int> pins;   /* per input field */
        std::vector<float> last; /* the last field's values */
    } cases[] = {
        {0, "%2:-1:1m %3:4:2a", {2, 5, 1}, {1}}, {3, "%a", {5, 2, 2, 1}, {1}},
        {2, "%X", {2, 2, 2}, {0, 10}},           {1, "%Y", {2, 2}, {-5, 5}},
        {1, "%X %Y", {2, 4}, {0, -5, 10, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        unitptr u = plot(c.n, c.options, 0, 10, -5, 5);
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->ninp, static_cast<int>(c.pins.size()));
        for (int f = 0; f < u->ninp; ++f) EXPECT_EQ(u->inp[f]->np, c.pins[f]) << "field " << f;
        for (size_t i = 0; i < c.last.size(); ++i) EXPECT_EQ(pin_of(u, u->ninp - 1, i), c.last[i]);
        EXPECT_TRUE(rux_is_plot_unit(u));
        // rfind with start position 0 can match at the very beginning only, so this is a prefix
        // test; what follows the '#' is left open.
        EXPECT_EQ(std::string(u->name).rfind("plot_xy#", 0), 0u) << u->name;
    }
    // The option reads colour:symbol:size, so "%3:4:2a" presets pins 2, 3 and 4 of the second
    // field to 3, 4 and 2, after its x and y.
    unitptr a = plot(0, "%2:-1:1m %3:4:2a");
    EXPECT_EQ(pin_of(a, 1, 2), 3);
    EXPECT_EQ(pin_of(a, 1, 3), 4);
    EXPECT_EQ(pin_of(a, 1, 4), 2);
    EXPECT_EQ(data(a)->params[13], rux_to_gl_color(2)); /* the "m" curve's colour */
    EXPECT_FALSE(rux_is_plot_unit(ROOT));
}

// Both sides of the limit: 250 curves still make a unit, 251 return null with a diagnostic that
// names the number asked for. %H keeps the window hidden.
TEST_F(PlotXYTest, AtMost250CurvesAreMade) {
    EXPECT_NE(plot(250, "%H"), nullptr);
    clear_diag();
    EXPECT_EQ(plot(251, "%H"), nullptr);
    EXPECT_NE(diag().find("plot_xy"), std::string::npos) << diag();
    EXPECT_NE(diag().find("251"), std::string::npos) << diag();
}

// A refused option does not refuse the plot: the unit is still made, both axes stay linear (mode
// 2) and no label is counted. The ranges start at -1 and -3, which no logarithm can show. In the
// last case the '~' comes out as a space in the warning.
TEST_F(PlotXYTest, RefusedOptionsWarnAndChangeNothing) {
    struct Case {
        const char *options;
        const char *warning;
    } cases[] = {
        {"%-2A", "unable to make logarithmic x-axis for range [-1 10]!"},
        {"%2:-2A", "unable to make logarithmic y-axis for range [-3 4]!"},
        {"%3labc", "ignored label \"abc\" (no position specified!)"},
        {"%=x~y", "ignored label \"x y\" (no position specified!)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        clear_diag();
        unitptr u = plot(1, c.options, -1, 10, -3, 4);
        ASSERT_NE(u, nullptr);
        EXPECT_NE(diag().find(c.warning), std::string::npos) << diag();
        EXPECT_EQ(data(u)->x_axis_mode, 2);
        EXPECT_EQ(data(u)->y_axis_mode, 2);
        EXPECT_EQ(data(u)->label_count, 0);
    }
}

// Whole positive positions are pixels. A negative sign or a fraction means per mille of the
// window, as in -500 of 200 pixels = 100 and -250 of 150 = 37.5. For "%20.7:-30.2" the whole parts
// 20 and 30 count, which gives 4 and 4.5 pixels. The third number picks the alignment: 2 is 'c', 3
// is 'r'; without it "l" gives 'w' and "=" gives 'c'.
TEST_F(PlotXYTest, LabelsArePlacedInPixelsOrPerMilleOfTheWindow) {
    struct Case {
        const char *options;
        float x, y;
        char align;
    } cases[] = {
        {"%-500:-250:2=abc", kW / 2.0f, kH / 4.0f, 'c'},
        {"%20:30lxy", 20, 30, 'w'},
        {"%-100:-200:3lxy", kW / 10.0f, kH / 5.0f, 'r'},
        {"%20.7:-30.2=xy", 20.0f * kW / 1000, 30.0f * kH / 1000, 'c'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        unitptr u = plot(1, c.options);
        ASSERT_EQ(data(u)->label_count, 1);
        EXPECT_FLOAT_EQ(data(u)->label_x[0], c.x);
        EXPECT_FLOAT_EQ(data(u)->label_y[0], c.y);
        EXPECT_EQ(data(u)->label_align[0], c.align);
    }
    // Positions 0 and 1 without a second number name the x and y axis instead of placing a label,
    // so label_count is not involved.
    unitptr axes = plot(1, "%0lTime %1lVolt~[V]");
    EXPECT_STREQ(data(axes)->x_label, "Time");
    EXPECT_STREQ(data(axes)->y_label, "Volt [V]");
}

TEST_F(PlotXYTest, LongTitlesAndLabelsAreCutAndLabelsPast100Dropped) {
    std::string options;
    // The first 'l' is the option letter and the second begins the text, so the labels read "l0"
    // to "l100". Those are 101 labels, one more than fit: index 99 holds "l99" and "l100" is the
    // one dropped.
    for (int i = 0; i < 101; ++i)
        options += "%10:" + std::to_string(10 + i) + "ll" + std::to_string(i) + " ";
    options += "%0l" + std::string(250, 'x');
    clear_diag();
    unitptr u =
        plot(1, options.c_str(), 0, 10, 0, 10, (std::string(100, 'T') + " 10 10 200 150").c_str());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(data(u)->label_count, 100);
    EXPECT_STREQ(data(u)->label_text[99], "l99");
    EXPECT_NE(diag().find("more than 100 labels, label \"l100\" dropped!"), std::string::npos)
        << diag();
    // The text is cut, not refused: 199 of the 250 characters of the axis label remain, and 79 of
    // the 100 in the title below.
    EXPECT_EQ(std::string(data(u)->x_label), std::string(199, 'x'));
    rux::plot::plot_head h;
    ASSERT_TRUE(rux::plot::plot_xy_head(u, &h));
    EXPECT_EQ(std::string(h.title), std::string(79, 'T'));
}

TEST_F(PlotXYTest, AStepStoresAndDrawsOnlyChangedInputs) {
    unitptr u = plot(1, "%7:5:5m");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(lit_near(u, 3, 4), 0);
    *u->ctl = 0; /* off: nothing stored or drawn */
    step(u, {3, 4});
    EXPECT_EQ(steps(u), 0);
    EXPECT_EQ(lit_near(u, 3, 4), 0);
    *u->ctl = 1;
    // The same values as in the step taken while the unit was off. They still count as a change,
    // because that step did not record them as seen.
    step(u, {3, 4});
    EXPECT_EQ(steps(u), 1);
    EXPECT_GT(lit_near(u, 3, 4), 0);
    step(u, {3, 4}); /* unchanged */
    EXPECT_EQ(steps(u), 1);
    step(u, {3, 6});
    EXPECT_EQ(steps(u), 2);
    // Newest step first. The colour is stored already converted by rux_to_gl_color, not as the 7
    // given in the options.
    EXPECT_EQ(stored(u), "[0] 3 6 5 5 " + std::to_string(rux_to_gl_color(7)) + ";[0] 3 4 5 5 " +
                             std::to_string(rux_to_gl_color(7)) + ";");
    // Two steps are stored so far; three identical NaN steps add three more, where three identical
    // ordinary ones would add at most one.
    for (int i = 0; i < 3; ++i) step(u, {kNaN, 1}); /* NaN never equals itself */
    EXPECT_EQ(steps(u), 5);
}

// Two box curves of width 20 at the same x share the place: the first covers about px - 20 to px,
// the second px to px + 20. The boxes checked stop 2 pixels short of these edges, and start 2
// pixels beyond them for the empty sides, so that rounding does not matter.
TEST_F(PlotXYTest, HistogramBoxesStandSideBySideAndErrorBarsNeedACurveBefore) {
    unitptr boxes = plot(2, "%2:9:20m %3:9:20m");
    step(boxes, {5, 5, 5, 5});
    rux::plot::plot_head h;
    ASSERT_TRUE(rux::plot::plot_xy_head(boxes, &h));
    int px = 0, py = 0;
    dat_to_pix(5, 5, &px, &py, data(boxes)->scaling);
    EXPECT_GT(lit_in(boxes, px - 18, py - 2, px - 2, py + 2), 0); /* first curve left of x */
    EXPECT_GT(lit_in(boxes, px + 2, py - 2, px + 18, py + 2), 0); /* second right of it */
    EXPECT_EQ(lit_in(boxes, px - 60, py - 2, px - 22, py + 2), 0);
    EXPECT_EQ(lit_in(boxes, px + 22, py - 2, px + 60, py + 2), 0);

    unitptr bars = plot(2, "%7:6:5m %7:11:1m");
    step(bars, {5, 5, 2, 3}); /* bars of 2 by 3 round (5, 5) */
    // The second curve's inputs are half lengths, not a position: the bars reach x = 7 and y = 8.
    // The points probed, y = 7.5 and x = 6.5, lie near the ends, clear of the marker at (5, 5).
    EXPECT_GT(lit_near(bars, 5, 7.5f, 1), 0);
    EXPECT_GT(lit_near(bars, 6.5f, 5, 1), 0);
    EXPECT_EQ(lit_near(bars, 2, 3, 3), 0); /* not a point of its own */

    unitptr first = plot(1, "%7:11:1m");
    // Counting the lit pixels of the bare frame gives the yardstick: the step is stored, but
    // without a curve before it to attach to, the count must not change.
    const int frame = lit_in(first, 0, 0, kW - 1, kH - 1);
    step(first, {6, 7});
    EXPECT_EQ(steps(first), 1);
    EXPECT_EQ(lit_in(first, 0, 0, kW - 1, kH - 1), frame);
}

// With %3d steps 1 and 2 are stored but unseen until step 3 draws all three. The negative symbol
// joins the marks by lines, and the place between 3 and 4 shows whether batches connect: it is
// empty after steps 4 and 5 and lit once step 6 draws the second batch from the last point of the
// first.
TEST_F(PlotXYTest, EveryThirdStepDrawsItsBatchJoinedToTheOneBefore) {
    unitptr u = plot(1, "%3d %7:-6:5m");
    step(u, {1, 1});
    step(u, {2, 2});
    EXPECT_EQ(lit_near(u, 1, 1) + lit_near(u, 2, 2), 0);
    step(u, {3, 3});
    EXPECT_GT(lit_near(u, 1, 1), 0);
    EXPECT_GT(lit_near(u, 2, 2), 0);
    EXPECT_GT(lit_near(u, 1.5f, 1.5f, 1), 0); /* joined within the batch */
    step(u, {4, 4});
    step(u, {5, 5});
    EXPECT_EQ(lit_near(u, 3.5f, 3.5f, 1), 0);
    step(u, {6, 6});
    EXPECT_GT(lit_near(u, 3.5f, 3.5f, 1), 0); /* joined to the batch before */
}

// The same input twelve times is stored each time here, unlike in a plain plot. Each step moves
// the older ones left by 1, so with ten kept the newest is at x = 9 and the oldest at 0. The axis
// begins at -5 so that a point wrongly kept at -1 to -3 would be visible.
TEST_F(PlotXYTest, ShiftModeKeepsTheNewestStepsMovingLeft) {
    unitptr u = plot(1, "%1:10S %7:1:1m", -5, 10, 0, 10);
    for (int i = 0; i < 12; ++i) step(u, {9, 5});
    EXPECT_EQ(steps(u), 10);
    for (int x = 0; x <= 9; ++x) EXPECT_GT(lit_near(u, static_cast<float>(x), 5, 1), 0) << x;
    EXPECT_EQ(lit_near(u, -1, 5, 1), 0);
    EXPECT_EQ(lit_near(u, -2, 5, 1), 0);
    EXPECT_EQ(lit_near(u, -3, 5, 1), 0);
}

TEST_F(PlotXYTest, AClosedWindowStoresWithoutDrawing) {
    unitptr u = plot(1, "%H %7:5:5m");
    step(u, {1, 1});
    step(u, {2, 2});
    EXPECT_EQ(steps(u), 2);
    EXPECT_FALSE(data(u)->window_open);
    EXPECT_LT(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u), 0);
}

// A range needs two different values on its axis: with x = 3 alone, W_RESCL leaves even the y
// limits as they were. A point with a NaN or infinite coordinate is skipped whole, so the 50 and
// 60 beside such an x do not widen y. expect holds xmin, xmax, ymin, ymax, as in params[0] to
// params[3].
TEST_F(PlotXYTest, RescalingTakesOnlyPointsTheAxesCanShow) {
    struct Case {
        const char *name;
        std::vector<std::vector<float>> points;
        int mode;
        float expect[4];
    } cases[] = {
        {"one x value", {{3, 1}, {3, 2}}, W_RESCL, {0, 10, 0, 10}},
        {"x only", {{2, 1}, {4, 3}}, W_XRESCL, {2, 4, 0, 10}},
        {"both", {{2, 1}, {4, 3}}, W_RESCL, {2, 4, 1, 3}},
        {"NaN and infinite",
         {{2, 1}, {kNaN, 50}, {kInf, 60}, {4, -kInf}, {4, 3}},
         W_RESCL,
         {2, 4, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unitptr u = plot(1, "%7:5:5m");
        for (const auto &p : c.points) step(u, p);
        ctrl_plot_xy(c.mode, u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(data(u)->params[i], c.expect[i]) << i;
    }
    unitptr log = plot(1, "%7:5:5m");
    step(log, {0, 1});
    step(log, {2, 1});
    step(log, {5, 3});
    // A range from 0 is accepted for a logarithmic axis, unlike one from -1. The mode is then the
    // negative of the linear one, -2 for 2.
    ctrl_plot_xy(RUX_PLOT_XLOG, log);
    EXPECT_EQ(data(log)->x_axis_mode, -2);
    ctrl_plot_xy(W_RESCL, log); /* x = 0 is off the logarithmic axis */
    EXPECT_EQ(data(log)->params[0], 2);
    EXPECT_EQ(data(log)->params[1], 5);
    // Restoring goes back to the limits the plot was made with, 0 to 10, not to those before the
    // last rescale.
    ctrl_plot_xy(W_RESTORE, log);
    EXPECT_EQ(data(log)->params[0], 0);
    EXPECT_EQ(data(log)->params[1], 10);
    ctrl_plot_xy(RUX_PLOT_XLIN, log);
    EXPECT_EQ(data(log)->x_axis_mode, 2);
    ctrl_plot_xy(RUX_PLOT_BOX, log);
    EXPECT_EQ(data(log)->y_axis_mode, 4);
}

TEST_F(PlotXYTest, AxisModesLimitsAndResets) {
    unitptr u = plot(1, "%7:5:5m", -1, 10, 0, 10);
    clear_diag();
    ctrl_plot_xy(RUX_PLOT_XLOG, u);
    EXPECT_NE(diag().find("unable to make logarithmic x-axis for range [-1 10]!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(data(u)->x_axis_mode, 2);
    step(u, {3, 4});
    ASSERT_GT(lit_near(u, 3, 4), 0);
    // RESET and W_CLEAR both empty the store; they differ in what stays on screen. After RESET the
    // old mark is still lit, so the pixel checks tell the two apart.
    ctrl_plot_xy(RESET, u); /* forgets without drawing */
    EXPECT_EQ(steps(u), 0);
    EXPECT_GT(lit_near(u, 3, 4), 0);
    step(u, {3, 4}); /* the reset counts as a change */
    EXPECT_EQ(steps(u), 1);
    ctrl_plot_xy(W_CLEAR, u); /* forgets and redraws the empty frame */
    EXPECT_EQ(steps(u), 0);
    EXPECT_EQ(lit_near(u, 3, 4), 0);
    EXPECT_EQ(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u), static_cast<int>(data(u)->params[6]));
}

// A caller that asks for the scaling must not get a stale one: after xmax goes from 10 to 20
// without a step, the query itself has to take in the new limit. Twice the range halves xscale;
// the 5 % allows for the frame being laid out anew.
TEST_F(PlotXYTest, UnitsDrawingInThePlotWindowTakeItsScaling) {
    unitptr u = plot(1, "%X %7:5:5m", 0, 10, 0, 10);
    float xs = 0, ys = 0, xo = 0, yo = 0;
    int xm = 0, ym = 0;
    ASSERT_EQ(rux_scaling_for_plot_unit(&xs, &ys, &xo, &yo, &xm, &ym, u), 1);
    EXPECT_EQ(xs, data(u)->scaling->xscale);
    EXPECT_EQ(xm, 2);
    pin_of(u, 1, 1) = 20; /* a changed limit input rebuilds the frame first */
    float xs2 = 0;
    rux_scaling_for_plot_unit(&xs2, &ys, &xo, &yo, &xm, &ym, u);
    EXPECT_EQ(data(u)->params[1], 20);
    EXPECT_NEAR(xs2, xs / 2, xs * 0.05f);

    // A winfo filled in by hand as a drawing client of the plot's window. rux_begin_draw copies
    // the plot's scaling into it, and rux_end_draw is called only if the begin succeeded.
    winfo *w = rux_make_winfo(nullptr, ROOT);
    ASSERT_NE(w, nullptr);
    w->options = 1;
    w->window = ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u);
    w->window_unit = u;
    w->is_main_client = 1;
    w->open = 1;
    if (rux_begin_draw(w)) rux_end_draw(w);
    EXPECT_EQ(w->xscale, xs2);
    rux_free_winfo0(w);
}

TEST_F(PlotXYTest, ADrawingUnitSeesTheScalingRebuiltFromChangedLimitInputs) {
    unitptr u = plot(1, "%X %7:5:5m", 0, 10, 0, 10, "limits 10 10 200 150");
    unitptr drawer = primitive_unit3(0, nullptr, 0, nullptr, ROOT);
    winfo *w = rux_make_winfo("limits", drawer);
    ASSERT_NE(w, nullptr);
    w->options = 1; /* takes the plot's scaling */
    // rux_dat_to_pix2f takes no scaling argument and uses that of the drawing in progress, so it
    // must stand between begin and end. If the window found is not the plot's, the result stays
    // (-1, -1) and the comparison fails.
    const auto pixel_seen = [&](float x, float y) {
        std::pair<float, float> p{-1, -1};
        if (rux_begin_draw2(w, drawer) != u) return p;
        rux_dat_to_pix2f(x, y, &p.first, &p.second);
        rux_end_draw(w);
        return p;
    };
    const auto pixel_of_plot = [&](float x, float y) {
        std::pair<float, float> p;
        dat_to_pix2f(x, y, &p.first, &p.second, data(u)->scaling);
        return p;
    };
    EXPECT_EQ(pixel_seen(5, 5), pixel_of_plot(5, 5));
    const auto before = pixel_of_plot(10, 5);
    pin_of(u, 1, 1) = 20; /* xmax; no step in between */
    const auto after = pixel_seen(10, 5);
    EXPECT_EQ(data(u)->params[1], 20);
    EXPECT_EQ(after, pixel_of_plot(10, 5));
    EXPECT_LT(after.first, before.first); /* x = 10 is now half-way across */
    // With xmax doubled, x = 20 lands on the very pixel that x = 10 had before, which shows that
    // the frame kept its place and the scale alone changed.
    EXPECT_EQ(pixel_seen(20, 5), before);
    rux_free_winfo0(w);
    // Not made by plot(), so the fixture does not remove it; the winfo that refers to it is freed
    // first.
    remove_unit(drawer);
}

TEST_F(PlotXYTest, AttachingToANamedSubwindowDrawsThere) {
    unitptr u = plot(1, "%7:5:5m", 0, 10, 0, 10, "graph 10 10 200 150");
    const int own = ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u);
    // The control returns 0 whether or not it finds a subwindow of the plot's name, so success has
    // to be read from the window id and is_subwindow.
    EXPECT_EQ(ctrl_plot_xy(RUX_CTRL_ATTACH_WINDOW, u), 0); /* no such subwindow yet: no effect */
    EXPECT_EQ(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u), own);
    EXPECT_FALSE(data(u)->is_subwindow);

    unitptr dialog = primitive_unit3(0, nullptr, 0, nullptr, ROOT);
    const int host = open_window(300, 10, kW + 40, kH + 40, "dialog");
    ASSERT_GE(host, 0);
    rux_register_window(host, 1, kW + 40, kH + 40, "dialog", dialog);
    // The subwindow has the size kW by kH because the pixel helpers fetch an image of just that
    // size and count rows from its bottom.
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 20, 20, kW, kH, host);
    ASSERT_GE(sub, 0);
    rux_register_subwindow(sub, 1, RUX_CMAP_WINDOW, 20, 20, kW, kH, "graph", dialog);

    EXPECT_EQ(ctrl_plot_xy(RUX_CTRL_ATTACH_WINDOW, u), 0);
    EXPECT_TRUE(data(u)->is_subwindow);
    EXPECT_EQ(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u), sub);
    EXPECT_EQ(rux_find_window_from_u(u), -1) << "its own window is given up";
    const int frame = lit_in(u, 0, 0, kW - 1, kH - 1);
    EXPECT_GT(frame, 0) << "the frame is drawn in the subwindow";
    step(u, {3, 4});
    EXPECT_GT(lit_near(u, 3, 4), 0);
    step(u, {6, 7});
    EXPECT_GT(lit_near(u, 6, 7), 0);
    EXPECT_EQ(steps(u), 2);
    remove_unit(dialog);
}

TEST_F(PlotXYTest, DynamicArrayCurvesAreDrawnWholeWhenTheyChange) {
    unitptr u = plot(2, "%v %7:-5:5m %2:5:5m");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(data(u)->element_width[0], 2);
    const auto set_points = [&](std::vector<float> xy) {
        // The size is in floats, two for each point here. The array is written through the pointer
        // the resize returns, not one kept from earlier.
        auto *v = static_cast<float *>(rux_resize_dynarray_p(u->inp[0]->p[0], xy.size()));
        ASSERT_NE(v, nullptr);
        std::copy(xy.begin(), xy.end(), v);
    };
    set_points({2, 2, 5, 5, 8, 2});
    pin_of(u, 1, 0) = 5;
    pin_of(u, 1, 1) = 8;
    exec_plot_xy(u);
    EXPECT_EQ(steps(u), 1) << "only the scalar curve is stored";
    // The last two places are the middles of the joining lines: (3.5, 3.5) between (2, 2) and (5,
    // 5), and (6.5, 3.5) between (5, 5) and (8, 2).
    for (auto [x, y] : {std::pair{2.f, 2.f}, {5.f, 5.f}, {8.f, 2.f}, {3.5f, 3.5f}, {6.5f, 3.5f}})
        EXPECT_GT(lit_near(u, x, y, 1), 0) << x << " " << y;
    EXPECT_GT(lit_near(u, 5, 8), 0);

    // The new line from (1, 8) to (9, 2) passes x = 2 at y = 7.25 and x = 3.5 at about 6.1, well
    // away from the old places that must now be dark.
    set_points({1, 8, 9, 2});
    exec_plot_xy(u); /* a changed array redraws the plot */
    EXPECT_EQ(steps(u), 1);
    EXPECT_EQ(lit_near(u, 2, 2), 0) << "the old points are gone";
    EXPECT_EQ(lit_near(u, 3.5f, 3.5f, 1), 0);
    EXPECT_GT(lit_near(u, 1, 8), 0);
    EXPECT_GT(lit_near(u, 9, 2), 0);
    EXPECT_GT(lit_near(u, 5, 8), 0) << "the stored step is drawn again";

    pin_of(u, 1, 0) = 4; /* widens nothing: inside the array's points */
    exec_plot_xy(u);
    // The array's points are not stored as steps, yet rescaling counts them: its x from 1 to 9 and
    // y from 2 to 8 set the limits, and the scalar curve lies within them.
    ctrl_plot_xy(W_RESCL, u);
    EXPECT_EQ(data(u)->params[0], 1);
    EXPECT_EQ(data(u)->params[1], 9);
    EXPECT_EQ(data(u)->params[2], 2);
    EXPECT_EQ(data(u)->params[3], 8);

    /* five floats a point: each its own colour, symbol and size */
    unitptr five = plot(1, "%v %a");
    EXPECT_EQ(data(five)->element_width[0], 5);
    auto *v = static_cast<float *>(rux_resize_dynarray_p(five->inp[0]->p[0], 10));
    ASSERT_NE(v, nullptr);
    // Two points of x, y, colour, symbol, size: (3, 3) in colour 2 and (7, 7) in colour 4.
    const float points[10] = {3, 3, 2, 5, 7, 7, 7, 4, 5, 7};
    std::copy(points, points + 10, v);
    exec_plot_xy(five);
    const auto colour_near = [&](float x, float y, unsigned long rgb) {
        int px = 0, py = 0, n = 0;
        dat_to_pix(x, y, &px, &py, data(five)->scaling);
        // dat_to_pix counts rows from the bottom and X from the top, hence kH - 1 - py.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                n += rgb_at(xwindow(five), px + dx, kH - 1 - py + dy) == rgb;
        return n;
    };
    EXPECT_GT(colour_near(3, 3, 0xff0000ul), 0) << "plot colour 2 is red";
    EXPECT_GT(colour_near(7, 7, 0x0000fful), 0) << "plot colour 4 is blue";
    EXPECT_EQ(colour_near(3, 3, 0x0000fful), 0);
}

TEST_F(PlotXYTest, RestartModesBeginANewPageAfterThePeriod) {
    unitptr r = plot(1, "%3r %7:5:5m");
    for (int i = 1; i <= 3; ++i) step(r, {static_cast<float>(i), 5});
    EXPECT_EQ(steps(r), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_GT(lit_near(r, static_cast<float>(i), 5), 0) << i;
    // The period is checked before the step is stored, so the fourth step is the first of the new
    // page and the count is 1, not 0.
    step(r, {4, 5}); /* the fourth step clears the page first */
    EXPECT_EQ(steps(r), 1);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lit_near(r, static_cast<float>(i), 5), 0) << i;
    EXPECT_GT(lit_near(r, 4, 5), 0);

    /* 'R' draws each page out of sight and shows it whole */
    unitptr big = plot(1, "%3R %7:5:5m");
    step(big, {1, 5});
    step(big, {2, 5});
    EXPECT_EQ(lit_near(big, 1, 5) + lit_near(big, 2, 5), 0);
    step(big, {3, 5});
    for (int i = 1; i <= 3; ++i) EXPECT_GT(lit_near(big, static_cast<float>(i), 5), 0) << i;
    EXPECT_GT(lit_in(big, 0, 0, 5, kH - 1), 0) << "the first page has its frame";
    step(big, {4, 5});
    step(big, {5, 5});
    EXPECT_GT(lit_near(big, 1, 5), 0) << "the old page stays until the new one is whole";
    EXPECT_EQ(lit_near(big, 4, 5), 0);
    step(big, {6, 5});
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lit_near(big, static_cast<float>(i), 5), 0) << i;
    for (int i = 4; i <= 6; ++i) EXPECT_GT(lit_near(big, static_cast<float>(i), 5), 0) << i;
    EXPECT_GT(lit_in(big, 0, 0, 5, kH - 1), 0) << "the new page has its frame";
}

// A stored step needs an entry for every curve, so the one mark appears twice in the two-curve
// plot, with its own size, symbol and colour in place of the curves'. The mark may select the
// plot's window while drawing but must put the caller's current window back.
TEST_F(PlotXYTest, MarksFromOutsideAStepAreStoredAndDrawn) {
    unitptr u = plot(2, "%7:5:5m %2:1:2m");
    const int current = rux_winget();
    xymark(3, 4, rux_to_gl_color(2), 7, 2, u);
    EXPECT_EQ(steps(u), 1);
    EXPECT_GT(lit_near(u, 3, 4, 4), 0);
    EXPECT_EQ(stored(u), "[0] 3 4 7 2 " + std::to_string(rux_to_gl_color(2)) + " 3 4 7 2 " +
                             std::to_string(rux_to_gl_color(2)) + ";");
    EXPECT_EQ(rux_winget(), current);
    ctrl_plot_xy(W_REDRAW, u); /* a stored mark survives the redraw */
    EXPECT_GT(lit_near(u, 3, 4, 4), 0);

    unitptr log = plot(1, "%-2:2A %7:5:5m", 1, 10, 1, 10);
    xymark(0, 4, 7, 5, 2, log); /* off the logarithmic x axis: ignored */
    EXPECT_EQ(steps(log), 0);
    xymark(3, 4, 7, 5, 2, ROOT); /* not a plot: ignored */

    unitptr hidden = plot(1, "%H %7:5:5m");
    EXPECT_LT(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, hidden), 0);
    xymark(5, 5, 7, 5, 2, hidden); /* opens the window */
    EXPECT_TRUE(data(hidden)->window_open);
    EXPECT_GE(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, hidden), 0);
    EXPECT_GT(lit_near(hidden, 5, 5, 4), 0);
}

const char *kGolden = RUX_TEST_DATA "/plot_xy_three_steps.txt";

// The NaN in the third step makes the golden text cover missing values too. Loading restores more
// than the points: the step counter goes on from 3 and the input pins hold the last saved values.
TEST_F(PlotXYTest, SavedStepsMatchTheGoldenFileAndLoadBack) {
    unitptr u = plot(2, "%7:5:5m %2:-1:3a");
    step(u, {1, 2, 3, 4});
    step(u, {2, 3, 4, 5});
    step(u, {3, kNaN, 5, 6});
    const std::string text = saved(u);
    std::ifstream in(kGolden);
    std::stringstream golden;
    golden << in.rdbuf();
    /* The window's place on the screen ("Status: Open 1 v3 x y") is the
     * window layer's and depends on the server's frame; the plot's own
     * text is compared whole. */
    const auto without_place = [](std::string t) {
        const size_t at = t.find("Status: Open 1 v3 ");
        if (at != std::string::npos) t.erase(at, t.find('\n', at) - at);
        return t;
    };
    EXPECT_EQ(without_place(text), without_place(golden.str()));
    EXPECT_NE(text.find("Status: Open 1 v3 "), std::string::npos);

    unitptr fresh = plot(2, "%7:5:5m %2:-1:3a");
    EXPECT_EQ(loaded(fresh, text), 1);
    EXPECT_EQ(stored(fresh), stored(u));
    EXPECT_EQ(data(fresh)->step_counter, 3);
    EXPECT_EQ(pin_of(fresh, 0, 0), 3);

    unitptr none = plot(2, "%N %7:5:5m %2:-1:3a");
    step(none, {1, 2, 3, 4});
    const std::string empty = saved(none);
    EXPECT_EQ(empty.find("# '-' is flag"), std::string::npos);
    unitptr refilled = plot(2, "%7:5:5m %2:-1:3a");
    // Joins the full file's part before "numpts:" to the step part of a plot that stored nothing.
    // The loader must accept this as complete and end with no steps.
    EXPECT_EQ(loaded(refilled, text.substr(0, text.find("numpts:")) +
                                   empty.substr(empty.find("numpts:") - 1)),
              1);
    EXPECT_EQ(steps(refilled), 0);
}

TEST_F(PlotXYTest, LoadingReadsNaNWordsAndKeepsTheWholeStepsOfACutFile) {
    unitptr u = plot(1, "%7:5:5m");
    step(u, {1, 2});
    step(u, {3, 4});
    step(u, {5, 6});
    std::string text = saved(u);
    struct Case {
        const char *word;
    } nans[] = {{"nan"}, {"-nan"}, {"NaN"}};
    for (const Case &c : nans) {
        SCOPED_TRACE(c.word);
        std::string t = text;
        const size_t at = t.find("\n0: 0 5 6");
        ASSERT_NE(at, std::string::npos) << t;
        t.replace(at, 9, std::string("\n0: 0 ") + c.word + " 6");
        unitptr v = plot(1, "%7:5:5m");
        EXPECT_EQ(loaded(v, t), 1);
        ASSERT_EQ(steps(v), 3);
        // Each step takes two queue items here, its float and one entry, so three steps make six.
        // Five links on from vq is the entry whose x was replaced.
        v->vcur = v->vq->next->next->next->next->next;
        EXPECT_TRUE(std::isnan(static_cast<rux::plot::plot_entry *>(vp_get(v))->x));
    }
    // Eight characters from the line break leave "2: 0 1 " of the oldest step, its y missing. The
    // load reports failure but keeps the two steps read whole before it.
    const std::string cut = text.substr(0, text.find("\n2: ") + 8); /* the oldest step cut short */
    unitptr v = plot(1, "%7:5:5m");
    clear_diag();
    EXPECT_EQ(loaded(v, cut), 0);
    EXPECT_EQ(steps(v), 2);
    EXPECT_NE(diag().find("unexpected end of or illegal token in file!"), std::string::npos)
        << diag();
    EXPECT_NE(diag().find(std::string("load_unit(") + v->name + ")"), std::string::npos) << diag();
}

// The 300 inputs all differ, so each step must be stored even when a redraw comes between. Neither
// side may wait for the other for ever, or join would not return. The count is read after the
// join, when the thread no longer writes.
TEST_F(PlotXYTest, AStepInAThreadAndARedrawFromTheMainThreadBothFinish) {
    unitptr u = plot(1, "%7:-5:5m", 0, 1000, 0, 1000);
    std::thread t([u] {
        for (int i = 0; i < 300; ++i) step(u, {static_cast<float>(i), static_cast<float>(i)});
    });
    for (int i = 0; i < 30; ++i) ctrl_plot_xy(W_REDRAW, u);
    t.join();
    EXPECT_EQ(steps(u), 300);
}

} // namespace
