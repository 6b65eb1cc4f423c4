/* The event queue under Xvfb: the filter's table of kept events, trimming to the newest, listings, removal by window, peeking, exposures processed in place, size changes, callbacks let through. */
#include "events_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

using namespace ruxtest;

constexpr Window kForeign = 0x5a5a5a; /* no record: another program's window */

// Runs queue operations on two library windows. Each test numbers its events through the serial
// field, queues them, calls one operation and compares the numbers that remain, which shows both
// what survived and in which order.
class Queue : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        a_ = window(10, 10, 40, 40, "listed");
        b_ = window(200, 10, 40, 40, "unlisted");
        // Opening windows produces events of its own. They are dropped so that the queue holds
        // just what a test puts there.
        drain();
    }
    /* Puts events into the library's queue in the order given. */
    static void queue(std::vector<XEvent> events) {
        // Putting back places an event at the head of the queue, so the list is walked from its
        // end: 3, 2, 1 put back is read as 1, 2, 3. Events already waiting come after the new
        // ones.
        for (auto e = events.rbegin(); e != events.rend(); ++e) rux_put_back_event(&*e);
    }
    static std::vector<int> tags(const std::vector<XEvent> &events) {
        std::vector<int> t;
        for (const XEvent &e : events) t.push_back(static_cast<int>(e.xany.serial));
        return t;
    }
    // The serial field lies at the same place in each kind of X event, so one assignment through
    // xany marks them all.
    static XEvent tagged(XEvent e, int tag) {
        e.xany.serial = static_cast<unsigned long>(tag);
        return e;
    }
    int a_ = -1, b_ = -1;
};

TEST_F(Queue, FilterKeepsEventsByKindMaskAndListedWindow) {
    const Window a = xw(a_), b = xw(b_);
    struct Row {
        XEvent event;
        bool all_listed;   /* mask -1, window a listed          */
        bool none_listed;  /* mask -1, no window listed         */
        bool buttons_only; /* mask ButtonPress, window a listed */
        bool empty_mask;   /* mask 0, window a listed            */
    };
    // The rows show which rule wins. Events of a foreign window stay whatever the mask, and a key
    // in a library window goes even when that window is listed. Button events depend on the mask
    // alone, motion and crossings on mask and list, exposures on the list alone.
    const std::vector<Row> rows = {
        {key(kForeign), true, true, true, true},
        {key(a), false, false, false, false},
        {button(b, ButtonPress, 1, 0, 0), true, true, true, false},
        {button(b, ButtonRelease, 1, 0, 0), true, true, false, false},
        {motion(a, 0, 0), true, false, false, false},
        {motion(b, 0, 0), false, false, false, false},
        {crossing(a, EnterNotify), true, false, false, false},
        {crossing(a, LeaveNotify), true, false, false, false},
        {any(a, ConfigureNotify), true, false, false, false},
        {any(a, MapNotify), true, false, false, false},
        {any(a, DestroyNotify), false, false, false, false},
        {expose(a, 0), true, false, true, true},
        {expose(b, 0), false, false, false, false},
        {any(a, NoExpose), false, false, false, false},
    };
    struct Run {
        long mask;
        int n;
        // Points to the column of Row that holds the expected outcome, so one loop serves all four
        // combinations of mask and list.
        bool Row::*kept;
    };
    const int listed[] = {a_, 4242 /* unknown: skipped */};
    for (const Run &run :
         {Run{-1, 2, &Row::all_listed}, Run{-1, 0, &Row::none_listed},
          Run{ButtonPressMask, 2, &Row::buttons_only}, Run{0, 2, &Row::empty_mask}}) {
        SCOPED_TRACE(run.mask);
        std::vector<XEvent> in;
        std::vector<int> expected;
        // An event's number is its row counted from 1, so a failed comparison names the row at
        // fault.
        for (size_t i = 0; i < rows.size(); ++i) {
            in.push_back(tagged(rows[i].event, static_cast<int>(i) + 1));
            if (rows[i].*run.kept) expected.push_back(static_cast<int>(i) + 1);
        }
        drain();
        queue(in);
        // The count decides how much of the array is read. With 0 no window is listed, although
        // the same array is passed.
        rux_remove_events1_except(run.mask, run.n, listed);
        EXPECT_EQ(tags(take_all()), expected);
    }
}

std::string g_out;
int capture_out(const char *format, va_list ap) {
    // Text beyond 255 characters of one print call is cut off, which is ample for the short lines
    // expected here.
    char text[256];
    vsnprintf(text, sizeof text, format, ap);
    g_out += text;
    return 0;
}

