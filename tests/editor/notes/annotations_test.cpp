/* Notes: the "ANNOTATIONS:" record in both forms, flag accessors, man-page
 * and command texts, the comment printers, and selecting, moving and
 * copying notes between containers. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "circuit_file_fixture.h"
#include "stream_capture.h"

namespace {

// Captures the exact text that save_annotation_unit puts on a stream, so a test can compare it or
// feed it back through read_into.
std::string written(unitptr unit) {
    return ruxtest::written_by([&](FILE *s) { save_annotation_unit(s, unit); });
}

template <class Fn> std::string printed(Fn fn) { return ruxtest::written_by(fn); }

class Annotations : public vyrtest::CircuitFileTest {
protected:
    // Loads a record into host from memory and returns the note record that host holds afterwards,
    // which is nullptr when no notes came in. The stream is opened for reading only, so the
    // const_cast never leads to a write into text.
    VyrNoteRecord_ *read_into(unitptr host, const std::string &text, int new_format = 1) {
        // The form is chosen by a global, not by an argument. It goes back to 1 after the load,
        // whatever it was before, so later loads in the test read the new form.
        giNewFormat = new_format;
        FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        load_annotation_unit(stream, host);
        std::fclose(stream);
        giNewFormat = 1;
        return VyrNoteRecordOf(VyrAnnotationUnitOf(host));
    }
};

TEST_F(Annotations, RecordRoundTripsItsNotes) {
    unitptr unit = annotation_unit(root_);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(VyrIsAnnotationUnit(unit));
    EXPECT_EQ(VyrAnnotationUnitOf(root_), unit);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    // 0x15 packs location 1, orientation 1 and size 1 (1 + 4 + 16 = 21). With the selected and
    // highlighted bits the flags are written in decimal as 2197, so even the selection state is
    // part of the record.
    VyrAppendAnnotation(r, 10, 20, VYR_NOTE_SELECTED | VYR_NOTE_HIGHLIGHTED | 0x15,
                        "two\n\"quoted\" \\ lines", "comment\nwith */ end\n");
    VyrAppendAnnotation(r, 30, 40, 0, "", "comment of an empty text\n");
    VyrAppendAnnotation(r, 50, 60, VYR_NOTE_CCOMMENT, "no comment", "");
    const std::string text = written(unit);
    // Each line is quoted by itself with quotes and backslashes escaped, and an empty line parts
    // the text from the comment. An empty text leaves just that empty line. rfind with position 0
    // tests a prefix, so the third note is not compared here.
    EXPECT_EQ(text.rfind("\nANNOTATIONS: 3\n10 20 2197 :\n\"two\"\n\"\\\"quoted\\\" \\\\ lines\"\n\n"
                         "\"comment\"\n\"with */ end\"\n30 40 0 :\n\n\"comment of an empty text\"\n",
                         0),
              0u)
        << text;
    unitptr other = place(&ICONDEF_container, 0, 0);
    VyrNoteRecord_ *back = read_into(other, text);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->n, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->x[i], r->x[i]);
        EXPECT_EQ(back->y[i], r->y[i]);
        EXPECT_EQ(back->flags[i], r->flags[i]);
        EXPECT_STREQ(back->text[i], r->text[i]);
    }
    EXPECT_STREQ(back->comment[1], "comment of an empty text\n");
    // Writing the loaded record again must give the same text, which also covers the comments and
    // the third note's place in the output that the checks above leave out.
    EXPECT_EQ(written(VyrAnnotationUnitOf(other)), text);
}

TEST_F(Annotations, OldFormRecordIsRead) {
    // The old form has no leading word and no quotes. The first header has two colons for a text
    // of two lines and a fourth number of 2 for the comment lines c1 and c2; the second has one
    // colon and 0 for a single line without a comment.
    VyrNoteRecord_ *r = read_into(root_, "2\n5 6 64 2 ::first\nsecond\nc1\nc2\n7 8 0 0 :only\n", 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->n, 2);
    EXPECT_EQ(r->x[0], 5);
    EXPECT_EQ(r->flags[0], 64);
    EXPECT_STREQ(r->text[0], "first\nsecond");
    EXPECT_STREQ(r->comment[0], "c1\nc2\n");
    EXPECT_STREQ(r->text[1], "only");
    EXPECT_STREQ(r->comment[1], "");
}

