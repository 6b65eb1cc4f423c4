/* The circuit file writer: golden files for circuits built in code, anchor
 * ids, keys of a unit block, quoted text values and the trailers. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "circuit_file_fixture.h"
#include "file_fixtures.h"
#include "stream_capture.h"

namespace {

using vyrtest::kGainDef;

// Builds circuits in memory with place, saves them to text through the fixture, and compares the
// result with a whole golden file or searches it for exact fragments. Units placed without a
// parent land at the top level under root_, which the fixture provides. Saving root_ gives the
// complete circuit file, while saving a placed container gives the shorter single-unit shape. The
// text helper and the two trailers are tested apart from save, on what the writing functions send
// to a captured stream.
std::string golden(const char *name) {
    return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/" + name);
}

std::string text_lines(int indent, const char *text) {
    return ruxtest::written_by([&](FILE *s) { aux_write_text_lines(s, indent, text); });
}

class CircuitWriter : public vyrtest::CircuitFileTest {};

TEST_F(CircuitWriter, OneEmptyContainerMatchesGoldenFile) {
    place(&ICONDEF_container, 100, 200);
    EXPECT_EQ(save(root_), golden("one_container.RUX"));
}

/* Top level: A, B containers and a gain; A holds a gain and a container
 * with a gain; B holds a container with a gain. */
TEST_F(CircuitWriter, AnchorIdsCountContainersPerLevelAndRepeat) {
    unitptr a = place(&ICONDEF_container, 10, 10);
    unitptr b = place(&ICONDEF_container, 20, 10);
    place(&kGainDef, 30, 10);
    place(&kGainDef, 10, 20, a);
    unitptr a2 = place(&ICONDEF_container, 20, 20, a);
    place(&kGainDef, 10, 30, a2);
    unitptr b1 = place(&ICONDEF_container, 10, 20, b);
    place(&kGainDef, 10, 30, b1);
    const std::string first = save(root_);
    EXPECT_EQ(first, golden("anchors.RUX"));
    // Saving again must give the same bytes, so anchor counting has to start afresh with each
    // save; a counter left over from the first one would shift the ids.
    EXPECT_EQ(save(root_), first);
    /* every link points at a block that carries its name */
    for (size_t at = first.find("HREF=#"); at != std::string::npos; at = first.find("HREF=#", at + 1)) {
        // Skips the six characters of HREF=# and stops before the next closing bracket:
        // HREF=#gain0> with at = 0 has its bracket at 11, so 11 - 0 - 6 = 5 characters, gain0, are
        // taken.
        const std::string target = first.substr(at + 6, first.find('>', at) - at - 6);
        // The closing bracket belongs to the searched text, otherwise a link to gain1 would be
        // satisfied by an anchor gain10.
        EXPECT_NE(first.find("NAME=" + target + ">"), std::string::npos) << target;
    }
}

TEST_F(CircuitWriter, UnitBlockKeys) {
    unitptr g = place(&kGainDef, 40, 50);
    VyrIcon_ *r = VyrIconRecord(g);
    std::strcpy(r->label, "my gain");
    r->name = strdup("g1");
    r->id = 7;
    // Two things share this word: the disabled bit is written as the DISABLED line, and the rest
    // as the number after FLAGS, which is therefore 3 and leaves that bit out.
    VyrUnitOfIcon(g)->flags |= UNIT_DISABLED | 3u;
    VyrUnitOfIcon(g)->nops = 2;
    VyrUnitOfIcon(g)->nops2 = 5;
    // The record already holds a command string from place, which is released before the pointer
    // is replaced.
    std::free(r->commands);
    // The backslash and n are two characters here, not a newline. The file shows the backslash
    // doubled and the quotes escaped, unlike app_window below, whose real newline splits the value
    // over two quoted lines.
    r->commands = strdup("Adapt,\"Say\" \\n,Misc");
    r->app_window = strdup("win a\nwin b");
    const std::string text = save(root_);
    const size_t block = text.find("\nBEGIN gain { %40,50 #<A NAME=gain0></A>\n");
    // Stops the test here, since the next search starts at block and its failure would hide that
    // the block itself was not found.
    ASSERT_NE(block, std::string::npos) << text;
    // One unbroken literal also fixes the order of the keys and that nothing is written between
    // them.
    EXPECT_NE(text.find("INTERFACE:   {s1}{s1}\n"
                        "LABEL:       my~gain\n"
                        "NAME:        \"g1\"\n"
                        "UNIQUE_ID:   7\n"
                        "DISABLED  \n"
                        "OPERANDS:    2 5\n"
                        "APPLWINDOW:  \"win a\"\n"
                        "             \"win b\"\n"
                        "POPUP_CMDS:  \"Adapt,\\\"Say\\\" \\\\n,Misc\"\n"
                        "FLAGS:       3\n"
                        "------\n"
                        "ENDOF gain }\n",
                        block),
              std::string::npos)
        << text;
}

