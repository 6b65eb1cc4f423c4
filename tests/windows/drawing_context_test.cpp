/* The drawing context on Xvfb: windows of units, refused kinds, attachments moving between windows, nested begins, scaling from the plotting layer, clears and the window ctrl codes. */
#include "queue_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "windows/context/context_internal.h"

namespace {

using ruxtest::QueueTest;

class DrawingContext : public QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        // A fatal failure here keeps the test body from running without an X connection.
        ASSERT_EQ(rux_init_X11(), 1);
    }
    // Records go first, while the queue and the window state they refer to still exist. After that
    // the globals a test may have changed are reset, so that nothing carries over into the next
    // test.
    void TearDown() override {
        // The second loop ends only because freeing a record also takes it out of the global list;
        // it collects the records that own_window did not make.
        for (winfo *w : owned_) rux_free_winfo0(w);
        while (!rux::win::gpFirstWinfo.empty()) rux_free_winfo0(rux::win::gpFirstWinfo.front());
        // The current record may be one of those just freed, so the pointer is cleared.
        rux_set_winfo(nullptr);
        rux::win::gPlotUnitServices = {nullptr, nullptr, nullptr, nullptr};
        rux::win::giOldWin = rux::win::giOldWinOverflow = 0;
        giAbandonWindows = 0;
        rux_set_posinfo_file(nullptr);
        QueueTest::TearDown();
    }

    /* A window-owning unit's record (freed after the test). */
    winfo *own_window(int type, const char *title, unitptr u, int open = 1) {
        winfo *w = nullptr;
        // Only the rgb type is told apart; any other value gives a color map window. With open 0
        // the window gets a number and a queue entry but is not yet on the screen.
        if (type == RUX_RGB_WINDOW)
            w = rux_init_rgb_window(title, open, 100, 100, 120, 90, nullptr, 9, 8, 0, u);
        else
            w = rux_init_window(title, open, 100, 100, 120, 90, nullptr, 9, 8, 0, u);
        rux_main_window_client(w);
        owned_.push_back(w);
        return w;
    }
    /* An open subwindow of a host window, registered under the title. */
    static int subwindow(int host, const char *title, unitptr embeddor) {
        // Opening makes the window inside the host and registering gives it the title and the unit
        // that embeds it. Both are needed, since units look for a subwindow by title.
        const int id = rux_open_subwindow(RUX_CMAP_WINDOW, 10, 10, 40, 30, host);
        rux_register_subwindow(id, 1, RUX_CMAP_WINDOW, 10, 10, 40, 30, title, embeddor);
        return id;
    }
    static void retitle(winfo *w, const char *title) {
        // The record owns its title as heap memory, so the old one is freed and the new one
        // duplicated.
        free(w->title);
        w->title = strdup(title);
    }

private:
    std::vector<winfo *> owned_;
};

// A refused begin returns null and leaves the current window as it was, so no end may follow it. A
// successful one makes the target window current until rux_end_draw puts the previous one back.
TEST_F(DrawingContext, DrawingIntoAWindowOfTheWrongKindIsRefusedWithBothKindsNamed) {
    unitptr rgb_owner = unit("rgbplot"), cmap_owner = unit("cmplot"), draw = unit("draw");
    winfo *rgb = own_window(RUX_RGB_WINDOW, "RUX:rgbplot", rgb_owner);
    winfo *cmap = own_window(0, "RUX:cmplot", cmap_owner);
    ASSERT_GE(rgb->window, 0);
    ASSERT_GE(cmap->window, 0);
    EXPECT_EQ(find_wdw_qentry(rgb->window)->type, RUX_RGB_WINDOW);
    EXPECT_EQ(rgb_owner->flags & UNIT_OWNS_WINDOW, UNIT_OWNS_WINDOW);

    struct Case {
        const char *title;
        unitptr (*begin)(winfo *);
        const char *error;
    } cases[] = {
        {"rgbplot", rux_begin_cmap_draw,
         " Unable to draw into rgb-window \"rgbplot\" \n (would need color map window)\n"},
        {"cmplot", rux_begin_rgb_3d_draw,
         " Unable to draw into color map window \"cmplot\" \n (would need rgb-3d-window)\n"},
        {"rgbplot", rux_begin_rgb_draw, nullptr},
        {"cmplot", rux_begin_draw, nullptr},
    };
    for (const Case &c : cases) {
        clear_diag();
        // Titles are searched without the prefix "RUX:", so "rgbplot" finds the window titled
        // "RUX:rgbplot".
        winfo *w = rux_make_winfo(c.title, draw);
        const int before = rux_winget();
        const unitptr got = c.begin(w);
        if (c.error) {
            EXPECT_EQ(got, nullptr) << c.title;
            EXPECT_NE(diag().find(c.error), std::string::npos) << diag();
            EXPECT_EQ(rux_winget(), before);
        } else {
            // The result is the unit that owns the window, not the unit that draws.
            EXPECT_EQ(got, rux_find_u_from_window(w->window)) << c.title;
            EXPECT_EQ(rux_winget(), w->window);
            rux_end_draw(w);
            EXPECT_EQ(rux_winget(), before);
        }
        rux_free_winfo(w);
    }

    clear_diag();
    // A title that matches no window also gives null, but with a different message that names the
    // drawing unit.
    winfo *lost = rux_make_winfo("nowhere", draw);
    EXPECT_EQ(rux_begin_draw(lost), nullptr);
    EXPECT_NE(diag().find("(in \"draw\"):\nunable to find window \"nowhere\" for unit \"draw\"!\n"),
              std::string::npos)
        << diag();
}

