/* The input FIFO: which names designate one, which FIFOs the editor refuses, and a running editor driven through one with commands, circuits and data. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "editor.h"
#include "file_fixtures.h"
#include "vyr_child.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::VyrChild;

// Both tests that start an editor first assert that this name is not empty. It is passed to the
// editor and also pasted unquoted into the shell commands of EditorWindows.
std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

// As the table shows, leading blanks are skipped, then the part after the last slash must begin
// with a colon and hold at least one more character. "/x/:f" leaves ":f" and counts, "dir/:"
// leaves a bare colon and does not, and in "x/a:b" the colon comes too late.
TEST(FifoInput, NamesWhoseLastComponentBeginsWithAColonDesignateAFifo) {
    const struct {
        const char *name;
        int fifo;
    } cases[] = {
        {":a", 1}, {":", 0}, {"a:b", 0}, {"/x/:f", 1}, {"  :ab", 1}, {"x/a:b", 0},
        {"", 0},   {"  :", 0}, {"dir/:", 1}, {":netscape", 1},
    };
    for (const auto &c : cases) EXPECT_EQ(IndicatesFifoInput(c.name), c.fifo) << '"' << c.name << '"';
}

TEST(FifoInput, AFifoThatIsMissingOrOpenToOthersEndsTheStartWithStatus1) {
    ASSERT_FALSE(display().empty());
    const struct {
        const char *what;
        mode_t mode; /* 0: no FIFO at all */
        bool plain_file;
    } cases[] = {
        {"missing", 0, false},
        {"group-writable", 0620, false},
        {"writable by others", 0602, false},
        {"a plain file", 0600, true},
    };
    // Each case gets a directory of its own, so a ":in" made for one case cannot be found by the
    // next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / ":in";
        if (c.plain_file) {
            // This branch is taken before the mode is looked at, so the 0600 in the plain file's
            // row is not applied by the test.
            dir.write(":in", "@HIDE\n");
        } else if (c.mode) {
            // mkfifo masks its mode with the umask: under 022 a requested 0620 would come out as
            // 0600 and the case would test nothing. chmod ignores the umask and sets the exact
            // bits.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        }
        const vyrtest::VyrRun r = vyrtest::run_vyr({"-hide", "-i", "./:in"}, dir.path(), display());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("failed to make fileptr for Fifo \"./:in\"!\n"), std::string::npos) << r.err;
    }
}

/* One write into the FIFO, as a driving program makes it. */
void write_fifo(const std::string &path, const std::string &text) {
    // Opening a FIFO for writing blocks until some process has it open for reading, so this waits
    // for the editor if need be. A failed ASSERT leaves only this function, and the calling test
    // goes on.
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Every call opens, writes and closes, so the reader meets an end of file after each text once
    // no other writer is left.
    close(fd);
}

// Looks at the editor from outside, through xdotool run in a shell. It keeps no state, so each
// call sees the windows as they are at that moment. Names are regular expressions placed between
// single quotes and must not contain one.
class EditorWindows {
public:
    // xdotool prints one window id per line, so the number of newlines is the number of windows.
    // No match gives 0, and -1 means that the shell could not be started.
    int visible(const std::string &name) const {
        const std::string command = "DISPLAY=" + display() + " xdotool search --onlyvisible --name '" +
                                    name + "' 2>/dev/null";
        FILE *p = popen(command.c_str(), "r");
        if (!p) return -1;
        int n = 0;
        for (int c; (c = std::fgetc(p)) != EOF;) n += c == '\n';
        pclose(p);
        return n;
    }
    // Waits for exactly this count, not for at least as many, so a count of 0 waits for windows to
    // go away. The default of 30 seconds makes 300 tries with 100 ms between them, plus the time
    // xdotool itself takes.
    bool wait_visible(int count, const std::string &name, int seconds = 30) const {
        for (int i = 0; i < seconds * 10; ++i) {
            if (visible(name) == count) return true;
            vyrtest::sleep_ms(100);
        }
        return false;
    }
    // %@ stands for all windows the search found, so several matches give several lines. The
    // result is empty if nothing matches, which lets callers poll it with find().
    std::string title_of(const std::string &name) const {
        const std::string command = "DISPLAY=" + display() + " xdotool search --onlyvisible --name '" +
                                    name + "' getwindowname %@ 2>/dev/null";
        FILE *p = popen(command.c_str(), "r");
        std::string out;
        for (int c; p && (c = std::fgetc(p)) != EOF;) out += static_cast<char>(c);
        if (p) pclose(p);
        return out;
    }
    // Returns when the command has ended, but drops its status. Callers check the effect on the
    // editor instead.
    void xdotool(const std::string &args) const {
        std::system(("DISPLAY=" + display() + " xdotool " + args + " >/dev/null 2>&1").c_str());
    }
};