TEST_F(Queue, DiscardKeepsTheNewestHundredAndListsThem) {
    std::vector<XEvent> in;
    // 105 motions and one key make 106 events, six more than are kept. Numbers 1 to 6 are dropped
    // and 7 becomes event #0 of the listing.
    for (int i = 1; i <= 105; ++i) in.push_back(tagged(motion(xw(a_), i, 0), i));
    in.push_back(tagged(key(kForeign), 106));
    queue(in);
    g_out.clear();
    RuxVPrintfFn old = rux_set_vprintf(capture_out);
    rux_discard_events(1);
    rux_set_vprintf(old);
    // Searching backwards from position 0 can match at the very start only, so this checks how the
    // listing begins. Types 6 and 2 are MotionNotify and KeyPress.
    EXPECT_EQ(g_out.rfind("event #0 RUX: type = 6 serial=7 \n", 0), 0u);
    EXPECT_NE(g_out.find("event #99 ext: type = 2 serial=106 \n"), std::string::npos);
    const std::vector<int> left = tags(take_all());
    ASSERT_EQ(left.size(), 100u);
    EXPECT_EQ(left.front(), 7);
    EXPECT_EQ(left.back(), 106);
}

TEST_F(Queue, ShowEventsListsWindowsAndLeavesTheQueue) {
    queue({tagged(key(xw(a_)), 1), tagged(key(kForeign), 2)});
    g_out.clear();
    RuxVPrintfFn old = rux_set_vprintf(capture_out);
    rux_show_events();
    rux_set_vprintf(old);
    const Rux_Wdw_t *w = rux::win::find_window(a_);
    char window_line[128];
    // The line with size and position is expected for the library's own window only, as a foreign
    // one has no record to read them from.
    snprintf(window_line, sizeof window_line, "RUX-window id = %d (%d x %d at %d %d)\n", a_,
             w->window_width, w->window_height, w->x, w->y);
    EXPECT_EQ(g_out, "event #0 RUX: type = 2 serial=1 \n" + std::string(window_line) +
                         "event #1 ext: type = 2 serial=2 \n");
    EXPECT_EQ(tags(take_all()), (std::vector<int>{1, 2}));
}

TEST_F(Queue, RemovalTakesTheWindowsEventsOfTheMaskAndOptionallyItsChildren) {
    const int child = rux_open_subwindow(RUX_CMAP_WINDOW, 2, 2, 10, 10, a_);
    ASSERT_GE(child, 0);
    const std::vector<XEvent> in = {tagged(key(xw(a_)), 1), tagged(motion(xw(a_), 0, 0), 2),
                                    tagged(key(xw(child)), 3), tagged(key(xw(b_)), 4)};
    drain();
    queue(in);
    // Takes event 1 alone: 2 is not covered by the mask, 3 belongs to the child and 4 to another
    // window. The variant with 1 in its name takes the child's event 3 as well.
    rux_remove_events(KeyPressMask, a_);
    EXPECT_EQ(tags(take_all()), (std::vector<int>{2, 3, 4}));
    queue(in);
    rux_remove_events1(KeyPressMask, a_);
    EXPECT_EQ(tags(take_all()), (std::vector<int>{2, 4}));
    queue(in);
    rux_remove_events(KeyPressMask, 4242); /* unknown window: nothing */
    EXPECT_EQ(take_all().size(), 4u);
}

TEST_F(Queue, PeekSeesInputWithoutTakingIt) {
    // An exposure and a pointer leaving do not count as input, so the peek answers 0 although two
    // events are waiting.
    queue({tagged(expose(xw(a_), 0), 1), tagged(crossing(xw(a_), LeaveNotify), 2)});
    EXPECT_EQ(rux_peek_event(), 0);
    queue({tagged(motion(xw(b_), 1, 1), 3)});
    XEvent last = tagged(key(xw(a_)), 4);
    EXPECT_EQ(rux_peek_event(), 1);
    rux_put_back_event(&last);
    EXPECT_EQ(rux_peek_event(), 1);
    // Later events were put in front, hence 4 and 3 first. All four are still there after three
    // peeks.
    EXPECT_EQ(tags(take_all()), (std::vector<int>{4, 3, 1, 2}));
}

std::vector<int> g_modes;
int record_ctrl(int mode, unitptr) {
    g_modes.push_back(mode);
    return 0;
}
std::vector<int> g_redrawn;
void record_redraw(int id) { g_redrawn.push_back(id); }

