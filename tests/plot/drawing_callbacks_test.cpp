/* Drawing callbacks in a plot window: presses offered to the callbacks of the window, drags redrawn through the back buffer with fast moves filled in, the event wait handing presses over, removal, redraws by object and by window name, and the C drawing interface on the hidden units. */
#include "pointer_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/drawing_callbacks_internal.h"
#include "rux_prog.h"
#include "rux_x11.h"

namespace {

using ruxtest::PointerPlotTest;

/* A drawn object: where it is (window pixels), what it saw and how it answers. */
struct Object {
    int px = 100, py = 75;
    bool take = false;     /* take the first press offered */
    bool follow = false;   /* hold on while button 1 is down, moving along */
    std::vector<std::pair<int, int>> calls;
    std::vector<int> callbacks_seen; /* rux_has_callbacks inside each call */
    int redraws = 0;
    std::function<void()> draw;      /* extra drawing of a redraw */
};

int gNewerRedraws = 0;

/* The plot's scaling turned from pixels into data for the drawing interface. */
const scaling_info *gScaling = nullptr;

int mouse_of(int x, int y, int *buttons, void *object) {
    auto *o = static_cast<Object *>(object);
    o->calls.emplace_back(x, y);
    o->callbacks_seen.push_back(rux_has_callbacks());
    if (o->follow) {
        o->px = x;
        o->py = y;
        return buttons[0];
    }
    return o->take && o->calls.size() == 1 ? 1 : 0;
}

void redraw_of(void *object) {
    auto *o = static_cast<Object *>(object);
    ++o->redraws;
    if (o->draw) {
        o->draw();
        return;
    }
    float x = 0, y = 0;
    pix_to_dat(o->px, o->py, &x, &y, gScaling);
    ruxColor(2);
    ruxSymbol(3);
    ruxSize(8);
    ruxMark2(x, y);
}

class Callbacks : public PointerPlotTest {
protected:
    void SetUp() override {
        PointerPlotTest::SetUp();
        gScaling = data(target_)->scaling;
    }
    void TearDown() override {
        for (Object *o : registered_) rux_rm_cb(o);
        EXPECT_EQ(rux_has_callbacks(), 0);
        PointerPlotTest::TearDown();
    }
    void add(Object &o, const char *window = "target") {
        rux_add_cb(window, redraw_of, mouse_of, &o);
        registered_.push_back(&o);
    }
    void remove(Object &o) {
        rux_rm_cb(&o);
        std::erase(registered_, &o);
    }
    static int draw_units_in_root() {
        int n = 0;
        for (unitptr u = ROOT->first; u; u = u->succ) n += rux_is_draw_sym(u);
        return n;
    }

private:
    std::vector<Object *> registered_;
};

TEST_F(Callbacks, APressIsOfferedInsideTheInclusiveBoundsOnly) {
    Object o;
    add(o);
    EXPECT_EQ(rux_has_callbacks(), 1);
    struct Case {
        int x, y;
        bool reaches;
    } cases[] = {{kW, 10, true}, {10, kH, true}, {0, 0, true}, {-1, 10, false},
                 {kW + 1, 10, false}, {10, -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        o.calls.clear();
        int buttons[3] = {1, 0, 0};
        EXPECT_EQ(rux_do_cb(window_, c.x, c.y, buttons), 0);
        ASSERT_EQ(o.calls.size(), c.reaches ? 1u : 0u);
        if (c.reaches) {
            EXPECT_EQ(o.calls[0], std::make_pair(c.x, c.y));
        }
    }
    EXPECT_EQ(rux_cb_attached_to_window(window_), 1) << "served there";
    EXPECT_EQ(rux_cb_attached_to_window(window_ + 1), 0);
    EXPECT_EQ(o.callbacks_seen, std::vector<int>(o.callbacks_seen.size(), 0))
        << "the list is detached while a callback runs";
    int buttons[3] = {1, 0, 0};
    EXPECT_EQ(rux_do_cb(window_ + 100, 5, 5, buttons), 0) << "a window without a title";
}

TEST_F(Callbacks, ThePressGoesFromTheNewestEntryOnUntilOneTakesIt) {
    Object oldest, taker, refuser, elsewhere;
    oldest.take = taker.take = true;
    add(oldest);
    add(taker);
    add(refuser);
    add(elsewhere, "other");
    move(-50, -50); /* the drag pass reads the pointer outside: it ends at once */
    int buttons[3] = {1, 0, 0};
    EXPECT_EQ(rux_do_cb(window_, 20, 30, buttons), 1);
    EXPECT_EQ(refuser.calls.size(), 1u);
    ASSERT_GE(taker.calls.size(), 1u);
    EXPECT_EQ(taker.calls[0], std::make_pair(20, 30));
    EXPECT_TRUE(oldest.calls.empty()) << "no entry is asked once one took the press";
    EXPECT_TRUE(elsewhere.calls.empty()) << "entries of other windows are never called";
    EXPECT_EQ(elsewhere.redraws, 0);
    /* during the drag every entry of the window was drawn, the grabbed one last */
    EXPECT_GE(oldest.redraws, 1);
    EXPECT_GE(refuser.redraws, 1);
    EXPECT_EQ(taker.callbacks_seen[0], 0);
}

TEST_F(Callbacks, ADragIsFilledInAndTheWindowReturnsToItsBuffer) {
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "already buffered" : "front buffer");
        Object o;
        o.follow = true;
        o.px = 50;
        o.py = 50;
        add(o);
        ctrl_plot_xy(W_REDRAW, target_);
        if (buffered) rux_use_backbuffer(window_, 0);
        move(50, 50);
        button(1, true);
        later([this] {
            move(90, 50);
            pause_ms(200);
            button(1, false);
        });
        int buttons[3] = {1, 0, 0};
        EXPECT_EQ(guarded([&] { return rux_do_cb(window_, 50, 50, buttons); }, "the drag"), 1);
        EXPECT_EQ(buttons[0], 0) << "the states follow the pointer";
        /* the jump of 40 pixels came as eleven calls: from 50, nine between, at 90 */
        std::vector<int> between;
        size_t first = 0, last = 0;
        for (size_t i = 0; i < o.calls.size(); ++i)
            if (o.calls[i].first > 50 && o.calls[i].first < 90) {
                if (between.empty()) first = i;
                last = i;
                between.push_back(o.calls[i].first);
            }
        ASSERT_EQ(between.size(), 9u);
        EXPECT_TRUE(std::is_sorted(between.begin(), between.end()));
        EXPECT_EQ(o.calls[first - 1].first, 50);
        EXPECT_EQ(o.calls[last + 1].first, 90);
        EXPECT_EQ(o.px, 90);
        EXPECT_EQ(rux_backbuffer_enabled(window_), buffered ? 1 : 0);
        if (buffered) {
            rux_use_frontbuffer(window_, 1);
        } else {
            /* redrawn in front: the object at its new place, not at its old one */
            EXPECT_GT(lit_in(target_, 86, 46, 94, 54), 0);
            EXPECT_EQ(lit_in(target_, 46, 46, 54, 54), 0);
        }
        remove(o);
    }
}