TEST_F(DrawingContext, AnAttachedUnitMovesBetweenPlotWindowsAndTheOldOwnerRedraws) {
    unitptr one = unit("one"), two = unit("two"), draw = unit("draw");
    winfo *w1 = own_window(0, "RUX:one", one);
    winfo *w2 = own_window(0, "RUX:two", two);
    winfo *w = rux_make_winfo("one", draw);
    // The first begin finds the window by title, attaches the unit to it and fills in window,
    // window_unit and open in the record.
    EXPECT_EQ(rux_begin_draw(w), one);
    EXPECT_EQ(w->window, w1->window);
    EXPECT_EQ(w->window_unit, one);
    EXPECT_EQ(w->open, 1);
    EXPECT_EQ(rux_get_winfo(), w);
    rux_end_draw(w);
    EXPECT_EQ(clients(w1->window), std::vector<std::string>{"draw"});

    /* the same window again: no search, no move */
    log().clear();
    EXPECT_EQ(rux_begin_draw(w), one);
    rux_end_draw(w);
    EXPECT_TRUE(log().empty());

    retitle(w, "two");
    // While window_unit is set, begin goes straight to the known window, as the empty log above
    // shows. Clearing it forces a new search, without which the changed title would have no
    // effect.
    w->window_unit = nullptr; /* told to draw elsewhere */
    EXPECT_EQ(rux_begin_draw(w), two);
    rux_end_draw(w);
    EXPECT_EQ(w->window, w2->window);
    EXPECT_TRUE(clients(w1->window).empty());
    EXPECT_EQ(clients(w2->window), std::vector<std::string>{"draw"});
    /* its drawing left the first window, whose owner drew again without it */
    EXPECT_EQ(log(), (std::vector<std::string>{"draw:-9", "one:-48", "one:-8"}));

    /* a clear of the drawing unit has the owner redraw without reaching it */
    log().clear();
    rux_finish_clear(w);
    EXPECT_EQ(log(), std::vector<std::string>{"two:-8"});
    // The drawing unit must have its own handler again after the clear, or later calls would not
    // reach it.
    EXPECT_EQ(draw->ctrl, &QueueTest::logged_ctrl);

    /* an owner's own drawing needs no search and restores its previous window */
    const int before = rux_winget();
    EXPECT_EQ(rux_begin_draw(w1), one);
    EXPECT_EQ(rux_winget(), w1->window);
    rux_end_draw(w1);
    EXPECT_EQ(rux_winget(), before);

    // From here on searches by title fail, even for windows that still exist. The switch is
    // global, so TearDown sets it back.
    rux_abandon_windows();
    winfo *late = rux_make_winfo("one", draw);
    EXPECT_EQ(rux_begin_draw(late), nullptr);
    EXPECT_EQ(rux_begin_draw(w1), one) << "its own window needs no search";
    rux_end_draw(w1);
}

