/* Units attached to registered windows: circuit order of client lists, detaching with (deferred) redraws, swaps and ctrl walks. */
#include "../queue_fixture.h"

namespace {

using ruxtest::QueueTest;

// Builds small unit circuits, registers window ids for them with the open flag at 0, and checks
// which units the queue entries name as main client and as attached clients. Each test changes the
// circuit or the attachments through the library's calls, then reads the result back in two ways:
// clients() gives an entry's client list in order, and log() gives the ctrl calls that units
// received as name:mode. The log accumulates over a test, so it is cleared between steps whose
// calls are compared separately.
class WindowClients : public QueueTest {
protected:
    /* A drawing record of a unit that is not the window's own. */
    static winfo client_of(unitptr u) {
        // Value-initialisation leaves is_main_client at 0, so attaching such a record adds a
        // client and does not take the window over.
        winfo info{};
        info.client = u;
        info.window = RUX_NO_WINDOW;
        return info;
    }
    // Gives the same type that clients() and log() return, so a comparison covers content, order
    // and length at once.
    static std::vector<std::string> names(std::initializer_list<const char *> list) {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

TEST_F(WindowClients, ClientListsFollowTheCircuitWhateverTheAttachOrder) {
    unitptr plot = unit("plot");
    unitptr a = unit("a");
    unitptr box = container("box");
    unitptr inner = unit("inner", box);
    unitptr z = unit("z");
    rux_register_window(10, 0, 50, 50, "plot", plot);
    for (unitptr u : {z, inner, a, z}) { /* z twice: one place */
        winfo info = client_of(u);
        EXPECT_EQ(attach_to_window(&info, 10), plot);
        EXPECT_EQ(info.window, 10);
        EXPECT_EQ(info.window_unit, plot);
    }
    // inner sits in box, and box lies between a and z in the circuit, so the attach order z,
    // inner, a still yields a, inner, z.
    EXPECT_EQ(clients(10), names({"a", "inner", "z"}));

    queue_unit(a, 99); /* a moves to the end of ROOT's queue: the kernel tells the queue */
    // Nothing is attached again here: moving the unit alone has to reorder the list.
    EXPECT_EQ(clients(10), names({"inner", "z", "a"}));

    winfo unknown = client_of(a);
    // Preset to a real unit so that the failed attach can be seen to clear it, as id 77 is not
    // registered.
    unknown.window_unit = plot;
    EXPECT_EQ(attach_to_window(&unknown, 77), nullptr);
    EXPECT_EQ(unknown.window_unit, nullptr);

    /* the window's own unit taking over: the old main client leaves the list */
    winfo takeover = client_of(z);
    takeover.is_main_client = 1;
    winfo plot_info = client_of(plot);
    // plot must be in the list before z takes over, otherwise its absence from the final list
    // would prove nothing.
    attach_to_window(&plot_info, 10);
    EXPECT_EQ(attach_to_window(&takeover, 10), z);
    EXPECT_EQ(rux_find_u_from_window(10), z);
    EXPECT_EQ(clients(10), names({"inner", "z", "a"}));
}

TEST_F(WindowClients, DetachingRedrawsTheMainClientAtOnceOrWhenDeferredRedrawsAreDone) {
    unitptr plot = unit("plot"), draw = unit("draw");
    rux_register_window(20, 0, 50, 50, "plot", plot);
    winfo info = client_of(draw);
    attach_to_window(&info, 20);
    detach_from_window(draw, 20);
    // The calls go to plot, the main client that has to redraw, and not to draw, the unit that
    // left.
    EXPECT_EQ(log(), names({"plot:-48", "plot:-8"}));
    EXPECT_TRUE(clients(20).empty());

    log().clear();
    attach_to_window(&info, 20);
    // While redraws are deferred a detach only marks the entry with redraw_pending; the two ctrl
    // calls follow from rux_do_deferred_redraws, which also resets the mark.
    rux_defer_redraws();
    detach_from_window(draw, 20);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(find_wdw_qentry(20)->redraw_pending, 1);
    rux_do_deferred_redraws();
    EXPECT_EQ(log(), names({"plot:-48", "plot:-8"}));
    EXPECT_EQ(find_wdw_qentry(20)->redraw_pending, 0);
    log().clear();
    rux_do_deferred_redraws(); /* deferral has ended: nothing more */
    EXPECT_TRUE(log().empty());

    detach_from_window(plot, 20); /* the main client itself: the window loses it */
    EXPECT_EQ(rux_find_u_from_window(20), nullptr);
    EXPECT_TRUE(log().empty());
    // No expectation follows these two calls: the detach has to return normally both for "no
    // window" and for an id that was not registered.
    detach_from_window(plot, RUX_NO_WINDOW);
    detach_from_window(plot, 12345);
}

TEST_F(WindowClients, SwapsKeepMainClientsAndClientListsRight) {
    unitptr a = unit("a"), b = unit("b"), c = unit("c"), d = unit("d");
    rux_register_window(30, 0, 10, 10, "A", a);
    rux_register_window(31, 0, 10, 10, "B", b);
    for (unitptr u : {a, b, d}) {
        winfo info = client_of(u);
        attach_to_window(&info, 30);
    }
    /* the editor replaces a by c and puts a where b was */
    rux_cyclic_swap_wdw_queue(a, b, c);
    // The cycle puts c for a and a for b. Window 30 passes from a to c and window 31 from b to a.
    EXPECT_EQ(rux_find_u_from_window(30), c);
    EXPECT_EQ(rux_find_u_from_window(31), a);
    // Client places are renamed where they stand: a, b, d becomes c, a, d, although c was created
    // after a.
    EXPECT_EQ(clients(30), names({"c", "a", "d"}));

    swap_wdw_qentries(c, a);
    EXPECT_EQ(rux_find_u_from_window(30), a);
    EXPECT_EQ(rux_find_u_from_window(31), c);
    rux_change_register_entry(d, b);
    // The list still begins with c, a after the owners were swapped; d alone has given way to b.
    EXPECT_EQ(clients(30), names({"c", "a", "b"}));
}

TEST_F(WindowClients, CtrlWalksReachValidClientsWithTheOwnersSlotSilenced) {
    unitptr plot = unit("plot"), host = unit("host"), one = unit("one"), two = unit("two");
    rux_register_window(40, 0, 10, 10, "plot", plot);
    rux_register_subwindow(41, 0, 1, 0, 0, 5, 5, "sub", host);
    for (unitptr u : {plot, one, two}) {
        winfo info = client_of(u);
        attach_to_window(&info, 40);
    }
    // two is now a client of both windows, so the walks below can show which window they went
    // through.
    winfo sub_client = client_of(two);
    attach_to_window(&sub_client, 41);

    rux_ctrl_attached_units(-3, plot);
    EXPECT_EQ(log(), names({"one:-3", "two:-3"})); /* plot's own slot did nothing */
    // Silencing the owner replaces its ctrl for the length of the walk, so the original function
    // has to be back afterwards.
    EXPECT_EQ(plot->ctrl, &QueueTest::logged_ctrl);
    log().clear();
    // host embeds window 41 and owns no other, so the clients of window 40 stay out of this walk.
    rux_ctrl_all_embedded_clients(-4, host);
    EXPECT_EQ(log(), names({"two:-4"}));
    log().clear();
    rux_ctrl_clients_of_window(-5, 40);
    // A walk by window id has no owner to silence, so plot is called like the others.
    EXPECT_EQ(log(), names({"plot:-5", "one:-5", "two:-5"}));

    // Static because a lambda that becomes a plain function pointer cannot capture; cleared
    // because the vector outlives one run of the test.
    static std::vector<std::string> widened;
    widened.clear();
    // Names starting with t count as drawing symbols here, so of plot, one and two just two is
    // asked for its limits. TearDown resets these services.
    rux::win::gQueueUnitServices.is_draw_sym = [](unitptr u) { return u->name[0] == 't' ? 1 : 0; };
    rux::win::gQueueUnitServices.draw_sym_limits = [](float *lo, float *, float *, float *,
                                                      unitptr u) {
        widened.push_back(u->name);
        *lo = -1.0f;
    };
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    rux_extern_draw_limits(&xmin, &xmax, &ymin, &ymax, plot);
    EXPECT_EQ(widened, names({"two"}));
    EXPECT_EQ(xmin, -1.0f);
}

TEST_F(WindowClients, ArrayUnitsCarryTheWindowsOfTheirElementsAcrossIndexChanges) {
    /* host { array, operand } with element 1 kept in a store; element 0 is
     * the operand itself until the index changes */
    unitptr host = container("host"), store = container("store");
    unitptr element = unit("el1", store);
    // The null at index 0 stands for the operand itself; index 1 is a unit that lives in another
    // container.
    std::vector<unitptr> table = {nullptr, element};
    int dims[] = {2};
    unitptr array = array_of(1, dims, table.data(), host);
    ASSERT_NE(array, nullptr);
    unitptr operand = unit("op", host);
    rux_register_window(30, 0, 50, 50, "zero", operand);
    rux_register_window(31, 0, 50, 50, "one", element);
    winfo drawing = client_of(unit("draw"));
    attach_to_window(&drawing, 30);
    // Writing through this pointer sets the index that the array reads when host is next executed.
    float *index = static_cast<float *>(array->inp[0]->p[0]->adr);

    *index = 0.0f;
    exec_unit(host);
    EXPECT_EQ(rux_find_u_from_window(30), operand);
    const unitptr slot0 = (*static_cast<array_of_t **>(array->vq->data))->apUnits[0];
    ASSERT_NE(slot0, nullptr);

    *index = 1.0f;
    exec_unit(host);
    /* the operand now lives as element 1 and owns its window; element 0's
     * contents, with their window, wait in slot 0 */
    EXPECT_EQ(rux_find_u_from_window(31), operand);
    EXPECT_EQ(rux_find_u_from_window(30), slot0);

    *index = 0.0f;
    exec_unit(host);
    EXPECT_EQ(rux_find_u_from_window(30), operand);
    EXPECT_EQ(rux_find_u_from_window(31), element);
    // draw stayed attached to window 30 while the window went to slot 0 and back.
    EXPECT_EQ(clients(30), names({"draw"}));
    remove_unit(host);
    remove_unit(store);
}

// The circuit is ROOT { outer { inner { deep } side } other }.
TEST_F(WindowClients, UnitTreeRelations) {
    unitptr outer = container("outer");
    unitptr inner = container("inner", outer);
    unitptr deep = unit("deep", inner), side = unit("side", outer), other = unit("other");
    EXPECT_EQ(rux_is_subunit(deep, outer), 1);
    EXPECT_EQ(rux_is_subunit(deep, ROOT), 1);
    EXPECT_EQ(rux_is_subunit(outer, deep), 0);
    // A unit is not its own subunit, yet it does count as its own shared host in the checks below.
    EXPECT_EQ(rux_is_subunit(deep, deep), 0);
    EXPECT_EQ(rux_is_subunit(nullptr, outer), 0);
    EXPECT_EQ(rux_shared_host(deep, side), outer);
    EXPECT_EQ(rux_shared_host(deep, inner), inner);
    EXPECT_EQ(rux_shared_host(deep, other), ROOT);
    EXPECT_EQ(rux_shared_host(deep, deep), deep);
    EXPECT_EQ(successor_of_u(outer), other);
    // deep is the last unit in inner, so the successor is found by climbing out. Going back from
    // other descends into outer instead and gives side, its last unit.
    EXPECT_EQ(successor_of_u(deep), side);
    EXPECT_EQ(predecessor_of_u(other), side);
    EXPECT_EQ(predecessor_of_u(side), deep);
}

} // namespace
