/* Signals sent to the running vyr program: termination with recovery files and the recovery start, crash signals, and the interrupt of a Run. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "vyr_child.h"
#include "vyr_process.h"

namespace {

using ruxtest::SmallDisk;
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

/* The stamp line after the end marker of a recovery file ("" for none). */
std::string stamp_of(const std::string &text) {
    const size_t at = text.rfind(kEnd);
    return at == std::string::npos ? "" : text.substr(at + kEnd.size());
}

/* A complete recovery file: the end marker, then the stamp of its pair. */
bool complete(const std::string &text) { return stamp_of(text).rfind("## pair ", 0) == 0 && ends_with(text, "\n"); }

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
    EXPECT_TRUE(complete(circuit)) << circuit;
    EXPECT_TRUE(complete(ruxtest::read_file(dir / "VYRRECOVER.rux")));
    EXPECT_EQ(stamp_of(circuit), stamp_of(ruxtest::read_file(dir / "VYRRECOVER.rux")));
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
    EXPECT_TRUE(complete(ruxtest::read_file(dir / "VYRRECOVER.RUX")));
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
    EXPECT_TRUE(complete(ruxtest::read_file(dir / "VYRRECOVER.RUX")));
}

/* The while_idle example: its idle task prints a rising count once a
 * second while the editor waits, and keeps the editor's wait busy. */
TEST(VyrSignals, TerminationReachesAnEditorServingAnIdleTask) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("idle.RUX", ruxtest::read_file(std::string(RUX_SOURCE_DIR) + "/man/examples/stdr/while_idle.RUX"));
    VyrChild vyr(dir.path(), {"-i", "idle.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    vyrtest::sleep_ms(6000);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(20), 255) << vyr.err();
    EXPECT_TRUE(complete(ruxtest::read_file(dir / "VYRRECOVER.RUX")));
    /* what the task printed before the end is flushed on the way out */
    EXPECT_EQ(vyr.out().rfind("count 1\ncount 2\n", 0), 0u) << vyr.out();
}

} // namespace

