/* Number entries whose text holds blanks in the running editor: typed into a unit's dialog, saved, reloaded and shown again whole, and evaluated whole by a batch run of the saved circuit. */
#include "vyr_user.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "vyr_process.h"

namespace {

using namespace vyrtest;

/* Scripted units keep their variable tables where the leak checker does
 * not look. */
const std::string kLeakEnv =
    "LSAN_OPTIONS=suppressions=" + std::string(RUX_TEST_DATA) + "/../editor/demonstrations.lsan";

/* A counter (icon at 100,250) whose increment is 1, wired to a scripted
 * unit that prints "count N"; the circuit defines one variable, @0 = 1.5,
 * so that its dialogs take arithmetic. */
std::string counter_circuit() {
    return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/counter_increment.RUX");
}

/* The ink of the window's top row of widgets (its entry field): one
 * character per pixel, '#' where the pixel is dark, so that the marking
 * and focus colours do not count, only the drawn characters. */
std::string entry_ink(unsigned long window) {
    std::string ink;
    Display *d = XOpenDisplay(user_display().c_str());
    if (!d) return ink;
    XWindowAttributes a;
    if (XGetWindowAttributes(d, window, &a) && a.height >= 16) {
        if (XImage *image = XGetImage(d, window, 0, 0, a.width, 16, AllPlanes, ZPixmap)) {
            for (int y = 0; y < 16; ++y, ink += '\n')
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    const int sum = static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
                    ink += sum < 150 ? '#' : '.';
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return ink;
}

/* The counter's configuration dialog, reached as the user reaches it: the
 * modify box of its icon, Ok in its creation dialog. */
Shown open_counter_parameters(VyrChild &vyr) {
    const Shown circuit = window_of("^VYR #0");
    EXPECT_GT(circuit.w, 0) << vyr.err();
    xdotool(at_world(circuit, 131, 319) + " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.3");
    const Shown create = window_of("^Create_Unit");
    EXPECT_GT(create.w, 0) << vyr.err();
    click_at(create, 116, 43); /* Ok */
    const Shown parameters = window_of("^Parameters");
    EXPECT_GT(parameters.w, 0) << vyr.err();
    sleep_ms(500);
    return parameters;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

/* The user types an increment into the counter's dialog and presses Ok;
 * the editor saves the circuit. Reloaded, the dialog draws the same text,
 * the saved file holds it whole, and a batch run of three steps counts
 * with its value. */
TEST(EntryTextSession, ATypedIncrementIsSavedReloadedShownAndEvaluatedWhole) {
    const struct {
        const char *typed;
        const char *saved; /* its line in the saved configuration */
        std::vector<std::string> printed;
    } cases[] = {
        {"2 * 3", "@0    =  2 * 3\n", {"count 6", "count 12", "count 18"}},
        {"@0 * 2", "@0    =  @0 * 2\n", {"count 3", "count 6", "count 9"}},
        {"7", "@0    =  7\n", {"count 7", "count 14", "count 21"}},
        {"-4", "@0    = -4\n", {"count -4", "count -8", "count -12"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ruxtest::TempDir dir;
        dir.write("c.RUX", counter_circuit());
        std::string typed_ink, saved;
        {
            VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display(), {kLeakEnv});
            ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
            const Shown parameters = open_counter_parameters(vyr);
            ASSERT_GT(parameters.w, 0);
            xdotool("mousemove --window " + std::to_string(parameters.id) +
                    " 150 8 sleep 0.3 key --delay 60 BackSpace BackSpace BackSpace BackSpace");
            xdotool(std::string("type --delay 60 -- '") + c.typed + "'"); /* "--": a text may begin with "-" */
            sleep_ms(800);
            typed_ink = entry_ink(parameters.id);
            click_at(parameters, 113, 44); /* Ok */
            EXPECT_TRUE(wait_windows(0, "^(Parameters|Choose)", 10)) << "the entry was refused";
            saved = saved_at_termination(vyr, dir);
        }
        EXPECT_NE(saved.find(std::string("# CONFIGURE WITH:\n#\n") + c.saved), std::string::npos) << saved;
        dir.write("saved.RUX", saved);

        std::string reloaded;
        {
            VyrChild vyr(dir.path(), {"-i", "saved.RUX"}, user_display(), {kLeakEnv});
            ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
            const Shown parameters = open_counter_parameters(vyr);
            ASSERT_GT(parameters.w, 0);
            EXPECT_EQ(entry_ink(parameters.id), typed_ink) << "the reloaded dialog draws another text";
            reloaded = saved_at_termination(vyr, dir);
        }
        EXPECT_NE(reloaded.find(c.saved), std::string::npos) << reloaded;

        const VyrRun run = run_vyr({"-hide", "-x", "3", "-i", "saved.RUX"}, dir.path(), user_display(), {kLeakEnv});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lines_of(run.out), c.printed) << run.out << run.err;
    }
}

/* A circuit file written by hand or by an older editor with an increment
 * of "2 * 3": the batch run counts by 6, not by the first word's 2. */
TEST(EntryTextSession, ABatchRunEvaluatesAnIncrementWithBlanksWhole) {
    ruxtest::TempDir dir;
    std::string text = counter_circuit();
    const std::string one = "# CONFIGURE WITH:\n#\n@0    =  1\n";
    const size_t at = text.find(one);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, one.size(), "# CONFIGURE WITH:\n#\n@0    =  2 * 3\n");
    dir.write("c.RUX", text);
    const VyrRun run = run_vyr({"-hide", "-x", "3", "-i", "c.RUX"}, dir.path(), user_display(), {kLeakEnv});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"count 6", "count 12", "count 18"})) << run.err;
}

/* A circuit file written by hand with an increment longer than a text
 * line holds, with blanks and without: loaded into the editor and saved,
 * the file keeps the increment whole on its one line (no line of its tail
 * is read as another variable), and a batch run of it counts by its sum. */
TEST(EntryTextSession, AnIncrementLongerThanALineIsSavedWhole) {
    std::string spaced = "1", packed = "1";
    for (int k = 0; k < 400; ++k) spaced += " + 1";
    for (int k = 0; k < 200; ++k) packed += "+1";
    const struct {
        std::string increment;
        std::vector<std::string> printed;
    } cases[] = {
        {spaced, {"count 401", "count 802", "count 1203"}},
        {packed, {"count 201", "count 402", "count 603"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.increment.substr(0, 8) + " (" + std::to_string(c.increment.size()) + " characters)");
        ruxtest::TempDir dir;
        std::string text = counter_circuit();
        const std::string one = "# CONFIGURE WITH:\n#\n@0    =  1\n";
        const size_t at = text.find(one);
        ASSERT_NE(at, std::string::npos);
        const std::string line = "@0    =  " + c.increment + "\n";
        text.replace(at, one.size(), "# CONFIGURE WITH:\n#\n" + line);
        dir.write("c.RUX", text);
        std::string saved;
        {
            VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display(), {kLeakEnv});
            ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
            saved = saved_at_termination(vyr, dir);
            EXPECT_EQ(vyr.err().find("could find no matching widget"), std::string::npos) << vyr.err();
        }
        EXPECT_NE(saved.find("# CONFIGURE WITH:\n#\n" + line + "@1    =  0\n"), std::string::npos) << saved;
        dir.write("saved.RUX", saved);
        const VyrRun run = run_vyr({"-hide", "-x", "3", "-i", "saved.RUX"}, dir.path(), user_display(), {kLeakEnv});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lines_of(run.out), c.printed) << run.err;
        EXPECT_EQ(run.err.find("could find no matching widget"), std::string::npos) << run.err;
    }
}

} // namespace
