/* Embedding, reparenting and imported windows under Xvfb, with a raw-Xlib embedder standing in for an embedding application. */
#include "queue_fixture.h"

#include <chrono>
#include <cstdlib>
#include <utility>

namespace {

using ruxtest::QueueTest;

/* An embedding application: its own connection and window, which finds a
 * window by name among the root's children and swallows it. */
class Embedder {
public:
    // A failed open leaves display_ null and window_ 0, so a test has to check display() before it
    // uses the object; both the constructor and the destructor stop early in that case.
    Embedder() : display_(XOpenDisplay(std::getenv("DISPLAY"))) {
        if (!display_) return;
        window_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(display_, window_);
        // The round trip makes the server know the window before another connection names it;
        // requests are ordered within one connection, not between two.
        XSync(display_, False);
    }
    ~Embedder() {
        if (!display_) return;
        // X destroys the subwindows along with their parent, so a window still swallowed here dies
        // with the embedder.
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    Embedder(const Embedder &) = delete;
    Embedder &operator=(const Embedder &) = delete;

    Display *display() const { return display_; }
    Window window() const { return window_; }

    /* The top-level windows named name. */
    std::vector<Window> find(const char *name) const {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n);
        // XQueryTree lists direct children of the root, so a window that was already swallowed is
        // no longer found. Should the query fail, n stays 0 and the result is empty.
        for (unsigned int k = 0; k < n; ++k) {
            char *title = nullptr;
            // A window without a title makes XFetchName return 0; a title it does return belongs
            // to the caller and is freed with XFree.
            if (XFetchName(display_, children[k], &title) && title) {
                if (std::string(title) == name) found.push_back(children[k]);
                XFree(title);
            }
        }
        if (children) XFree(children);
        return found;
    }
    void swallow(Window w) {
        XReparentWindow(display_, w, window_, 0, 0);
        XSync(display_, False);
    }

private:
    Display *display_ = nullptr;
    Window window_ = 0;
};

// Fixture that acts through the library's connection and checks the server's state through
// probe(). The helpers below that query geometry or parents sync the library's connection first,
// because its requests may still wait in Xlib's buffer when probe() asks.
class Reparenting : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    void TearDown() override {
        // Parking and the hook outlive a test object, so they are put back here, which also covers
        // a test that stopped at a failed ASSERT.
        rux_offscreen_windows(0);
        rux_set_window_replace_hook(nullptr);
        QueueTest::TearDown();
    }
    Window parent_of(Window w) {
        XSync(rux_XDisplay(), False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        XQueryTree(probe(), w, &root, &parent, &children, &n);
        if (children) XFree(children);
        return parent;
    }
    /* Position of a window in its parent. */
    std::pair<int, int> position(Window w) {
        XSync(rux_XDisplay(), False);
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(probe(), w, &root, &x, &y, &width, &height, &border, &depth);
        return {x, y};
    }
    std::string name_of(Window w) {
        char *title = nullptr;
        std::string out;
        if (XFetchName(probe(), w, &title) && title) {
            out = title;
            XFree(title);
        }
        return out;
    }
    static double seconds_since(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
};

TEST_F(Reparenting, ParkedWindowIsFoundByItsNameAndNothingMovesUntilParkingEnds) {
    RUX_ALONE_IN_PROCESS(); /* no window of that name made by an earlier test */
    rux_offscreen_windows(1);
    // With parking on, the first window opened is the one parked: it is titled RUX-EMBEDDED:
    // instead of main and put at (12345, 12345). The second keeps its own name.
    const int parked = open_window(40, 40, 120, 80, "main");
    const int normal = open_window(40, 40, 120, 80, "second");
    Embedder app;
    ASSERT_NE(app.display(), nullptr);
    const std::vector<Window> found = app.find("RUX-EMBEDDED:");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], rux_XWindow_of(parked));
    EXPECT_EQ(position(found[0]), std::make_pair(12345, 12345));
    EXPECT_EQ(name_of(rux_XWindow_of(normal)), "second");

