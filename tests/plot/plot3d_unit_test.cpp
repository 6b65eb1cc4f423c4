/* The plot3d_unit: its view from the inputs, when it draws, the frame, the units drawing through its perspective, controls, warnings and saved state. */
#include "view_fixture.h"

#include "plot_fixture.h"
#include "stream_capture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ruxtest::ViewTest;

// The tests build a view unit, write its pins, run it with exec_unit or ctrl_unit, and check its
// record through rec(), its pixels, or the output of units that draw through it. Where a pixel
// position is expected, the view's matrix is current and the same data point is projected with
// rux_dat_to_pix3f.
class Plot3d : public ViewTest {
protected:
    /* A 3D draw_sym of one point in the view's window. */
    unitptr point_in(const char *window, float x, float y, float z) {
        // The window argument is how the unit finds its view, so it must equal the name in that
        // view's title. A null result goes back to the caller, which asserts on it before running
        // the unit.
        unitptr s = made(draw_sym(window, 1, "%3D %a", ROOT));
        if (!s) return nullptr;
        pin_of(s, 0, 0) = x;
        pin_of(s, 0, 1) = y;
        pin_of(s, 0, 2) = z;
        pin_of(s, 1, 0) = 2; /* red */
        pin_of(s, 1, 1) = 2; /* square */
        pin_of(s, 1, 2) = 6;
        return s;
    }
};

TEST_F(Plot3d, InitialViewIsCentredWithScale300AndFactor185) {
    unitptr v = view("View 10 10 300 300", "%F");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v->name).rfind("plot3d_unit", 0), 0u) << v->name;
    EXPECT_TRUE(rux_is_plot3d_unit(v));
    EXPECT_FALSE(rux_is_plot3d_unit(ROOT));
    ASSERT_EQ(v->ninp, 9);
    const int pins[9] = {3, 3, 3, 3, 3, 3, 3, 1, 3};
    for (int f = 0; f < 9; ++f) EXPECT_EQ(v->inp[f]->np, pins[f]) << f;
    EXPECT_EQ(pin_of(v, 2, 1), -5);
    EXPECT_EQ(pin_of(v, 8, 0), 1);
    EXPECT_EQ(exec_unit(v), 0);
    EXPECT_FLOAT_EQ(rec(v)->factor, 1.85f);
    perspective want{};
    rux_define_perspective(0, -5, 0, 0, 0, 0, 300, 300, 300, 300, 300, 1.85f, &want);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(rec(v)->view->t[i], want.t[i]) << i;
    // Running the view leaves its own matrix current, compared here as a pointer. The projection
    // below depends on that, and puts the data origin at 300 / 2 = 150.
    EXPECT_EQ(gpT, rec(v)->view);
    float px = 0, py = 0;
    rux_dat_to_pix3f(0, 0, 0, &px, &py);
    EXPECT_FLOAT_EQ(px, 150);
    EXPECT_FLOAT_EQ(py, 150);
    /* the drawn frame is centred: its lit box is symmetric about the middle */
    int w = 0, h = 0;
    const std::vector<unsigned long> px_all = image(window_of(v), &w, &h);
    ASSERT_EQ(w, 300);
    // The start values are crossed over, so a band with no lit pixel leaves 300 and -1 and fails
    // the assertion that left is below right.
    int left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px_all[y * w + x] != px_all[0] && y > 90 && y < 130) { /* between the labels */
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right);
    // Columns run from 0 to 299 and column c mirrors to 299 - c, so the outermost lit columns of a
    // centred box add up to 299, as 100 and 199 would.
    EXPECT_NEAR(left + right, 299, 2);
}

TEST_F(Plot3d, DrawsOnlyForWatchedChangesAndControl) {
    unitptr v = view("View 10 10 300 300", "%F");
    ASSERT_NE(v, nullptr);
    exec_unit(v);
    const std::vector<unsigned long> first = image(window_of(v));
    ASSERT_GT(lit(window_of(v)), 0);
    /* control 0: the window stays as it is */
    pin_of(v, 8, 0) = 0;
    // This field is changed only while the control is 0 and is set back to 1 before the next run.
    // Otherwise the y tick step below could redraw because of this field.
    pin_of(v, 1, 0) = 3;
    exec_unit(v);
    EXPECT_EQ(image(window_of(v)), first);
    pin_of(v, 8, 0) = 1;
    pin_of(v, 1, 0) = 1;
    /* field 5 (y ticks) is not watched */
    pin_of(v, 5, 0) = 7;
    exec_unit(v);
    EXPECT_EQ(image(window_of(v)), first);
    EXPECT_EQ(rec(v)->redraw, 0);
    /* a watched change shows the new ticks too */
    pin_of(v, 8, 1) = 30;
    exec_unit(v);
    EXPECT_NE(image(window_of(v)), first);
    EXPECT_EQ(rec(v)->seen[13], 30);
}