TEST_F(Callbacks, ThePressReachesItsCallbackThroughTheEventWait) {
    Object o;
    add(o);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = xwindow(target_);
    press.xbutton.button = 1;
    press.xbutton.x = 30;
    press.xbutton.y = 40;
    press.xbutton.same_screen = True;
    XSendEvent(probe(), press.xbutton.window, False, 0, &press);
    XSync(probe(), False);
    XEvent ev{};
    EXPECT_EQ(guarded([&] { return rux_wait_for_event(&ev); }, "the event wait"), window_);
    ASSERT_EQ(o.calls.size(), 1u) << "refused, the press comes back from the wait";
    EXPECT_EQ(o.calls[0], std::make_pair(30, kH - 1 - 40));
    EXPECT_EQ(ev.type, ButtonPress);
}

TEST_F(Callbacks, RemovalRedrawsAndTheListing) {
    Object a, b;
    const int units = draw_units_in_root();
    add(a);
    add(b);
    EXPECT_EQ(draw_units_in_root(), units + 2) << "outside a scripted unit: in ROOT";

    /* an object registered twice loses its newer entry first */
    Object twice;
    add(twice);
    gNewerRedraws = 0;
    rux_add_cb("target", [](void *) { ++gNewerRedraws; }, mouse_of, &twice);
    rux_redraw_obj(&twice);
    EXPECT_EQ(gNewerRedraws, 1) << "the newer entry is found first";
    EXPECT_EQ(twice.redraws, 0);
    rux_rm_cb(&twice);
    rux_redraw_obj(&twice);
    EXPECT_EQ(twice.redraws, 1) << "the older entry is left";
    EXPECT_EQ(gNewerRedraws, 1);
    EXPECT_EQ(draw_units_in_root(), units + 3);

    /* by window name, with and without the title prefix: the same entries.
     * Clearing a hidden unit that held a drawing redraws the plot, whose
     * redraw draws the (then detached) callbacks once more. */
    Object elsewhere;
    add(elsewhere, "other");
    std::vector<std::vector<int>> counts;
    for (const std::string &name :
         {std::string("target"), std::string(gpcRuxTitlePrefix) + "target"}) {
        a.redraws = b.redraws = twice.redraws = elsewhere.redraws = 0;
        rux_redraw_cb_for(name.c_str());
        counts.push_back({a.redraws, b.redraws, twice.redraws, elsewhere.redraws});
        EXPECT_GE(a.redraws, 1) << name;
        EXPECT_EQ(elsewhere.redraws, 0) << name;
    }
    EXPECT_EQ(counts[0], counts[1]);
    remove(elsewhere);
    a.redraws = 0;
    rux_redraw_cb(window_);
    EXPECT_EQ(a.redraws, 1);
    rux_redraw_cb_for(nullptr);
    rux_redraw_obj(nullptr);
    int unknown = 0;
    rux_rm_cb(&unknown); /* no entry: nothing */

    /* the listing, newest entry first, with the hidden units' names */
    std::vector<std::string> names;
    for (unitptr u = ROOT->first; u; u = u->succ)
        if (rux_is_draw_sym(u)) names.insert(names.begin(), u->name);
    ASSERT_GE(names.size(), 3u);
    testing::internal::CaptureStdout();
    rux_print_cb(7);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listing, "line 7:\n"
                       "el #0:  " + names[0] + "  window target\n"
                       "el #1:  " + names[1] + "  window target\n"
                       "el #2:  " + names[2] + "  window target\n");
    EXPECT_EQ(names[0].rfind("draw_sym", 0), 0u) << names[0];

    remove(a);
    EXPECT_EQ(draw_units_in_root(), units + 2) << "the hidden unit went with its entry";
    EXPECT_EQ(rux_has_callbacks(), 1);
}