    const std::pair<int, int> before = position(rux_XWindow_of(normal));
    // As long as parking is on, a move request has no effect on either window, the ordinary one
    // included.
    for (int id : {parked, normal}) {
        rux_winset(id);
        rux_winmove(300, 300);
    }
    EXPECT_EQ(position(rux_XWindow_of(normal)), before);
    EXPECT_EQ(position(found[0]), std::make_pair(12345, 12345));
    rux_offscreen_windows(0);
    rux_winset(normal);
    rux_winmove(300, 300);
    EXPECT_NE(position(rux_XWindow_of(normal)), before);

    app.swallow(found[0]);
    EXPECT_EQ(parent_of(rux_XWindow_of(parked)), app.window());
    close_window(parked);
    close_window(normal);
}

TEST_F(Reparenting, ReplacingOnASecondConnectionKeepsEveryId) {
    // rux_replace_windows() switches the library to the embedder's connection, so the original one
    // is kept to be put back at the end.
    Display *own = rux_XDisplay();
    Embedder app;
    ASSERT_NE(app.display(), nullptr);
    unitptr owner = unit("owner");
    const int top = open_window(60, 60, 100, 80, "top");
    rux_register_window(top, 1, 100, 80, "top", owner);
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 10, 15, 30, 20, top);
    const Window old_top = rux_XWindow_of(top), old_sub = rux_XWindow_of(sub);
    // The hook lambda captures nothing, so the list it fills has static storage and is cleared in
    // case the test is repeated in one process.
    static std::vector<std::pair<Window, Window>> replaced;
    replaced.clear();
    rux_set_window_replace_hook([](Window a, Window b) { replaced.emplace_back(a, b); });
    rux_winset(sub);

    const Window made = rux_replace_windows(app.display(), old_top, app.window());
    EXPECT_EQ(rux_XDisplay(), app.display());
    ASSERT_NE(made, 0u);
    EXPECT_NE(made, old_top);
    EXPECT_EQ(rux_XWindow_of(top), made);
    EXPECT_EQ(parent_of(made), app.window());
    EXPECT_EQ(position(made), std::make_pair(0, 0));
    const Window new_sub = rux_XWindow_of(sub);
    EXPECT_NE(new_sub, old_sub);
    EXPECT_EQ(parent_of(new_sub), made);
    // The y given to rux_open_subwindow() counts from the lower edge, X counts from the upper: 80
    // high, less 20 for the subwindow and 15 below it, gives 45.
    EXPECT_EQ(position(new_sub), std::make_pair(10, 80 - 20 - 15));
    // The hook is told each pair of old and new window once, the parent before its subwindow.
    EXPECT_EQ(replaced,
              (std::vector<std::pair<Window, Window>>{{old_top, made}, {old_sub, new_sub}}));
    EXPECT_EQ(rux_winget(), sub);
    EXPECT_EQ(rux_find_u_from_window(top), owner);

    rux_color(7);
    rux_clear();
    rux_XSync0();
    EXPECT_EQ(rgb_at(new_sub, 5, 5), 0xFFFFFFul);
    EXPECT_EQ(rux_replace_windows(app.display(), 4242, app.window()), 0u);

    rux_winremove(top); /* replaced windows belong to the embedder */
    EXPECT_EQ(parent_of(made), app.window());
    EXPECT_EQ(rux::win::find_window(sub), nullptr); /* no record left for a dead window */
    // The library has to be off the embedder's connection before app goes out of scope and closes
    // it.
    rux_set_XDisplay(own);
    XDestroyWindow(own, old_top);
    XSync(own, False);
    EXPECT_EQ(diag(), "");
}

