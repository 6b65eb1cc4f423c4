/* The circuit file reader: the stretch of x positions, header keys and
 * their reports, the comment skipper, ENDOF checks, dummy icons, truncated
 * files, and byte-exact round trips over the fixture corpus in fresh
 * processes. */
#include "xvfb_server.h" /* GoogleTest before Xlib */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <string>

#include "circuit_file_fixture.h"
#include "file_fixtures.h"

namespace {

using vyrtest::kGainDef;

// Feeds circuit texts to the reader and compares the resulting icon tree, the diagnostics and the
// text written back. Most tests pass a whole file to load and look at root_ through dump and save;
// the others call one reader function on a stream and use rest_of to see where it stopped. The
// reader keeps state between calls, such as the format flag, the end of circuit mark and the dummy
// counter, so the corpus round trips run each pass in a child process. Tests that build containers
// or dialogs must call connect before they load.
std::string corpus(const char *name) {
    return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/" + name);
}

/* A stream over a copy of text that lives as long as the test program. */
FILE *stream_of(const std::string &text) {
    // The stream reads straight from the string's memory. A deque does not move its elements when
    // it grows at the end, so streams opened earlier stay valid.
    static std::deque<std::string> kept;
    kept.push_back(text);
    return fmemopen(kept.back().data(), kept.back().size(), "r");
}

// Reads to the end of the stream, so what it returns is exactly what the function under test left
// unread. The stream is used up afterwards.
std::string rest_of(FILE *stream) {
    std::string out;
    int c;
    while ((c = std::getc(stream)) != EOF) out += static_cast<char>(c);
    return out;
}

class CircuitReader : public vyrtest::CircuitFileTest {
protected:
    /* Containers are built through their dialogs, which need the window
     * layer and so a display; a test connects where it reads, the parent
     * or each child process on its own. */
    void SetUp() override {
        CircuitFileTest::SetUp();
        XInitThreads();
        ASSERT_FALSE(ruxtest::XvfbServer::of_process(24).display().empty());
    }
    // Called after the fork in a child, since parent and child cannot both use one X connection.
    // It returns void because ASSERT_EQ needs that, and a failure leaves only this function.
    static void connect() { ASSERT_EQ(rux_init_X11(), 1); }
    /* Loads text into a fresh root in a child process and gives back what
     * the child saved and its dump; every child starts from the same
     * state, as a fresh program would. */
    std::pair<std::string, std::string> load_and_save_in_child(const std::string &text) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        // Output still buffered here would be copied into the child and could be written twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            connect();
            load(text);
            // The zero byte separates the saved text from the dump. Neither part is expected to
            // contain one, and the parent cuts at the first it finds.
            const std::string out = save(root_) + '\0' + dump(root_) + root_dump();
            size_t done = 0;
            // A pipe may accept only part of the data at once, so the loop goes on from the bytes
            // already written.
            while (done < out.size()) {
                const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            // Leaves without running exit handlers, static destructors or the fixture's teardown,
            // which belong to the parent.
            _exit(0);
        }
        // The parent must close its own write end, or the read below would never see the end of
        // the data.
        close(fds[1]);
        std::string got;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        // Waiting comes after reading: a child with more output than the pipe holds blocks until
        // someone reads, and would never exit if the parent waited first.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const size_t cut = got.find('\0');
        // Without a separator the child stopped early; what did arrive is given back as the saved
        // text, with an empty dump.
        if (cut == std::string::npos) return {got, ""};
        return {got.substr(0, cut), got.substr(cut + 1)};
    }
    // dump starts at the members of an icon and so leaves out the root's own name, id and
    // application window text, which are added here.
    std::string root_dump() const {
        VyrIcon_ *r = VyrIconRecord(root_);
        return std::string("root [") + (r->name ? r->name : "") + "] " + std::to_string(r->id) +
               " [" + (r->app_window ? static_cast<const char *>(r->app_window) : "") + "]\n";
    }
    VyrNoteRecord_ *notes() { return VyrNoteRecordOf(VyrAnnotationUnitOf(root_)); }
};

