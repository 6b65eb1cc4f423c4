/* Tests of the package "file" through scripts: file ids, formatted input and output, FIFOs fed by a second thread, and the unit's files closed on release. */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <atomic>
#include <utility>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "file_fixtures.h"

namespace {

class FilePackage : public comptest::ProgramTest {
protected:
    /* Compiles and runs source after the import, with $D replaced by the
     * scratch directory; false when it did not compile. */
    bool run(const std::string &body) {
        std::string source = "#import file\n" + body;
        // The search restarts at the front after each replacement, so the loop ends only if the
        // scratch path does not itself contain $D.
        for (size_t at = source.find("$D"); at != std::string::npos; at = source.find("$D"))
            source.replace(at, 2, dir.path());
        // Stops before running anything; error_text() then tells the caller why.
        if (!compile(source.c_str())) return false;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return true;
    }
    /* The characters of a text variable up to its first 0. */
    std::string text(const char *name) const {
        // The name is resolved to a static's index, and dimension and data are read through their
        // current locations, so a variable resized by the script is read at its new size.
        const int v = var(name);
        const int n = *prog->statics->dim_loc[v];
        const void *data = *prog->statics->adr_loc[v];
        std::string out;
        const bool bytes = (prog->statics->type[v] & VAR_BYTES) != 0;
        for (int i = 0; i < n; ++i) {
            // Text may be held as bytes or as one float for each character. Reading with the wrong
            // element type would give garbage, so the type flag decides.
            const int c = bytes ? static_cast<const signed char *>(data)[i]
                                : static_cast<int>(static_cast<const float *>(data)[i]);
            // A text that fills its variable has no 0, and then the dimension ends the loop.
            if (c == 0) break;
            out += static_cast<char>(c);
        }
        return out;
    }
    // Reads the data as floats without checking i, so it suits float arrays and indices within
    // their dimension.
    float element(const char *name, int i) const { return (*prog->statics->adr_loc[var(name)])[i]; }
    // A null pointer cannot become a std::string, so an unset type reads as "".
    std::string errtype() const { return rux_prog_errtype() ? rux_prog_errtype() : ""; }
    std::string errtext() const { return rux_prog_errtext() ? rux_prog_errtext() : ""; }
    // The fixture is built anew for each test, so files persist between several runs within a test
    // but are not shared with other tests.
    ruxtest::TempDir dir;
};

// fopen and fifo draw ids from one sequence. Closing g, and the call fclose(2), must leave f
// writable; an unknown id gives -1 and a failed open gives 0, each with a message.
TEST_F(FilePackage, IdsCountFromFourAndCloseOnlyTheirOwnFile) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(
        run("float f, g, e, r, c; f = fopen(\"$D/a\", \"w\"); g = fifo(\"$D/p\", \"r\");"
            "fclose(g); r = fputs(\"kept\", f); fclose(2); c = fgetc(9);"
            "e = fopen(\"$D/none/b\", \"r\"); fclose(f);"))
        << error_text();
    // The capture is ended before the checks, so that their own output is not swallowed.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(prog->status, 0) << errtext();
    // Ids go on counting through the process, so exactly 4 can be expected only when this is the
    // sole test to run.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        EXPECT_EQ(value("f"), 4) << "the first file of the process";
    }
    EXPECT_GE(value("f"), 4);
    EXPECT_EQ(value("g"), value("f") + 1);
    EXPECT_GE(value("r"), 0) << "the file stayed open after the FIFO closed";
    EXPECT_EQ(value("c"), -1);
    EXPECT_EQ(value("e"), 0);
    EXPECT_NE(err.find("RUX file.so:  cannot find file #9\n"), std::string::npos) << err;
    EXPECT_NE(err.find("unable to open file \"" + dir.path() + "/none/b\", mode = \"r\""),
              std::string::npos)
        << err;
    // Read after the script's fclose(f), when the buffered text has reached the file.
    EXPECT_EQ(ruxtest::read_file(dir / "a"), "kept");
}