// The stack of previous windows holds 100 entries and 101 begins are made, so the last one goes
// past it and must still be undone correctly. Neighbouring begins use different windows, so a
// wrong restore shows up at once.
TEST_F(DrawingContext, NestedBeginsPastTheStackDepthRestoreInReverseOrder) {
    unitptr draw = unit("draw");
    const char *titles[] = {"RUX:a", "RUX:b", "RUX:c"};
    int ids[3];
    // Adding 4 skips "RUX:" and leaves the bare unit name.
    for (int i = 0; i < 3; ++i) ids[i] = own_window(0, titles[i], unit(titles[i] + 4))->window;
    const int base = rux_winget();
    std::vector<winfo *> records;
    for (int k = 0; k < 101; ++k) {
        winfo *w = rux_make_winfo(titles[k % 3] + 4, draw);
        ASSERT_NE(rux_begin_draw(w), nullptr) << k;
        EXPECT_EQ(rux_winget(), ids[k % 3]);
        records.push_back(w);
    }
    EXPECT_EQ(rux::win::giOldWin, 100);
    for (int k = 100; k >= 0; --k) {
        rux_end_draw(records[k]);
        // Ending begin k must bring back the window of begin k - 1: for k = 100 that is ids[99 %
        // 3] = ids[0], and for k = 0 the window from before the loop.
        EXPECT_EQ(rux_winget(), k == 0 ? base : ids[(k - 1) % 3]) << k;
    }
    EXPECT_EQ(rux::win::giOldWin, 0);
    EXPECT_EQ(rux::win::giOldWinOverflow, 0);
}

TEST_F(DrawingContext, OptionATakesTheScalingOfThePlotUnitThatOwnsTheWindow) {
    // The services are plain function pointers, so the lambdas cannot capture anything; a static
    // variable is how they get at the unit.
    static unitptr plot;
    plot = unit("plot");
    winfo *own = own_window(0, "RUX:plot", plot);
    rux::win::gPlotUnitServices.is_plot_unit = [](unitptr u) { return u == plot ? 1 : 0; };
    rux::win::gPlotUnitServices.scaling_for_plot_unit = [](winfo *w, float *yscale, float *xoffset,
                                                           float *yoffset, int *xmode, int *ymode,
                                                           unitptr) {
        // The x scale is handed over in the record itself, the other five values through the
        // pointers.
        w->xscale = 100.0f;
        *yscale = 2.0f;
        *xoffset = 10.0f;
        *yoffset = -4.0f;
        *xmode = -1;
        *ymode = 1;
    };
    winfo *w = rux_make_winfo("plot", unit("mouse"));
    // The option has to be in the record before the begin, because the begin is where the scaling
    // is fetched.
    rux_init_winfo("%a", "a", w);
    ASSERT_EQ(rux_begin_draw(w), plot);
    int px = 0, py = 0;
    // This conversion takes no record and uses the current one, so it must stand between begin and
    // end. xmode -1 means a logarithmic axis: log10(100) * 100 + 10 = 210. The y axis is linear: 7
    // * 2 - 4 = 10.
    rux_dat_to_pix2i(100.0f, 7.0f, &px, &py);
    EXPECT_EQ(px, 210);
    EXPECT_EQ(py, 10);
    rux_end_draw(w);

    winfo *plain = rux_make_winfo("plot", unit("draw"));
    ASSERT_EQ(rux_begin_draw(plain), plot);
    EXPECT_FLOAT_EQ(plain->xscale, 1.0f) << "without option a the record keeps its scaling";
    rux_end_draw(plain);
    (void)own;
}

