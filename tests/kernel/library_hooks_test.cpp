/* Hooks, switches and teardown functions of the library. */
#include <string>

#include "kernel/exec_core.h"
#include "rux_all.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryHooks, EditorHooksAreNullAtLoad) {
    EXPECT_EQ(rux_usrbreak, nullptr);
    EXPECT_EQ(SRCLINE, nullptr);
    EXPECT_EQ(pcTVAL, nullptr);
    EXPECT_EQ(VyrOpenFile, nullptr);
    EXPECT_EQ(vyr_window_placement, nullptr);
    EXPECT_EQ(rux_throw_hook, nullptr);
    ASSERT_NE(rux_XFlush, nullptr);
    rux_XFlush(); /* does nothing until the X layer installs its flush */
}

int ask_to_stop(int) { return 1; }

TEST(LibraryHooks, ExitRoutineFlagAndPluginMode) {
    ASSERT_NE(rux_exit_routine, nullptr);
    EXPECT_EQ(rux_exit_routine(0), 0);
    set_rux_exit_routine(ask_to_stop);
    EXPECT_EQ(rux_exit_routine(0), 1);
    set_rux_exit_routine(nullptr);
    EXPECT_EQ(rux_exit_routine(0), 0);

    EXPECT_EQ(giRuxExitFlag, 0);
    rux_abort_execution();
    EXPECT_EQ(giRuxExitFlag, 1);
    giRuxExitFlag = 0;

    EXPECT_EQ(rux_plugin_mode(), 0);
    rux_set_plugin_mode(1);
    EXPECT_EQ(rux_plugin_mode(), 1);
    rux_set_plugin_mode(0);
}

std::string gTeardownOrder;
void fini_a() { gTeardownOrder += "a"; }
void fini_b() { gTeardownOrder += "b"; }
void fini_c() { gTeardownOrder += "c"; }
void fini_self() {
    gTeardownOrder += "s";
    rux_unregister_fini_function(fini_self); /* safe while the list runs */
}

TEST(Teardown, SlotsAreReusedFromTheTopAndRunInOrder) {
    rux::run_teardown(); /* start from an empty list */
    gTeardownOrder.clear();
    rux_register_fini_function(fini_a);  /* slot 0 */
    rux_register_fini_function(fini_b);  /* slot 1 */
    rux_register_fini_function(fini_c);  /* slot 2 */
    rux_register_fini_function(fini_a);  /* already present: ignored */
    rux_register_fini_function(nullptr); /* ignored */
    rux_unregister_fini_function(fini_a);
    rux_unregister_fini_function(fini_c);
    rux_register_fini_function(fini_self); /* the highest empty slot: 2 */
    rux_register_fini_function(fini_a);    /* the next one: 0 */
    rux_register_fini_function(fini_c);    /* none empty: a new slot 3 */
    rux::run_teardown();
    EXPECT_EQ(gTeardownOrder, "absc");
    rux::run_teardown(); /* the list was emptied */
    EXPECT_EQ(gTeardownOrder, "absc");
}

} // namespace