TEST_F(Plot3d, FrameOnlyWithOptionF) {
    unitptr plain = view("Plain 10 10 200 200", "");
    unitptr framed = view("Framed 220 10 200 200", "%F %2:0C");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(rec(framed)->frame, 1);
    EXPECT_EQ(rec(framed)->foreground, rux_to_gl_color(2));
    unitptr hidden = view("Hidden 10 10 200 200", "%H %Font=fixed");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(rec(hidden)->window, RUX_NO_WINDOW);
    EXPECT_EQ(rec(hidden)->window_open, 0);
    ASSERT_NE(rec(hidden)->font, nullptr);
    EXPECT_STREQ(rec(hidden)->font, "fixed");
    // "%Font=fixed" starts with the same characters as "%F" but must set only the font, so the
    // frame stays off.
    EXPECT_EQ(rec(hidden)->frame, 0);
    EXPECT_EQ(exec_unit(hidden), 0);
    exec_unit(plain);
    exec_unit(framed);
    EXPECT_EQ(lit(window_of(plain)), 0);
    EXPECT_GT(lit(window_of(framed)), 200);
}

TEST_F(Plot3d, ZeroCubeSizeWarnsEveryStep) {
    unitptr v = view();
    ASSERT_NE(v, nullptr);
    pin_of(v, 1, 0) = 0;
    for (int step = 0; step < 2; ++step) {
        // Emptying the captured text in each round means the second message must come from the
        // second run, although no pin has changed since the first.
        clear_diag();
        exec_unit(v);
        EXPECT_NE(diag().find("illegal plot range: dx=0 dy=1 dz=1 (must all be nonzero!)"),
                  std::string::npos)
            << diag();
    }
    perspective want{};
    // A dx of 0 gives no usable scale, so the x scale is expected to be 100000, while the other
    // arguments stay as in the initial view.
    rux_define_perspective(0, -5, 0, 0, 0, 0, 100000, 300, 300, 300, 300, 1.85f, &want);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(rec(v)->view->t[i], want.t[i]) << i;
}

TEST_F(Plot3d, AttachedPointsRedrawOrClearWithI) {
    for (const char *options : {"", "%I"}) {
        SCOPED_TRACE(options);
        const std::string title = *options ? "Clearing" : "Keeping";
        unitptr v = view((title + " 10 10 300 300").c_str(), options);
        ASSERT_NE(v, nullptr);
        exec_unit(v);
        unitptr s = point_in(title.c_str(), 0.3f, 0, 0.2f);
        ASSERT_NE(s, nullptr);
        exec_unit(s);
        /* the point is drawn through the view's perspective */
        float px = 0, py = 0;
        rux_set_perspective(rec(v)->view);
        rux_dat_to_pix3f(0.3f, 0, 0.2f, &px, &py);
        EXPECT_GT(lit_round(window_of(v), px, py, 4), 0);
        /* the view turns: the point is drawn anew, or cleared with "I" */
        pin_of(v, 8, 1) = 40;
        exec_unit(v);
        // The point is projected again because the turn has changed the matrix; the old pixel
        // would no longer tell whether the point was drawn.
        rux_dat_to_pix3f(0.3f, 0, 0.2f, &px, &py);
        const int there = lit_round(window_of(v), px, py, 4);
        if (*options)
            EXPECT_EQ(there, 0);
        else
            EXPECT_GT(there, 0);
        // Neither view has a frame, so lit pixels can come only from the point.
        EXPECT_EQ(lit(window_of(v)) > 0, !*options);
    }
}

TEST_F(Plot3d, TrfProjectsLikeTheView) {
    unitptr v = view("Proj 10 10 300 200", "");
    ASSERT_NE(v, nullptr);
    pin_of(v, 8, 2) = 25;
    exec_unit(v);
    unitptr t = made(trf3d_to_2d("Proj", ROOT));
    ASSERT_NE(t, nullptr);
    pin_of(t, 0, 0) = 0.4f;
    pin_of(t, 0, 1) = -0.2f;
    pin_of(t, 0, 2) = 0.3f;
    // The current perspective is dropped so that the transform has to fetch the one of "Proj"
    // itself; a leftover matrix could give the right result by accident.
    rux_set_perspective(nullptr);
    exec_unit(t);
    float px = 0, py = 0;
    rux_set_perspective(rec(v)->view);
    rux_dat_to_pix3f(0.4f, -0.2f, 0.3f, &px, &py);
    EXPECT_FLOAT_EQ(*static_cast<float *>(get_adr(t->out[0]->p[0])), px);
    EXPECT_FLOAT_EQ(*static_cast<float *>(get_adr(t->out[0]->p[1])), py);
}

