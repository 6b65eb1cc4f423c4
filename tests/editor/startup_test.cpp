/* The vyr program's start-up: help and values texts, the init file, exit statuses, batch runs with and without a display, test mode and code generation. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::run_vyr;
using vyrtest::VyrRun;

// Names the X server for runs that have to reach one. The option and init-file tests pass an empty
// string instead, so they also show that those paths end without a server.
std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

// The column rule can be checked by counting. In the -CircuitScaleX line a space, the 14-character
// flag and 7 spaces fill 22 columns, so the letter f stands in column 23. The mark > of "@3=" and
// "-@" takes column 22 and leaves the s in 23.
TEST(VyrOptions, HelpListsEveryOptionWithItsValueLetterInColumn23) {
    TempDir dir;
    const VyrRun r = run_vyr({"-h"}, dir.path(), "");
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the very start, so nothing may be
    // printed before this heading.
    EXPECT_EQ(r.err.rfind("Options are:\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\n -x                   d  execute specified nr of steps and exit\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("\n -a                      if given together with -x, exec & adapt\n"),
              std::string::npos);
    EXPECT_NE(
        r.err.find("\n -CircuitScaleX       f  horizontal scale factor for circuit diagram\n"),
        std::string::npos);
    EXPECT_NE(r.err.find("\n @3=                 >s  generic cmd line var 3\n"), std::string::npos);
    EXPECT_NE(r.err.find("\n -@                  >s  init file to set option values\n"),
              std::string::npos);
    const std::string closing =
        "(f=float d=int s=string c=char indicate values,\n > don't leave "
        "space between flag and this value)\n";
    // Comparing the tail of the text means that nothing may follow the closing note.
    EXPECT_EQ(r.err.substr(r.err.size() - closing.size()), closing);
    EXPECT_EQ(r.out, "");
}

// The report replaces the run: -x 5 is given with no display, yet the status is 0. The values go
// to standard output and the option list to standard error, so each is looked for in its own
// stream.
TEST(VyrOptions, ValuesReportShowsEachOptionsFinalValue) {
    TempDir dir;
    const VyrRun r = run_vyr({"-H", "-x", "5", "-a", "-CircuitScaleX", "2"}, dir.path(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("\nValues are:\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n -x                   5       \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n -a                   TRUE\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n -r                   FALSE\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n -CircuitScaleX       2.000   \n"), std::string::npos);
    EXPECT_NE(r.out.find("\n -TextColor           black\n"), std::string::npos);
    // Without a -@ word the report shows the default init file with its full path. The test writes
    // no such file and the run still succeeds, while a file named with -@ has to exist.
    EXPECT_NE(r.out.find("\n -@     " + dir.path() + "/.vyr\n\n"), std::string::npos);
    EXPECT_NE(r.err.find("Options are:\n"), std::string::npos);
}

// An unknown word only draws a warning; the version report still follows and the status stays 0.
TEST(VyrOptions, VersionReportFollowsTheUnrecognisedWordWarning) {
    TempDir dir;
    const VyrRun r = run_vyr({"-V", "-bogus"}, dir.path(), "");
    EXPECT_EQ(r.status, 0);
    const size_t warning =
        r.err.find("\a: Warning - unrecognized command line arguments:\n   -bogus\n");
    const size_t versions = r.err.find("VERSIONS:\n");
    // Both positions must be real before they are compared: npos is the largest size_t, so an
    // absent version report would otherwise pass as coming after the warning.
    ASSERT_NE(warning, std::string::npos) << r.err;
    ASSERT_NE(versions, std::string::npos);
    EXPECT_LT(warning, versions);
    EXPECT_NE(r.err.find("VERSIONS:\nvyr "), std::string::npos);
}

TEST(VyrOptions, ManualPageGoesToTheViewerTheSettingNames) {
    TempDir dir;
    const std::string viewer =
        dir.write("viewer", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args\"\n");
    // The script has to be executable by its owner, or the first run could not start it.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    VyrRun r = run_vyr({"-m", "-HtmlManPage", "/doc/a;b.html"}, dir.path(), "",
                       {"VYR_HTML_VIEWER=" + viewer});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ruxtest::read_file(viewer + ".args"), "-home|/doc/a;b.html|");
    // An empty setting counts as no viewer and is reported as such; the next run names a program
    // that does not exist. Both end with status 1.
    r = run_vyr({"-m"}, dir.path(), "", {"VYR_HTML_VIEWER="});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no HTML viewer set"), std::string::npos) << r.err;
    r = run_vyr({"-m"}, dir.path(), "", {"VYR_HTML_VIEWER=" + dir / "missing"});
    EXPECT_EQ(r.status, 1);
}

TEST(VyrInitFile, WordsUpToEndAreOptionsAndTheCommandLineWins) {
    TempDir dir;
    // Three values compete for -x. The 9 stands in a comment that runs to the end of its line and
    // the 7 stands after END, so 5 remains, and -hide after the comment still counts.
    dir.write("init", "-x\n5\n# a comment -x 9\n-hide\nEND\n-x 7\n");
    VyrRun r = run_vyr({"-@init", "-H"}, dir.path(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n -x                   5       \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n -hide                TRUE\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n -@     init\n"), std::string::npos);
    // The command line replaces only the option it names: -x becomes 2 while -hide keeps its value
    // from the file.
    r = run_vyr({"-@init", "-H", "-x", "2"}, dir.path(), "");
    EXPECT_NE(r.out.find("\n -x                   2       \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n -hide                TRUE\n"), std::string::npos);
    EXPECT_EQ(r.err.find("unrecognized"), std::string::npos) << r.err;
}

TEST(VyrInitFile, ANamedInitFileThatCannotBeOpenedEndsWithStatus3) {
    TempDir dir;
    const VyrRun r = run_vyr({"-@nosuch", "-x", "3"}, dir.path(), "");
    EXPECT_EQ(r.status, 3);
    // The whole error text is compared, so this message is all that may be printed. It shows the
    // relative name completed with the directory of the run.
    EXPECT_EQ(r.err, "Error: Unable to open init file " + dir.path() + "/nosuch\n");
}

// The file holds 2 + 2 * 124 = 250 words, one of them 300 characters long. Of the 124 values given
// for -x, 0 to 123, the report must show 0, so the first one given counts.
TEST(VyrInitFile, LongWordsAndManyWordsKeepTheirWholeText) {
    TempDir dir;
    const std::string long_name(300, 'c');
    std::string words = "-i " + long_name + "\n";
    for (int k = 0; k < 124; ++k) words += "-x " + std::to_string(k) + "\n";
    dir.write("init", words);
    const VyrRun r = run_vyr({"-@init", "-H", "-test", std::string(250, 't')}, dir.path(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n -i                   " + long_name + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n -x                   0       \n"), std::string::npos);
    EXPECT_NE(r.out.find("\n -test                " + std::string(250, 't') + "\n"),
              std::string::npos);
}

/* Counts the windows that were mapped on the server while body ran. */
template <typename F>
int windows_mapped_during(F body) {
    Display *d = XOpenDisplay(display().c_str());
    // With no connection body is not run, and -1 makes a comparison with 0 fail instead of passing
    // as a run without windows.
    if (!d) return -1;
    // On the root window this mask reports changes to its direct children, which is where
    // top-level windows appear.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    // The round trip makes sure that the server knows the selection before body starts; True also
    // discards events already queued.
    XSync(d, True);
    body();
    // A second round trip brings in the events caused while body ran. False keeps them in the
    // queue, where the loop below counts them without blocking.
    XSync(d, False);
    int mapped = 0;
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        // The mask also delivers other events, such as creation and destruction. A hidden run may
        // create windows, so only mapping counts.
        if (ev.type == MapNotify) ++mapped;
    }
    XCloseDisplay(d);
    return mapped;
}