/* The loops circuit and a data section for it whose first for_op reads 9. */
std::string loops_circuit() { return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX"); }
std::string loops_data() {
    std::string block = "##_____BGN_OF_RUXDATA_____\n\n\n";
    // Writes one unit record. With a value it is a unit with one input field and inner is ignored;
    // with a null value it has no fields and inner is placed before its end line.
    auto unit = [](const std::string &name, int id, const char *value, const std::string &inner) {
        std::string t = "!BeginOfUnit: " + name + "#" + std::to_string(id) + " {\n\nFormat=RUX5 Flags: 0\n\n";
        if (value)
            t += std::string("1 ifields of dim: s1\nvalues:\ninp_0:\n     ") + value +
                 " \n1 ofields of dim: s1\n";
        else
            t += "0 ifields\n\n0 ofields\n\n" + inner;
        return t + "#EndOfUnit:" + name + "#" + std::to_string(id) + "}DoNotEdit!#\n\n";
    };
    block += unit("for_op", 1, "9.00000000e+00", "");
    // The inner records are built first and end up between the begin and end lines of container 2:
    // for_op 3 with the value 2, then the empty container 4.
    block += unit("CONTAINER", 2, nullptr,
                  unit("for_op", 3, "2.00000000e+00", "") + unit("CONTAINER", 4, nullptr, ""));
    return block + "##_____END_OF_RUXFILE_____\n";
}

// One editor lives through the whole test, so each step starts from the window and circuit state
// the previous one left.
TEST(FifoInput, ARunningEditorTakesCommandsCircuitsAndDataFromItsFifo) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    const std::string fifo = dir / ":in";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    VyrChild vyr(dir.path(), {"-i", "./:in"}, display());
    EditorWindows x;
    ASSERT_TRUE(vyr.wait_catching(SIGQUIT));
    ASSERT_TRUE(x.wait_visible(4, "^(VYR|stdr )")) << vyr.err();

    /* a line that is not whole "@HIDE" is no command; an unknown one is said */
    write_fifo(fifo, "@FOO\n x@HIDE\n@HIDEME\n");
    EXPECT_TRUE(vyr.wait_err("main 3467: unrecognized command: \"@FOO\"\n", 20)) << vyr.err();
    // That nothing happens cannot be polled for. The pause gives the editor time to act wrongly on
    // the other two lines before the windows are counted.
    vyrtest::sleep_ms(800);
    EXPECT_EQ(x.visible("^(VYR|stdr )"), 4);
    EXPECT_EQ(vyr.err().find("@HIDEME"), std::string::npos) << "discarded with the text of kind 0";

    write_fifo(fifo, "@HIDE\n");
    EXPECT_TRUE(x.wait_visible(1, "^VYR")) << "only the menu stays";
    /* two commands in one write: both in one turn, the windows come back */
    write_fifo(fifo, "@HIDE\n@UNHIDE\n@FOO2\n");
    // "@FOO2" is the last line of the write, so its message shows that the lines before it have
    // been read.
    EXPECT_TRUE(vyr.wait_err("\"@FOO2\"", 20));
    EXPECT_TRUE(x.wait_visible(4, "^(VYR|stdr )"));

    /* a circuit into the empty editor loads without a question, with its data */
    write_fifo(fifo, loops_circuit() + loops_data());
    bool loaded = false;
    for (int i = 0; i < 100 && !loaded; ++i) {
        loaded = x.title_of("^VYR #0").find("[from FIFO]") != std::string::npos;
        if (!loaded) vyrtest::sleep_ms(100);
    }
    EXPECT_TRUE(loaded) << x.title_of("^VYR");
    EXPECT_EQ(x.visible("^Choose"), 0);

    /* a second circuit asks first; No keeps the circuit and drains the
     * pipe to the end marker, so that a command after it is still read */
    write_fifo(fifo, loops_circuit() + "##_____END_OF_RUXFILE_____\n");
    ASSERT_TRUE(x.wait_visible(1, "^Choose", 30)) << vyr.err();
    // The -1 values survive if xdotool prints nothing, and the assertions below then stop the test
    // before it clicks at a meaningless place.
    int cx = -1, cy = -1, ch = -1;
    {
        const std::string command = "DISPLAY=" + display() +
                                    " xdotool search --onlyvisible --name '^Choose' getwindowgeometry %@";
        FILE *p = popen(command.c_str(), "r");
        char line[200];
        int cw = -1;
        while (p && std::fgets(line, sizeof line, p)) {
            // Each line is tried against both patterns; one that does not match leaves the
            // variables untouched.
            std::sscanf(line, "  Position: %d,%d", &cx, &cy);
            std::sscanf(line, "  Geometry: %dx%d", &cw, &ch);
        }
        if (p) pclose(p);
    }
    ASSERT_GE(cx, 0);
    // The click goes 15 pixels right of the left edge and 16 above the bottom, so the box must be
    // higher than that. A box at 200,100 that is 120 high is clicked at 215,204.
    ASSERT_GT(ch, 16);
    /* Cancel, the first button of the box's last row */
    x.xdotool("mousemove " + std::to_string(cx + 15) + " " + std::to_string(cy + ch - 16) +
              " sleep 0.3 click 1");
    EXPECT_TRUE(x.wait_visible(0, "^Choose", 20));
    write_fifo(fifo, "@FOO3\n");
    EXPECT_TRUE(vyr.wait_err("\"@FOO3\"", 20)) << vyr.err();

    vyr.signal(SIGTERM);
    EXPECT_EQ(vyr.wait_end(30), 255) << vyr.err();
    // The 9 was sent only with the first circuit's data, so finding it here shows that the data
    // was loaded and that the refused second circuit did not replace it.
    const std::string data = ruxtest::read_file(dir / "VYRRECOVER.rux");
    EXPECT_NE(data.find("inp_0:\n     9.00000000e+00"), std::string::npos) << data;
    EXPECT_NE(ruxtest::read_file(dir / "VYRRECOVER.RUX").find("BEGIN for_op"), std::string::npos);
}

} // namespace