TEST_F(Callbacks, TheDrawingInterfaceWritesTheHiddenUnitsPins) {
    Object o;
    float width = -1, symbol = -1, colour = -1, size = -1;
    o.draw = [&] {
        unitptr u = rux::plot::guDrawUnit;
        ruxLinewidth(0);
        ruxSymbol(-5);
        ruxColor(4);
        ruxSize(7.5f);
        width = pin_of(u, 2, 0);
        symbol = pin_of(u, 1, 1);
        colour = pin_of(u, 1, 0);
        size = pin_of(u, 1, 2);
        ruxLinewidth(3);
        width = pin_of(u, 2, 0) == 3 ? width : -2;
    };
    add(o);
    rux_redraw_obj(&o);
    EXPECT_FLOAT_EQ(width, 0.0001f);
    EXPECT_FLOAT_EQ(symbol, 5);
    EXPECT_FLOAT_EQ(colour, 4);
    EXPECT_FLOAT_EQ(size, 7.5f);

    /* a mark, then a line to the next point: through the PostScript route */
    o.draw = [] {
        ruxSymbol(1);
        ruxLinewidth(1);
        ruxMark2(-2, -2);
        ruxDraw2(2, 2);
    };
    const auto lines = strokes([&] { rux_redraw_obj(&o); });
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    dat_to_pix(-2, -2, &x0, &y0, gScaling);
    dat_to_pix(2, 2, &x1, &y1, gScaling);
    const auto joins = [&](const ruxtest::Segment &l) {
        return std::fabs(l.x0 - x0) <= 1.5f && std::fabs(l.y0 - y0) <= 1.5f &&
               std::fabs(l.x1 - x1) <= 1.5f && std::fabs(l.y1 - y1) <= 1.5f;
    };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), joins), 1) << "ruxDraw2 joins the mark";
}