TEST_F(Plot3d, MeshDrawsThroughThePerspective) {
    unitptr v = view("Mesh 10 10 300 300", "");
    ASSERT_NE(v, nullptr);
    pin_of(v, 8, 1) = 30;
    pin_of(v, 8, 2) = 20;
    exec_unit(v);
    unitptr m = made(draw_mesh("Mesh", 2, 1, 3, "xyzL", ROOT));
    ASSERT_NE(m, nullptr);
    pin_of(m, 1, 5) = 0; /* no marks */
    float *t = static_cast<float *>(get_adr(m->inp[0]->p[0]));
    const float pts[6] = {-0.4f, 0.1f, 0.3f, 0.4f, -0.2f, -0.3f};
    std::copy(pts, pts + 6, t);
    rux_set_perspective(nullptr);
    // What rux_ps_init writes is captured and thrown away, so ps holds only what is written while
    // the mesh draws.
    ruxtest::written_by([](FILE *s) { rux_ps_init(s, 0, 0, 300, 300, 10, 10, ""); });
    const std::string ps = ruxtest::written_by([&](FILE *s) {
        rux_connect_psfile_to_wdw(s, window_of(v));
        exec_unit(m);
        rux_disconnect_psfile();
    });
    const std::vector<ruxtest::Segment> s = ruxtest::postscript_segments(ps);
    // Two joined points without marks give exactly one segment, so its two ends can be compared
    // with the two projected points in order.
    ASSERT_EQ(s.size(), 1u) << ps;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    rux_set_perspective(rec(v)->view);
    rux_dat_to_pix3f(pts[0], pts[1], pts[2], &x0, &y0);
    rux_dat_to_pix3f(pts[3], pts[4], pts[5], &x1, &y1);
    EXPECT_NEAR(s[0].x0, x0, 0.01);
    EXPECT_NEAR(s[0].y0, y0, 0.01);
    EXPECT_NEAR(s[0].x1, x1, 0.01);
    EXPECT_NEAR(s[0].y1, y1, 0.01);
}

TEST_F(Plot3d, AttachingToANamedSubwindowDrawsThere) {
    unitptr v = view("cube 10 10 200 200", "%F");
    ASSERT_NE(v, nullptr);
    const int own = window_of(v);
    ctrl_unit(RUX_CTRL_ATTACH_WINDOW, v); /* no such subwindow yet: no effect */
    EXPECT_EQ(window_of(v), own);
    EXPECT_EQ(rec(v)->is_subwindow, 0);
    unitptr dialog = primitive_unit3(0, nullptr, 0, nullptr, ROOT);
    const int host = open_window(300, 10, 240, 240, "dialog");
    ASSERT_GE(host, 0);
    rux_register_window(host, 1, 240, 240, "dialog", dialog);
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 20, 20, 200, 200, host);
    ASSERT_GE(sub, 0);
    // The subwindow carries the view's own name, "cube", which is how the second attach request
    // finds it. The host is opened first because the subwindow needs its id.
    rux_register_subwindow(sub, 1, RUX_CMAP_WINDOW, 20, 20, 200, 200, "cube", dialog);
    ctrl_unit(RUX_CTRL_ATTACH_WINDOW, v);
    EXPECT_EQ(rec(v)->is_subwindow, 1);
    EXPECT_EQ(window_of(v), sub);
    // No exec_unit call precedes this, so attaching alone must have drawn the cube.
    EXPECT_GT(lit(sub), 100) << "the cube is drawn in the subwindow";
    /* a turn redraws there */
    const std::vector<unsigned long> before = image(sub);
    pin_of(v, 8, 1) = 45;
    exec_unit(v);
    EXPECT_NE(image(sub), before);
    remove_unit(dialog);
}

TEST_F(Plot3d, SaveAndLoadRestoreInputsAndOpenState) {
    unitptr v = view();
    ASSERT_NE(v, nullptr);
    pin_of(v, 0, 0) = 2.5f;
    pin_of(v, 8, 2) = 15;
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    // The view is closed for saving and reopened afterwards, so that loading has to close it again
    // and not merely leave it closed.
    ctrl_unit(W_CLOSE, v);
    EXPECT_EQ(rec(v)->winfo->open, 0);
    EXPECT_EQ(save_plot3d_unit(fp, v), 0);
    ctrl_unit(W_OPEN, v);
    EXPECT_EQ(rec(v)->winfo->open, 1);
    pin_of(v, 0, 0) = 0;
    pin_of(v, 8, 2) = 0;
    std::rewind(fp);
    EXPECT_EQ(load_plot3d_unit(fp, v), 0);
    EXPECT_EQ(pin_of(v, 0, 0), 2.5f);
    EXPECT_EQ(pin_of(v, 8, 2), 15);
    EXPECT_EQ(rec(v)->winfo->open, 0);
    std::fclose(fp);
}

} // namespace
