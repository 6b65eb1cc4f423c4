/* Editing a text in an external editor: the text comes back rewritten, temporary files are named, made safely and removed as the rules say, failures leave the text alone. */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

using namespace ruxtest;

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A newline at the end adds no empty last line.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Skips names that start with a dot, which also leaves out the directory's own entries. A
// directory that cannot be opened gives an empty list.
std::vector<std::string> files_in(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Gives each test a directory of its own and an editor script that turns the text to upper case
// and logs its arguments there. The log appears only when the script runs, so its absence proves
// that no editor was called.
class ExternalEditor : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        char dir_template[] = "/tmp/rux_editor_XXXXXX";
        // mkdtemp writes the final name into its argument, which is why the template is a local
        // array and not a string literal.
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir_ = dir_template;
        log_ = dir_ + "/arguments";
        setenv("EDITOR_TEST_LOG", log_.c_str(), 1);
        setenv("MYEDITOR", ("sh " + std::string(RUX_TEST_DATA) + "/upcasing_editor.sh").c_str(), 1);
        // A value inherited from the environment would change the generated file names that the
        // tests expect.
        unsetenv("VYREDITBUFNAME");
    }
    void TearDown() override {
        // The environment is shared by the whole process, so settings left here would reach later
        // tests.
        unsetenv("MYEDITOR");
        unsetenv("VYREDITBUFNAME");
        unsetenv("EDITOR_TEST_LOG");
        run_command_quietly("rm -rf " + dir_);
        TextTest::TearDown();
    }
    static void run_command_quietly(const std::string &command) {
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
    }
    /* The arguments the stand-in editor was called with. */
    std::vector<std::string> arguments() const { return lines_of(read_file(log_)); }

    std::string dir_, log_;
};

TEST_F(ExternalEditor, TextComesBackRewrittenAndTheTemporaryFileGoes) {
    State s = make_state("first line\nsecond line\nthird");
    put_cursor(s.get(), 3, 1);
    put_mark(s.get(), 0, 0);
    EXPECT_EQ(insert_char(10, s.get()), 1); /* Ctrl-J */
    EXPECT_EQ(text_of(s.get()), "FIRST LINE\nSECOND LINE\nTHIRD");
    EXPECT_EQ(s->marked, 0);
    EXPECT_EQ(s->redraw, -1);
    EXPECT_EQ(diag(), "");
    const std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "+2"); /* the cursor's line, counted from 1 */
    const std::string prefix = "/tmp/vyrBuf-" + std::to_string(getpid()) + ".";
    // rfind with position 0 matches only at the start, so this and the similar checks below test
    // for a prefix. What follows the process id differs from call to call and is not compared.
    EXPECT_EQ(args[1].rfind(prefix, 0), 0u) << args[1];
    EXPECT_FALSE(exists(args[1]));

    /* a second call makes a new name */
    EXPECT_EQ(rux_call_editor(s.get()), 1);
    // Works because the log holds only the latest call; if calls were appended, index 1 would
    // still be the first file.
    EXPECT_NE(arguments()[1], args[1]);
}

// The mode mark in the text itself selects the suffix. It is read before the editor runs, since
// the rewritten text has the mark in upper case.
TEST_F(ExternalEditor, CModeTextGetsADotCFile) {
    State s = make_state("/* -*-mode: C;-*- */\nint x;");
    EXPECT_EQ(rux_call_editor(s.get()), 1);
    const std::string file = arguments().at(1);
    EXPECT_EQ(file.substr(file.size() - 2), ".c");
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(text_of(s.get()), "/* -*-MODE: C;-*- */\nINT X;");
}

// The star in the pattern is replaced by the generated name, so kept_*.txt becomes kept_vyrBuf-,
// the process id, a dot, a varying part and .txt. Unlike a file with a default name, this one
// remains after the call, with the edited text in it.
TEST_F(ExternalEditor, TempfilePatternPutsTheFileInItsDirectoryWhereItStays) {
    const std::string first = "# TEMPFILE=" + dir_ + "/kept_*.txt";
    State s = make_state(first + "\nbody");
    EXPECT_EQ(rux_call_editor(s.get()), 1);
    const std::string file = arguments().at(1);
    const std::string expected_start = dir_ + "/kept_vyrBuf-" + std::to_string(getpid()) + ".";
    EXPECT_EQ(file.rfind(expected_start, 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 4), ".txt");
    ASSERT_TRUE(exists(file));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Readable and writable by the owner alone, as the file holds the user's text.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(file).substr(read_file(file).size() - 4), "BODY");
}