// Arguments are converted to what each directive takes: 3.7 prints as 3 with %d, and directives
// without an argument print 0. The last argument of fprintf_vec sets the line breaks: 3 breaks
// after three elements and at the end, 0 adds none, and -1 puts one at the end.
TEST_F(FilePackage, PrintedDirectivesAreRebuiltWithTheirOwnTypes) {
    const struct {
        const char *call;
        const char *out;
    } cases[] = {
        {"fprintf(f, \"%d %5.2f\", 3.7, 2)", "3  2.00"},
        {"fprintf(f, \"%ld\", 7)", "7"},
        {"fprintf(f, \"%d,%d,%g\", 5)", "5,0,0"},
        {"fprintf(f, \"%s|%-4s|\", \"ab\", \"c\")", "ab|c   |"},
        {"fprintf(f, \"100%% %x %o %c\", 255, 8, 65)", "100% ff 10 A"},
        {"fprintf(f, \"%*d\", 4)", "4"},
        {"fprintf(f, \"%hhd %Lf %qd\", 1, 2, 3)", "1 2.000000 3"},
        {"fprintf(f, \"plain\")", "plain"},
        {"fprintf_vec(f, \"%g\", v, 3)", "1 2 3\n4 5\n"},
        {"fprintf_vec(f, \"<%g>\", v, 0)", "<1><2><3><4><5>"},
        {"fprintf_vec(f, \"%.1f\", v, -1)", "1.02.03.04.05.0\n"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        // Opening with "w" empties the file, so each case sees just its own output.
        const std::string body = std::string(
                                     "float f, r; float v[] = {1, 2, 3, 4, 5};"
                                     "f = fopen(\"$D/o\", \"w\"); r = ") +
                                 c.call + "; fclose(f);";
        ASSERT_TRUE(run(body)) << c.call << ": " << error_text();
        // Ends the capture and drops its text; a new capture cannot start while one is active.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(prog->status, 0) << c.call << ": " << errtext();
        EXPECT_EQ(ruxtest::read_file(dir / "o"), c.out) << c.call;
    }
}

// %n would store through a pointer instead of printing, so fprintf answers -1 with a message and
// the script goes on. A wrong fprintf_vec format is harsher: it raises an error that ends the run.
TEST_F(FilePackage, UnsafeOrUnsupportedOutputDirectivesAreRefused) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(
        run("float f, r, s; f = fopen(\"$D/o\", \"w\"); r = fprintf(f, \"a%n\", 1);"
            "s = fprintf(f, \"%p\", 0); fclose(f);"))
        << error_text();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(value("r"), -1);
    EXPECT_NE(err.find("RUX file.so:  fprintf(): .. %n <<< error or unsupported fmt char!"),
              std::string::npos)
        << err;
    // The printed form of a pointer varies between platforms, so only a positive count is checked.
    EXPECT_GT(value("s"), 0);

    // fprintf_vec applies its format to one element at a time, so a second directive would have no
    // value to print.
    ASSERT_TRUE(
        run("float f, r; float v[] = {1, 2}; f = fopen(\"$D/o\", \"w\");"
            "r = fprintf_vec(f, \"%g %g\", v, 1);"))
        << error_text();
    EXPECT_EQ(prog->status, -252);
    EXPECT_EQ(errtype(), "badarg:value");
    EXPECT_NE(errtext().find("fprintf_vec(): format must hold one float directive!"),
              std::string::npos)
        << errtext();
}

