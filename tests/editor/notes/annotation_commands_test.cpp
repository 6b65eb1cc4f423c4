/* Command notes: how a note's comment splits into commands, and what the
 * commands do when the main loop runs them. */
#include "load_save_fixture.h"

#include <string>
#include <vector>

#include "notes/annotation_commands.h"
#include "program/main_loop.h"

namespace {

using Commands = std::vector<std::vector<std::string>>;
using vyrtest::LoadSaveTest;

std::string fixture_path(const std::string &name) { return std::string(RUX_TEST_DATA) + "/circuits/" + name; }

TEST(AnnotationCommandParsing, CommentSplitsIntoCommandsOfWords) {
    // Longer than VYR_NOTE_COMMAND_WORD_LEN, so the case below that uses it shows the cut: the
    // rest of the word is dropped and does not start a second word.
    const std::string long_word(600, 'w');
    std::string many = "PRINTF";
    std::vector<std::string> all_words{"PRINTF"};
    // Builds "PRINTF w1 w2 ... w299", which is 300 words with the command itself.
    for (int k = 1; k < 300; ++k) {
        many += " w" + std::to_string(k);
        all_words.push_back("w" + std::to_string(k));
    }
    struct Case {
        const char *what;
        std::string script;
        Commands commands;
    };
    // A hash opens a comment only at the start of a word: "RUN 5 # or more" keeps two words, while
    // "a#b" stays whole. A line left with no words gives no command, not an empty one.
    const std::vector<Case> cases = {
        {"lines and blanks", "RUN  10\n\tSTEP\n", {{"RUN", "10"}, {"STEP"}}},
        {"a comment line", "# RUN 10\nSTEP", {{"STEP"}}},
        {"a comment after words", "RUN 5 # or more", {{"RUN", "5"}}},
        {"a hash inside a word", "PRINTF a#b", {{"PRINTF", "a#b"}}},
        {"a backslash continues the line", "RUN \\\n10\nSTEP", {{"RUN", "10"}, {"STEP"}}},
        {"blank lines run nothing", "\n   \n\t\n", {}},
        {"no comment at all", "", {}},
        {"an over-long word is cut", "PRINTF " + long_word,
         {{"PRINTF", std::string(VYR_NOTE_COMMAND_WORD_LEN, 'w')}}},
        {"a command of 300 words keeps them all", many, {all_words}},
        {"a last line without its break", "STEP\nRUN 2", {{"STEP"}, {"RUN", "2"}}},
    };
    for (const Case &c : cases) EXPECT_EQ(vyr::parse_command_script(c.script.c_str()), c.commands) << c.what;
    // A null script is a case of its own, since the std::string in the table cannot hold one.
    EXPECT_EQ(vyr::parse_command_script(nullptr), Commands{});
}

class AnnotationCommands : public LoadSaveTest {
protected:
    /* A command note with the comment, parsed as a click does. */
    int click(const std::string &comment) {
        // The circuit has one note unit for all its notes, so a unit is made only when none is
        // there yet.
        unitptr unit = VyrAnnotationUnitOf(shown());
        if (!unit) unit = annotation_unit(shown());
        VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
        const int i = VyrAppendAnnotation(r, 50, 50, VYR_NOTE_COMMAND | VYR_NOTE_FRAMED,
                                          "@COMMAND demo", comment.c_str());
        return ParseAnnotationCommands(i, r);
    }
};

TEST_F(AnnotationCommands, LoadReplacesTheCircuitAndRunRunsItsSteps) {
    ASSERT_EQ(load(fixture_path("one_container.RUX")), 1) << err();
    // Parsing only queues the commands and returns their number, here Load and Run; nothing is
    // loaded until VyrDoAnnotationCommands.
    EXPECT_EQ(click("@LOAD -R " + fixture_path("loops.RUX") + "\nRUN 10\n"), 2);
    VyrDoAnnotationCommands();
    EXPECT_STREQ(VyrGetCircuitName(), "loops.RUX");
    EXPECT_EQ(dump(shown()).rfind("icon for_op 100,100 [for_op] []\nicon container 200,100 [outer] []\n", 0), 0u)
        << dump(shown());
    EXPECT_EQ(giCurrentStep, 10);
    /* the list is gone after its run */
    EXPECT_TRUE(vyr::annotation_commands().empty());
    // Back to 0, so that a second run of the same list would show up as 10 steps again.
    giCurrentStep = 0;
    VyrDoAnnotationCommands();
    EXPECT_EQ(giCurrentStep, 0);
}

TEST_F(AnnotationCommands, PrintfWritesItsWordAsDataAndUnknownWordsArePassedOver) {
    ASSERT_EQ(load(fixture_path("one_container.RUX")), 1) << err();
    click("FORMAT c:\nPRINTF -E %s%n\n@LOAD\n@LOAD -R -F\n@LOADNEXT\nRUN\nRUN ten\nPRINTF -E\n"
          "PRINTF -E |\nPRINTF %d\\n\n");
    // Taken after the click, so that whatever adding the note changes in the circuit is in both
    // dumps.
    const std::string before = dump(shown());
    err().clear();
    // Static because a lambda without captures, the only kind that converts to a plain function
    // pointer, can still reach it; cleared because it outlives the test.
    static std::string out;
    out.clear();
    RuxVFPrintfFn old = rux_set_vfprintf([](FILE *, const char *format, va_list args) {
        char buffer[256];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        out += buffer;
        return n;
    });
    VyrDoAnnotationCommands();
    rux_set_vfprintf(old);
    EXPECT_EQ(out, "%d\\n");
    // Four characters from "%s%n" and one from "|": the bare "PRINTF -E" between them writes
    // nothing, and the percent signs arrive as typed instead of being read as a format.
    EXPECT_EQ(err().substr(0, 5), "%s%n|") << err();
    EXPECT_NE(diag().find("RUN: \"ten\" is no number of steps"), std::string::npos) << diag();
    /* no Load without a file, no Run without a count */
    EXPECT_EQ(dump(shown()), before);
    EXPECT_EQ(giCurrentStep, 0);
}

} // namespace
