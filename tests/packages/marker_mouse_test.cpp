/* Mouse interaction of marker sets: creating, deleting and moving markers, the reach of picking, grid limits, handle dragging, the button-3 toggle and the callback units with their marker data. */
#include "markerkit_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using markerkit::MarkerSet;
using markerkit::mouse_marker_set;
using ruxtest::PkgArgs;
using ruxtest::Thrown;

std::vector<std::string> gRuns;

int record_run(unitptr u) {
    gRuns.emplace_back(u->name);
    return 0;
}

class MarkerMouse : public ruxtest::MarkerKitTest {
protected:
    void TearDown() override {
        for (unitptr u : units_) remove_unit(u);
        MarkerKitTest::TearDown();
    }
    /* A unit in ROOT that records its runs: fields of 1, 2 and 3 scalars and a float array. */
    unitptr callback_unit(const char *name) {
        const char *in[] = {"s1", "s2", "s3", "<F>"};
        unitptr u = primitive_unit3(4, in, 0, nullptr, ROOT);
        name_unit(u, name);
        u->exec = record_run;
        units_.push_back(u);
        return u;
    }
    void lists(MarkerSet *s, const char *a, const char *b, const char *c) {
        PkgArgs l;
        l.s(a).s(b).s(c);
        mb_set_callbacks(l.dims(), l.args(), s);
    }
    int at(MarkerSet *s, float x, float y, int b1, int b3 = 0) {
        const auto [px, py] = pixel(x, y);
        return mouse(mouse_marker_set, s, px, py, b1, 0, b3);
    }
    void set_mode(MarkerSet *s, int mode) {
        PkgArgs m;
        m.i(mode);
        ms_set_mode(m.dims(), m.args(), s);
    }
    std::vector<unitptr> units_;
};

TEST_F(MarkerMouse, ACreateClickAddsOneMarkerAndTheReleaseRunsListThree) {
    callback_unit("a");
    callback_unit("c");
    MarkerSet *s = marker_set("", markerkit::kCreate);
    lists(s, "a", nullptr, "c");
    rux_redraw_obj(s);
    gRuns.clear();
    EXPECT_EQ(at(s, 1, 2, 1), 1);
    ASSERT_EQ(s->base.num, 1);
    EXPECT_NEAR(s->base.pos[0], 1, 0.1);
    EXPECT_NEAR(s->base.pos[1], 2, 0.1);
    EXPECT_EQ(at(s, 3, 3, 1), 0) << "holding the button makes no second marker";
    EXPECT_EQ(s->base.num, 1);
    EXPECT_EQ(at(s, 3, 3, 0), 1);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(s->base.dragging, 0);
    EXPECT_EQ(at(s, 3, 3, 0), 0) << "no gesture: declined";
}

TEST_F(MarkerMouse, ADeletePressDeletesOnceAndRunsListsOneAndTwo) {
    callback_unit("a");
    callback_unit("b");
    MarkerSet *s = marker_set("%0:0P%2:2P%4:4P", markerkit::kDelete);
    lists(s, "a", "b", nullptr);
    rux_redraw_obj(s);
    gRuns.clear();
    EXPECT_EQ(at(s, 2, 2, 1), 1);
    ASSERT_EQ(s->base.num, 2);
    EXPECT_EQ(s->base.pos[2], 4) << "the later marker moved down";
    EXPECT_EQ(at(s, 4, 4, 1), 1);
    EXPECT_EQ(s->base.num, 2) << "one deletion per press";
    EXPECT_EQ(gRuns, (std::vector<std::string>{"a", "b"}));
    at(s, 4, 4, 0);
}

TEST_F(MarkerMouse, TheReachOfAMarkerFollowsItsSize) {
    const auto [cx, cy] = pixel(0, 0);
    const struct {
        const char *options;
        int dx;
        bool picked;
    } cases[] = {
        {"%2:8:20M%0:0P", 9, true}, /* 2 * 9 < 20 */
        {"%2:8:20M%0:0P", 10, false},
        {"%2:8:4M%0:0P", 3, true}, /* within 3 pixels */
        {"%2:8:4M%0:0P", 4, false},
    };
    for (const auto &c : cases) {
        MarkerSet *s = marker_set(c.options, markerkit::kMove);
        EXPECT_EQ(mouse(mouse_marker_set, s, cx + c.dx, cy, 1), c.picked ? 1 : 0)
            << c.options << c.dx;
        EXPECT_EQ(s->base.picked, c.picked ? 1 : 0);
        mouse(mouse_marker_set, s, cx, cy, 0);
    }
    MarkerSet *twins = marker_set("%1:1P%1:1P", markerkit::kMove);
    at(twins, 1, 1, 1);
    EXPECT_EQ(twins->base.picked, 1) << "of equal distances the first wins";
}