// The word is cut to fit its target: s[4] takes "abc" and a 0, and "def" stays in the stream for
// the next call. %# then passes over both comment lines, the indented one included, before 7.5 is
// read.
TEST_F(FilePackage, ScannedDirectivesFillTheirTargetsWithinBounds) {
    dir.write("in", "42 abcdef\n# a comment\n  # another\n7.5 -3 ff\n");
    ASSERT_TRUE(
        run("float g, n, m; float a[1], b[1], c[1], d[1]; char s[4], t[8];"
            "g = fopen(\"$D/in\", \"r\"); n = fscanf(g, \"%d %s\", a, s);"
            "m = fscanf(g, \"%s%#%lf %hd %x\", t, b, c, d); fclose(g);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << errtext();
    // The result counts filled targets, so %# adds nothing to the 4 expected from the second call.
    EXPECT_EQ(value("n"), 2);
    EXPECT_EQ(element("a", 0), 42);
    EXPECT_EQ(text("s"), "abc") << "three characters and the 0";
    EXPECT_EQ(value("m"), 4);
    EXPECT_EQ(text("t"), "def") << "the rest of the word";
    EXPECT_EQ(element("b", 0), 7.5f);
    EXPECT_EQ(element("c", 0), -3);
    EXPECT_EQ(element("d", 0), 255);
}

// The presets 99 and "zz" show which targets were left alone. In "hello 7" the set fills s with
// "hel", then "lo" is no number: the count stays 1, but a becomes 0. %c fills all four elements of
// s without a terminating 0. A %*d ends the scan with a count of 0.
TEST_F(FilePackage, SscanfReadsTextsAndNumbers) {
    const struct {
        const char *call;
        float n, a;
        const char *s;
    } cases[] = {
        {"sscanf(\"12 ab\", \"%f %s\", a, s)", 2, 12, "ab"},
        {"sscanf(\"\", \"%f %s\", a, s)", 0, 99, "zz"},
        {"sscanf(\"x9\", \"x%d\", a)", 1, 9, "zz"},
        {"sscanf(\"q 5\", \"%d\", a)", 0, 99, "zz"},
        {"sscanf(\"7 hello\", \"%*d %[a-z]\", s)", 0, 99, "zz"},
        {"sscanf(\"hel 7\", \"%[a-z] %Lf\", s, a)", 2, 7, "hel"},
        {"sscanf(\"hello 7\", \"%[a-z] %Lf\", s, a)", 1, 0,
         "hel"}, /* a float stores 0 on a mismatch */
        {"sscanf(\"1 2\", \"%d %n\", a, b)", 1, 1, "zz"},
        {"sscanf(\"0x10\", \"%p\", a)", 1, 16, "zz"},
        {"sscanf(\"abcdef\", \"%c\", s)", 1, 99, "abcd"},
        {"sscanf(\"5\", \"%#d\", a)", 0, 99, "zz"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        const std::string body =
            std::string("float n; float a[1] = {99}, b[1]; char s[4] = \"zz\"; n = ") + c.call +
            ";";
        ASSERT_TRUE(run(body)) << c.call << ": " << error_text();
        testing::internal::GetCapturedStderr();
        // A mismatch shows up in the count and not as a raised error, so the status stays 0 for
        // these rows.
        EXPECT_EQ(prog->status, 0) << c.call << ": " << errtext();
        EXPECT_EQ(value("n"), c.n) << c.call;
        EXPECT_EQ(element("a", 0), c.a) << c.call;
        EXPECT_EQ(text("s").substr(0, 4), c.s) << c.call;
    }
}

// The limit of 100 is cut to the six elements of line. After "first" the position is 5; reading
// the blank makes it 6, ungetc takes it back to 5, and reading the Z gives the 6 that ftell
// reports. The fgetc after fseek is needed because end of file is noted only by a read that meets
// it.
TEST_F(FilePackage, LinesAndCharactersOfAFile) {
    dir.write("t", "first line\nsecond\n");
    ASSERT_TRUE(
        run("float g, r, c, u, t, e, z; float line[6]; g = fopen(\"$D/t\", \"r\");"
            "r = fgets(line, 100, g); c = fgetc(g); u = ungetc(90, g); z = fgetc(g);"
            "t = ftell(g); fseek(g, 0, SEEK_END); fgetc(g); e = feof(g); rewind(g);"
            "fclose(g);"))
        << error_text();
    EXPECT_EQ(value("r"), 1);
    EXPECT_EQ(text("line"), "first") << "five characters and the 0";
    EXPECT_EQ(value("c"), ' ');
    EXPECT_EQ(value("u"), 'Z');
    EXPECT_EQ(value("z"), 'Z');
    EXPECT_EQ(value("t"), 6);
    EXPECT_NE(value("e"), 0);
}

/* A writer of the FIFO at path on a second thread: it opens the FIFO
 * (waiting for the script's reading end), then writes each piece after its
 * pause. A piece the FIFO cannot take is written until stop is set. */
struct Feeder {
    // Both parameters are captured by value, because the thread outlives the constructor call;
    // this is captured for the stop flag.
    Feeder(const std::string &path, std::vector<std::pair<int, std::string>> pieces)
        : path_(path), thread([this, path, pieces] {
              const int fd = open(path.c_str(), O_WRONLY);
              if (fd < 0) return;
              // Set after opening, since a non-blocking open for writing fails while there is no
              // reader. From here a full FIFO makes write return -1, and the loop can look at stop
              // instead of hanging in write.
              fcntl(fd, F_SETFL, O_NONBLOCK);
              for (const auto &[pause, bytes] : pieces) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                  size_t done = 0;
                  while (done < bytes.size() && !stop) {
                      // A write may take just part of the piece, so done keeps the offset from
                      // which to go on.
                      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                      if (n > 0)
                          done += static_cast<size_t>(n);
                      else
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
              }
              // Closing the writing end lets the reader see the end of the data.
              close(fd);
          }) {}
    // The order matters: stop ends a writer stuck on a full FIFO, the extra reading end frees one
    // still waiting in open, and only then can join return. That descriptor is kept until the
    // thread has finished.
    ~Feeder() {
        stop = true;
        const int unblock = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        thread.join();
        if (unblock >= 0) close(unblock);
    }
    std::string path_;
    std::atomic<bool> stop{false};
    // Declared last because members are initialised in this order: the thread starts at once and
    // reads stop, which must exist by then.
    std::thread thread;
};

/* Scripts cannot yet keep a returned text in a variable, so the FIFO
 * readers' results are taken from their C entries. */
int open_fifo(const std::string &path) {
    // Entries get dims + 1, which leaves dims[0] as the slot for the result's dimension. The
    // lengths include the 0, hence 2 for "r".
    int dims[3] = {0, static_cast<int>(path.size()) + 1, 2};
    void *args[2] = {const_cast<char *>(path.c_str()), const_cast<char *>("r")};
    return __fifo(dims + 1, args);
}
// Calls __fwaits or __fwaitw directly. The entry returns allocated text, or null on a time-out,
// which is shown as "<null>" so that it differs from an empty text.
std::string wait(char *(*entry)(int *, void **), int id, float msec, int *count = nullptr) {
    int dims[3] = {0, 0, 0};
    // The id is passed as a 32-bit integer and the time-out as a float, the types the entry reads
    // through its untyped pointers.
    int32_t fifo = id;
    float ms = msec;
    void *args[2] = {&fifo, &ms};
    char *text = entry(dims + 1, args);
    std::string out = text != nullptr ? text : "<null>";
    // The entry wrote the result's dimension into the slot ahead of the arguments.
    if (count != nullptr) *count = dims[0];
    // The caller owns the text, so it is freed once copied; free accepts the null of a time-out.
    free(text);
    return out;
}

TEST_F(FilePackage, FifoLinesArriveWithTimeOuts) {
    const std::string path = dir / "f";
    ASSERT_EQ(mkfifo(path.c_str(), 0700), 0);
    // Started before the FIFO is opened for reading; its thread waits in open until open_fifo
    // supplies the reader.
    Feeder feeder(path, {{0, "ab\ncd"}});
    const int id = open_fifo(path);
    ASSERT_GE(id, 4);
    int count = 0;
    EXPECT_EQ(wait(__fwaits, id, 1000, &count), "ab\n");
    // "ab" and the newline are three characters, and the 0 makes four.
    EXPECT_EQ(count, 4) << "the count holds the terminating 0";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait(__fwaits, id, 100, &count), "<null>") << "no newline after cd";
    EXPECT_EQ(count, 0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Only a lower bound is checked, since a busy machine may take longer but a real wait cannot
    // end much sooner.
    EXPECT_GE(ms, 90) << "the second call waited for its time-out";
    __fclose(static_cast<float>(id));
}

TEST_F(FilePackage, FifoWordsNeedTheirDelimiter) {
    const std::string path = dir / "w";
    ASSERT_EQ(mkfifo(path.c_str(), 0700), 0);
    /* the delimiter comes well after the first word, so a busy machine
     * cannot make it arrive before the second wait */
    Feeder feeder(path, {{0, "  one two"}, {1500, " "}});
    const int id = open_fifo(path);
    // Leading blanks are skipped, and the blank after "one" completes the word.
    EXPECT_EQ(wait(__fwaitw, id, 1000), "one");
    // The time-out must not discard the unfinished word: "two" stays buffered, and the next call
    // returns it once the blank arrives, well within its 5000 ms.
    EXPECT_EQ(wait(__fwaitw, id, 50), "<null>") << "two has no delimiter yet";
    EXPECT_EQ(wait(__fwaitw, id, 5000), "two");
    __fclose(static_cast<float>(id));
}

// Misuse of the FIFO functions raises badarg:value and ends the run, unlike fopen, which returns 0
// on failure. An id that was never opened gets the same message as one that is no FIFO.
TEST_F(FilePackage, FifoRefusalsRaise) {
    dir.write("plain", "x");
    const struct {
        const char *body;
        const char *type, *text;
    } cases[] = {
        {"f = fifo(\"$D/x\", \"a\");", "badarg:value", "fifo() arg2: illegal mode \"a\""},
        {"f = fifo(\"$D/plain\", \"r\");", "badarg:value",
         "fifo() arg1: file \"$D/plain\" already exists and is no fifo!"},
        {"f = fifo(\"\", \"r\");", "badarg:value", "fifo() arg1: name cannot be NULL!"},
        {"fwaits(2, 10);", "badarg:value", "fwaits() arg1: is not fifo handle!"},
        {"fwaitw(99, 10);", "badarg:value", "fwaitw() arg1: is not fifo handle!"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(std::string("float f; ") + c.body)) << c.body << error_text();
        EXPECT_EQ(prog->status, -252) << c.body;
        EXPECT_EQ(errtype(), c.type) << c.body;
        std::string expected = c.text;
        // Expected texts hold $D at most once, so a single replacement is enough.
        if (const size_t at = expected.find("$D"); at != std::string::npos)
            expected.replace(at, 2, dir.path());
        EXPECT_NE(errtext().find(expected), std::string::npos) << c.body << ": " << errtext();
    }
}

TEST_F(FilePackage, FifoLineLongerThanItsBufferRaises) {
    const std::string path = dir / "big";
    ASSERT_EQ(mkfifo(path.c_str(), 0700), 0);
    // 2 << 20 is 2097152 bytes without a newline, more than the buffer holds. The script stops
    // reading when it raises, so the rest is given up when the feeder is destroyed.
    Feeder feeder(path, {{0, std::string(2 << 20, 'x')}});
    ASSERT_TRUE(run("float f; f = fifo(\"$D/big\", \"r\"); fwaits(f, 3000);")) << error_text();
    EXPECT_EQ(prog->status, -252);
    EXPECT_EQ(errtype(), "badop");
    EXPECT_NE(errtext().find("fwaits(): line longer than the FIFO buffer!"), std::string::npos)
        << errtext();
}

TEST_F(FilePackage, ReleasingTheUnitClosesItsFiles) {
    ASSERT_TRUE(run("float f; f = fopen(\"$D/r\", \"w\"); fputs(\"x\", f);")) << error_text();
    // Fetched first, because value() reads from the unit that is about to be freed.
    const float id = value("f");
    free_prog_data(prog);
    // The pointer is cleared because the unit is gone; run() sets it again when it compiles the
    // next script.
    prog = nullptr;
    EXPECT_EQ(ruxtest::read_file(dir / "r"), "x") << "closed, so flushed";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run("float c; c = fgetc(" + std::to_string(static_cast<int>(id)) + ");"));
    testing::internal::GetCapturedStderr();
    // The old id must not reach a file any more, even from a newly compiled unit in the same
    // process.
    EXPECT_EQ(value("c"), -1);
}

TEST_F(FilePackage, ReleasingAFifoWhoseReaderWentAwayRaisesNoSignal) {
    /* the text waits in the stream's buffer; the closing flush finds no
     * reader, which must neither end the process nor leave a signal pending */
    const std::string path = dir / "w";
    ASSERT_EQ(mkfifo(path.c_str(), 0700), 0);
    // The non-blocking open returns without a writer, and having this reader lets the script open
    // its writing end without a wait.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(run("float f; f = fifo(\"$D/w\", \"w\"); fputs(\"waiting\", f);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << errtext();
    // Has to happen between the run and the release, so that the closing flush meets a FIFO
    // without a reader.
    close(reader);
    free_prog_data(prog);
    prog = nullptr;
    sigset_t pending;
    sigpending(&pending);
    // A blocked SIGPIPE would stay pending and strike once unblocked, so surviving the release is
    // not proof enough.
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(FilePackage, WritingToAFifoWithoutReaderFailsTheWrite) {
    /* The first run opens the FIFO while a reader holds it; the reader goes
     * away and the second run writes: every kind of write must fail, the
     * script's own writes with a message, instead of the process ending by
     * SIGPIPE. */
    const std::string many(5000, 'x'); /* more than the stream buffers */
    // Short texts stay in the stream's buffer and fail at fflush, while the 5000 characters fail
    // within the write itself. The two unreported rows check only that the run survives: one
    // catches the raised badop, the other leaves the failure to fclose.
    const struct {
        std::string write;
        bool reported; /* r is -1 and the failure is reported */
    } cases[] = {
        {"r = fputs(\"lost\", f); r = fflush(f);", true},
        {"r = fputs(\"" + many + "\", f);", true},
        {"r = fprintf(f, \"%s\", \"" + many + "\");", true},
        {"fprintf_vec(f, \"%g\", v, 1); r = fflush(f);", true},
        {"write_pnm_file(f, 100, 100, img); catch (\"badop\") { }", false},
        {"r = fputs(\"lost\", f); fclose(f);", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write.substr(0, 60));
        // Each case gets a FIFO of its own, since mkfifo fails on an existing name.
        const std::string path = dir / ("w" + std::to_string(n++));
        ASSERT_EQ(mkfifo(path.c_str(), 0700), 0);
        const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // The counter lives in the program and survives between runs: the first run opens the FIFO
        // and the second takes the else branch and writes.
        const std::string body = "float f, r, runs, v[3000]; byte img[10000];\nEXEC: runs++; if (runs == 1) f = fifo(\"" +
                                 path + "\", \"w\"); else {\n" + c.write + "\n}";
        ASSERT_TRUE(run(body)) << error_text();
        EXPECT_EQ(prog->status, 0) << errtext();
        // From here the FIFO has no reader, so the second run's writes fail with EPIPE.
        close(reader);
        testing::internal::CaptureStderr();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.reported) {
            EXPECT_EQ(value("r"), -1) << err;
            // Built from the script's own f, because the id depends on how many files the process
            // has opened before.
            const std::string report = "RUX file.so: write to file #" +
                                       std::to_string(static_cast<int>(value("f"))) +
                                       " failed: " + std::strerror(EPIPE) + "\n";
            EXPECT_NE(err.find(report), std::string::npos) << err;
        }
        free_prog_data(prog); /* closes the FIFO: its last flush fails as well */
        prog = nullptr;
        sigset_t pending;
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    }
}

} // namespace