TEST_F(Reparenting, ImportedForeignWindowGetsAFreshIdAndSurvivesItsClose) {
    RUX_ALONE_IN_PROCESS(); /* the window queue of a process that made no other window */
    unitptr owner = unit("owner");
    const int host = open_window(30, 30, 120, 90, "host");
    rux_register_window(host, 1, 120, 90, "host", owner);
    // Created on the probe's connection inside host, so the library has no record of it until the
    // import.
    const Window foreign =
        XCreateSimpleWindow(probe(), rux_XWindow_of(host), 0, 0, 40, 30, 0, 0, 0);
    XMapWindow(probe(), foreign);
    XSync(probe(), False);
    GC gc = XCreateGC(rux_XDisplay(), foreign, 0, nullptr);
    const int before = rux_reserve_window_id();

    const int id = rux_import_subwindow(RUX_RGB_WINDOW, foreign, gc, 40, 30, "foreign", host);
    EXPECT_GT(id, before);
    const wdw_qentry *e = find_wdw_qentry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->is_subwindow, 1);
    EXPECT_EQ(e->embeddor, owner);
    EXPECT_EQ(e->type, RUX_RGB_WINDOW);
    const Rux_Wdw_t *w = rux::win::find_window(id);
    ASSERT_NE(w, nullptr);
    // -1 sets an imported window apart from the library's own, which have 1 inside a host and 0
    // when standing free.
    EXPECT_EQ(w->subwindow, -1);
    EXPECT_EQ(w->parent, rux_XWindow_of(host));
    EXPECT_EQ(w->rgb * 10 + w->true_rgb, 11);
    rux_winset(id);
    rux_color(7);
    rux_clear();
    rux_XSync0();
    EXPECT_EQ(rgb_at(foreign, 5, 5), 0xFFFFFFul);

    // Removing drops the id and its queue entry, while the X window itself is left to the client
    // that made it.
    EXPECT_EQ(rux_winremove(id), 1);
    EXPECT_EQ(find_wdw_qentry(id), nullptr);
    XWindowAttributes attrs{};
    EXPECT_NE(XGetWindowAttributes(probe(), foreign, &attrs), 0);
    XFreeGC(rux_XDisplay(), gc); /* still the importer's */

    EXPECT_EQ(rux_import_subwindow(1, 0x7ffffff, nullptr, 10, 10, "bad", host), -1);
    EXPECT_NE(diag().find("no such X window"), std::string::npos) << diag();
    // First and last entry are the same: host is alone in the queue, and the failed import has
    // left nothing behind.
    EXPECT_EQ(RUX_WDWQUEUE, RUX_WDWQLAST);
    XDestroyWindow(probe(), foreign);
    XSync(probe(), False);
}

TEST_F(Reparenting, UnmappedSubwindowLeavesAndReentersAHostWithoutWaitingLong) {
    const int host = open_window(30, 30, 120, 90, "host");
    const int other = open_window(200, 30, 120, 90, "other");
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 10, 10, 40, 30, host);
    const Window xsub = rux_XWindow_of(sub);
    rux_unmap_window(sub);

    // Reparenting a mapped window makes X unmap and map it again, with events to wait for. An
    // unmapped window brings no such events, so a wait for them would run into the limit of one
    // second.
    auto start = std::chrono::steady_clock::now();
    rux_unparent_subwindow(sub, "free~standing");
    EXPECT_LT(seconds_since(start), 1.0);
    EXPECT_EQ(parent_of(xsub), DefaultRootWindow(probe()));
    // The tilde in the name is turned into a blank.
    EXPECT_EQ(name_of(xsub), "free standing");
    EXPECT_EQ(rux::win::find_window(sub)->subwindow, 0);

    start = std::chrono::steady_clock::now();
    rux_reparent_subwindow(sub, other);
    EXPECT_LT(seconds_since(start), 1.0);
    EXPECT_EQ(parent_of(xsub), rux_XWindow_of(other));
    EXPECT_EQ(rux::win::find_window(sub)->subwindow, 1);
}

