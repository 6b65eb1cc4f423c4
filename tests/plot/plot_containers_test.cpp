/* The plot_series and plot_vec containers: how they build their inner plot_xy, feed it and adapt it to dynamic lengths. */
#include "plot_xy_fixture.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ruxtest::PlotXYTest;

// The tests write a container's inputs, run the container, and then look at its inner plot, which
// is u->last: its parameters, its stored steps and its pixels. vec() and series() record the units
// they make, so TearDown also removes the containers of a test that stopped at a failed ASSERT.
class PlotContainers : public PlotXYTest {
protected:
    void TearDown() override {
        for (unitptr u : containers_) remove_unit(u);
        PlotXYTest::TearDown();
    }
    unitptr vec(int n, const char *options, float vmin = 0, float vmax = 10) {
        unitptr u = plot_vec(n, "Vec 10 10 200 150", options, vmin, vmax, ROOT);
        if (u) containers_.push_back(u);
        return u;
    }
    unitptr series(int n, const char *options, float length, float step) {
        unitptr u = plot_series(n, "Series 10 10 200 150", options, length, step, 0, 10, ROOT);
        if (u) containers_.push_back(u);
        return u;
    }
    static void set_array(unitptr u, int f, const std::vector<float> &v) {
        // The array is resized before it is filled, and the pointer returned by the resize is used
        // because the storage may have moved. An empty v leaves length 0 and writes nothing.
        auto *d = static_cast<float *>(rux_resize_dynarray_p(u->inp[f]->p[0], v.size()));
        for (size_t i = 0; i < v.size(); ++i) d[i] = v[i];
    }
    /* The y values (x when swapped) of one curve in the stored steps. */
    static std::vector<float> stored(unitptr plot, int curve, bool x = false) {
        rux::plot::plot_head h;
        std::vector<float> out;
        if (!rux::plot::plot_xy_head(plot, &h)) return out;
        const int curves = rux::plot::plot_xy_scalar_curves(h.data);
        plot->vcur = h.first_step;
        for (int g = 0; g < *h.count; ++g) {
            // Reading goes through vcur, so the items have to be fetched in order: one leading
            // item per step, then one entry per curve, even for curves not asked for. Five steps
            // of two curves take 5 * (1 + 2) = 15 reads.
            if (!vp_get(plot)) break;
            for (int c = 0; c < curves; ++c) {
                const auto *e = static_cast<const rux::plot::plot_entry *>(vp_get(plot));
                if (e && c == curve) out.push_back(x ? e->x : e->y);
            }
        }
        return out;
    }
    /* Whether the plot's window is red at a data point. */
    bool red_at(unitptr plot, float x, float y) {
        int px = 0, py = 0;
        dat_to_pix(x, y, &px, &py, data(plot)->scaling);
        rux_XSync0();
        // dat_to_pix counts rows from the bottom and rgb_at from the top, hence kH - 1 - py.
        return rgb_at(xwindow(plot), px, kH - 1 - py) == 0xff0000;
    }
    /* How many of the boxes at 1 .. n are red at height y. */
    int red_boxes(unitptr plot, int n, float y) {
        int k = 0;
        for (int i = 1; i <= n; ++i) k += red_at(plot, static_cast<float>(i), y);
        return k;
    }

private:
    std::vector<unitptr> containers_;
};

TEST_F(PlotContainers, GoodRangeTable) {
    // A range is the count rounded up to a whole number of even steps, and divisions is how many
    // steps it holds: 51 gives 55 in 11 steps of 5, and 2001 gives 2500 in 5 steps of 500.
    const struct {
        int n, range, divisions;
    } cases[] = {{7, 7, 7},        {19, 19, 19},     {20, 20, 10},    {37, 38, 19},
                 {49, 50, 25},     {51, 55, 11},     {150, 150, 15},  {201, 220, 11},
                 {501, 600, 6},    {1999, 2000, 10}, {2001, 2500, 5}, {9999, 10000, 10},
                 {10001, 12000, 6}};
    for (const auto &c : cases) {
        int d = 0;
        EXPECT_EQ(good_range(c.n, &d), c.range) << c.n;
        EXPECT_EQ(d, c.divisions) << c.n;
    }
}

