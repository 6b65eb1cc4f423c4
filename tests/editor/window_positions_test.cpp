/* The positions of unit windows through Load and Save: a window stored open at a position opens there, and saving, loading and saving again keeps the position it was stored with. */
#include "load_save_fixture.h" /* GoogleTest before Xlib */

#include <string>

#include "file_fixtures.h"

namespace {

/* The "Status:" line of a saved circuit. */
std::string status_line(const std::string &saved) {
    const size_t at = saved.find("\nStatus:");
    if (at == std::string::npos) return "";
    return saved.substr(at + 1, saved.find('\n', at + 1) - at - 1);
}

class WindowPositions : public vyrtest::LoadSaveTest {
protected:
    /* The example with its window stored open at the status given, saved
     * twice over: loaded, saved, the save loaded and saved again. */
    std::pair<std::string, std::string> saved_twice(const std::string &example, const std::string &stored,
                                                    const std::string &as) {
        std::string text = ruxtest::read_file(std::string(RUX_SOURCE_DIR) + "/man/examples/screen/" + example);
        /* the example's one position line, "Status: ..." or "NoPosInfo" */
        const std::string begin = "##_____BGN_OF_POSINFO_____\n\n";
        const size_t at = text.find(begin);
        EXPECT_NE(at, std::string::npos) << example;
        if (at == std::string::npos) return {};
        const size_t from = at + begin.size();
        text.replace(from, text.find('\n', from) - from, stored);
        const std::string first = dir_.write(as + ".RUX", text);
        EXPECT_EQ(load(first), 1);
        EXPECT_EQ(save(dir_ / (as + "1.RUX"), 2), 1);
        const std::string once = ruxtest::read_file(dir_ / (as + "1.RUX"));
        VyrCmdClear(1);
        EXPECT_EQ(load(dir_ / (as + "1.RUX")), 1);
        EXPECT_EQ(save(dir_ / (as + "2.RUX"), 2), 1);
        const std::string twice = ruxtest::read_file(dir_ / (as + "2.RUX"));
        VyrCmdClear(1);
        return {status_line(once), status_line(twice)};
    }
};

/* The first window the process opens is placed before the window
 * manager's frame is measured: it still opens where it is asked to. */
TEST_F(WindowPositions, ADialogWindowStoredOpenKeepsItsPositionThroughSaveAndLoad) {
    const auto [once, twice] = saved_twice("input_window.RUX", "Status: Open 1 v3 800 700", "dialog");
    EXPECT_EQ(once, "Status: Open 1 v3 800 700");
    EXPECT_EQ(twice, once);
}

/* A position counted from the top of the screen is the one the window
 * opens at; it is saved as the same place counted from the bottom. */
TEST_F(WindowPositions, APlotWindowOpensAtThePositionReadAndSavesIt) {
    const auto [once, twice] = saved_twice("plot_xy.RUX", "Status: Open 1 v3 800 -20", "plot");
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(load(dir_ / "plot1.RUX"), 1);
    const int id = rux_find_window_from_str("parabola", nullptr);
    ASSERT_GE(id, 0);
    EXPECT_EQ(rux_get_geometry(id, &x, &y, &w, &h), 1) << "the window is open";
    VyrCmdClear(1);
    EXPECT_EQ(once, "Status: Open 1 v3 800 " + std::to_string(giRuxScreenDy - h - 20));
    EXPECT_EQ(twice, once);
}

} // namespace
