/* Signals sent to the running vyr program: termination with recovery files and the recovery start, crash signals, and the interrupt of a Run. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "vyr_child.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::VyrChild;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

const std::string kEnd = "\n##_____END_OF_RUXFILE_____\n";

/* A circuit of loops whose Run takes 100000000 steps. */
std::string long_circuit() {
    std::string text = ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX");
    const size_t at = text.find("steps=0");
    if (at != std::string::npos) text.replace(at, 7, "steps=100000000");
    return text;
}

bool ends_with(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

/* The names in dir that begin with prefix, the fixture's own files aside. */
std::vector<std::string> names_beginning(const std::string &dir, const std::string &prefix) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(prefix) != std::string::npos) names.push_back(name);
    }
    return names;
}

TEST(VyrSignals, TerminationOfABatchRunLeavesRecoveryFilesThatTheNextStartLoads) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    {
        VyrChild vyr(dir.path(), {"-hide", "-x", "100000000", "-i", "long.RUX"}, display());
        ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
        vyrtest::sleep_ms(300);
        vyr.signal(SIGTERM);
        EXPECT_EQ(vyr.wait_end(), 255) << vyr.err();
        const std::string err = vyr.err();
        EXPECT_NE(err.find("process has been terminated\n,"), std::string::npos) << err;
        EXPECT_NE(err.find(" writing recovery file... done.\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("steps completed"), std::string::npos);
    }
    const std::string circuit = ruxtest::read_file(dir / "VYRRECOVER.RUX");
    EXPECT_NE(circuit.find("BEGIN for_op"), std::string::npos) << circuit;
    EXPECT_TRUE(ends_with(circuit, kEnd)) << circuit;
    EXPECT_TRUE(ends_with(ruxtest::read_file(dir / "VYRRECOVER.rux"), kEnd));
    /* the replacing writer leaves no temporary file behind */
    EXPECT_EQ(names_beginning(dir.path(), "VYRRECOVER").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "VYRRECOVER.tmp"));

    const vyrtest::VyrRun again = vyrtest::run_vyr({"-r", "-hide", "-x", "1"}, dir.path(), display());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("1 steps completed.\n"), std::string::npos) << again.err;
}

TEST(VyrSignals, ARecoveryFileThatCannotBeWrittenIsReportedWithoutADialog) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    std::filesystem::create_directory(dir / "VYRRECOVER.RUX");
    VyrChild vyr(dir.path(), {"-hide", "-x", "100000000", "-i", "long.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    vyrtest::sleep_ms(300);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(), 255);
    EXPECT_NE(vyr.err().find("\ncannot open recovery file! (check permissions!)\n"), std::string::npos)
        << vyr.err();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "VYRRECOVER.RUX"));
    EXPECT_FALSE(std::filesystem::exists(dir / "VYRRECOVER.rux"));
}

TEST(VyrSignals, CrashSignalsPrintUnlessSilentAndEndWith128PlusTheSignal) {
    ASSERT_FALSE(display().empty());
    struct Case {
        int sig;
        bool silent;
        const char *message; /* empty: none expected */
    };
    const Case cases[] = {
        {SIGSEGV, false, "\a oops - something went wrong [segmentation violation]\n"},
        {SIGSEGV, true, ""},
        {SIGBUS, false, "\a oops - something went wrong [bus error]\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sig);
        TempDir dir;
        dir.write("long.RUX", long_circuit());
        std::vector<std::string> args{"-hide", "-x", "100000000", "-i", "long.RUX"};
        if (c.silent) args.push_back("-silent");
        VyrChild vyr(dir.path(), args, display(), {vyrtest::crash_signals_to_program()});
        ASSERT_TRUE(vyr.wait_catching(SIGQUIT)); /* the last handler the editor installs */
        vyrtest::sleep_ms(200);
        vyr.signal(c.sig);
        EXPECT_EQ(vyr.wait_end(), 128 + c.sig);
        const std::string err = vyr.err();
        if (*c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        else
            EXPECT_EQ(err.find("oops"), std::string::npos) << err;
        EXPECT_TRUE(names_beginning(dir.path(), "VYRRECOVER").empty());
    }
}

/* An interrupt in a long Run returns to the main loop, which goes on: a
 * termination then reaches the waiting editor and writes its recovery. */
TEST(VyrSignals, InterruptOfARunReturnsToTheMainLoop) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    VyrChild vyr(dir.path(), {"-i", "long.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    const std::string xdotool = "DISPLAY=" + display() + " xdotool ";
    const auto menu_shown = [&] {
        return std::system((xdotool + "search --onlyvisible --name '^VYR$' >/dev/null 2>&1").c_str()) == 0;
    };
    /* the Run key over the menu, held as a user holds it, until the menu
     * closes for the run */
    bool running = false;
    for (int attempt = 0; attempt < 20 && !running; ++attempt) {
        vyrtest::sleep_ms(500);
        if (!menu_shown()) continue;
        std::system((xdotool + "mousemove 30 100 sleep 0.3 keydown alt+r sleep 0.4 keyup alt+r").c_str());
        vyrtest::sleep_ms(500);
        running = !menu_shown();
    }
    ASSERT_TRUE(running) << vyr.err();
    vyr.signal(SIGINT);
    EXPECT_TRUE(vyr.wait_err("RESETTING threaded VYR!\n", 30)) << vyr.err();
    vyrtest::sleep_ms(500);
    EXPECT_FALSE(vyr.ended()) << vyr.err();
    /* the menu is back for the user */
    bool menu = false;
    for (int i = 0; i < 50 && !menu; ++i) {
        menu = menu_shown();
        if (!menu) vyrtest::sleep_ms(100);
    }
    EXPECT_TRUE(menu);
    /* the pointer away from the menu: the loop waits for input there */
    std::system((xdotool + "mousemove 900 900").c_str());
    vyrtest::sleep_ms(300);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(30), 255) << vyr.err();
    EXPECT_TRUE(ends_with(ruxtest::read_file(dir / "VYRRECOVER.RUX"), kEnd));
}

} // namespace

namespace {

/* The pointer over the menu: the editor waits in the menu's own dialog
 * wait, which the termination ends too. */
TEST(VyrSignals, TerminationReachesAnEditorWaitingInItsMenu) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    VyrChild vyr(dir.path(), {"-i", "long.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    const std::string xdotool = "DISPLAY=" + display() + " xdotool ";
    bool menu = false;
    for (int i = 0; i < 100 && !menu; ++i) {
        menu = std::system((xdotool + "search --onlyvisible --name '^VYR$' >/dev/null 2>&1").c_str()) == 0;
        if (!menu) vyrtest::sleep_ms(100);
    }
    ASSERT_TRUE(menu);
    vyrtest::sleep_ms(500);
    std::system((xdotool + "mousemove 30 100").c_str());
    vyrtest::sleep_ms(700);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(20), 255) << vyr.err();
    EXPECT_TRUE(ends_with(ruxtest::read_file(dir / "VYRRECOVER.RUX"), kEnd));
}

} // namespace