TEST_F(Reparenting, SwappedDrawablesKeepTheirIds) {
    unitptr ua = unit("a"), ub = unit("b"), uc = unit("c");
    const int a = open_window(30, 30, 60, 40, "a");
    const int b = open_window(130, 30, 60, 40, "b");
    const int c = open_window(230, 30, 70, 40, "c");
    rux_register_window(a, 1, 60, 40, "a", ua);
    rux_register_window(b, 1, 60, 40, "b", ub);
    rux_register_window(c, 1, 70, 40, "c", uc);
    const Window xa = rux_XWindow_of(a), xb = rux_XWindow_of(b), xc = rux_XWindow_of(c);
    rux_winset(a);
    rux_swap_drawables_of(a, b);
    EXPECT_EQ(rux_XWindow_of(a), xb);
    EXPECT_EQ(rux_XWindow_of(b), xa);
    EXPECT_EQ(rux::win::find_window(a)->id, a);
    EXPECT_EQ(*rux_XWindow(), xb); /* the current window follows its id */
    rux_swap_windows_of(a, b);     /* same sizes: paired and swapped back */
    EXPECT_EQ(rux_XWindow_of(a), xa);
    rux_swap_windows_of(a, c); /* sizes differ: left alone */
    EXPECT_EQ(rux_XWindow_of(c), xc);
}

TEST_F(Reparenting, UnknownWindowsAreLeftAlone) {
    if (!rux::win::find_window(0)) { /* id 0 is named quietly */
        EXPECT_EQ(rux_reparent_window(rux_XDisplay(), DefaultRootWindow(probe()), 0, 0, 0), 0u);
        EXPECT_EQ(diag(), "");
    }
    const int a = open_window(30, 30, 60, 40, "a");
    EXPECT_EQ(rux_reparent_window(rux_XDisplay(), DefaultRootWindow(probe()), 0, 0, 777), 0u);
    EXPECT_NE(diag().find("rux_reparent_window(): trying to reparent nonexistent window 777!"),
              std::string::npos)
        << diag();
    clear_diag();
    rux_unparent_subwindow(777, "x");
    rux_reparent_subwindow(777, a);
    rux_reparent_subwindow(a, 777);
    rux_swap_drawables_of(a, 777);
    rux_mark_as_removed(4242);
    // The callback aborts the process, which proves that no window is visited for an unknown root.
    rux_unregister_window_tree(nullptr, 4242, [](void *, Window) { std::abort(); });
    EXPECT_EQ(rux_XWindow_of(a) != 0, true);
    EXPECT_EQ(diag(), "");
}

TEST_F(Reparenting, WindowTreesAreVisitedDepthFirstAndMarkedRemovedWithTheirEntriesKept) {
    const int top = open_window(30, 30, 120, 90, "top");
    const int s1 = rux_open_subwindow(RUX_CMAP_WINDOW, 5, 5, 50, 40, top);
    const int s11 = rux_open_subwindow(RUX_CMAP_WINDOW, 2, 2, 10, 10, s1);
    const int s2 = rux_open_subwindow(RUX_CMAP_WINDOW, 60, 5, 30, 30, top);
    static std::vector<int> visited;
    visited.clear();
    rux_unregister_window_tree(nullptr, rux_XWindow_of(top), [](void *, Window w) {
        // Looks up the record of the window visited, which therefore has to exist still: the walk
        // itself removes none.
        visited.push_back(rux::win::find_window_by_xwindow(w)->id);
    });
    // A window comes before its subwindows and the later sibling before the earlier: top, then s2,
    // then s1 with its child s11.
    EXPECT_EQ(visited, (std::vector<int>{top, s2, s1, s11}));

    unitptr owner = unit("owner");
    rux_register_window(top, 1, 120, 90, "top", owner);
    rux_register_subwindow(s1, 1, 1, 5, 5, 50, 40, "s1", owner);
    rux_mark_as_removed(rux_XWindow_of(top));
    // Marking the top window removes the records of the whole tree, s11 and s2 included, though
    // only top and s1 were registered.
    for (int id : {top, s1, s11, s2}) EXPECT_EQ(rux::win::find_window(id), nullptr) << id;
    ASSERT_NE(find_wdw_qentry(top), nullptr);
    EXPECT_EQ(find_wdw_qentry(top)->open, 0);
    EXPECT_EQ(find_wdw_qentry(s1)->open, 0);
    EXPECT_TRUE(log().empty()); /* marking sends nothing */
    EXPECT_EQ(diag(), "");
}

} // namespace