TEST_F(Annotations, MissingWordAndTruncatedRecordAreReported) {
    // Two faults in one record: a wrong leading word, and a count of 2 with one note behind it.
    // Both are reported, yet reading goes on after the word, and n ends at the 1 note really read,
    // not at the announced 2.
    VyrNoteRecord_ *r = read_into(root_, "NOTES: 2\n1 2 0 :\n\"kept\"\n\n");
    EXPECT_TRUE(said("unexpected token: \"NOTES:\" (\"ANNOTATIONS:\" expected!)")) << diag();
    EXPECT_TRUE(said("unexpected end of file!")) << diag();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->n, 1);
    EXPECT_STREQ(r->text[0], "kept");
    clear_diag();
    unitptr other = place(&ICONDEF_container, 0, 0);
    // A count of 0 and a huge count with nothing behind it both leave the host without a record.
    // The messages were cleared above, so the end-of-file report must come from these reads.
    EXPECT_EQ(read_into(other, "ANNOTATIONS: 0\n"), nullptr);
    EXPECT_EQ(read_into(other, "ANNOTATIONS: 99999999\n"), nullptr);
    EXPECT_TRUE(said("unexpected end of file!")) << diag();
}

TEST_F(Annotations, FlagAccessors) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(root_));
    VyrAppendAnnotation(r, 0, 0, 0, "t", "");
    setAnnotationAttributes(2, 1, 2, 1, 1, 0, r);
    // Location takes bits 0 and 1, orientation starts at bit 2 and size at bit 4: 2 + 4 + 32 = 38,
    // plus the two flag bits.
    EXPECT_EQ(r->flags[0], 2 | (1 << 2) | (2 << 4) | VYR_NOTE_BULLET | VYR_NOTE_CCOMMENT);
    EXPECT_EQ(getAnnotationLocation(0, r), 2);
    EXPECT_EQ(getAnnotationOrientation(0, r), 1);
    EXPECT_EQ(getAnnotationSize(0, r), 2);
    // Making a note a command also frames it, and a framed note reports size 3. The size 2 set
    // earlier is not lost: it is reported again once the frame is taken off below.
    setAnnotationCommand(1, 0, r);
    EXPECT_TRUE(isAnnotationCommand(0, r));
    EXPECT_EQ(getAnnotationSize(0, r), 3); /* framed */
    setAnnotationCommand(0, 0, r);
    EXPECT_FALSE(isAnnotationCommand(0, r));
    EXPECT_EQ(r->flags[0] & VYR_NOTE_FRAMED, VYR_NOTE_FRAMED); /* the frame stays */
    setAnnotationFrame(0, 0, r);
    EXPECT_EQ(getAnnotationSize(0, r), 2);
    // The result tells whether the state changed, so the second identical call returns false.
    EXPECT_TRUE(setAnnotationHighlight(1, 0, r));
    EXPECT_FALSE(setAnnotationHighlight(1, 0, r));
    EXPECT_TRUE(AnnotationIsHighlighted(0, r));
}

TEST_F(Annotations, ManPageAndCommandTexts) {
    // Leading '>' characters are skipped but a blank is not. The man-page result starts at the
    // keyword itself, while the command result starts just behind it and keeps the blank.
    EXPECT_STREQ(StrDefinesManpage(">>MANPAGE x"), "MANPAGE x");
    EXPECT_EQ(StrDefinesManpage(" MANPAGE"), nullptr);
    EXPECT_STREQ(StrDefinesCommand(">@COMMAND run"), " run");
    EXPECT_EQ(StrDefinesCommand("@COMMANX"), nullptr);
    unitptr c = place(&ICONDEF_container, 0, 0);
    // Without any notes the container has no identifier at all, which differs from the empty
    // string expected further down.
    EXPECT_EQ(VyrIconManpageDefinesIdent(c), nullptr);
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(c));
    VyrAppendAnnotation(r, 0, 0, 0, "MANPAGE :: my_tool2-x", "");
    // The blanks and "::" after the keyword are passed over, and the identifier ends at the first
    // character that is no letter, digit or underscore, here the '-'. The caller owns the string
    // and frees it.
    char *ident = VyrIconManpageDefinesIdent(c);
    EXPECT_STREQ(ident, "my_tool2");
    std::free(ident);
    // Cuts the text right after the seven letters of MANPAGE. A man page without a name still
    // yields an allocated empty string, not nullptr.
    r->text[0][7] = '\0';
    ident = VyrIconManpageDefinesIdent(c);
    EXPECT_STREQ(ident, "");
    std::free(ident);
}