// The first save may differ from the corpus file; from then on the text must not change, so g1, g2
// and g3 are compared with each other and not with the file. A fresh process for each pass matters
// because dummies are written with a running number that would go on counting within one process.
TEST_F(CircuitReader, CorpusRoundTripsByteForByte) {
    for (const char *name : {"corpus_current.RUX", "corpus_folder.RUX", "corpus_old.RUX"}) {
        SCOPED_TRACE(name);
        const auto [g1, dump1] = load_and_save_in_child(corpus(name));
        const auto [g2, dump2] = load_and_save_in_child(g1);
        const auto [g3, dump3] = load_and_save_in_child(g2);
        EXPECT_FALSE(g1.empty());
        EXPECT_EQ(g1, g2);
        EXPECT_EQ(g2, g3);
        EXPECT_EQ(dump2, dump3);
        // For the old format the tree read from the file itself is not compared with the later
        // ones; only the second and third dumps must agree.
        if (std::strcmp(name, "corpus_old.RUX") != 0) {
            EXPECT_EQ(dump1, dump2);
        }
    }
}

TEST_F(CircuitReader, CurrentCorpusState) {
    connect();
    load(corpus("corpus_current.RUX"));
    // Members stand in order of their x position, here 10, 100, 300, 400 and 500, followed by the
    // wire and the notes. Two more spaces of indentation mean one container deeper.
    EXPECT_EQ(dump(root_),
              "dummy *remote 10,10 [far] [] 0\n"
              "icon container 100,200 [outer box] [] 3\n"
              "  icon container 10,20 [cont_ainer] [] 1\n"
              "    icon container 30,40 [cont_ainer] [] 2\n"
              "      dummy gain 50,60 [NO_LABEL] [] 0\n"
              "  wire WIRE          -1 0 -> 0 0 %112.5,230-47.5 CONNECTIONS:  1 0->0 \n"
              "icon thread_box 300,100 [cont_ainer] [] 4\n"
              "dummy classy 400,100 [NO_LABEL] [] 0\n"
              "dummy mystery 500,300 [odd] [] 0\n"
              "wire WIRE          1 0 -> 4 0 %200,150+0 CONNECTIONS:  0 \n"
              "note 120 80 128 [first line\nsecond \"line\"] [comment one\ncomment \\two\n]\n"
              "note 300 90 1792 [MANPAGE thing] []\n")
        << diag();
    EXPECT_EQ(root_dump(), "root [my circuit] 12 [app one\napp \"two\"\n]\n");
    EXPECT_EQ(giPrefSteps, 25);
    EXPECT_EQ(giPrefAdapt, 1);
    int a = 0, b = 0, c = 0, d = 0;
    VyrFileVersions(&a, &b, &c, &d);
    // Checks the four version numbers in one sum: 700 + 90 + 7000 + 9 = 7799.
    EXPECT_EQ(a * 100 + b * 10 + c * 1000 + d, 7 * 100 + 9 * 10 + 7 * 1000 + 9);
    /* a dummy stands in with the fields its interface names */
    unitptr mystery = root_->first->succ->succ->succ->succ;
    unitptr unit = VyrUnitOfIcon(mystery);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->ninp, 2);
    EXPECT_EQ(unit->nout, 1);
    EXPECT_TRUE(rux_is_dummy_unit(unit));
    EXPECT_STREQ(class_of_dummy_unit(unit), "mystery");
}

/* The icons of a block are sorted into queue order as they are read, but
 * the indices of its "WIRE" lines name them in the order of the file. */
