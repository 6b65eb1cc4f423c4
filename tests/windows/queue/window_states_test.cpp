/* Registered windows under Xvfb: removal with units, closing and reopening, saved states, mapping unit trees, resizing, moving subwindows between hosts, and the printed queue. */
#include <fstream>
#include <regex>
#include <sstream>

#include "../queue_fixture.h"

namespace {

using ruxtest::QueueTest;

// Opens real windows on the X server, registers them for units and checks that queue entries,
// server state and ctrl calls agree after windows are closed, unmapped, resized, moved or removed.
// The owned_ helpers open a window first and register it under the id they got. Tests then act
// through the library and read the result from the entry, from log(), or from the server through
// probe(). Several library calls work on the current window, so rux_winset comes before them, and
// some tests check that the current window is kept.
class WindowStates : public QueueTest {
protected:
    // The base class goes first because it readies the log and the output capture. A fatal failure
    // here makes GoogleTest skip the test body.
    void SetUp() override {
        QueueTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    /* A window of the library registered open for a unit. */
    static int owned_window(unitptr u, const char *title, int w = 120, int h = 90) {
        const int id = open_window(30, 30, w, h, title);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_GE(id, 0);
        rux_register_window(id, 1, w, h, title, u);
        return id;
    }
    /* A subwindow of host, embedded in embeddor's window, main client u. */
    static int owned_subwindow(int host, unitptr embeddor, unitptr u, const char *title) {
        const int id = rux_open_subwindow(RUX_CMAP_WINDOW, 10, 10, 40, 30, host);
        EXPECT_GE(id, 0);
        // Registration records the embeddor only, so the main client has to be set by a separate
        // call, after the entry exists.
        rux_register_subwindow(id, 1, RUX_CMAP_WINDOW, 10, 10, 40, 30, title, embeddor);
        rux_set_main_window_client(id, u);
        return id;
    }
    Window parent_of(Window w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        XQueryTree(probe(), w, &root, &parent, &children, &n);
        // Xlib allocates the child list and the caller must free it; the pointer is null for a
        // window without children.
        if (children) XFree(children);
        return parent;
    }
    int map_state(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(probe(), w, &a);
        // IsViewable also requires every ancestor to be mapped, so it says more than that the
        // window itself was mapped.
        return a.map_state;
    }
    // Serves as a unit's remove function: the windows go while the unit is still whole, then
    // rux_remove0 removes the unit.
    static int remove_with_windows(unitptr u) {
        rux_remove_windows_of(u);
        return rux_remove0(u);
    }
};

TEST_F(WindowStates, RemovingAUnitTakesItsWindowsSubwindowsAndClientPlaces) {
    RUX_ALONE_IN_PROCESS(); /* the window queue of a process that made no other window */
    unitptr plot = unit("plot"), inner = unit("inner"), other = unit("other");
    plot->remove = remove_with_windows;
    const int own = owned_window(plot, "plot");
    const int sub = owned_subwindow(own, plot, inner, "sub");
    // A window that was defined but not opened: it has an entry and no X window, and must go with
    // its owner all the same.
    const int closed = rux_reserve_window_id();
    rux_define_window(closed, 5, 5, 40, 40, "closed", plot);
    const int kept = owned_window(other, "other");
    winfo info{};
    info.client = plot;
    attach_to_window(&info, kept);
    ASSERT_EQ(clients(kept), std::vector<std::string>{"plot"});

    remove_unit(plot);
    for (int id : {own, sub, closed}) {
        EXPECT_EQ(find_wdw_qentry(id), nullptr) << id;
        EXPECT_EQ(rux::win::find_window(id), nullptr) << id;
    }
    // Being a client is a weaker tie than owning: the window of other stays and just loses plot
    // from its list.
    ASSERT_NE(find_wdw_qentry(kept), nullptr);
    EXPECT_TRUE(clients(kept).empty());
    EXPECT_EQ(RUX_WDWQUEUE, RUX_WDWQLAST);
    // The check of the remaining entries should find nothing to report, hence the empty output
    // below.
    rux_check_attached_units(1);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(diag(), "");
}

TEST_F(WindowStates, ClosingKeepsTheGeometryAndSavedStatesReopen) {
    unitptr plot = unit("plot"), sub_client = unit("subclient"), gone = unit("gone");
    const int id = owned_window(plot, "plot", 100, 70);
    winfo info{};
    // Ties a drawing record to the entry, so that closing has to update the record as well as the
    // entry.
    find_wdw_qentry(id)->winfo = &info;
    const int sub = owned_subwindow(id, plot, sub_client, "sub");
    const int stale = rux_reserve_window_id();
    rux_register_window(stale, 1, 10, 10, "stale", gone);
    int x = 0, y = 0;
    // rux_getorigin reads the current window. The position is taken now because it cannot be asked
    // for once the window is closed.
    rux_winset(id);
    rux_getorigin(&x, &y);
    // Saved while the windows are registered as open, so the saved state differs from the closed
    // one that follows.
    wdw_qentry *saved = save_window_status();

    rux_winclose(id); /* takes the subwindow with it */
    const wdw_qentry *e = find_wdw_qentry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->open, 0);
    EXPECT_EQ((std::vector<int>{e->x, e->y, e->width, e->height}),
              (std::vector<int>{x, y, 100, 70}));
    EXPECT_EQ((std::vector<int>{info.open, info.x, info.y, info.width, info.height}),
              (std::vector<int>{0, x, y, 100, 70}));
    EXPECT_EQ(find_wdw_qentry(sub)->open, 0);
    EXPECT_EQ(log(),
              std::vector<std::string>{"subclient:-14"}); /* a closed subwindow tells its unit */
    int gx = 0, gy = 0, gw = 0, gh = 0;
    EXPECT_EQ(rux_get_geometry(id, &gx, &gy, &gw, &gh), -1);
    EXPECT_EQ(gw * 1000 + gh, 100070);