TEST_F(Callbacks, EllipseOutlinesSmallInTheStaticBufferLargeInTheirOwn) {
    Object o;
    struct Case {
        float a, b;
    } cases[] = {{0.001f, 0.001f}, {6, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        o.draw = [&c] {
            ruxSymbol(1);
            ruxEllipse2(0, 0, c.a, 0, c.b);
        };
        Object fresh = o; /* a new hidden unit: nothing to clear first */
        add(fresh);
        const auto lines = strokes([&] { rux_redraw_obj(&fresh); });
        winfo *info = rux::plot::draw_unit_winfo(rux::plot::guDrawUnit);
        ASSERT_NE(info, nullptr);
        const float spread = (std::fabs(c.a * info->xscale) + std::fabs(c.b * info->xscale) +
                              std::fabs(c.b * info->yscale)) *
                             4.0f;
        const int n = std::max(12, static_cast<int>(spread / 15.0));
        EXPECT_EQ(static_cast<int>(lines.size()), n);
        if (c.a < 1) {
            EXPECT_EQ(n, 12);
        } else {
            EXPECT_GT(n + 1, 49) << "more points than the static buffer holds";
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_NEAR(lines.front().x0, lines.back().x1, 1.0) << "the outline closes";
        EXPECT_NEAR(lines.front().y0, lines.back().y1, 1.0);
        remove(fresh);
    }
}

/* The class context current during the last mouse call. */
void *gContextSeen = nullptr;
int mouse_seeing_context(int, int, int *, void *) {
    gContextSeen = rux_get_current_classvar();
    return 0;
}
unitptr gProgHost = nullptr;

TEST_F(Callbacks, MouseCallsRunInTheClassContextAndHostOfTheirRegistration) {
    int registering = 0, other = 0;
    unitptr container = void_unit3(0, nullptr, 0, nullptr, ROOT);
    gProgHost = container;
    rux::plot::gCallbackScripts.prog_host = [] { return gProgHost; };
    void *before = rux_set_current_classvar(&registering);
    Object o;
    rux_add_cb("target", redraw_of, mouse_seeing_context, &o);
    rux::plot::gCallbackScripts.prog_host = nullptr;
    rux_set_current_classvar(&other);
    int buttons[3] = {1, 0, 0};
    rux_do_cb(window_, 10, 10, buttons);
    EXPECT_EQ(gContextSeen, &registering);
    EXPECT_EQ(rux_get_current_classvar(), &other) << "the caller's context is back";
    rux_set_current_classvar(before);

    /* the hidden unit lives in the scripted unit's host; the callback host is one up */
    EXPECT_EQ(rux::plot::guDrawUnit->host, container);
    EXPECT_EQ(rux_get_cb_host(), ROOT);
    rux_rm_cb(&o);
    EXPECT_EQ(container->first, nullptr);
    remove_unit(container);
}

Object gAddedInside;

TEST_F(Callbacks, AnEntryRegisteredInsideACallbackIsKept) {
    Object o;
    o.draw = [] { rux_add_cb("target", redraw_of, mouse_of, &gAddedInside); };
    add(o);
    rux_redraw_obj(&o);
    testing::internal::CaptureStdout();
    rux_print_cb(1);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;
    gAddedInside.redraws = 0;
    rux_redraw_obj(&gAddedInside);
    EXPECT_EQ(gAddedInside.redraws, 1) << "the new entry is in the list";
    rux_rm_cb(&gAddedInside);
}

TEST_F(Callbacks, TheInterfaceDoesNothingWithoutAHiddenUnit) {
    Object o;
    add(o);
    rux_redraw_obj(&o);
    remove(o);
    EXPECT_EQ(rux::plot::guDrawUnit, nullptr);
    ruxColor(3);
    ruxMark2(0, 0);
    ruxEllipse2(0, 0, 1, 0, 1);
    EXPECT_EQ(rux_get_cb_host(), nullptr);
}

} // namespace
