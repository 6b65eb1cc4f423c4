/* The draw_pix units in a plot window: the pixels an image covers with offsets and zooms, clipping at the window's edges, byte images, redraws and refused creations. */
#include "draw_units_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using ruxtest::DrawUnitsTest;

class DrawPix : public DrawUnitsTest {
protected:
    /* A data point of the target plot that lands on pixel (px, py). */
    std::pair<float, float> at_pixel(int px, int py) {
        const scaling_info *s = data(target_)->scaling;
        return {(px - s->xoffset) / s->xscale, (py - s->yoffset) / s->yscale};
    }
    /* A 10 by 10 float image of grey 200 at the data point of pixel (px, py),
     * in the plot's scaling ("a"). */
    unitptr image(const std::string &options, int px, int py, float zoom) {
        unitptr u = made(draw_pix("target", 10, -10, ("%a " + options).c_str(), ROOT));
        if (!u) return u;
        auto *v = static_cast<float *>(get_adr(u->inp[1]->p[0]));
        std::fill(v, v + 100, 200.0f);
        const auto [x, y] = at_pixel(px, py);
        pin_of(u, 0, 0) = x;
        pin_of(u, 0, 1) = y;
        pin_of(u, 2, 0) = zoom;
        return u;
    }
    /* Lit pixels of the box, the column of the y axis left out. */
    int lit_off_axis(int x0, int y0, int x1, int y1) {
        int axis = 0;
        dat_to_pix(0, 0, &axis, nullptr, data(target_)->scaling);
        int n = lit_in(target_, x0, y0, x1, y1);
        if (x0 <= axis && axis <= x1) n -= lit_in(target_, axis - 1, y0, axis + 1, y1);
        return n;
    }
};

TEST_F(DrawPix, ACentredImageCoversItsZoomedSquare) {
    unitptr u = image("%o", 100, 100, 3);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(pin_of(u, 2, 0), 3);
    const auto ring = [&] {
        return lit_in(target_, 84, 84, 84, 115) + lit_in(target_, 115, 84, 115, 115) +
               lit_in(target_, 85, 84, 114, 84) + lit_in(target_, 85, 115, 114, 115);
    };
    const int frame = ring();
    exec_draw_pix(u);
    snapshot(target_, 0);
    EXPECT_EQ(lit_in(target_, 85, 85, 114, 114), 900);
    EXPECT_EQ(ring(), frame) << "nothing outside 85 .. 114";

    struct Case {
        const char *options;
        int x0, y0; /* lower-left pixel with zoom 2 at (30, 100) */
    } offsets[] = {{"", 30, 100}, {"%2o", 26, 90}, {"%2:4o", 26, 92}, {"%1.5:0o", 27, 100}};
    for (const Case &c : offsets) {
        SCOPED_TRACE(c.options);
        ctrl_plot_xy(W_CLEAR, target_);
        exec_draw_pix(image(c.options, 30, 100, 2));
        EXPECT_EQ(lit_in(target_, c.x0, c.y0, c.x0 + 19, c.y0 + 19), 400);
        EXPECT_EQ(lit_in(target_, c.x0 - 3, c.y0 - 3, c.x0 + 22, c.y0 + 22), 400);
    }
}

TEST_F(DrawPix, ImagesAreClippedAtTheWindowsEdges) {
    exec_draw_pix(image("", -15, 100, 3)); /* the right third shows: five columns */
    EXPECT_EQ(lit_in(target_, 0, 100, 14, 129), 15 * 30);
    EXPECT_EQ(lit_in(target_, 15, 100, 20, 129), 0);
    ctrl_plot_xy(W_CLEAR, target_);
    exec_draw_pix(image("", -16, 100, 3)); /* a part of a column stays outside */
    EXPECT_EQ(lit_in(target_, 0, 100, 13, 129), 14 * 30);
    EXPECT_EQ(lit_in(target_, 14, 100, 20, 129), 0);
    ctrl_plot_xy(W_CLEAR, target_);
    exec_draw_pix(image("", 190, 10, 3)); /* the left part, whole columns only */
    EXPECT_EQ(lit_in(target_, 190, 10, kW - 1, 39), 9 * 30);
    ctrl_plot_xy(W_CLEAR, target_);
    const int frame = lit_in(target_, 0, 0, kW - 1, kH - 1);
    clear_diag();
    exec_draw_pix(image("", kW, 10, 3));  /* beyond the right edge */
    exec_draw_pix(image("", 10, -40, 3)); /* below the window */
    EXPECT_EQ(lit_in(target_, 0, 0, kW - 1, kH - 1), frame);
    EXPECT_EQ(diag(), "");
}