// ctrl_window carries out a window code on the record and returns what the unit has left to do: 0
// for nothing, W_REDRAW to draw again, INIT to start over, or the code itself when it is not a
// window code.
TEST_F(DrawingContext, WindowCtrlCodesActOnTheRecordAndSayWhatToDoNext) {
    unitptr owner = unit("owner");
    winfo *w = own_window(0, "RUX:owner", owner, 0);
    ASSERT_GE(w->window, 0);
    EXPECT_EQ(w->open, 0);
    EXPECT_EQ(rux::win::find_window(w->window), nullptr);

    /* closed: sizes stay, positions go to the queue entry */
    w->width = 0;
    EXPECT_EQ(ctrl_window(W_SETSIZ, w, owner), 0);
    w->width = 150;
    EXPECT_EQ(ctrl_window(W_SETSIZ, w, owner), 0);
    EXPECT_EQ(ctrl_window(W_GETSIZ, w, owner), 0);
    EXPECT_EQ(w->width, 150);
    w->x = 210;
    w->y = 220;
    EXPECT_EQ(ctrl_window(W_SETPOS, w, owner), 0);
    EXPECT_EQ(find_wdw_qentry(w->window)->x, 210);
    EXPECT_EQ(ctrl_window(W_CLOSE, w, owner), 0);

    struct Case {
        int mode, subwindow, result;
    } codes[] = {{-47, 0, 0},  {-47, 1, INIT},  {-48, 0, 0}, {-48, 1, W_REDRAW}, {-270, 0, 0},
                 {-271, 1, 0}, {EXEC, 0, EXEC}, {5, 1, 5},   {W_OPEN, 1, 0},     {W_CLOSE, 1, 0}};
    // The subwindow flag changes the answer: codes -47 and -48 need nothing for a window of its
    // own but INIT and W_REDRAW for a subwindow, while opening and closing do nothing to a
    // subwindow.
    for (const Case &c : codes) {
        w->subwindow = c.subwindow;
        EXPECT_EQ(ctrl_window(c.mode, w, owner), c.result) << c.mode << " " << c.subwindow;
    }
    w->subwindow = 1;
    // This code makes the record stand for a window of its own again; without that the W_OPEN
    // below would do nothing.
    EXPECT_EQ(ctrl_window(-55, w, owner), 0);
    EXPECT_EQ(w->subwindow, 0);

    /* opening: once, with the geometry kept in the queue */
    EXPECT_EQ(ctrl_window(W_OPEN, w, owner), W_REDRAW);
    EXPECT_EQ(w->open, 1);
    ASSERT_NE(rux::win::find_window(w->window), nullptr);
    EXPECT_EQ(find_wdw_qentry(w->window)->open, 1);
    EXPECT_EQ(ctrl_window(W_OPEN, w, owner), 0);
    w->width = w->height = 0;
    EXPECT_EQ(ctrl_window(W_GETSIZ, w, owner), 0);
    // Once open, the size comes from the real window. It is still the 120 by 90 from creation, so
    // the 150 set while closed never reached it.
    EXPECT_EQ(w->width, 120);
    EXPECT_EQ(w->height, 90);
    w->width = 0;
    EXPECT_EQ(ctrl_window(W_SETSIZ, w, owner), 0);
    w->width = 160;
    EXPECT_EQ(ctrl_window(W_SETSIZ, w, owner), W_REDRAW);

    /* positions round-trip through the position stream; the open state read
     * back reopens the window through the unit */
    FILE *stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    rux_set_posinfo_file(stream);
    EXPECT_EQ(ctrl_window(W_GETPOS, w, owner), 0);
    // The position is taken as reported, not assumed to be 210 and 220, so the test holds wherever
    // the window was really placed.
    const int x = w->x, y = w->y;
    EXPECT_EQ(ctrl_window(-53, w, owner), 0);
    EXPECT_EQ(ctrl_window(W_CLOSE, w, owner), 0);
    EXPECT_EQ(w->open, 0);
    EXPECT_EQ(rux::win::find_window(w->window), nullptr);
    // Wrong values go into the record so that the comparison after reading can succeed only with
    // values from the stream.
    w->x = w->y = 1;
    log().clear();
    // Reading has to start at what was just written, and C demands a repositioning between writing
    // and reading on the same stream.
    rewind(stream);
    EXPECT_EQ(ctrl_window(-54, w, owner), 0);
    EXPECT_EQ(w->x, x);
    EXPECT_EQ(w->y, y);
    EXPECT_NE(w->positions, nullptr);
    // The saved state was open and the window is closed now, so reading calls the unit with a code
    // instead of opening the window directly.
    EXPECT_EQ(log(), std::vector<std::string>{"owner:-15"});
    fclose(stream);

    /* an entry that has gone */
    w->open = 0;
    // The number in the record now leads to no queue entry. Opening must then report it, return 0
    // and leave the record closed.
    rm_wdw_qentry(w->window);
    out().clear();
    EXPECT_EQ(ctrl_window(W_OPEN, w, owner), 0);
    EXPECT_NE(out().find("this should not happen!\n"), std::string::npos);
    EXPECT_EQ(w->open, 0);
}

