/* The registry of application windows: records kept per icon and name,
 * freed records reused, the owner of a window found among nested
 * containers, and the list of registered windows that exist. Windows are
 * entries of the library's window queue; none is opened. */
#include "alone_in_process.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "circuit_windows/app_windows.h"
#include "circuit_fixture.h"
#include "windows/dialogs/dialog_control.h"

namespace {

// Registers names for container icons and checks which record, owner and window list come out. The
// registry is a global linked list that outlives a test, so the fixture remembers the icons and
// queue entries it made and takes them out again in TearDown. Windows are matched to records by
// title and by the container their client unit lies in, which is why the helpers build icon, unit
// and queue entry separately.
class AppWindows : public vyrtest::CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        make_circuit();
    }
    void TearDown() override {
        // Records point to icons, so they are released before the base TearDown removes the icons
        // themselves.
        for (unitptr icon : icons_) VyrUnregisterAppIcon(icon);
        for (int w : windows_) rm_wdw_qentry(w);
        // VyrSelectedAppIcon sets the automatic exit window as a side effect; this clears it for
        // the next test.
        rux_window_autoexit(-1, nullptr);
        CircuitTest::TearDown();
    }
    /* A container icon in host_icon over a new container in host_unit. */
    unitptr container_icon(unitptr host_icon, unitptr host_unit) {
        unitptr u = void_unit(0, 0, host_unit);
        unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, u, host_icon);
        icons_.push_back(icon);
        return icon;
    }
    /* A shown window named title whose unit is client. */
    int window(const char *title, unitptr client) {
        // The vector only grows during a test, so each entry gets its own number: 7000, 7001 and
        // so on.
        const int id = 7000 + static_cast<int>(windows_.size());
        wdw_qentry *e = insert_wdw_qentry(id);
        e->title = rux_strdup(title);
        e->mapped = 1;
        e->main_client = client;
        windows_.push_back(id);
        return id;
    }
    static std::vector<VyrAppWindow_ *> records_of(unitptr icon) {
        std::vector<VyrAppWindow_ *> found;
        for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
            if (r->icon == icon) found.push_back(r);
        return found;
    }
    std::vector<unitptr> icons_;
    std::vector<int> windows_;
};

TEST_F(AppWindows, OneRecordPerIconAndNameAndFreedRecordsAreReused) {
    unitptr a = container_icon(circuit_icon_, circuit_), b = container_icon(circuit_icon_, circuit_);
    EXPECT_EQ(VyrRegisterAppWindow("Panel Ok", a), 0);
    // The first word is the name and the second the widget, however many spaces lie between. The
    // same name for the same icon updates the record in place, so "Ok" becomes "Done".
    EXPECT_EQ(VyrRegisterAppWindow("Panel   Done", a), 0);
    ASSERT_EQ(records_of(a).size(), 1u);
    EXPECT_STREQ(records_of(a)[0]->widget, "Done");
    EXPECT_STREQ(records_of(a)[0]->name, "Panel");
    EXPECT_EQ(VyrRegisterAppWindow("Panel", a), 0);
    EXPECT_EQ(records_of(a)[0]->widget, nullptr) << "no second word: no widget";

    EXPECT_EQ(VyrRegisterAppWindow("Panel Ok", b), 0);
    ASSERT_EQ(records_of(b).size(), 1u) << "the same name for another icon adds a record";
    EXPECT_NE(records_of(a)[0], records_of(b)[0]);

    // The pointer stays usable after the icon is unregistered, because a freed record remains
    // allocated with a null name until a later registration takes it.
    VyrAppWindow_ *freed = records_of(a)[0];
    VyrUnregisterAppIcon(a);
    EXPECT_TRUE(records_of(a).empty());
    EXPECT_EQ(freed->name, nullptr);
    unitptr c = container_icon(circuit_icon_, circuit_);
    EXPECT_EQ(VyrRegisterAppWindow("Other Quit", c), 0);
    EXPECT_EQ(records_of(c).size(), 1u);
    EXPECT_EQ(records_of(c)[0], freed) << "the freed record was reused";

    // A blank name, a null name or a null icon is refused with 1 and adds no record.
    EXPECT_EQ(VyrRegisterAppWindow("   ", c), 1);
    EXPECT_EQ(VyrRegisterAppWindow(nullptr, c), 1);
    EXPECT_EQ(VyrRegisterAppWindow("Panel", nullptr), 1);
    EXPECT_EQ(records_of(c).size(), 1u);
}

TEST_F(AppWindows, TheInnerOfNestedContainersOwnsASameNamedWindow) {
    // Both orders are tried because the nesting must decide, not the place in the list.
    for (bool inner_first : {false, true}) {
        unitptr outer = container_icon(circuit_icon_, circuit_);
        unitptr inner = container_icon(outer, VyrUnitOfIcon(outer));
        // The client lies in the inner container, which lies in the outer one, so both records fit
        // the window by name and by containment.
        unitptr client = void_unit(0, 0, VyrUnitOfIcon(inner));
        const int w = window("Panel", client);
        if (inner_first) VyrRegisterAppWindow("Panel Done", inner);
        VyrRegisterAppWindow("Panel Ok", outer);
        if (!inner_first) VyrRegisterAppWindow("Panel Done", inner);
        EXPECT_EQ(VyrSelectedAppIcon(w), inner) << "inner registered first: " << inner_first;
        EXPECT_EQ(rux::dialogs::auto_exit_window(), w);
        // The widget comes from the record that won: "Done" belongs to the inner icon, "Ok" to the
        // outer.
        EXPECT_STREQ(rux::dialogs::auto_exit_spec(), "Done");
        VyrUnregisterAppIcon(inner);
        VyrUnregisterAppIcon(outer);
    }
}

TEST_F(AppWindows, TheArrayListsTheRegisteredWindowsThatExistAfterTheCallersSlots) {
    RUX_ALONE_IN_PROCESS(); /* freed records are reused: the order of a list no earlier test used */
    unitptr a = container_icon(circuit_icon_, circuit_), b = container_icon(circuit_icon_, circuit_),
            c = container_icon(circuit_icon_, circuit_);
    VyrRegisterAppWindow("First", a);
    VyrRegisterAppWindow("Second", b);
    VyrRegisterAppWindow("Third", c);
    const int wa = window("First", VyrUnitOfIcon(a));
    const int wc = window("Third", VyrUnitOfIcon(c));
    // The argument is the number of slots left free at the front for the caller. "Second" has no
    // window and is skipped, so the total is 2 + 2 = 4 and the ids start at index 2.
    ASSERT_EQ(VyrUpdateArrayOfRegisteredWindows(2), 4);
    const int *ids = VyrArrayOfRegisteredWindows();
    ASSERT_NE(ids, nullptr);
    /* newest registration first */
    EXPECT_EQ(ids[2], wc);
    EXPECT_EQ(ids[3], wa);
}

} // namespace