TEST_F(MarkerMouse, GridLimitsKeepABoxInsideTheWindow) {
    unitptr grid = plot(1, "%7:5:5m", 0, 100, 0, 100, "grid 230 200 100 100");
    ASSERT_NE(grid, nullptr);
    unitptr pen = draw_sym("grid", 0, "%a%B", ROOT);
    struct winfo *info = rux::plot::draw_sym_record(pen)->winfo;
    const auto in_grid = [&](MarkerSet *s, float x, float y, int b1) {
        if (!rux_begin_draw2(info, pen)) return -1;
        int px = 0, py = 0, buttons[3] = {b1, 0, 0};
        rux_dat_to_pix2i(x + 0.5f, y + 0.5f, &px, &py);
        const int r = mouse_marker_set(px, py, buttons, s);
        rux_end_draw(info);
        return r;
    };
    const struct {
        const char *options;
        float hi;
    } cases[] = {{"%1Z", 99}, {"%1Z%N", 100}};
    for (const auto &c : cases) {
        MarkerSet *r =
            made_by(mr_rectangle, PkgArgs().s("grid").v({5, 5}).v({50, 50}).s(c.options).i(0));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(in_grid(r, 50, 50, 1), 1) << c.options;
        EXPECT_EQ(r->hi[0], c.hi) << c.options;
        EXPECT_EQ(r->lo[0], 0);
        in_grid(r, 97, 50, 1);
        EXPECT_EQ(r->base.pos[0], 50) << "refused: the box would leave the window";
        in_grid(r, 60, 50, 1);
        EXPECT_NEAR(r->base.pos[0], 60, 1);
        in_grid(r, 60, 50, 0);
    }
    remove_unit(pen);
}

TEST_F(MarkerMouse, DraggingTheFirstHandleTurnsThePerpendicularSet) {
    MarkerSet *s = marker_set("%D", markerkit::kAdjust);
    PkgArgs m;
    m.v({0, 0}).v({0, 2}).v({0.5f, 0});
    ms_set_markers(m.dims(), m.args(), s);
    ASSERT_FLOAT_EQ(s->dir2[0], -0.5f);
    set_mode(s, markerkit::kAdjust);
    for (float angle : {90.0f, 60.0f, 30.0f, 0.0f}) {
        const float a = angle * static_cast<float>(M_PI) / 180;
        EXPECT_EQ(at(s, 2 * std::cos(a), 2 * std::sin(a), 1), 1) << angle;
    }
    EXPECT_EQ(at(s, 4, 0, 1), 1);
    EXPECT_NEAR(s->dir[0], 4, 0.1);
    EXPECT_NEAR(s->dir[1], 0, 0.1);
    EXPECT_NEAR(s->dir2[0], 0, 0.05) << "set 2 along +y";
    EXPECT_NEAR(s->dir2[1], 0.5, 0.05) << "with its length";
    at(s, 4, 0, 0);
}

TEST_F(MarkerMouse, ButtonThreeTogglesMoveAndAdjust) {
    MarkerSet *s = marker_set("%R%D%1:1:1:1P", markerkit::kMove);
    set_mode(s, markerkit::kMove);
    EXPECT_EQ(at(s, 1, 1, 0, 1), 1);
    EXPECT_EQ(s->base.mode, markerkit::kAdjust);
    at(s, 1, 1, 0);
    EXPECT_EQ(at(s, 1, 1, 0, 1), 1);
    EXPECT_EQ(s->base.mode, markerkit::kMove);
    at(s, 1, 1, 0);
}

TEST_F(MarkerMouse, CheckingAWindowForGrabbablesRedrawsItsObjects) {
    marker_set("%3:3:9M%1:1P", markerkit::kMove);
    EXPECT_EQ(lit_near(target_, 1, 1, 3), 0) << "not drawn before";
    for (const char *title : {"nosuch", "target"}) {
        PkgArgs a;
        a.s(title);
        in_run([&] {
            po_check_grabbables_for(a.dims(), a.args());
            return 0;
        });
    }
    EXPECT_GT(lit_near(target_, 1, 1, 3), 0);
}

/* One real gesture through the window's dispatcher: the list runs its
 * units in order, hands the marker data to the one marked ">" and warns
 * of a name that names no unit. */
TEST_F(MarkerMouse, AListRunsItsUnitsAndHandsMarkerDataToTheMarkedOne) {
    callback_unit("a");
    unitptr b = callback_unit("b");
    callback_unit("c");
    MarkerSet *s = marker_set("%0:0P%2:1P", markerkit::kMove);
    lists(s, "a, >b;nosuch;c", nullptr, nullptr);
    rux_redraw_cb_for("target");
    gRuns.clear();
    clear_diag();
    const auto [px0, py0] = pixel(2, 1);
    const int px = px0, py = py0;
    move(px, py);
    int buttons[3] = {1, 0, 0};
    EXPECT_EQ(guarded([&] { return rux_do_cb(window_, px, py, buttons); }, "the press"), 1);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(diag().find("   unable to find callback unit \"nosuch\"!\n"), std::string::npos)
        << diag();
    const auto value = [&](int f, int k) {
        return *static_cast<float *>(get_adr(b->inp[f]->p[k]));
    };
    EXPECT_EQ(value(0, 0), 1) << "the picked marker";
    EXPECT_NEAR(value(1, 0), 2, 0.1);
    EXPECT_NEAR(value(1, 1), 1, 0.1);
    EXPECT_EQ(value(2, 0), 1) << "button 1";
    ASSERT_EQ(rux_dim_of_dynarray_p(b->inp[3]->p[0]), 4) << "the positions array resized";
    const auto *pos =
        static_cast<const float *>(static_cast<dynarray_t *>(get_adr(b->inp[3]->p[0]))->data);
    EXPECT_EQ(pos[0], 0) << "the positions when the gesture started";
    EXPECT_EQ(pos[2], 2);
}

} // namespace