TEST_F(DrawingContext, UnitsAdoptNamedSubwindowsOfTheirHost) {
    unitptr dialog = unit("dialog");
    winfo *host = own_window(0, "RUX:dialog", dialog);
    const int sub = subwindow(host->window, "RUX:area", dialog);

    /* a window-owning unit told to use the host's subwindow draws there */
    unitptr render = unit("render");
    // The 1 before the unit, where own_window passes 0, asks for a subwindow of that title instead
    // of a new window.
    winfo *w = rux_init_window("area", 1, 0, 0, 40, 30, nullptr, 9, 8, 1, render);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->window, sub);
    EXPECT_EQ(w->subwindow, 1);
    EXPECT_EQ(w->is_main_client, 1);
    EXPECT_EQ(w->open, 1);
    // The subwindow now belongs to the adopting unit, no longer to the dialog that embeds it.
    EXPECT_EQ(rux_find_u_from_window(sub), render);
    EXPECT_EQ(render->flags & UNIT_OWNS_WINDOW, UNIT_OWNS_WINDOW);
    EXPECT_EQ(rux::win::giOldWin, 0) << "its drawing start was ended";
    EXPECT_EQ(ctrl_window(-48, w, render), W_REDRAW);

    /* a plot unit with a window and an attached draw unit moves into a
     * second subwindow: the draw unit follows, the plot's window goes */
    const int sub2 = subwindow(host->window, "RUX:graph", dialog);
    unitptr plot = unit("plot"), draw = unit("draw");
    winfo *own = own_window(0, "RUX:plot", plot);
    winfo *attached = rux_make_winfo("plot", draw);
    ASSERT_EQ(rux_begin_draw(attached), plot);
    rux_end_draw(attached);
    EXPECT_EQ(rux_host_for_subwindow("nothing", plot), nullptr);
    // The title does exist, but as a top-level window, and only subwindows can be adopted.
    EXPECT_EQ(rux_host_for_subwindow("plot", draw), nullptr) << "not a subwindow";
    winfo *adopted = rux_host_for_subwindow("graph", plot);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->subwindow, 1);
    EXPECT_EQ(adopted->is_main_client, 1);
    // The queue entry must point at the adopting record, since later lookups by window number go
    // through it.
    EXPECT_EQ(find_wdw_qentry(sub2)->winfo, adopted);
    EXPECT_EQ(clients(sub2), std::vector<std::string>{"draw"});
    // The record of the attached unit is updated too; otherwise its next begin would go to the
    // removed window.
    EXPECT_EQ(attached->window, sub2);
    // This lookup gives -1 although the unit now lives in sub2, so it cannot be used to find an
    // adopted subwindow.
    EXPECT_EQ(rux_find_window_from_u(plot), -1) << "its own window was removed";
    (void)own;

    /* a dialog unit moving into a subwindow of another dialog */
    unitptr inner = unit("inner");
    winfo *inner_own = rux_make_winfo("RUX:inner", inner);
    // The subwindow is a color map window, so an rgb record cannot move into it. The check comes
    // before anything is changed, and the unit keeps its old record.
    inner_own->type = RUX_RGB_WINDOW;
    clear_diag();
    EXPECT_EQ(rux_find_hostwindow(inner_own, "graph", inner), nullptr);
    EXPECT_NE(diag().find("(would need rgb-window)"), std::string::npos) << diag();
    EXPECT_EQ(find_winfo_of(inner), inner_own) << "a refusal keeps the record";
    inner_own->type = 0;
    const int sub3 = subwindow(host->window, "RUX:slot", dialog);
    // On success the returned record is the unit's record from now on, so a caller has to go on
    // with it and not with the one passed in.
    winfo *hosted = rux_find_hostwindow(inner_own, "slot", inner);
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->window, sub3);
    EXPECT_EQ(hosted->window_unit, inner);
    EXPECT_EQ(rux_find_u_from_window(sub3), inner);
    EXPECT_EQ(find_winfo_of(inner), hosted);
    // A missing title hands back the record passed in, while a wrong kind gives null, so callers
    // can tell the two apart.
    EXPECT_EQ(rux_find_hostwindow(hosted, "none", inner), hosted) << "no subwindow: kept";
}

} // namespace