TEST_F(DrawPix, ZoomSignAndZeroAndByteImages) {
    unitptr u = image("", 20, 100, -3);
    exec_draw_pix(u);
    EXPECT_EQ(lit_in(target_, 20, 100, 49, 129), 900) << "a negative zoom as its size";
    ctrl_plot_xy(W_CLEAR, target_);
    pin_of(u, 2, 0) = 0.5f;
    exec_draw_pix(u);
    EXPECT_EQ(lit_in(target_, 20, 100, 49, 129), 0) << "zoom 0 draws nothing";

    unitptr bytes = made(draw_pix8("target", 4, 4, "%a", ROOT));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(RUX_VAR, RUX_FLOAT);
    auto *b = static_cast<uint8_t *>(get_adr(bytes->inp[1]->p[0]));
    std::fill(b, b + 16, uint8_t{0});
    b[0] = b[15] = 250; /* the lower-left and the upper-right pixel */
    const auto [x, y] = at_pixel(150, 100);
    pin_of(bytes, 0, 0) = x;
    pin_of(bytes, 0, 1) = y;
    exec_draw_pix(bytes);
    EXPECT_EQ(lit_in(target_, 150, 100, 150, 100), 1);
    EXPECT_EQ(lit_in(target_, 153, 103, 153, 103), 1);
    EXPECT_EQ(lit_in(target_, 151, 100, 153, 102), 0);
}

TEST_F(DrawPix, ARedrawShowsTheImageAgain) {
    unitptr u = image("", 20, 100, 2);
    exec_draw_pix(u);
    ctrl_plot_xy(W_REDRAW, target_);
    EXPECT_EQ(lit_in(target_, 20, 100, 39, 119), 400);
    pin_of(u, 2, 0) = 0;
    ctrl_plot_xy(W_REDRAW, target_);
    EXPECT_EQ(lit_in(target_, 20, 100, 39, 119), 0);
}

/* A batch run opens no windows: a plot made then has its window only
 * registered, and an image drawn into it is no error (the colour-map
 * window it needs is what the plot opens when it is shown). */
TEST_F(DrawPix, AnImageForAWindowNotOpenedInABatchRunIsNoError) {
    rux_set_batchmode(1);
    unitptr hidden = plot(1, "%7:5:5m", -5, 5, -5, 5, "unopened 10 10 200 150");
    rux_set_batchmode(0);
    ASSERT_NE(hidden, nullptr);
    for (const char *kind : {"float", "byte"}) {
        SCOPED_TRACE(kind);
        unitptr u = made(kind[0] == 'f' ? draw_pix("unopened", 4, 4, "%a", ROOT)
                                        : draw_pix8("unopened", 4, 4, "%a", ROOT));
        ASSERT_NE(u, nullptr);
        clear_diag();
        EXPECT_EQ(exec_unit(u), 0);
        EXPECT_EQ(diag(), "");
    }
}

TEST_F(DrawPix, RefusedCreations) {
    clear_diag();
    EXPECT_EQ(draw_pix("target", 10, 10, "", nullptr), nullptr);
    EXPECT_NE(diag().find("draw_pix"), std::string::npos) << diag();
    clear_diag();
    EXPECT_EQ(draw_pix("target", 0, 10, "", ROOT), nullptr);
    EXPECT_NE(diag().find("draw_pix"), std::string::npos) << diag();
}

} // namespace