    log().clear();
    remove_unit(gone); /* a saved entry of a unit that went is passed over */
    // The entry goes too, so the saved state now holds a window with neither unit nor entry.
    // Restoring must get past it and still reach the other two.
    rm_wdw_qentry(stale);
    restore_window_status(saved);
    EXPECT_EQ(log(), (std::vector<std::string>{"subclient:-15", "plot:-15"}));

    // The subwindow is reopened inside a new window. It is found by its title without the prefix
    // and keeps its old id.
    const int reopened =
        rux_reopen_subwindow(rux_open_window(30, 30, 100, 70, "again"), "RUX:sub", plot);
    EXPECT_EQ(reopened, sub);
    EXPECT_EQ(find_wdw_qentry(sub)->open, 1);
    EXPECT_EQ(find_wdw_qentry(sub)->ground_pending, 1);
    EXPECT_NE(rux::win::find_window(sub), nullptr);
    EXPECT_EQ(rux_reopen_subwindow(id, "nosuch", plot), -1);
    EXPECT_NE(diag().find("\"rux_reopen_subwindow\"): failed to reopen subwindow!"),
              std::string::npos)
        << diag();
}

TEST_F(WindowStates, UnmappingATreeHidesEveryWindowOfItsUnits) {
    unitptr box = container("box");
    unitptr inner_box = container("inner", box);
    unitptr a = unit("a", box), b = unit("b", inner_box);
    const Window wa = rux_XWindow_of(owned_window(a, "a"));
    const Window wb = rux_XWindow_of(owned_window(b, "b"));
    rux_unmap_all_windows(box);
    // Xlib buffers requests; XSync waits until the server has handled them, so the states read
    // through probe() are the new ones.
    XSync(rux_XDisplay(), False);
    EXPECT_EQ(map_state(wa), IsUnmapped);
    EXPECT_EQ(map_state(wb), IsUnmapped);
    EXPECT_EQ(rux_find_window_from_title("b", nullptr), -1);
    // b comes first because its container was put into box before a. The walk goes down into
    // nested containers.
    EXPECT_EQ(log(), (std::vector<std::string>{"b:-271", "a:-271"}));
    rux_map_all_windows(box);
    XSync(rux_XDisplay(), False);
    EXPECT_EQ(map_state(wa), IsViewable);
    EXPECT_EQ(map_state(wb), IsViewable);
    EXPECT_GE(rux_find_window_from_title("b", nullptr), 0);
}

TEST_F(WindowStates, ResizingStoresTheSizeAndSubwindowBoxesShrink) {
    unitptr plot = unit("plot"), client = unit("client");
    const int id = owned_window(plot, "plot", 120, 90);
    const int sub = owned_subwindow(id, plot, client, "sub");
    // Makes the subwindow current, so that resizing the other window can be seen to restore it.
    rux_winset(sub);
    rux_resize_window(150, 100, id);
    EXPECT_EQ(rux_winget(), sub); /* the current window is kept */
    int w = 0, h = 0;
    rux_window_size(&w, &h, id);
    EXPECT_EQ(w * 1000 + h, 150100);
    EXPECT_EQ(find_wdw_qentry(id)->width, 150);

    rux_resize_subwindow(10, 10, 50, 40, 100, sub);
    const wdw_qentry *e = find_wdw_qentry(sub);
    // The box from 10, 10 to 50, 40 gives 41 by 31, one more each way than the differences. The
    // sum is 41 * 1000 + 31.
    EXPECT_EQ(e->width * 1000 + e->height, 41031);
    // This is the whole log of the test, so resizing the outer window by itself sent no ctrl call.
    EXPECT_EQ(log(), std::vector<std::string>{"client:-48"});
    rux_move_subwindow(3, 4, 100, sub);
    EXPECT_EQ(e->x * 1000 + e->y, 3004);
}

TEST_F(WindowStates, SubwindowsLeaveTheirEmbeddorAndMoveToANewHost) {
    unitptr host = unit("host"), client = unit("client"), next = unit("next");
    const int id = owned_window(host, "host");
    const int sub = owned_subwindow(id, host, client, "sub");
    const Window xsub = rux_XWindow_of(sub);
    int rx = 0, ry = 0;
    Window child = 0;
    // Takes the screen position of the subwindow's corner before it is unparented, for the
    // comparison afterwards.
    XTranslateCoordinates(probe(), xsub, DefaultRootWindow(probe()), 0, 0, &rx, &ry, &child);

    EXPECT_EQ(rux_unparent_subwindows_of(host), 0);
    XSync(rux_XDisplay(), False);
    EXPECT_EQ(parent_of(xsub), DefaultRootWindow(probe()));
    int ux = 0, uy = 0;
    XTranslateCoordinates(probe(), xsub, DefaultRootWindow(probe()), 0, 0, &ux, &uy, &child);
    EXPECT_EQ(ux * 10000 + uy, rx * 10000 + ry); /* the same place on the screen */
    EXPECT_EQ(find_wdw_qentry(sub)->is_subwindow, 0);
    EXPECT_EQ(find_wdw_qentry(sub)->embeddor, nullptr);
    EXPECT_EQ(log(), std::vector<std::string>{"client:-55"});

    // The first subwindow no longer has an embeddor, so moving to a new host needs another one.
    const int second = owned_subwindow(id, host, client, "second");
    const int target = owned_window(next, "next");
    reparent_subwindows_of(host, find_wdw_qentry(target));
    XSync(rux_XDisplay(), False);
    EXPECT_EQ(parent_of(rux_XWindow_of(second)), rux_XWindow_of(target));
    // The new embeddor is the unit that owns the target window, and is not passed separately.
    EXPECT_EQ(rux_embeddor_of(second), next);
}

TEST_F(WindowStates, ScreenPointsAndTheDefaultRedraw) {
    unitptr left = unit("left"), right = unit("right");
    const int a = owned_window(left, "left", 100, 80);
    const int b = owned_window(right, "right", 100, 80);
    rux_winset(b);
    // Moves b away from a, which was opened at 30, 30, so the points tested below cannot fall on a
    // instead.
    rux_winmove(400, 300);
    int x = 0, y = 0;
    rux_getorigin(&x, &y);
    EXPECT_EQ(rux_find_window_from_xy(x + 50, y + 40), b);
    EXPECT_EQ(rux_find_window_from_xy(x, y + 40), -1); /* the edge is not inside */
    rux_unmap_windows_of(right);
    // The window is still registered at this place, but an unmapped one does not answer for a
    // point.
    EXPECT_EQ(rux_find_window_from_xy(x + 50, y + 40), -1);

    log().clear();
    // Makes entry and real window differ, 130 against 100. The redraw should bring the window to
    // the stored width.
    find_wdw_qentry(a)->width = 130; /* the stored size wins */
    rux_winset(b);
    rux_default_redraw(a);
    EXPECT_EQ(log(), (std::vector<std::string>{"left:-31", "left:-30", "left:-8"}));
    // The redraw works on a while b is current, and has to leave b current.
    EXPECT_EQ(rux_winget(), b);
    int w = 0, h = 0;
    rux_window_size(&w, &h, a);
    EXPECT_EQ(w, 130);
}

TEST_F(WindowStates, PrintedQueueMatchesItsGoldenForm) {
    RUX_ALONE_IN_PROCESS(); /* the window queue of a process that made no other window */
    unitptr plot = unit("plot"), draw = unit("draw"), host = unit("host");
    rux_define_window(500, 12, 34, 200, 150, "RUX:plot", plot);
    rux_set_type_of_registered_window(2);
    rux_register_subwindow(501, 0, 1, 5, 6, 40, 30, "panel", host);
    rux_register_window(502, 0, 60, 50, "lonely", nullptr);
    winfo info{};
    // One record serves for two attachments, so the client is changed before the second call.
    info.client = draw;
    attach_to_window(&info, 500);
    info.client = plot;
    attach_to_window(&info, 500);
    print_rux_wdwqueue();
    // Addresses differ between runs, and a null pointer is printed as (nil); both become [X] so
    // that the text can be compared.
    const std::string masked =
        std::regex_replace(out(), std::regex(R"(\[(0x[0-9a-f]+|\(nil\))\])"), "[X]");
    std::ifstream golden(RUX_TEST_DATA "/window_queue_print.txt");
    std::stringstream expected;
    // If the golden file cannot be opened, expected stays empty and the comparison fails against
    // the printed queue.
    expected << golden.rdbuf();
    EXPECT_EQ(masked, expected.str());
}

} // namespace