TEST_F(Queue, ExposuresAreProcessedInPlaceAndSizeChangesRedraw) {
    unitptr u = primitive_unit(1, 1, 0, ROOT);
    // The recorder replaces the unit's control function, so the modes sent to the window's main
    // client can be compared without anything being drawn.
    u->ctrl = record_ctrl;
    insert_wdw_qentry(a_)->main_client = u;
    g_modes.clear();
    queue({tagged(key(xw(a_)), 1), tagged(expose(xw(a_), 1), 2), tagged(expose(xw(a_), 0), 3),
           tagged(expose(kForeign, 0), 4), tagged(motion(xw(a_), 0, 0), 5)});
    rux_process_expose_events();
    // The two exposures of the window, with counts 1 and 0, lead to a single redraw. Both leave
    // the queue, while the foreign exposure and the input around them keep their places.
    EXPECT_EQ(g_modes, (std::vector<int>{T_SET_PINS, W_REDRAW}));
    EXPECT_EQ(tags(take_all()), (std::vector<int>{1, 4, 5}));

    const Rux_Wdw_t *w = rux::win::find_window(a_);
    rux_set_redraw_method(a_, record_redraw);
    rux_set_redraw_method(b_, record_redraw);
    auto configure = [](Window xwin, int width, int height) {
        XEvent e = any(xwin, ConfigureNotify);
        e.xconfigure.event = e.xconfigure.window = xwin;
        e.xconfigure.width = width;
        e.xconfigure.height = height;
        return e;
    };
    g_redrawn.clear();
    // Window b reports the 40 by 40 it already has, so it needs no redraw. Window a changes to 80
    // by 50 and then 90 by 60, yet is redrawn once.
    queue({configure(xw(b_), 40, 40), configure(xw(a_), 80, 50), configure(xw(a_), 90, 60),
           tagged(any(xw(a_), MapNotify), 7), tagged(key(xw(a_)), 8)});
    rux_satisfy_redraw_requests();
    EXPECT_EQ(g_redrawn, std::vector<int>{a_}); /* b kept its size; a's later ones dropped */
    EXPECT_EQ(tags(take_all()), std::vector<int>{8});
    // The request calls the redraw method but does not itself store the new size in the window's
    // record.
    EXPECT_EQ(w->window_width, 40);
}

int yes() { return 1; }
std::vector<int> g_offered;
int take_presses(int id, int, int y, int *buttons) {
    // Packs window, height and button state into one number. In these small windows y * 10 plus
    // the button stays below 1000, so dividing by 1000 gives the window back. The return value
    // takes a press and declines a release, whose button state is 0.
    g_offered.push_back(id * 1000 + y * 10 + buttons[0]);
    return buttons[0];
}

TEST_F(Queue, PendingButtonEventsAreLetThroughToTheCallbacks) {
    rux::win::gDrawingCallbacks = {yes, take_presses, nullptr};
    g_offered.clear();
    queue({tagged(motion(xw(a_), 1, 1), 1), tagged(button(xw(a_), ButtonPress, 1, 1, 30), 2),
           tagged(key(xw(a_)), 3)});
    rux_allow_callback_for_window(a_);
    // The callback counts y from the bottom: 30 from the top of a 40 pixel window becomes 40 - 1 -
    // 30 = 9, so the last digits are 91.
    EXPECT_EQ(g_offered, std::vector<int>{a_ * 1000 + (40 - 1 - 30) * 10 + 1});
    EXPECT_EQ(tags(take_all()), std::vector<int>{3}); /* taken, motion dropped */

    queue({tagged(button(xw(a_), ButtonRelease, 1, 1, 30), 4)});
    rux_allow_callback_for_window(a_); /* declined: put back */
    EXPECT_EQ(tags(take_all()), std::vector<int>{4});

    const int child = rux_open_subwindow(RUX_CMAP_WINDOW, 2, 2, 10, 10, a_);
    const int grandchild = rux_open_subwindow(RUX_CMAP_WINDOW, 1, 1, 5, 5, child);
    drain();
    g_offered.clear();
    queue({tagged(button(xw(a_), ButtonPress, 1, 1, 1), 5),
           tagged(button(xw(child), ButtonPress, 1, 1, 1), 6),
           tagged(button(xw(grandchild), ButtonPress, 1, 1, 1), 7)});
    // Offers the events of all windows below a_, the deepest first. The press in a_ itself is not
    // offered and must still be waiting afterwards.
    rux_allow_subwindow_callbacks(a_);
    ASSERT_EQ(g_offered.size(), 2u); /* grandchild first, the window itself not */
    EXPECT_EQ(g_offered[0] / 1000, grandchild);
    EXPECT_EQ(g_offered[1] / 1000, child);
    EXPECT_EQ(tags(take_all()), std::vector<int>{5});
}

} // namespace