TEST_F(Annotations, PrintersDefuseCommentEnds) {
    unitptr c = place(&ICONDEF_container, 0, 0);
    unitptr inner = place(&ICONDEF_container, 100, 100, c);
    unitptr unit = annotation_unit(c);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    VyrAppendAnnotation(r, 10, 10, VYR_NOTE_CCOMMENT, "loose", "a */ b\nsecond\n");
    // (120, 120) lies on the inner icon placed at (100, 100); the other notes lie beside it. That
    // decides which call below prints the note.
    VyrAppendAnnotation(r, 120, 120, VYR_NOTE_CCOMMENT, "on icon", "inner");
    VyrAppendAnnotation(r, 20, 20, 0, "not C", "never");
    VyrAppendAnnotation(r, 30, 30, VYR_NOTE_CCOMMENT, "MANPAGE p", "page */ body  \n\n");
    EXPECT_EQ(printed([&](FILE *s) { VyrPrintAnnotations(s, "  ", unit, nullptr); }),
              "  /*\n   * a @/ b\n   * second\n   */\n");
    EXPECT_EQ(printed([&](FILE *s) { VyrPrintAnnotations(s, "", unit, inner); }), "/*\n * inner\n */\n");
    // Mode 0 prints the man page's title line and mode 1 its body, without the blanks that ended
    // the body line.
    EXPECT_EQ(printed([&](FILE *s) { VyrPrintManText(s, 0, c); }), "\n\n/* MANPAGE p */");
    EXPECT_EQ(printed([&](FILE *s) { VyrPrintManText(s, 1, c); }), "/*\npage @/ body\n\n*/\n");
}

TEST_F(Annotations, TextBoxFollowsLocationOrientationAndSize) {
    // The font and scale are globals shared with other tests and are put back at the end. Use only
    // EXPECT in between: a failing ASSERT would return before the restore.
    const float fx = gfRuxCurrentFontDx, fy = gfRuxCurrentFontDy, sx = gfVyrXScale, sy = gfVyrYScale;
    gfRuxCurrentFontDx = 8;
    gfRuxCurrentFontDy = 16;
    gfVyrXScale = gfVyrYScale = 1;
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(root_));
    // A box is left, bottom, right, top and then the line length, 16, 36 or 72 for sizes 0 to 2
    // and 0 for a framed note. With frame 1 the box also takes in the anchor at (100, 100) with 4
    // units around it, so a left edge of 124 becomes 96. The result's size names the side, and it
    // is positive only with a bullet: 3 against -3 for the same place below.
    struct Case {
        int flags, frame;
        const char *text;
        float box[5];
        int sign;
    } cases[] = {
        {0x00, 0, "abc", {124, 92, 148, 108, 16}, -1},                          /* right, level, short */
        {0x01 | 0x04 | 0x10 | VYR_NOTE_BULLET, 0, "abc", {88, 40, 112, 56, 36}, 3}, /* centre, below */
        {0x02 | 0x08 | 0x20, 0, "abc", {76, 164, 100, 180, 72}, -4},             /* left, above, long */
        {VYR_NOTE_FRAMED, 0, "abc", {108, 92, 132, 108, 0}, -1},
        {VYR_NOTE_FRAMED, 1, "abc", {96, 92, 132, 108, 0}, -1},
        {0x01 | 0x04 | 0x10, 1, "abc", {88, 40, 112, 104, 36}, -3},
        {0x00, 1, "abc\nde", {96, 76, 148, 108, 16}, -1},
    };
    for (const Case &c : cases) {
        // Keeps the record at one note, so index 0 is the current case; on the first pass there is
        // nothing to remove.
        if (r->n) VyrRemoveAnnotation(0, r);
        VyrAppendAnnotation(r, 100, 100, c.flags, c.text, "");
        float b[5];
        EXPECT_EQ(getAnnoteFrameOrBoundingBox(c.frame, &b[0], &b[1], &b[2], &b[3], &b[4], 0, r, nullptr),
                  c.sign)
            << c.flags;
        for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(b[k], c.box[k]) << c.flags << " frame " << c.frame << " " << k;
    }
    VyrRemoveAnnotation(0, r);
    VyrAppendAnnotation(r, 100, 100, 0, "abc", "");
    // The text box spans x 124 to 148 and y 92 to 108. A hit on the text gives 1, one near the
    // anchor 2, and a miss 0.
    EXPECT_EQ(isSelectedAnnotation(130, 100, 0, r), 1);
    EXPECT_EQ(isSelectedAnnotation(102, 101, 0, r), 2);
    EXPECT_EQ(isSelectedAnnotation(124, 100, 0, r), 0); /* the edge is outside */
    EXPECT_EQ(VyrSelectsNoAnnotation(130, 100, root_), 0);
    EXPECT_EQ(VyrSelectsNoAnnotation(200, 200, root_), 1);
    gfRuxCurrentFontDx = fx;
    gfRuxCurrentFontDy = fy;
    gfVyrXScale = sx;
    gfVyrYScale = sy;
}

