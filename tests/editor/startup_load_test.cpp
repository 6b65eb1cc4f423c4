/* The start-up circuit of the vyr program: a saved circuit run hidden for a number of steps, found compressed, built with a dialog variable given on the command line, a circuit that cannot be read or whose script does not translate ending the run with status 1, and the break question on the terminal of a hidden run. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "editor.h"
#include "file_fixtures.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::run_vyr;
using vyrtest::VyrRun;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

std::string loops() {
    return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX");
}

TEST(VyrStartupCircuit, AHiddenRunOfASavedCircuitCompletesItsSteps) {
    TempDir dir;
    dir.write("c.RUX", loops());
    const VyrRun r = run_vyr({"-hide", "-x", "3", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("3 steps completed.\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
}

TEST(VyrStartupCircuit, TheCompressedFileIsFoundByThePlainName) {
    TempDir dir;
    dir.write("c.RUX", loops());
    ASSERT_EQ(std::system(("gzip '" + dir / "c.RUX" + "'").c_str()), 0);
    ASSERT_FALSE(std::filesystem::exists(dir / "c.RUX"));
    const VyrRun r = run_vyr({"-hide", "-x", "2", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 steps completed.\n"), std::string::npos) << r.err;
}

TEST(VyrStartupCircuit, ACircuitThatCannotBeReadEndsBatchCodeAndTestRunsWithStatus1) {
    TempDir dir;
    const std::vector<std::vector<std::string>> runs = {
        {"-hide", "-x", "3", "-i", "nosuch.RUX"},
        {"-gensrc", "out", "-i", "nosuch.RUX"},
        {"-hide", "-test", "results", "-i", "nosuch.RUX"},
    };
    for (const auto &args : runs) {
        SCOPED_TRACE(args[0]);
        const VyrRun r = run_vyr(args, dir.path(), display());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("unable to load circuit \"nosuch.RUX\""), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("steps completed"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.c"));
    EXPECT_NE(ruxtest::read_file(dir / "results").find("- Fatal Circuit Load - nosuch.RUX"),
              std::string::npos);
}

/* A scripted unit whose program has a syntax error: the batch run shows
 * the translation error, runs no steps and ends with status 1. */