TEST_F(CircuitReader, WireIndicesNameIconsInFileOrder) {
    // "right" comes first in the file and has index 0, but at x 300 it is sorted behind "left" at
    // x 10. The line "0 0 -> 1 0" therefore joins the output of "right" to the input of "left". An
    // index applied to the sorted queue would start the wire at "left", which has no output.
    load("{header}\n{status }\n------\n"
         "\nBEGIN right { %300,10 #\nINTERFACE:   {}{s1}\n------\nENDOF right }\n"
         "\nBEGIN left { %10,10 #\nINTERFACE:   {s1}{}\n------\nENDOF left }\n"
         "\nWIRE          0 0 -> 1 0 %150,10+0\nCONNECTIONS:  1 0->0\n");
    ASSERT_EQ(getNumIconsInQueue(root_), 2) << diag();
    unitptr left = root_->first, right = left->succ;
    EXPECT_STREQ(class_of_dummy_unit(VyrUnitOfIcon(left)), "left");
    EXPECT_STREQ(class_of_dummy_unit(VyrUnitOfIcon(right)), "right");
    ASSERT_TRUE(isWireUnit(right->succ)) << dump(root_) << diag();
    EXPECT_TRUE(connected(VyrUnitOfIcon(left)->inp[0])) << diag();
    /* written back with the indices of the queue */
    EXPECT_NE(save(root_).find("\nWIRE          1 0 -> 0 0 %150,10+0\nCONNECTIONS:  1 0->0\n"),
              std::string::npos)
        << save(root_);
}

// The factor is 710 / 355 = 2: the icon's x goes from 50 to 100 and the note's from 7 to 14. The y
// values 60 and 9 stay, although the area also gives a height.
TEST_F(CircuitReader, AreaWidthStretchesIconAndNoteXOnly) {
    const std::string text = "{header}\n{status area=355x400 }\n------\n"
                             "\nBEGIN mystery { %50,60 #\nINTERFACE:   {}{}\n------\nENDOF mystery }\n"
                             "\nANNOTATIONS: 1\n7 9 0 :\n\"n\"\n\n";
    load(text);
    ASSERT_NE(root_->first, nullptr);
    EXPECT_FLOAT_EQ(VyrIconX(root_->first), 100.0f);
    EXPECT_FLOAT_EQ(VyrIconY(root_->first), 60.0f);
    ASSERT_NE(notes(), nullptr);
    EXPECT_EQ(notes()->x[0], 14);
    EXPECT_EQ(notes()->y[0], 9);
}

// The status line comes after the folder list and a comment here. Both x 100 (50 stretched by 710
// / 355) and the 9 steps show that it was reached.
TEST_F(CircuitReader, AFolderListOfFoldersInUseAddsNothingAndTheStatusIsStillRead) {
    load("{header}\n{folders}\n  +stdr  vyr_stdr.so\n{end}\n# c\n{status area=355x400 steps=9 }\n"
         "------\n\nBEGIN mystery { %50,60 #\nINTERFACE:   {}{}\n------\nENDOF mystery }\n");
    ASSERT_NE(root_->first, nullptr) << diag();
    EXPECT_FLOAT_EQ(VyrIconX(root_->first), 100.0f);
    EXPECT_EQ(giPrefSteps, 9);
    EXPECT_FALSE(said("illegal token")) << diag();
}

// The status line names no area, so the factor comes from the window: 1420 / 710 = 2, which takes
// x from 50 to 100.
TEST_F(CircuitReader, WithoutAreaTheWindowWidthOver710Stretches) {
    gasIconWdw[VYR_CIRCUIT_ROW].width = 1420;
    load("{header}\n{status VYR_V7.9 }\n------\n"
         "\nBEGIN mystery { %50,60 #\nINTERFACE:   {}{}\n------\nENDOF mystery }\n");
    ASSERT_NE(root_->first, nullptr);
    EXPECT_FLOAT_EQ(VyrIconX(root_->first), 100.0f);
}