namespace {

/* A batch run of the long circuit in dir, terminated once it runs; the
 * child is returned still ending (or ended). */
void terminate_run(const std::string &dir, int kill_after_ms = -1) {
    VyrChild vyr(dir, {"-hide", "-x", "100000000", "-i", "long.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    vyrtest::sleep_ms(100);
    vyr.signal(SIGTERM);
    if (kill_after_ms >= 0) {
        vyrtest::sleep_ms(kill_after_ms);
        vyr.signal(SIGKILL);
    }
    vyr.wait_end();
}

/* The recovery pair in dir: both complete with one stamp. */
void expect_matching_pair(const TempDir &dir) {
    const std::string circuit = ruxtest::read_file(dir / "VYRRECOVER.RUX");
    const std::string data = ruxtest::read_file(dir / "VYRRECOVER.rux");
    EXPECT_TRUE(complete(circuit)) << circuit.substr(circuit.size() > 200 ? circuit.size() - 200 : 0);
    EXPECT_TRUE(complete(data));
    EXPECT_EQ(stamp_of(circuit), stamp_of(data));
}

TEST(VyrRecoveryPair, AMismatchedPairIsRefusedByTheRecoveryStart) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    terminate_run(dir.path());
    expect_matching_pair(dir);
    /* the data of another write beside the circuit */
    std::string data = ruxtest::read_file(dir / "VYRRECOVER.rux");
    data.replace(data.rfind("## pair "), std::string::npos, "## pair 1.000000001 1 1\n");
    dir.write("VYRRECOVER.rux", data);
    const vyrtest::VyrRun r = vyrtest::run_vyr({"-r", "-hide", "-x", "1"}, dir.path(), display());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("were not written together: not loaded"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("steps completed"), std::string::npos) << r.err;
    /* files without stamps, as written before, still load */
    for (const char *name : {"VYRRECOVER.RUX", "VYRRECOVER.rux"}) {
        std::string text = ruxtest::read_file(dir / name);
        text.erase(text.rfind("## pair "));
        dir.write(name, text);
    }
    const vyrtest::VyrRun old = vyrtest::run_vyr({"-r", "-hide", "-x", "1"}, dir.path(), display());
    EXPECT_EQ(old.status, 0) << old.err;
}

TEST(VyrRecoveryPair, AWriteProtectedRecoveryFileIsNotReplaced) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    dir.write("VYRRECOVER.RUX", "old circuit\n");
    dir.write("VYRRECOVER.rux", "old data\n");
    ::chmod((dir / "VYRRECOVER.RUX").c_str(), 0444);
    VyrChild vyr(dir.path(), {"-hide", "-x", "100000000", "-i", "long.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    vyrtest::sleep_ms(100);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(), 255);
    EXPECT_NE(vyr.err().find("\ncannot open recovery file! (check permissions!)\n"), std::string::npos)
        << vyr.err();
    EXPECT_EQ(ruxtest::read_file(dir / "VYRRECOVER.RUX"), "old circuit\n");
    EXPECT_EQ(ruxtest::read_file(dir / "VYRRECOVER.rux"), "old data\n");
}

/* Killed at any moment of the recovery write, the directory holds the old
 * pair or the new one, each matching, and at most the temporary files
 * that the next write removes. */
TEST(VyrRecoveryPair, AKillDuringTheWriteLeavesAMatchingPair) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("long.RUX", long_circuit());
    terminate_run(dir.path());
    expect_matching_pair(dir);
    std::mt19937 random(106);
    std::uniform_int_distribution<int> delay(0, 40);
    for (int k = 0; k < 50 && !::testing::Test::HasFailure(); ++k) {
        SCOPED_TRACE(k);
        terminate_run(dir.path(), delay(random));
        const std::string circuit = ruxtest::read_file(dir / "VYRRECOVER.RUX");
        const std::string data = ruxtest::read_file(dir / "VYRRECOVER.rux");
        EXPECT_TRUE(complete(circuit));
        EXPECT_TRUE(complete(data));
        if (stamp_of(circuit) == stamp_of(data)) continue;
        /* killed between the two renames: the recovery start says so */
        const vyrtest::VyrRun r = vyrtest::run_vyr({"-r", "-hide", "-x", "1"}, dir.path(), display());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("were not written together"), std::string::npos) << r.err;
        terminate_run(dir.path());
    }
    /* a finished write removes what killed writes left behind */
    terminate_run(dir.path());
    EXPECT_EQ(names_beginning(dir.path(), "VYRRECOVER").size(), 2u);
}

TEST(VyrRecoveryPair, AFullDiskKeepsTheOldPairAndEndsWith255) {
    ASSERT_FALSE(display().empty());
    TempDir outer;
    const std::string dir = outer / "disk";
    std::filesystem::create_directory(dir);
    SmallDisk disk(dir);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    std::ofstream(dir + "/long.RUX") << long_circuit();
    std::ofstream(dir + "/VYRRECOVER.RUX") << "old circuit\n";
    std::ofstream(dir + "/VYRRECOVER.rux") << "old data\n";
    /* the run's own output files are made before the disk is filled */
    VyrChild vyr(dir, {"-hide", "-x", "100000000", "-i", "long.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    {
        std::ofstream fill(dir + "/fill", std::ios::binary);
        const std::string block(4096, 'x');
        for (int k = 0; k < 1000 && fill; ++k) fill << block;
    }
    vyrtest::sleep_ms(100);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(), 255) << vyr.err();
    EXPECT_NE(vyr.err().find("cannot open recovery file!"), std::string::npos) << vyr.err();
    EXPECT_EQ(ruxtest::read_file(dir + "/VYRRECOVER.RUX"), "old circuit\n");
    EXPECT_EQ(ruxtest::read_file(dir + "/VYRRECOVER.rux"), "old data\n");
    EXPECT_EQ(names_beginning(dir, "VYRRECOVER").size(), 2u) << "a temporary file was left";
}

} // namespace

namespace {

/* A load that reports a missing folder library asks its question in a
 * modal choice box; a termination while that box waits still ends the
 * editor, with the recovery files of what it holds. */
TEST(VyrSignals, TerminationEndsTheEditorWhileAChoiceBoxWaits) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    std::string circuit = long_circuit();
    circuit.insert(circuit.find("{status"), "{folders}\n  +nosuch  vyr_nosuch_folder.so\n{end}\n");
    dir.write("asks.RUX", circuit);
    VyrChild vyr(dir.path(), {"-i", "asks.RUX"}, display());
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    const std::string xdotool = "DISPLAY=" + display() + " xdotool ";
    bool asked = false;
    for (int i = 0; i < 300 && !asked; ++i) {
        asked = std::system((xdotool + "search --onlyvisible --name '^Choose:$' >/dev/null 2>&1").c_str()) == 0;
        if (!asked) vyrtest::sleep_ms(100);
    }
    ASSERT_TRUE(asked) << vyr.err();
    vyrtest::sleep_ms(500);
    /* the pointer away from every window: nothing but the signal ends the wait */
    std::system((xdotool + "mousemove 1200 1000").c_str());
    vyrtest::sleep_ms(300);
    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(20), 255) << vyr.err();
    EXPECT_NE(vyr.err().find("process has been terminated\n,"), std::string::npos) << vyr.err();
    EXPECT_TRUE(complete(ruxtest::read_file(dir / "VYRRECOVER.RUX")));
    if (!vyr.ended()) vyr.signal(SIGKILL);
}

} // namespace
