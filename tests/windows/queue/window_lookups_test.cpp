/* Finding registered windows by title (closest in the unit tree), by offset in circuit order, by unit and by text. */
#include "../queue_fixture.h"

namespace {

using ruxtest::QueueTest;

// Registers windows for units at chosen places in the circuit and checks which id each kind of
// search returns, and what it returns when nothing fits. No X window is opened, so the answers
// come from the queue entries alone. New entries go to the head of the queue, which decides
// between windows that the circuit does not tell apart. Some tests alter global state such as
// guOmit or the notify functions and put it back themselves, because the fixture's TearDown does
// not.
class WindowLookups : public QueueTest {};

TEST_F(WindowLookups, TitleSearchPicksTheWindowClosestToTheAskingUnit) {
    unitptr c1 = container("c1"), c2 = container("c2");
    unitptr asker1 = unit("asker1", c1), owner1 = unit("owner1", c1);
    unitptr asker2 = unit("asker2", c2), owner2 = unit("owner2", c2);
    rux_register_window(100, 0, 50, 40, "Plot", owner1);
    rux_register_window(101, 0, 50, 40, "RUX:Plot", owner2); /* newer: at the head */
    ASSERT_NE(find_wdw_qentry(101), nullptr);
    // The prefix is cut when the window is registered, so both windows now carry the same title
    // and only their place in the tree separates them.
    EXPECT_STREQ(find_wdw_qentry(101)->title, "Plot");

    // asker1 shares c1 with owner1 but only ROOT with owner2, so "Plot" gives 100 although 101 is
    // newer. A non-null host restricts the search instead of ranking it.
    struct Case {
        const char *title;
        unitptr asking, host;
        int expected;
    } cases[] = {
        {"Plot", asker1, nullptr, 100},     /* closest, though older          */
        {"Plot", asker2, nullptr, 101},     /* closest in the other container */
        {"RUX:Plot", asker1, nullptr, 100}, /* the prefix is cut off          */
        {"Plot", nullptr, nullptr, 101},    /* no asking unit: the newest     */
        {"Plot", nullptr, c1, 100},         /* only windows inside the host   */
        {"Plot", owner1, nullptr, 101},     /* a unit skips its own window    */
        {"Plot3", asker1, nullptr, -1},     {nullptr, asker1, nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rux_find_window_from_title_and_host(c.title, c.asking, c.host), c.expected)
            << (c.title ? c.title : "(none)") << " asked by "
            << (c.asking ? c.asking->name : "none");

    // With owner2 left out, the closest window 101 drops out and the farther 100 answers. The
    // variable is global and has to be reset for later tests.
    guOmit = owner2;
    EXPECT_EQ(rux_find_window_from_title("Plot", asker2), 100);
    guOmit = nullptr;

    rux_mask_windows();
    // Masking hides windows from the search without removing their entries; both are found again
    // after the unmasking.
    EXPECT_EQ(rux_find_window_from_title("Plot", asker1), -1);
    rux_unmask_windows();
    rux_unmap_windows_of(owner1); /* its window is not open: only the entry changes */
    EXPECT_EQ(find_wdw_qentry(100)->mapped, 0);
    // An unmapped window is passed over, so asker1 gets the farther 101 until window 100 is mapped
    // again.
    EXPECT_EQ(rux_find_window_from_title("Plot", asker1), 101);
    EXPECT_EQ(rux_find_wdw_qentry_from_u(owner1), nullptr);
    rux_map_windows_of(owner1);
    EXPECT_EQ(rux_find_window_from_title("Plot", asker1), 100);
    EXPECT_EQ(log(), (std::vector<std::string>{"owner1:-271", "owner1:-270"}));
}

TEST_F(WindowLookups, OffsetSearchCountsWindowsInCircuitOrder) {
    unitptr start = unit("start");
    unitptr box = container("box");
    unitptr owner = unit("owner", box); /* reached by descending into box */
    unitptr last = unit("last");
    rux_register_window(200, 0, 10, 10, "first", owner);
    rux_register_window(201, 0, 10, 10, "second", owner); /* the head: first in queue order */
    rux_register_window(202, 0, 10, 10, "own", last);

    // Forward from start the order is 201, 200, 202: owner's windows come first, newest first,
    // then last's. A warning gives what is still lacking: offset 5 from owner passes three windows
    // and misses the 2-th, and -5 from last does the same backwards.
    struct Case {
        int n;
        unitptr from;
        int expected;
        const char *warning;
    } cases[] = {
        {0, last, 202, nullptr},
        {0, start, -1, nullptr},
        {1, start, 201, nullptr},
        {2, start, 200, nullptr},
        {3, start, 202, nullptr},
        {4, start, -1, " cannot find 1-th successor window!"},
        {5, owner, -1, " cannot find 2-th successor window!"},
        {-1, last, 202, nullptr}, /* the unit itself comes first */
        {-2, last, 201, nullptr},
        {-5, last, -1, " cannot find 2-th predecessor window!"},
    };
    for (const Case &c : cases) {
        // Without this a warning from an earlier case would still be there and spoil the cases
        // that expect none.
        clear_diag();
        EXPECT_EQ(rux_find_window_from_offset(c.n, c.from), c.expected) << c.n;
        if (c.warning) {
            EXPECT_NE(diag().find(c.warning), std::string::npos) << diag();
            EXPECT_NE(diag().find(std::string("routine ") + c.from->name), std::string::npos)
                << diag();
        } else {
            EXPECT_EQ(diag(), "") << c.n;
        }
    }
    // Text that is a number is taken as an offset, so "2" gives 200 as in the table; other text is
    // looked up as a title.
    EXPECT_EQ(rux_find_window_from_str("2", start), 200);
    EXPECT_EQ(rux_find_window_from_str("own", start), 202);
    EXPECT_EQ(rux_find_window_from_str(nullptr, start), -1);
    EXPECT_EQ(rux_find_wdw_qentry_from_str("1", start), find_wdw_qentry(201));

    /* the top-level windows of dialog window units are passed over */
    static unitptr dialog;
    dialog = owner;
    static winfo dialog_info{};
    rux::win::gQueueUnitServices.winfo_of_window_unit = [](unitptr u) {
        return u == dialog ? &dialog_info : nullptr;
    };
    // owner now counts as a dialog unit, so its windows 201 and 200 are not counted and the first
    // successor is last's window.
    EXPECT_EQ(rux_find_window_from_offset(1, start), 202);
}

/* Unit records are reused: a freed unit leaves the windows it owned,
 * embedded or was attached to, so none answers for the next unit made. */
TEST_F(WindowLookups, AFreedUnitOwnsNoWindowAndItsSuccessorInheritsNone) {
    unitptr owner = unit("owner"), host = unit("host"), keeper = unit("keeper");
    rux_register_window(310, 0, 80, 60, "owned", owner);
    rux_register_subwindow(311, 1, 1, 5, 6, 20, 10, "embedded", host);
    rux_register_window(312, 0, 80, 60, "kept", keeper);
    wdw_qentry *kept = find_wdw_qentry(312);
    ASSERT_NE(kept, nullptr);
    // Put into the list directly, so that between them the two units are tied to windows as owner,
    // as embeddor and as clients, and removal has to undo each tie.
    kept->clients = rux_unitlistel_insert(owner, kept->clients);
    kept->clients = rux_unitlistel_insert(host, kept->clients);
    ASSERT_EQ(clients(312).size(), 2u);
    remove_unit(owner);
    remove_unit(host);
    EXPECT_EQ(rux_find_u_from_window(310), nullptr);
    EXPECT_EQ(rux_embeddor_of(311), nullptr);
    EXPECT_TRUE(clients(312).empty());
    // The entry itself and its main client must survive the removal of its clients.
    EXPECT_EQ(rux_find_u_from_window(312), keeper);
    /* the next units may take the freed records */
    for (int k = 0; k < 4; ++k) {
        // Which allocation gets a freed record is not fixed, hence several tries. A pointer left
        // in an entry would make such a unit answer for a window it never had.
        unitptr fresh = unit("fresh");
        EXPECT_EQ(rux_find_window_from_u(fresh), -1);
        EXPECT_EQ(rux_find_subwindow_unit_from_u(fresh), nullptr);
        EXPECT_EQ(rux_find_embeddor_window_of(311), RUX_NO_WINDOW);
    }
}

TEST_F(WindowLookups, UnitEmbeddorAndExistenceLookups) {
    unitptr host = unit("host"), client = unit("client"), child = unit("child");
    rux_register_window(300, 0, 80, 60, "main", host);
    rux_register_subwindow(301, 1, 1, 5, 6, 20, 10, "RUX:sub", host);
    // Registering a subwindow names its embeddor, not its main client, so there is no unit to find
    // until the next call supplies child.
    EXPECT_EQ(rux_find_u_from_window(301), nullptr);
    rux_finish_window_tmpdefs(child); /* the subwindow gets its main client */
    EXPECT_EQ(rux_find_main_window_client(301), child);
    EXPECT_STREQ(rux_find_name_of_window(301), "sub");
    EXPECT_EQ(rux_is_subwindow(301), 1);
    EXPECT_EQ(rux_embeddor_of(301), host);
    EXPECT_EQ(rux_find_embeddor_window_of(301), 300);
    EXPECT_EQ(rux_find_embeddor_window_of(300), RUX_NO_WINDOW);
    EXPECT_EQ(rux_find_subwindow_unit_from_u(host), child);
    EXPECT_EQ(rux_find_window_from_u(host), 300);
    // child's window is a subwindow, which this lookup does not report; the next one does.
    EXPECT_EQ(rux_find_window_from_u(child), -1);
    EXPECT_EQ(rux_find_window_or_subwindow_from_u(child), 301);
    EXPECT_EQ(rux_find_associated_window("RUX:main", host), 300);
    EXPECT_EQ(rux_find_associated_window("other", host), -1);
    // Three results are told apart: 1 for an open window of the unit, -1 for one that is
    // registered but closed, and 0 when unit and window do not belong together.
    EXPECT_EQ(rux_exists_window(300, host), -1); /* registered closed */
    EXPECT_EQ(rux_exists_window(301, child), 1);
    EXPECT_EQ(rux_exists_window(301, client), 0);
    EXPECT_EQ(rux_exists_window(300, nullptr), 0);
    int x = -7, y = -7, w = 0, h = 0;
    // Position and size are filled as pairs. With no place for y, x keeps its -7, while w and h
    // are still written.
    EXPECT_EQ(rux_get_geometry(301, &x, nullptr, &w, &h), -1); /* not a real window: stored */
    EXPECT_EQ(x, -7);                                          /* the pair with a null is skipped */
    EXPECT_EQ(w, 20);
    EXPECT_EQ(rux_get_geometry(999, &x, &y, &w, &h), 0);
    rux_define_window(302, 11, 12, 30, 20, "defined", client);
    EXPECT_EQ(rux_get_geometry(302, &x, &y, &w, &h), -1);
    // One number checks both coordinates: 11 * 1000 + 12.
    EXPECT_EQ(x * 1000 + y, 11012);
}

TEST_F(WindowLookups, ReRegisteringTheSameTitleReusesTheEntry) {
    unitptr owner = unit("owner");
    int notified = 0;
    // The notify function is a plain pointer and cannot capture, so it reaches the local counter
    // through this static.
    static int *count;
    count = &notified;
    rux_set_window_notify_functions([](int) { ++*count; }, nullptr);
    rux_register_window(400, 0, 10, 10, "RUX:same", owner);
    rux_register_window(401, 0, 10, 10, "same", owner);
    // count points to a local variable, so the function must not stay installed after the test.
    rux_set_window_notify_functions(nullptr, nullptr);
    EXPECT_EQ(notified, 2);
    // Same owner and same title once the prefix is cut: the existing entry takes the new id 401,
    // and 400 is no longer known.
    EXPECT_EQ(find_wdw_qentry(400), nullptr);
    ASSERT_NE(find_wdw_qentry(401), nullptr);
    EXPECT_EQ(RUX_WDWQUEUE, RUX_WDWQLAST); /* one entry */
    // Negative ids add no entry, neither as window nor as subwindow, so head and tail remain the
    // same one.
    rux_register_window(-1, 0, 10, 10, "negative", owner);
    rux_register_subwindow(-1, 0, 1, 0, 0, 10, 10, "negative", owner);
    EXPECT_EQ(RUX_WDWQUEUE, RUX_WDWQLAST);
}

} // namespace