TEST_F(PlotContainers, VecOfSevenShowsSevenRedBoxesAtOnce) {
    unitptr u = vec(7, nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->name).rfind("plot_vec", 0), 0u) << u->name;
    EXPECT_TRUE(rux_is_plot_unit(u));
    EXPECT_TRUE(u->flags & UNIT_OWNS_WINDOW);
    unitptr plot = u->last;
    ASSERT_TRUE(rux_is_plot_unit(plot));
    ASSERT_EQ(u->first, plot); /* no return unit: the plot's last field is its control */
    // The axis reaches half a unit past the first and last index, from 0.5 to 7.5, so that boxes
    // centred on 1 to 7 fit whole.
    EXPECT_EQ(data(plot)->params[0], 0.5f);
    EXPECT_EQ(data(plot)->params[1], 7.5f);
    EXPECT_EQ(data(plot)->every, 7);
    EXPECT_EQ(data(plot)->mode, 'R');
    EXPECT_EQ(u->inp[0]->np, 7);
    EXPECT_EQ(pin_of(plot, 1, 0), 0); /* the plot does nothing on its own */
    // Heights run from 2 to 8, so y = 1 is inside every box, while 2.5 + i lies half a unit above
    // the top of box i.
    for (int i = 0; i < 7; ++i) pin_of(u, 0, i) = 2.0f + i;
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_EQ(pin_of(plot, 1, 0), 0);
    EXPECT_EQ(steps(plot), 7);
    EXPECT_EQ(stored(plot, 0, true).size(), 7u);
    EXPECT_EQ(red_boxes(plot, 7, 1), 7);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(red_at(plot, i + 1.0f, 2.5f + i)) << i;
    const int frame = lit_in(plot, 0, 0, kW - 1, 12);
    EXPECT_GT(frame, 0) << "the first vector is shown with its frame and axis";
    /* the next vector replaces the shown one */
    for (int i = 0; i < 7; ++i) pin_of(u, 0, i) = 1.0f;
    exec_unit(u);
    // The count stays at 7 and does not grow to 14, because a new vector replaces the steps of the
    // old one. With all heights at 1, y = 1.5 misses the boxes and y = 0.5 hits them.
    EXPECT_EQ(steps(plot), 7);
    EXPECT_EQ(red_boxes(plot, 7, 1.5f), 0);
    EXPECT_EQ(red_boxes(plot, 7, 0.5f), 7);
    EXPECT_EQ(lit_in(plot, 0, 0, kW - 1, 12), frame) << "every vector has the same frame";
}

TEST_F(PlotContainers, VecOf37HasRange38With19Divisions) {
    // A negative length asks for one pin holding the whole array, so the 37 floats are written
    // through that pin's address. The upper limit 38.5 is the rounded range 38 plus 0.5.
    unitptr u = vec(-37, nullptr);
    ASSERT_NE(u, nullptr);
    unitptr plot = u->last;
    EXPECT_EQ(data(plot)->params[1], 38.5f);
    EXPECT_EQ(data(plot)->params[7], 19);
    EXPECT_EQ(u->inp[0]->np, 1); /* one packed pin */
    EXPECT_EQ(u->inp[0]->dim, -37);
    auto *v = static_cast<float *>(get_adr(u->inp[0]->p[0]));
    for (int i = 0; i < 37; ++i) v[i] = static_cast<float>(i % 9);
    exec_unit(u);
    const std::vector<float> ys = stored(plot, 0);
    ASSERT_EQ(ys.size(), 37u);
    float sum = 0;
    for (float y : ys) sum += y;
    EXPECT_EQ(sum, 144); /* 0..8 four times, then 0 */
}

