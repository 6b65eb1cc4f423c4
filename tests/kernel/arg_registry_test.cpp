/* The registered command line and the batch and hide-windows switches. */
#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

TEST(ArgRegistry, KeepsTheCallersArgumentArray) {
    char prog[] = "vyr", opt[] = "-batch";
    char *argv[] = {prog, opt, nullptr};
    rux_register_argv(2, argv);
    EXPECT_EQ(rux_get_argc(), 2);
    EXPECT_EQ(rux_get_argv(), argv);
    rux_register_argv(0, nullptr);
}

TEST(ArgRegistry, BatchModeHidesWindowsWhileOn) {
    EXPECT_EQ(rux_set_batchmode(2), 1);
    EXPECT_EQ(rux_batchmode(), 2);
    EXPECT_EQ(giRuxHideWindows, 1);
    EXPECT_EQ(rux_set_batchmode(0), 0);
    EXPECT_EQ(rux_batchmode(), 0);
    EXPECT_EQ(giRuxHideWindows, 0);
    rux_hide_windows();
    EXPECT_EQ(giRuxHideWindows, 1);
    EXPECT_EQ(rux_batchmode(), 0);
    giRuxHideWindows = 0;
}

} // namespace