TEST_F(Annotations, SelectMoveAndCopy) {
    unitptr a = place(&ICONDEF_container, 0, 0);
    unitptr b = place(&ICONDEF_container, 0, 0);
    unitptr unit = annotation_unit(a);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    VyrAppendAnnotation(r, 10, 10, 0, "in", "");
    VyrAppendAnnotation(r, 50, 50, 0, "out", "");
    VyrAppendAnnotation(r, 20, 30, 0, "edge", "");
    // The result counts newly selected notes, so the same region gives 0 the second time.
    EXPECT_EQ(VyrSelectAnnotationsInRegion(0, 0, 30, 30, unit), 1); /* 20,30 is on the edge */
    EXPECT_EQ(r->flags[0], VYR_NOTE_SELECTED);
    EXPECT_EQ(VyrSelectAnnotationsInRegion(0, 0, 30, 30, unit), 0);
    EXPECT_EQ(VyrSelectsNoAnnotation(11, 12, a), 0);
    EXPECT_EQ(VyrSelectsNoAnnotation(30, 12, a), 1);

    // Moves only the selected note and keeps it 5 units inside the 200 by 100 area: 10 - 100 = -90
    // becomes 5, and 10 + 500 = 510 becomes 95.
    EXPECT_TRUE(VyrTranslateSelectedAnnotations(-100, 500, 200, 100, unit));
    EXPECT_EQ(r->x[0], 5);
    EXPECT_EQ(r->y[0], 95);

    // Copying creates the destination's annotation unit when it has none, and hands the selection
    // over from the original to the shifted copy.
    EXPECT_EQ(VyrCopySelectedAnnotations(a, b), 1);
    VyrNoteRecord_ *rb = VyrNoteRecordOf(VyrAnnotationUnitOf(b));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->x[0], 5 + giShiftOfCopy);
    EXPECT_EQ(rb->y[0], 95 - giShiftOfCopy);
    EXPECT_TRUE(rb->flags[0] & VYR_NOTE_SELECTED);
    EXPECT_FALSE(r->flags[0] & VYR_NOTE_SELECTED);

    EXPECT_EQ(VyrMoveAllAnnotations(a, b), 0);
    EXPECT_TRUE(said("destination must not yet have any annotations (refused request)")) << diag();

    // The copy left nothing selected in a, so these toggles select notes 0 and 1.
    ToggleAnnotationSelectState(0, unit);
    ToggleAnnotationSelectState(1, unit);
    EXPECT_EQ(VyrMoveAnnotations(a, b), 2);
    EXPECT_EQ(rb->n, 3);
    EXPECT_EQ(VyrNoteRecordOf(VyrAnnotationUnitOf(a))->n, 1);
    VyrNoteRecord_ *ra = VyrNoteRecordOf(VyrAnnotationUnitOf(a));
    ra->flags[0] |= VYR_NOTE_SELECTED;
    // A null destination means deletion, and removing the last note takes the annotation unit with
    // it.
    EXPECT_EQ(VyrMoveAnnotations(a, nullptr), 1); /* deleted; the emptied unit goes */
    EXPECT_EQ(VyrAnnotationUnitOf(a), nullptr);
    // Accepted now because a has no notes left. The 1 means success and is no count: three notes
    // move.
    EXPECT_EQ(VyrMoveAllAnnotations(b, a), 1);
    EXPECT_EQ(VyrGetNumAnnotationsInQueue(a), 3);
    unitptr copy = VyrCopyOfAnnotationUnit(VyrAnnotationUnitOf(a), b);
    EXPECT_EQ(VyrNoteRecordOf(copy)->n, 3);
    EXPECT_EQ(VyrDeselectAnnotations(a, 0), 1);
}

} // namespace