TEST(VyrBatch, HiddenRunOfThreeStepsMapsNoWindow) {
    TempDir dir;
    VyrRun r;
    const int mapped = windows_mapped_during([&] {
        r = run_vyr({"-hide", "-x", "3"}, dir.path(), display());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("3 steps completed.\n"), std::string::npos) << r.err;
    EXPECT_EQ(mapped, 0);
}

// The step count and -hide both come from the file; a count of 7 would mean that words after END
// were read.
TEST(VyrBatch, InitFileStepsRunHidden) {
    TempDir dir;
    dir.write("init", "-x 5\n# hidden\n-hide\nEND\n-x 7\n");
    VyrRun r;
    const int mapped =
        windows_mapped_during([&] { r = run_vyr({"-@init"}, dir.path(), display()); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("5 steps completed.\n"), std::string::npos) << r.err;
    EXPECT_EQ(mapped, 0);
}

// An -x with no number after it gives a count of 0, and the run still ends normally.
TEST(VyrBatch, BareLastXRemakesInsteadOfRunning) {
    TempDir dir;
    const VyrRun r = run_vyr({"-hide", "-x"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("0 steps completed.\n"), std::string::npos) << r.err;
}

TEST(VyrBatch, WithoutADisplayTheRunStopsWithTheDisplayError) {
    TempDir dir;
    const VyrRun r = run_vyr({"-hide", "-x", "3"}, dir.path(), "");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("rux_init_X11: can't open display!\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("steps completed"), std::string::npos);
}

TEST(VyrBatch, TestModeWritesItsSummaryLineAndMapsNoWindow) {
    TempDir dir;
    // The earlier line must survive, which shows that test mode appends to its output file. No
    // circuit is named, so the new line ends after its dashes and a space.
    dir.write("out", "- Ok ----------------- earlier\n");
    VyrRun r;
    const int mapped = windows_mapped_during([&] {
        r = run_vyr({"-hide", "-test", "out"}, dir.path(), display());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mapped, 0);
    EXPECT_EQ(ruxtest::read_file(dir / "out"),
              "- Ok ----------------- earlier\n- Ok ----------------- \n");
}

/* The pi demonstration prints a line per step; a run of it cut before its
 * wire or of garbage prints nothing, names the file and what is wrong, and
 * fails; test mode counts the same errors into its line and fails too. */
TEST(VyrBatch, ACutOrGarbledCircuitFileFailsTheRunAndRunsNoStep) {
    TempDir dir;
    const std::string pi = ruxtest::read_file(std::string(RUX_DEMO_DIR) + "/pi.RUX");
    dir.write("pi.RUX", pi);
    // The cut drops everything from the first wire on, including the end marker. Were "\nWIRE" not
    // found, substr would copy the whole file and the cut case would fail.
    dir.write("cut.RUX", pi.substr(0, pi.find("\nWIRE")));
    dir.write("garbage.RUX", "garbage\x01\x02 not a circuit\n");
    const struct {
        const char *file;
        int status;
        const char *said;    /* on standard error */
        const char *summary; /* the test mode line */
    } cases[] = {
        {"pi.RUX", 0, "2 steps completed.\n", "- Ok ----------------- pi.RUX\n"},
        {"cut.RUX", 1,
         "load: circuit file \"cut.RUX\" is incomplete: it ends before its end marker \"##_____END_OF_CIRCUIT_____\"\n",
         "- Errors:  1 --------- cut.RUX\n"},
        {"garbage.RUX", 1, "unable to load circuit \"garbage.RUX\"\n", "- Errors:  3 [+  1 W]- garbage.RUX\n"},
    };
    for (const auto &c : cases) {
        const VyrRun r = run_vyr({"-hide", "-x", "2", "-i", c.file}, dir.path(), display());
        EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.file << "\n" << r.err;
        if (c.status == 0) {
            // Two steps give two strips, which proves that the intact circuit really computes. Its
            // test mode line is checked after the loop.
            EXPECT_NE(r.out.find("2 strips: pi is about 3.100000"), std::string::npos) << r.out;
            continue;
        }
        // The circuit prints at every step, so empty output shows that none ran.
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_EQ(r.err.find("steps completed"), std::string::npos) << c.file;
        EXPECT_NE(r.err.find("error(s) found."), std::string::npos) << c.file << "\n" << r.err;

        // Test mode appends, and the comparison below takes the whole file, so each case needs to
        // start without the previous line.
        std::filesystem::remove(dir / "out");
        const VyrRun t = run_vyr({"-hide", "-test", "out", "-i", c.file}, dir.path(), display());
        EXPECT_EQ(t.status, 1) << c.file << "\n" << t.err;
        EXPECT_NE(t.err.find(c.said), std::string::npos) << c.file << "\n" << t.err;
        EXPECT_EQ(ruxtest::read_file(dir / "out"), c.summary) << c.file;
    }
    std::filesystem::remove(dir / "out");
    const VyrRun t = run_vyr({"-hide", "-test", "out", "-i", "pi.RUX"}, dir.path(), display());
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(ruxtest::read_file(dir / "out"), "- Ok ----------------- pi.RUX\n");
}

/* A unit kind that no folder knows is replaced by a dummy with a warning:
 * test mode counts the warnings of the load and of both remakes into its
 * line and still succeeds. */
TEST(VyrBatch, TestModeCountsWarningsToItsEnd) {
    TempDir dir;
    dir.write("c.RUX",
              "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n"
              "\nBEGIN nosuchkind { %100,250 #\nINTERFACE:   {s1}{s1}\n------\n#\n# CREATE WITH:\n#\n@0 = 1\n"
              "------\nENDOF nosuchkind }\n\n##_____END_OF_CIRCUIT_____\n");
    const VyrRun r = run_vyr({"-hide", "-test", "out", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("\"nosuchkind\""), std::string::npos) << "said on standard error\n" << r.err;
    // One warning from the load and one from each of the two remakes make 3.
    EXPECT_EQ(ruxtest::read_file(dir / "out"), "- Warnings:  3 ------- c.RUX\n");
}

TEST(VyrBatch, TestOutputThatCannotBeWrittenEndsWithStatus1) {
    TempDir dir;
    const VyrRun r = run_vyr({"-hide", "-test", "no/such/dir/out"}, dir.path(), display());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot write test output file \"no/such/dir/out\"\n"), std::string::npos);
}

TEST(VyrBatch, GensrcWritesSourceAndMakefileAndEnds) {
    TempDir dir;
    // The build directory serves as installation directory here. No step count is given: writing
    // the code ends the run by itself.
    const VyrRun r = run_vyr({"-gensrc", "out"}, dir.path(), display(), {"VYRHOME=" RUX_BUILD_DIR});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "out.c"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out.mak"));
}

/* The installation directory that generated programs are built against:
 * the build directory for the editor of the build tree when neither
 * VYRHOME nor -VyrHome names one, else the one they name, -VyrHome first
 * with a warning when they differ. */
TEST(VyrBatch, GensrcBuildsAgainstTheInstallationDirectory) {
    const std::string build = RUX_BUILD_DIR;
    /* two homes that hold the build's templates */
    TempDir a, b;
    // Linking the templates lets generation succeed from either home while the two paths stay
    // different, so the makefile shows which one was chosen.
    for (const TempDir *home : {&a, &b})
        std::filesystem::create_directory_symlink(build + "/vyrsrc", home->path() + "/vyrsrc");
    const std::string home_a = a.path(), home_b = b.path();
    // An entry "VYRHOME" without an equals sign stands for no directory named by the environment.
    // An empty -VyrHome counts as not given, and the slash after home_a must not reach the
    // makefile.
    const struct {
        std::vector<std::string> args, env;
        std::string home;
        bool warned;
    } cases[] = {
        {{}, {"VYRHOME"}, build, false},
        {{"-VyrHome", ""}, {"VYRHOME"}, build, false},
        {{}, {"VYRHOME=" + home_a + "/"}, home_a, false},
        {{"-VyrHome", home_b}, {"VYRHOME"}, home_b, false},
        {{"-VyrHome", home_b}, {"VYRHOME=" + home_a}, home_b, true},
    };
    const std::string warning = "Warning: -VyrHome=\"" + home_b + "\" differs from $VYRHOME=\"" +
                                home_a + "\"\n   [value of $VYRHOME ignored]\n";
    for (const auto &c : cases) {
        TempDir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-gensrc", "out"});
        const VyrRun r = run_vyr(args, dir.path(), display(), c.env);
        // The args of a case are either empty or the flag with its value, so index 1 is valid
        // whenever they are not empty.
        const std::string named = c.env[0] + (c.args.empty() ? "" : " -VyrHome " + c.args[1]);
        EXPECT_EQ(r.status, 0) << named << r.err;
        EXPECT_NE(ruxtest::read_file(dir / "out.mak").find("\n  RUX    = " + c.home + "/o.$(ARCH)\n"),
                  std::string::npos)
            << named;
        // Comparing the two truth values also requires the warning to be absent in the four cases
        // that do not expect it.
        EXPECT_EQ(r.err.find(warning) != std::string::npos, c.warned) << named << r.err;
    }
}

TEST(VyrStatusFile, AStatusFileOfAnotherLayoutEndsWithTheMismatchBanner) {
    TempDir dir;
    // The first line looks like the start of a saved dialog, but what follows does not fit, so the
    // run has to stop with status 3 before its one step.
    dir.write(".vyr_exitstatus", "!BeginOfUnit: input_window {\nnot a dialog section\n");
    const VyrRun r = run_vyr({"-hide", "-x", "1"}, dir.path(), display());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("\a************** Version mismatch! ****************\n"
                         " remove old .vyr_exitstatus file and start again!\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("steps completed"), std::string::npos);
}

} // namespace