TEST_F(CircuitReader, HeaderKeysAndTheirReports) {
    unitptr g = place(&kGainDef, 0, 0);
    VyrIcon_ *r = VyrIconRecord(g);
    // A valid id is set beforehand so that the cases can show that a rejected header leaves it
    // alone.
    r->id = 4;
    struct Case {
        const char *text, *said;
    } cases[] = {
        {"UNIQUE_ID:   0\n------\n", "did'nt read or read illegal id=0"},
        {"UNIQUE_ID:   -3\n------\n", "did'nt read or read illegal id=-3"},
        {"BOGUS: 1\n------\n", "missing delimiter \"------\" expected!"},
        {"-x\n------\n", "unexpected token: \"-x\""},
    };
    for (const Case &c : cases) {
        // Messages add up, so without this a case could pass on the report of the one before it.
        clear_diag();
        FILE *stream = stream_of(c.text);
        VyrReadHeaderInfo1(stream, nullptr, nullptr, nullptr, nullptr, g);
        std::fclose(stream);
        EXPECT_TRUE(said(c.said)) << c.text << diag();
        EXPECT_EQ(r->id, 4) << c.text;
    }
    // All keys in one header. The delimiter line is consumed with its newline, so the stream must
    // stand at "next". The variable names are split at the comma, and each quoted command line
    // loses its quotes and escapes and gains a newline.
    const std::string keys = "INTERFACE:   {s1}{s1}\nNAME:        \"two words\"\nUNIQUE_ID:   9\n"
                             "OPERANDS:    3\nFLAGS:       5\nVARNAME_DEFS:  \"a,b\"\n"
                             "POPUP_CMDS:  \"x\\\"y\"\n             \"z\"\n------\nnext\n";
    FILE *stream = stream_of(keys);
    unsigned long flags = 0;
    // Both start at -1 so that the 0 in ops2 proves it was set: the line gives only one operand
    // count.
    int ops1 = -1, ops2 = -1;
    char *interface_text = VyrReadHeaderInfo1(stream, &flags, &ops1, &ops2, nullptr, g);
    EXPECT_STREQ(interface_text, "{s1}{s1}");
    EXPECT_EQ(rest_of(stream), "next\n");
    std::fclose(stream);
    EXPECT_STREQ(r->name, "two words");
    EXPECT_EQ(r->id, 9);
    EXPECT_EQ(ops1, 3);
    EXPECT_EQ(ops2, 0);
    EXPECT_EQ(flags, 5u);
    ASSERT_EQ(r->n_varnames, 2);
    EXPECT_STREQ(r->varnames[1], "b");
    EXPECT_STREQ(r->commands, "x\"y\nz\n");
}

// The letters line announces which entries follow: the interface, the label, the name and the
// operands. The comment and the link between them are skipped, and reading stops right after the
// operands, leaving "rest".
TEST_F(CircuitReader, OldFormatHeaderFollowsItsLetters) {
    unitptr g = place(&kGainDef, 0, 0);
    VyrIcon_ *r = VyrIconRecord(g);
    r->id = 5;
    giNewFormat = 0;
    FILE *stream = stream_of("# old\n-I-L-N-O\n{s1}{f2}\nlab\n# c\nNAME: \"nm\"\n<A HREF=#x>x</A>\n"
                             "OPERANDS: 3\nrest\n");
    int ops1 = 0;
    char *interface_text = VyrReadHeaderInfo(stream, nullptr, &ops1, nullptr, nullptr, g);
    // The format flag is global; it goes back to the new format before the checks.
    giNewFormat = 1;
    EXPECT_STREQ(interface_text, "{s1}{f2}");
    EXPECT_STREQ(VyrFormatInfo(), "-I-L-N-O");
    EXPECT_STREQ(r->name, "nm");
    EXPECT_EQ(ops1, 3);
    // The old header has no id entry, and the earlier 5 is cleared instead of kept.
    EXPECT_EQ(r->id, 0);
    EXPECT_EQ(rest_of(stream), "rest\n");
    std::fclose(stream);
}