TEST_F(PlotContainers, DynamicArraysPadWithNaNAndResetTheRange) {
    // Length 0 makes the inputs dynamic arrays, one per curve, followed by the control.
    unitptr u = vec(0, "%2:10:4m %3:10:4m");
    ASSERT_NE(u, nullptr);
    unitptr plot = u->last;
    ASSERT_EQ(u->ninp, 3);
    EXPECT_TRUE(rux_is_dynarray_p(u->inp[0]->p[0], 'f'));
    EXPECT_EQ(data(plot)->params[1], 10.5f); /* the starting length */
    set_array(u, 0, {1, 2, 3});
    set_array(u, 1, {5, 6, 7, 8, 9});
    exec_unit(u);
    // The longer array sets the number of steps: with lengths 3 and 5 there are 5, and the first
    // curve gets 5 - 3 = 2 NaN values. The upper limit and every follow the same length.
    EXPECT_EQ(steps(plot), 5);
    EXPECT_EQ(data(plot)->params[1], 5.5f);
    EXPECT_EQ(data(plot)->every, 5);
    int nan = 0;
    for (float y : stored(plot, 0)) nan += std::isnan(y);
    EXPECT_EQ(nan, 2);
    for (float y : stored(plot, 1)) EXPECT_FALSE(std::isnan(y));
    /* a longer array widens the index axis */
    std::vector<float> longer(30, 4);
    set_array(u, 0, longer);
    exec_unit(u);
    EXPECT_EQ(data(plot)->params[1], 30.5f);
    EXPECT_EQ(data(plot)->params[7], 15);
    EXPECT_EQ(steps(plot), 30);
    /* empty arrays: the axis shrinks to 1 */
    set_array(u, 0, {});
    set_array(u, 1, {});
    exec_unit(u);
    // The usual length + 0.5 would give 0.5 here, an axis of no width if it starts at 0.5, so the
    // limit is 1.
    EXPECT_EQ(data(plot)->params[1], 1);
}

TEST_F(PlotContainers, SymbolThirteenSwapsTheAxes) {
    unitptr u = vec(4, "%2:13:5m", -1, 1);
    ASSERT_NE(u, nullptr);
    unitptr plot = u->last;
    const float *pp = data(plot)->params;
    EXPECT_EQ(pp[0], -1);
    EXPECT_EQ(pp[1], 1);
    EXPECT_EQ(pp[2], 0.5f);
    EXPECT_EQ(pp[3], 4.5f);
    EXPECT_EQ(pp[7], 5);
    EXPECT_EQ(pp[8], 4);
    for (int i = 0; i < 4; ++i) pin_of(u, 0, i) = 0.25f * i;
    exec_unit(u);
    // The plot's input still holds the last point passed on: index 4 and value 0.25 * 3 = 0.75.
    EXPECT_EQ(pin_of(plot, 0, 1), 4);     /* the index runs up the y axis */
    EXPECT_EQ(pin_of(plot, 0, 0), 0.75f); /* the value along x */
}

TEST_F(PlotContainers, LimitInputsPutAReturnUnitFirst) {
    unitptr u = vec(3, "%2:10:5m %X");
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(rux_is_return_unit(u->first));
    EXPECT_TRUE(rux_is_plot_unit(u->last));
    ASSERT_EQ(u->inp[1]->np, 2);
    /* joined to the plot's limit pins, the container shows its limits */
    EXPECT_EQ(pin_of(u, 1, 0), 0.5f);
    EXPECT_EQ(pin_of(u, 1, 1), 3.5f);
    /* the container's limits reach the plot */
    pin_of(u, 1, 0) = 0;
    pin_of(u, 1, 1) = 8;
    // The pins are joined, so the 8 is visible in the plot at once, before the container is run.
    EXPECT_EQ(pin_of(u->last, 1, 1), 8);
    for (int i = 0; i < 3; ++i) pin_of(u, 0, i) = 1;
    exec_unit(u);
    EXPECT_EQ(steps(u->last), 3);
}