TEST_F(ExternalEditor, ExistingFileOrLinkAtTheNameIsRefused) {
    const std::string victim = dir_ + "/victim";
    { std::ofstream(victim) << "precious"; }
    setenv("VYREDITBUFNAME", (dir_ + "/buf").c_str(), 1);
    // The name buf and the pattern *.txt give buf.txt, which is made a link to the victim here.
    // Opening it in the ordinary way would follow the link and overwrite the victim's contents.
    ASSERT_EQ(symlink(victim.c_str(), (dir_ + "/buf.txt").c_str()), 0);
    State s = make_state("TEMPFILE=*.txt\nkeep me", 20, 5, 40, 10);
    EXPECT_EQ(rux_call_editor(s.get()), 0);
    EXPECT_EQ(diag(), "Cannot open temp file \n \"" + dir_ + "/buf.txt\" \n for editing!\n");
    EXPECT_EQ(text_of(s.get()), "TEMPFILE=*.txt\nkeep me");
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(exists(log_)); /* no editor ran */

    clear_diag();
    { std::ofstream(dir_ + "/buf") << "someone's"; }
    // Without a pattern in the text the name is used as it stands, so this call meets the ordinary
    // file just written.
    State plain = make_state("plain");
    EXPECT_EQ(rux_call_editor(plain.get()), 0);
    EXPECT_EQ(diag(), "Cannot open temp file \n \"" + dir_ + "/buf\" \n for editing!\n");
    EXPECT_EQ(read_file(dir_ + "/buf"), "someone's");
}

// The first two %d become the process id and a second number; %s, the third %d and %n stay in the
// name as plain characters. Handing the user's pattern to printf unchanged would make it read
// arguments that were never passed.
TEST_F(ExternalEditor, UserNamePatternTakesOnlyTwoNumbersAndItsFilesStay) {
    setenv("VYREDITBUFNAME", (dir_ + "/e%s-%d-%d-%d%n").c_str(), 1);
    State s = make_state("text");
    EXPECT_EQ(rux_call_editor(s.get()), 1);
    const std::string file = arguments().at(1);
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(file.rfind(dir_ + "/e%s-" + pid + "-", 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 5), "-%d%n");
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(text_of(s.get()), "TEXT");
}

TEST_F(ExternalEditor, MissingEditorLeavesTheTextUnchanged) {
    setenv("MYEDITOR", "/nonexistent/editor --wait", 1);
    State s = make_state("unchanged\ntext\nhere");
    put_cursor(s.get(), 2, 2);
    EXPECT_EQ(rux_call_editor(s.get()), 0);
    EXPECT_EQ(text_of(s.get()), "unchanged\ntext\nhere");
    const std::string prefix =
        "Error return of editor call: \"/nonexistent/editor --wait +3 /tmp/vyrBuf-";
    EXPECT_EQ(diag().rfind(prefix, 0), 0u) << diag();
    // Cuts the file name out of the message: from the first /tmp/ up to the closing quote. The
    // file must be gone although the editor never started.
    const std::string file =
        diag().substr(diag().find("/tmp/"), diag().rfind('"') - diag().find("/tmp/"));
    EXPECT_FALSE(exists(file));

    /* the editor's failure counts as one too */
    clear_diag();
    // This command does start but exits with a nonzero status.
    setenv("MYEDITOR", "false", 1);
    EXPECT_EQ(rux_call_editor(s.get()), 0);
    EXPECT_EQ(diag().rfind("Error return of editor call: \"false +3 ", 0), 0u) << diag();
    EXPECT_EQ(text_of(s.get()), "unchanged\ntext\nhere");
}

TEST_F(ExternalEditor, TextsOfTwoRowsOrFewerOnlyRing) {
    State s = make_state("one line", 20, 2, 40, 2);
    EXPECT_EQ(rux_call_editor(s.get()), 0);
    // Checked before the call with a null state, so it counts only the bell of the text with two
    // rows.
    EXPECT_EQ(bells(), 1);
    EXPECT_FALSE(exists(log_));
    EXPECT_EQ(rux_call_editor(nullptr), 0);
}

TEST_F(ExternalEditor, OverlongGeneratedNameIsRefused) {
    // The last part of the path has 120 characters, which common file systems accept, so the
    // refusal comes from the library's own limit. The empty directory shows that no file with a
    // shortened name was made and no editor ran.
    setenv("VYREDITBUFNAME", (dir_ + "/" + std::string(120, 'n')).c_str(), 1);
    State s = make_state("text");
    EXPECT_EQ(rux_call_editor(s.get()), 0);
    EXPECT_NE(diag().find("Cannot open temp file"), std::string::npos);
    EXPECT_TRUE(files_in(dir_).empty());
}

} // namespace
