/* array_of icons in the running editor: the elements' init methods at load, the element each index stands for after the user modifies the array icon, and each element's state across a save and a reload. */
#include "vyr_user.h" /* GoogleTest before Xlib */

#include <string>
#include <vector>

#include "vyr_process.h"

namespace {

using namespace vyrtest;


std::string circuit(const char *name) {
    return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/" + name);
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

/* An array of three containers, each holding a named "_init" container
 * (kept from the steps by a no_op) that prints "init" and a counter that
 * prints its count; the index runs 0, 1, 2. Loading makes the two element
 * copies: the operand's init method and each copy's run once, and each
 * element then counts on its own. */
TEST(ArraySession, EachElementRunsItsInitMethodOnce) {
    ruxtest::TempDir dir;
    dir.write("c.RUX", circuit("array_init_methods.RUX"));
    const VyrRun run = run_vyr({"-hide", "-x", "3", "-i", "c.RUX"}, dir.path(), user_display());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{"init", "init", "init", "count 1", "count 1", "count 1"}))
        << run.out << run.err;
}

/* Arrays of three whose operand prints "el $#": a scripted unit, and a
 * container whose counter prints it after its count; and an array of
 * counters whose limit is "$# + 1", driving one count that a scripted unit
 * prints (each element wraps it at its own limit: 1, 2, 3). Every element,
 * the operand itself (element 0) included, takes its own index from the
 * first run on, in a batch run without any user action. */
TEST(ArraySession, EveryElementPrintsItsIndexFromTheStart) {
    const struct {
        const char *fixture;
        const char *steps;
        std::vector<std::string> printed;
    } cases[] = {
        {"array_index_token.RUX", "4", {"el 0", "el 1", "el 2", "el 0"}},
        {"array_index_container.RUX", "3", {"init", "init", "init", "el 0 1", "el 1 1", "el 2 1"}},
        {"array_index_expression.RUX", "6", {"count 0", "count 1", "count 2", "count 0", "count 1", "count 2"}},
    };
    for (const auto &c : cases) {
        ruxtest::TempDir dir;
        dir.write("c.RUX", circuit(c.fixture));
        const VyrRun run = run_vyr({"-hide", "-x", c.steps, "-i", "c.RUX"}, dir.path(), user_display());
        ASSERT_EQ(run.status, 0) << c.fixture << run.err;
        EXPECT_EQ(lines_of(run.out), c.printed) << c.fixture << run.out << run.err;
    }
}

/* The same array: after two steps the operand lives as element 1; the user
 * then modifies the array icon and confirms both dialogs unchanged. The
 * next four steps (indices 2, 0, 1, 2) still reach each index's own
 * element, each printing its index as before the modification. */
TEST(ArraySession, ModifyingTheArrayIconKeepsTheElementIndex) {
    ruxtest::TempDir dir;
    dir.write("c.RUX", circuit("array_index_token.RUX"));
    VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
    ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
    const Shown menu = window_of("^VYR$");
    /* Clicks queue in order behind the editor's work; the output, read at
     * the end, tells which steps ran. */
    auto step = [&] {
        click_at(menu, 36, 114); /* Step */
        sleep_ms(500);
    };
    step();
    step();

    const Shown circuit_window = window_of("^VYR #0");
    /* the modify box at the top of the array icon (lower left corner at 250,250) */
    xdotool(at_world(circuit_window, 281, 319) + " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.3");
    const Shown create = window_of("^Create_Unit");
    ASSERT_GT(create.w, 0) << vyr.err();
    click_at(create, 116, 133); /* Ok */
    const Shown parameters = window_of("^Parameters");
    ASSERT_GT(parameters.w, 0) << vyr.err();
    click_at(parameters, 116, 25); /* Ok */
    ASSERT_TRUE(wait_windows(0, "^(Parameters|Create_Unit)", 10));

    for (int n = 0; n < 4; ++n) step();
    sleep_ms(1500);
    vyr.signal(SIGTERM);
    ASSERT_GE(vyr.wait_end(30), 0);
    EXPECT_EQ(lines_of(vyr.out()),
              (std::vector<std::string>{"el 0", "el 1", "el 2", "el 0", "el 1", "el 2"}))
        << vyr.out() << vyr.err();
}

/* An array of three containers, each an "_init" method that prints
 * "init", a counter feeding the container's output and a scripted unit
 * that prints its index and a saved static that grows by ten; a scripted
 * unit after the array prints the count it gets, and the index comes from
 * a scripted unit whose cursor is a saved static too. The user steps four
 * times (elements 0, 1, 2, 0), saves with the data in the circuit file and
 * later runs the saved file: each element's init method runs once again,
 * the index goes on at 1 and every element goes on from its own count and
 * static. */
TEST(ArraySession, SaveAndReloadKeepEachElementsState) {
    ruxtest::TempDir dir;
    dir.write("c.RUX", circuit("array_element_state.RUX"));
    {
        VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
        ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
        const Shown menu = window_of("^VYR$");
        for (int n = 0; n < 4; ++n) {
            click_at(menu, 36, 114); /* Step */
            sleep_ms(500);
        }
        click_at(menu, 36, 285); /* Save_As */
        const Shown save = window_of("^In directory");
        ASSERT_GT(save.w, 0) << vyr.err();
        click_at(save, 400, 48); /* Gzip off */
        click_at(save, 95, 72);  /* data: from "No file" to the circuit file */
        click_at(save, 404, 115); /* quick save under the circuit's name */
        std::string saved;
        for (int i = 0; i < 100 && saved.find("##_____END_OF_RUXFILE_____") == std::string::npos; ++i) {
            sleep_ms(100);
            saved = ruxtest::read_file(dir / "c.RUX");
        }
        ASSERT_NE(saved.find("##_____BGN_OF_RUXDATA_____"), std::string::npos) << saved << vyr.err();
        vyr.signal(SIGTERM);
        ASSERT_GE(vyr.wait_end(30), 0);
        ASSERT_EQ(lines_of(vyr.out()),
                  (std::vector<std::string>{"init", "init", "init", "el 0 10", "count 1", "el 1 10",
                                            "count 1", "el 2 10", "count 1", "el 0 20", "count 2"}))
            << vyr.out() << vyr.err();
    }
    const VyrRun run = run_vyr({"-hide", "-x", "3", "-i", "c.RUX"}, dir.path(), user_display());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines_of(run.out),
              (std::vector<std::string>{"init", "init", "init", "el 1 20", "count 2", "el 2 20", "count 2",
                                        "el 0 30", "count 3"}))
        << run.out << run.err;
}

} // namespace