// The quoted dialog lines become the layout with a newline after each, and the variable lines fill
// the dialog's fields.
TEST_F(CircuitReader, HeaderCircuitDialogRoundTrips) {
    connect();
    const std::string text = "{header}\n{status }\nVARNAME_DEFS:  \"flag,count\"\n"
                             "#\n#  USE DIALOG:\n#\n"
                             "\"%b%lOn%_flag %n\"\n\" %0:100:0:6j%_count %h\"\n"
                             "#\n#  USE VARIABLES:\n#\n"
                             "flag  =  1\ncount  =  42\n------\n";
    load(text);
    VyrIcon_ *r = VyrIconRecord(root_);
    ASSERT_NE(r->use_window, nullptr) << diag();
    EXPECT_STREQ(r->layout, "%b%lOn%_flag %n\n %0:100:0:6j%_count %h\n");
    ASSERT_EQ(r->n_varnames, 2);
    const std::string saved = save(root_);
    EXPECT_NE(saved.find("VARNAME_DEFS:  \"flag,count\"\n#\n#  USE DIALOG:\n#\n"
                         "\"%b%lOn%_flag %n\"\n\" %0:100:0:6j%_count %h\"\n"
                         "#\n#  USE VARIABLES:\n#\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("flag  =  1\n"), std::string::npos) << saved;
    // The writer pads names to the longest one, so "count" has one space before the equals sign
    // where the input had two. Byte equality is therefore asked of the second save, not of the
    // input.
    EXPECT_NE(saved.find("count =  42\n"), std::string::npos) << saved;
    // The saved text needs an empty root. As guCircuitRoot is still set, removing the root icon
    // leaves circuit_ in place, and the new icon can be built over it.
    remove_unit(root_);
    root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit_, guIconRoot);
    load(saved);
    EXPECT_EQ(save(root_), saved);
}

// The first call stops behind the end of circuit line. The second must return the same character
// without consuming anything, though a line beginning with "#" follows and would be skipped as a
// comment before the end.
TEST_F(CircuitReader, CommentSkipperStopsAfterEndOfCircuit) {
    FILE *stream = stream_of("# one\n\n#two\n##_____END_OF_CIRCUIT_____\n#</PRE></BODY></HTML>\n");
    EXPECT_EQ(VyrSkipComments(stream), '#');
    EXPECT_EQ(VyrSkipComments(stream), '#');
    EXPECT_EQ(rest_of(stream), "#</PRE></BODY></HTML>\n");
    std::fclose(stream);
    // The reader still remembers that the circuit has ended, and later comments would not be
    // skipped.
    VyrResetReader();
}

// A closing line with the wrong class is reported but consumed, so reading goes on at the next
// block. A line that is no ENDOF at all is left in the stream, since it may begin that block.
TEST_F(CircuitReader, WrongEndofWarnsAndGoesOn) {
    FILE *stream = stream_of("ENDOF other }\nBEGIN next\n");
    EXPECT_EQ(VyrEndOfUnit(stream, "gain"), 0);
    EXPECT_TRUE(said("expected \"ENDOF gain\" but found \"ENDOF other\"")) << diag();
    EXPECT_EQ(rest_of(stream), "BEGIN next\n");
    std::fclose(stream);
    stream = stream_of("BEGIN x\n");
    EXPECT_EQ(VyrEndOfUnit(stream, "gain"), 0);
    EXPECT_EQ(rest_of(stream), "BEGIN x\n");
    std::fclose(stream);
}

TEST_F(CircuitReader, DummyIsWrittenBackAtItsCurrentPosition) {
    // The running number goes into the anchor of the block, so it is taken before loading to know
    // which one this dummy gets.
    const int serial = VyrDummyCount();
    load("{header}\n{status }\n------\n"
         "\nBEGIN mystery { %5,6 #<A NAME=mystery0></A>\nINTERFACE:   {s1}{}\nLABEL:       a~b\n"
         "# kept comment\n------\nsome data line\nENDOF mystery }\n");
    ASSERT_TRUE(isDummyIcon(root_->first));
    EXPECT_EQ(VyrDummyCount(), serial + 1);
    VyrSetIconXY(root_->first, 70, 80);
    const std::string text = save(root_);
    // Only the position and the anchor's number are new, here 70,80 instead of 5,6. The interface,
    // label, comment and data line come back as they were read.
    const std::string block = "\nBEGIN mystery {  %70,80  # <A NAME=mystery" + std::to_string(serial) +
                              "></A>\nINTERFACE:   {s1}{}\nLABEL:       a~b\n# kept comment\n------\n"
                              "some data line\nENDOF mystery }\n#\n";
    EXPECT_NE(text.find(block), std::string::npos) << text;
    EXPECT_NE(text.find("<A HREF=#mystery0>mystery</A>\n"), std::string::npos) << text;
    EXPECT_STREQ(VyrIconRecord(root_->first)->label, "a~b");
}

// The inner "ENDOF box" closes only the inner block. If the outer one ended there, a stray ENDOF
// would follow it. The inner box gets no icon of its own, as the dump shows just two members.
TEST_F(CircuitReader, DummyContainingItsOwnClassEndsAtItsOwnEndof) {
    load("{header}\n{status }\n------\n"
         "\nBEGIN box { %1,1 #\nINTERFACE:   {}{}\n------\n"
         "\nBEGIN box { %2,2 #\nINTERFACE:   {}{}\n------\nENDOF box }\nENDOF box }\n"
         "\nBEGIN other { %3,3 #\nINTERFACE:   {}{}\n------\nENDOF other }\n");
    EXPECT_EQ(dump(root_), "dummy box 1,1 [NO_LABEL] [] 0\ndummy other 3,3 [NO_LABEL] [] 0\n");
}

TEST_F(CircuitReader, OldFormatDummyIsWrittenAsDummyUnit) {
    load(corpus("corpus_old.RUX"));
    EXPECT_EQ(dump(root_),
              "dummy [DUMMY_UNIT] 1,1 [NO_LABEL] [] 0\n"
              "dummy [DUMMY_UNIT] 10,10 [NO_LABEL] [] 0\n"
              "dummy [DUMMY_UNIT] 120,80 [my_label] [] 0\n"
              "note 10 20 64 [old note\nsecond text line] [one comment line\n]\n");
    // The icon shows the general dummy class, but the unit still knows the class named in the old
    // file.
    EXPECT_STREQ(class_of_dummy_unit(VyrUnitOfIcon(root_->first)), "never");
    EXPECT_STREQ(class_of_dummy_unit(VyrUnitOfIcon(root_->first->succ->succ)), "oldbox");
    EXPECT_TRUE(HasOldFormatDummyUnit(root_));
    const std::string text = save(root_);
    EXPECT_NE(text.find("\nBEGIN [DUMMY_UNIT] {  %120,80  # <A NAME=[DUMMY_UNIT]"), std::string::npos)
        << text;
    EXPECT_NE(text.find("></A>\nINTERFACE:   {s1}{s1:s2}\nLABEL:       my_label\n------\n"
                        "ENDOF [DUMMY_UNIT] }\n"),
              std::string::npos)
        << text;
    // This dummy has no label, and no LABEL line is written for it; the placeholder in the dump
    // does not reach the file.
    EXPECT_NE(text.find("></A>\nINTERFACE:   {}{f3}\n------\nENDOF [DUMMY_UNIT] }\n"), std::string::npos);
}

// The cases are a block without an interface, an interface with a bad character, a file that ends
// inside the header, and a field size beyond the limit. Each must give its own message and the
// general one, and leave no icon behind.
TEST_F(CircuitReader, BlocksThatCannotBecomeDummiesAreReported) {
    struct Case {
        const char *block, *said;
    } cases[] = {
        {"\nBEGIN odd { %1,1 #\nLABEL:       x\n------\nENDOF odd }\n", "no interface info in input file!"},
        {"\nBEGIN odd { %1,1 #\nINTERFACE:   {s1$}{}\n------\nENDOF odd }\n", "illegal char in file!"},
        {"\nBEGIN odd { %1,1 #\nLABEL:       x\n", "file ended before \"INTERFACE:\" entry was found for unit \"odd\""},
        {"\nBEGIN odd { %1,1 #\nINTERFACE:   {s1}{s2010100}\n------\nENDOF odd }\n", "is too large for a dummy"},
    };
    for (const Case &c : cases) {
        clear_diag();
        load(std::string("{header}\n{status }\n------\n") + c.block);
        EXPECT_TRUE(said(c.said)) << c.block << diag();
        EXPECT_TRUE(said("failed to make dummy icon")) << diag();
        EXPECT_EQ(root_->first, nullptr);
    }
}

TEST_F(CircuitReader, DummyDataSectionIsKept) {
    load("{header}\n{status }\n------\n\nBEGIN mystery { %1,1 #\nINTERFACE:   {s1}{s1}\n------\nENDOF mystery }\n");
    unitptr unit = VyrUnitOfIcon(root_->first);
    ASSERT_TRUE(rux_is_dummy_unit(unit));
    auto saved = [](unitptr u) { return ruxtest::written_by([&](FILE *s) { save_unit(s, u); }); };
    // The section of a dummy without data serves as the pattern: the text up to the end mark, then
    // the mark's line. Loading it back must succeed too.
    const std::string empty = saved(unit);
    FILE *in = stream_of(empty);
    EXPECT_EQ(load_unit(in, unit), 0) << empty << diag();
    std::fclose(in);
    /* the section of the unit the dummy stands for, with its data lines */
    const std::string own = "kept line one\n  kept line two\n";
    const std::string mark = "#EndOfUnit:";
    const size_t at = empty.find(mark);
    ASSERT_NE(at, std::string::npos) << empty;
    // The unit's own lines go just before the end mark, where the reader collects them.
    const std::string section = empty.substr(0, at) + own + empty.substr(at);
    in = stream_of(section + "after\n");
    EXPECT_EQ(load_unit(in, unit), 0) << section << diag();
    // Reading must stop at the end mark, or the text that follows the section would be swallowed
    // as data.
    EXPECT_EQ(rest_of(in), "after\n");
    std::fclose(in);
    EXPECT_EQ(saved(unit), section);
    /* a section without its end mark */
    in = stream_of(empty.substr(0, at) + own);
    EXPECT_NE(load_unit(in, unit), 0);
    std::fclose(in);
}

// The cuts fall in the file header, in a block's header, in a dummy's data and in the notes. The
// unfinished thread_box gives no icon, which leaves 2, whereas the unfinished mystery already has
// its interface and counts as the fifth. Icons inside the containers are not counted.
TEST_F(CircuitReader, TruncatedFilesGiveMessagesAndAPartialCircuit) {
    connect();
    const std::string whole = corpus("corpus_current.RUX");
    struct Case {
        size_t cut;
        const char *said;
        int icons;
    } cases[] = {
        {5, "cannot find keyword in file!", 0},
        {whole.find("BEGIN thread_box") + 20, "file ended before \"INTERFACE:\" entry was found", 2},
        {whole.find("BEGIN mystery") + 100, "file ended before \"ENDOF mystery }\" was found", 5},
        {whole.find("ANNOTATIONS") + 20, "unexpected end of file!", 5},
    };
    for (const Case &c : cases) {
        clear_diag();
        // Each case needs an empty root, or icons of the case before would be counted again.
        remove_unit(root_);
        root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit_, guIconRoot);
        load(whole.substr(0, c.cut));
        EXPECT_TRUE(said(c.said)) << c.cut << diag();
        EXPECT_EQ(getNumIconsInQueue(root_), c.icons) << c.cut << "\n" << dump(root_);
        // Even a partly read circuit must remain fit for saving.
        EXPECT_NE(save(root_).find("{header}"), std::string::npos);
    }
}

} // namespace