TEST(VyrStartupCircuit, AScriptThatDoesNotTranslateEndsTheBatchRunWithStatus1) {
    TempDir dir;
    dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/untranslated_script.RUX"));
    const VyrRun r = run_vyr({"-hide", "-x", "2", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(" unable to translate program of prog_unit:\nfloat x;\nEXEC:\n"
                         "  x = (2 + ;<<<<< syntax error!\n"),
              std::string::npos)
        << r.err;
    /* the warning cites no place of the editor's own sources */
    EXPECT_NE(r.err.find("Warning in line #0 of file \"---\" (in \"prog_unit\"):\n unable to translate"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(".cpp"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unable to load circuit \"c.RUX\"\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ERROR: 1 error(s) found.\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("steps completed"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("unable to execute"), std::string::npos) << "no step ran: " << r.err;
    EXPECT_EQ(r.out.find("x is"), std::string::npos) << r.out;
}

/* A circuit whose top level has one dialog variable (3 when saved) and a
 * scripted unit whose program text prints it through "@0". */
std::string printed_variable() {
    return "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n"
           "VARNAME_DEFS:  \"count\"\n#\n#  USE DIALOG:\n#\n"
           "\" n %1i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H \"\n"
           "#\n#  USE VARIABLES:\n#\n@0    =  3\n------\n\n"
           "BEGIN prog_unit { %400,250 #\nINTERFACE:   {}{}\nLABEL:       show\n------\n"
           "#\n# CREATE WITH:\n#\n@PLEV =  2\n@ZOOM = 00\n"
           "@0    =  \"int n;\"\n         \"EXEC:\"\n         \"  n = @0;\"\n"
           "         \"  printf(\\\"count is %d\\\\n\\\", n);\"\n"
           "@1    =  2\n@3    =  0\n@4    =  2\n@6    =  0\n@7    =  2\n@9    =  0\n@10   =  2\n"
           "@12   =  0\n@13   =  0\n@14   =  0\n@15   =  0\n------\n\n"
           "#\n# CONFIGURE WITH:\n#\n@0    =  \"show\"\n@1    =  0\n@2    =  0\n@3    =  0\n@4    =  0\n"
           "------\nENDOF prog_unit }\n\n##_____END_OF_CIRCUIT_____\n";
}

/* A saved circuit whose scripted unit uses struct parameters of one name in
 * two functions, strdup with an offset and a cast count, a string sum with
 * returned texts, members of struct-array elements as printf arguments and
 * 20,000 statement calls of a void method overload; what it prints is what
 * the same steps print in C. */
TEST(VyrStartupCircuit, AScriptedUnitRunsTheCallFormsOfItsLanguage) {
    TempDir dir;
    dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/call_forms.RUX"));
    const VyrRun r = run_vyr({"-hide", "-x", "1", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "5 6\n[bcd][ab][<one>two]\n1 0 0|5 0 7|9\n3.0 4.0\n") << r.err;
    EXPECT_NE(r.err.find("1 steps completed.\n"), std::string::npos) << r.err;
}

TEST(VyrStartupCircuit, AValueOnTheCommandLineBuildsTheInnerUnitWithIt) {
    TempDir dir;
    dir.write("c.RUX", printed_variable());
    const VyrRun saved = run_vyr({"-hide", "-x", "1", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("count is 3\n"), std::string::npos) << saved.out << saved.err;
    const VyrRun given = run_vyr({"-hide", "-x", "1", "-i", "c.RUX", "@0=7"}, dir.path(), display());
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("count is 7\n"), std::string::npos) << given.out << given.err;
    EXPECT_EQ(given.out.find("count is 3"), std::string::npos) << given.out;
    EXPECT_EQ(given.err.find("illegal"), std::string::npos) << given.err;
}

/* A for_op of nine passes over a container, nested depth times: 9^depth
 * passes of the innermost container, a run longer than any test. */
std::string nested_loop(int depth, const std::string &name) {
    std::string text = "BEGIN container { %200,100 #<A NAME=" + name + "></A>\nINTERFACE:   {}{}\n";
    if (depth > 0)
        text += "#\n# SUBUNITS:\n#\n<A HREF=#f" + name + ">for_op</A>\n<A HREF=#" + name +
                "c>container</A>\n#\n";
    text += "------\n\n#\n# CONFIGURE WITH:\n#\n@0    =  \"" + name + "\"\n------\n";
    if (depth > 0)
        text += "\nBEGIN for_op { %100,100 #<A NAME=f" + name +
                "></A>\nINTERFACE:   {s1}{s1}\nOPERANDS:    1\n------\n#\n# CREATE WITH:\n#\n"
                "@0    =  1\n@1    =  9\n@2    =  1\n------\nENDOF for_op }\n\n" +
                nested_loop(depth - 1, name + "c");
    return text + "ENDOF container }\n";
}

std::string nested_loops(int depth) {
    return "#<HTML><BODY><PRE>\n{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n"
           "#\n# SUBUNITS:\n#\n<A HREF=#c>container</A>\n#\n------\n\n" +
           nested_loop(depth, "c") + "\n##_____END_OF_CIRCUIT_____\n#</PRE></BODY></HTML>\n";
}

/* The vyr program on a terminal of its own: standard input, output and
 * error are the slave side of a pseudo-terminal whose master the test holds. */
class VyrOnTerminal {
public:
    VyrOnTerminal(const std::vector<std::string> &args, const std::string &dir) {
        std::vector<char *> argv{const_cast<char *>(VYR_PROGRAM)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            alarm(120);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("DISPLAY", display().c_str(), 1);
            setenv("HOME", dir.c_str(), 1);
            execv(VYR_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~VyrOnTerminal() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool started() const { return pid_ > 0 && master_ >= 0; }
    void type(const std::string &keys) {
        EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    /* Reads the terminal until its text holds what, or the time is out;
     * carriage returns of the terminal's line ends are dropped. */
    bool read_until(const std::string &what, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (text_.find(what) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!read_some(100)) return text_.find(what) != std::string::npos;
        }
        return true;
    }
    /* The exit status once the program ended within the time; -1 else. */
    int wait_end(int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            read_some(50);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                while (read_some(50)) {
                }
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
        }
        return -1;
    }
    bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
    const std::string &text() const { return text_; }

private:
    /* False once the terminal is closed on the program's side. */
    bool read_some(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t k = 0; k < n; ++k)
            if (buffer[k] != '\r') text_ += buffer[k];
        return true;
    }
    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;
    std::string text_;
};

/* A status file whose preferences allow the user to break loops. */
class TerminalBreak : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        const char *formats[5] = {gpcPrefs, pcQueryLoadWdwFmt, pcQuerySaveWdwFmt, pcQueryCodeWdwFmt,
                                  pcQueryPrintWdwFmt};
        unitptr u[5];
        for (int k = 0; k < 5; ++k) {
            u[k] = input_window(0, "Enter: 10 10 300 100", formats[k], ROOT);
            ASSERT_NE(u[k], nullptr);
        }
        *static_cast<float *>(get_adr(u[0]->out[0]->p[14])) = 1; /* user interrupts in loops */
        ASSERT_EQ(SaveStatus((dir_ / ".vyr_exitstatus").c_str(), u[0], u[1], u[2], u[3], u[4]), 0);
        for (unitptr d : u) remove_unit(d);
    }
    TempDir dir_;
};

constexpr const char *kQuestion = "\n********************************************\n"
                                  " Break execution & return to command level? \n"
                                  "      (after 0 of 0 steps)  \n"
                                  "********************************************\n"
                                  "(enter 'y' or 'n' to continue) --> ";

TEST_F(TerminalBreak, EscapeAsksOnTheTerminalAndOnlyYesEndsTheLoop) {
    dir_.write("c.RUX", nested_loops(9));
    VyrOnTerminal vyr({"-hide", "-x", "1", "-i", "c.RUX"}, dir_.path());
    ASSERT_TRUE(vyr.started());
    std::this_thread::sleep_for(std::chrono::seconds(2)); /* loaded and looping */
    if (!vyr.running()) {
        vyr.read_until("\x01", 1);
        FAIL() << "ended before the break: " << vyr.text();
    }
    vyr.type("\x1b");
    ASSERT_TRUE(vyr.read_until(kQuestion)) << vyr.text();
    /* Keys other than y, Y, n and N are passed over without an echo. */
    vyr.type("xq\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(vyr.text().substr(vyr.text().rfind("--> ")), "--> ");
    vyr.type("N");
    ASSERT_TRUE(vyr.read_until(std::string(kQuestion) + "N\n")) << vyr.text();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(vyr.running()) << "No goes on with the loop";

    const size_t asked = vyr.text().size();
    vyr.type("\x1b");
    ASSERT_TRUE(vyr.read_until(std::string(kQuestion) + "N\n" + kQuestion)) << vyr.text();
    vyr.type("zy");
    EXPECT_EQ(vyr.wait_end(), 0) << vyr.text();
    const std::string after = vyr.text().substr(asked);
    EXPECT_NE(after.find("--> y\n"), std::string::npos) << after;
    EXPECT_NE(after.find("1 steps completed.\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("--> z"), std::string::npos) << after;
}

} // namespace
