/* The Clear command in the running editor: what goes with the units it removes. */
#include "vyr_user.h" /* GoogleTest before Xlib */

#include <string>

namespace {

using namespace vyrtest;

/* Clear of all units of a circuit with three plots: their windows go with
 * them, none stays mapped and undrawn. */
TEST(ClearSession, ThePlotWindowsGoWithTheirUnits) {
    ruxtest::TempDir dir;
    dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/three_plots.RUX"));
    VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
    ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
    ASSERT_TRUE(wait_windows(3, "^RUX:")) << "the three plot windows";
    click_at(window_of("^VYR$"), 36, 302); /* Clear */
    const Shown ask = window_of("^Choose");
    ASSERT_GT(ask.w, 0) << vyr.err();
    click_at(ask, 89, 10); /* "selected" becomes "all" */
    click_at(ask, 165, 79); /* Ok */
    bool cleared = false;
    for (int i = 0; i < 50 && !cleared; ++i, sleep_ms(100))
        cleared = window_of("^VYR #0").title.find("VYR #0 - :") == 0;
    EXPECT_TRUE(cleared) << window_of("^VYR #0").title;
    EXPECT_TRUE(wait_windows(0, "^RUX:", 5)) << shown_windows("^RUX:").size() << " plot windows stay";
}

} // namespace