TEST_F(PlotContainers, ControlZeroDoesNothing) {
    unitptr v = vec(3, nullptr);
    unitptr s = series(1, "%2:1:3m", 10, 1);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(s, nullptr);
    pin_of(v, 1, 0) = 0;
    pin_of(s, 1, 0) = 0;
    exec_unit(v);
    exec_unit(s);
    EXPECT_EQ(steps(v->last), 0);
    EXPECT_EQ(steps(s->last), 0);
}

TEST_F(PlotContainers, SeriesShiftsTheNewestPointToZero) {
    unitptr u = series(0, "%2:2:4m", -100, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->name).rfind("plot_series", 0), 0u) << u->name;
    EXPECT_TRUE(rux_is_plot_unit(u));
    unitptr plot = u->last;
    const auto *d = data(plot);
    EXPECT_EQ(d->mode, 'S');
    EXPECT_EQ(d->shift, 1);
    // A length of 100 at a shift of 1 per step needs 101 kept points, both ends included.
    EXPECT_EQ(d->keep, 101);
    EXPECT_EQ(d->params[0], -100);
    EXPECT_EQ(d->params[1], 0);
    ASSERT_EQ(u->ninp, 2);
    EXPECT_EQ(u->inp[0]->np, 1);
    for (float y : {3.0f, 5.0f}) {
        pin_of(u, 0, 0) = y;
        exec_unit(u);
    }
    EXPECT_EQ(pin_of(plot, 0, 0), 0); /* x stays at 0 */
    EXPECT_EQ(pin_of(plot, 0, 1), 5);
    EXPECT_GT(lit_near(plot, 0, 5, 3), 0);
    EXPECT_GT(lit_near(plot, -1, 3, 3), 0); /* the older point moved left */
    rux_set_plot_labels("time", "value", u);
    ASSERT_NE(data(plot)->x_label, nullptr);
    EXPECT_STREQ(data(plot)->x_label, "time");
    EXPECT_STREQ(data(plot)->y_label, "value");
    float xs = 0, ys = 0, xo = 0, yo = 0;
    int xm = 0, ym = 0;
    // The container answers for its inner plot, so asking either one must give the same result.
    EXPECT_EQ(rux_scaling_for_plot_unit(&xs, &ys, &xo, &yo, &xm, &ym, u),
              rux_scaling_for_plot_unit(&xs, &ys, &xo, &yo, &xm, &ym, plot));
    EXPECT_GT(xs, 0);
}

TEST_F(PlotContainers, RefusedHostAndSavedInputs) {
    clear_diag();
    EXPECT_EQ(plot_vec(3, nullptr, nullptr, 0, 1, nullptr), nullptr);
    EXPECT_NE(diag().find("plot_vec"), std::string::npos) << diag();
    // A negative length is used by its size, and INT_MIN has no positive counterpart in an int, so
    // it must be refused.
    EXPECT_EQ(plot_vec(INT_MIN, nullptr, nullptr, 0, 1, ROOT), nullptr);
    /* a series of no finite length keeps a bounded number of steps */
    unitptr s = series(1, "%2:1:3m", NAN, 0);
    ASSERT_NE(s, nullptr);
    // Converting NaN to an integer is undefined in C++, so keep cannot be computed from the length
    // and gets this fixed bound.
    EXPECT_EQ(data(s->last)->keep, 1000000000);
    unitptr u = vec(2, nullptr);
    ASSERT_NE(u, nullptr);
    pin_of(u, 0, 0) = 4.5f;
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(save_plot_vec(fp, u), 0);
    pin_of(u, 0, 0) = 0;
    std::rewind(fp);
    EXPECT_EQ(load_plot_vec(fp, u), 0);
    EXPECT_EQ(pin_of(u, 0, 0), 4.5f);
    std::fclose(fp);
}

} // namespace