TEST_F(CircuitWriter, BlankLabelsDefaultCommandsAndZeroCountsAreNotWritten) {
    unitptr g = place(&kGainDef, 0, 0);
    // A label made up of blanks counts as no label, although the string is not empty.
    std::strcpy(VyrIconRecord(g)->label, "   ");
    VyrUnitOfIcon(g)->nops2 = 4; /* a plain unit keeps only a first count */
    const std::string text = save(root_);
    for (const char *key : {"LABEL:", "POPUP_CMDS:", "OPERANDS:", "FLAGS:", "NAME:", "UNIQUE_ID:"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << "\n" << text;
}

TEST_F(CircuitWriter, ThreadBoxIsWrittenAsThreadBox) {
    unitptr box = thread_box(0, nullptr, 0, nullptr, VyrUnitOfIcon(root_));
    ASSERT_NE(box, nullptr);
    unitptr icon = icon_unit(5, 6, nullptr, nullptr, nullptr, box, root_);
    // The icon gets the container definition, yet the expected block is called thread_box, so its
    // name cannot come from this definition.
    VyrIconRecord(icon)->def = &ICONDEF_container;
    const std::string text = save(root_);
    EXPECT_NE(text.find("<A HREF=#thread_box0>thread_box</A>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nBEGIN thread_box { %5,6 #<A NAME=thread_box0></A>\n"), std::string::npos);
    EXPECT_NE(text.find("ENDOF thread_box }\n"), std::string::npos);
}

TEST_F(CircuitWriter, ByReferenceIconIsWrittenWithItsOrigin) {
    unitptr ref = place(&ICONDEF_container, 8, 9);
    place(&kGainDef, 1, 1, ref);
    VyrIcon_ *r = VyrIconRecord(ref);
    r->flags |= VYR_ICON_BY_REF;
    // The first word is the name the block is written under, with a star before it in the text but
    // not in the anchor. The ORIGIN line repeats only what follows that word.
    r->origin = strdup("filter myfolder 1.2 3.4");
    r->config_dialog = nullptr;
    EXPECT_TRUE(ContainsByReferenceSubicons(root_));
    EXPECT_EQ(ReferencesName("filter", nullptr, 3, root_), ref);
    // A null folder did not prevent the match above, but a folder other than the one in the origin
    // does.
    EXPECT_EQ(ReferencesName("filter", "other", -1, root_), nullptr);
    int major = 0, minor = 0;
    EXPECT_STREQ(GetFolderAndVersionNumbers(&major, &minor, ref), "myfolder");
    // The origin ends in two version pairs, and the second is the one returned: 3 * 10 + 4 = 34,
    // where the first would give 12.
    EXPECT_EQ(major * 10 + minor, 34);
    const std::string text = save(root_);
    EXPECT_NE(text.find("<A HREF=#filter0>*filter</A>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nBEGIN *filter { %8,9 #<A NAME=filter0></A>\nORIGIN:      myfolder 1.2 3.4\n"
                        "INTERFACE:   {}{}\n#\n# SUBUNITS:\n#\n<A HREF=#gain0:0>gain</A>\n#\n------\n"
                        "ENDOF *filter }\n\n##_____END_OF_CIRCUIT_____"),
              std::string::npos)
        << text;
    // The gain inside the reference is listed as a link among the subunits, but its block is left
    // out.
    EXPECT_EQ(text.find("BEGIN gain"), std::string::npos);
}

TEST_F(CircuitWriter, SingleUnitShapeHasNoHeader) {
    unitptr c = place(&ICONDEF_container, 1, 2);
    place(&kGainDef, 3, 4, c);
    const std::string text = save(c);
    EXPECT_EQ(text.find("{header}"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and not mere presence.
    EXPECT_EQ(text.rfind("#<HTML><BODY><PRE>\n\nBEGIN container { %1,2 #<A NAME=container0></A>\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("BEGIN gain { %3,4 #<A NAME=gain0></A>"), std::string::npos) << text;
    // The inner unit closes before the container around it, and the end mark follows with nothing
    // but an empty line between.
    EXPECT_NE(text.find("ENDOF gain }\nENDOF container }\n\n##_____END_OF_CIRCUIT_____\n"
                        "#</PRE></BODY></HTML>\n"),
              std::string::npos)
        << text;
}

// The indent applies from the second line on, leaving the first to follow a key already written:
// with 13, one is written at once and two after 13 blanks. A final newline ends the last line
// without adding an empty one, whereas an empty line in the middle is kept as a pair of quotes.
TEST_F(CircuitWriter, TextValuesAreQuotedLineByLine) {
    struct Case {
        int indent;
        const char *text, *written;
    } cases[] = {
        {0, "", ""},
        {0, nullptr, ""},
        {0, "plain", "\"plain\"\n"},
        {0, "say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\"\n"},
        {13, "one\ntwo", "\"one\"\n             \"two\"\n"},
        {0, "last\n", "\"last\"\n"},
        {2, "a\n\nb\n", "\"a\"\n  \"\"\n  \"b\"\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(text_lines(c.indent, c.text), c.written) << c.text;
}

TEST_F(CircuitWriter, ManPageNoteIsPrependedToASingleUnit) {
    unitptr c = place(&ICONDEF_container, 0, 0);
    VyrNoteRecord_ *notes = VyrNoteRecordOf(annotation_unit(c));
    // An ordinary note comes first, so the writer has to pick the note by its MANPAGE mark and not
    // by its place in the list.
    VyrAppendAnnotation(notes, 1, 1, 0, "just a note", "");
    VyrAppendAnnotation(notes, 2, 2, 0, ">>MANPAGE tool\nsecond", "body one\nbody two\n");
    const std::string text = save(c);
    EXPECT_EQ(text.rfind("#<HTML><BODY><PRE>\n#@MANPAGE tool\n# second\n# body one\n# body two\n#@END\n", 0),
              0u)
        << text;
    // The same container saved as part of the whole circuit does not carry the man page text.
    EXPECT_EQ(save(root_).find("#@MANPAGE"), std::string::npos);
}

TEST_F(CircuitWriter, DataAndPositionTrailers) {
    place(&kGainDef, 0, 0);
    const std::string data = ruxtest::written_by([&](FILE *s) { SaveData(s, root_); });
    EXPECT_EQ(data.rfind("##_____BGN_OF_RUXDATA_____\n", 0), 0u) << data;
    // The opening mark alone would pass the check above, so something must follow it.
    EXPECT_GT(data.size(), std::strlen("##_____BGN_OF_RUXDATA_____\n")) << "no data section";

    const std::string pos = ruxtest::written_by([&](FILE *s) { VyrWritePosInfoSection(s, root_); });
    EXPECT_EQ(pos.rfind("\n##_____BGN_OF_POSINFO_____\n", 0), 0u) << pos;
    EXPECT_NE(pos.find("\n##_____END_OF_POSINFO_____\n"), std::string::npos) << pos;
    // The position section ends with its own mark and leaves the end mark of the whole file to
    // other code.
    EXPECT_EQ(pos.find("END_OF_RUXFILE"), std::string::npos);
}

TEST_F(CircuitWriter, WriteErrorIsReported) {
    place(&kGainDef, 0, 0);
    // On this device writes fail for lack of space. A short circuit can sit in the stream's buffer
    // until it is flushed, so the error has to be noticed before VyrSaveCircuit returns, not at
    // fclose.
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(VyrSaveCircuit(full, root_), 0);
    std::fclose(full);
    EXPECT_TRUE(said("write error")) << diag();
}

TEST_F(CircuitWriter, DeepNestingWarnsAndStillWritesEveryMember) {
    unitptr host = root_;
    // Each container goes into the one before it, giving 102 levels, two more than the limit named
    // in the warning. The gain placed afterwards sits at the very bottom.
    for (int i = 0; i < 102; ++i) host = place(&ICONDEF_container, i, i, host);
    place(&kGainDef, 7, 7, host);
    const std::string text = save(root_);
    EXPECT_TRUE(said("max nr of nesting levels (100) exceeded!")) << diag();
    EXPECT_NE(text.find("BEGIN gain { %7,7"), std::string::npos);
    size_t ends = 0;
    for (size_t at = text.find("ENDOF container }"); at != std::string::npos;
         at = text.find("ENDOF container }", at + 1))
        ++ends;
    // The warning must not cut the output short: all 102 containers still get their closing line.
    EXPECT_EQ(ends, 102u);
}

} // namespace
