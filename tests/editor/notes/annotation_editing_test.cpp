/* The "Edit_Note" dialog run modally on a real server while a helper thread
 * clicks and types through XTest: Add Note, Ok and Cancel, a blank note
 * removed on Cancel, a command text forcing its place, and the question
 * before "d" deletes a long note. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <X11/keysym.h>

#include <cstring>
#include <string>

#include "notes/annotation_editing.h"
#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "windows/text/text_internal.h"

namespace {

class NoteDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        saved_ = gasIconWdw[VYR_CIRCUIT_ROW];
        // Hidden, so that these tests need no circuit window; the test of "d" opens one and shows
        // the row itself.
        gasIconWdw[VYR_CIRCUIT_ROW].visible = 0;
        guIconRoot = void_unit(0, 0, ROOT);
        root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    }
    void TearDown() override {
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        gasIconWdw[VYR_CIRCUIT_ROW] = saved_;
        DialogDriver::TearDown();
    }
    static unitptr note_dialog() { return dialog_with(" Note: "); }
    // Looks the unit up anew on each call, since the unit is made with the first note and goes
    // when a cancelled blank note was its only one. Do not keep the result across such an edit.
    VyrNoteRecord_ *notes() { return VyrNoteRecordOf(VyrAnnotationUnitOf(root_)); }
    /* Adds or opens the note at (x, y) while the driver acts on its dialog. */
    template <class Act> void edit_at(int x, int y, Act act) {
        // The driver must start first: VyrAddAnnotation returns only when the dialog has closed,
        // so nothing on this thread could click in it. A driver that finds no dialog returns 1,
        // which fails the check below.
        auto driver = start([&] {
            unitptr u = note_dialog();
            if (!u) return 1;
            until_viewable(u);
            act(u);
            return 0;
        });
        VyrAddAnnotation(x, y, root_);
        EXPECT_EQ(await(driver, "driver", 60), 0);
        EXPECT_EQ(note_dialog_left(), nullptr);
    }
    static unitptr note_dialog_left() { return dialog_with(" Note: ", 1); }
    /* Clicks Small|Tall until the dialog is made anew; the new one, shown. */
    unitptr switch_size(unitptr u) {
        const widget_t *tall = widget(u, 'b', 5);
        // Clicks again only while the same dialog is up, at most five times, and waits up to 300
        // times 10 ms after each click. A click that got lost is repeated, but a rebuilt dialog is
        // not switched back.
        for (int attempt = 0; attempt < 5 && note_dialog() == u; ++attempt) {
            click(u, tall);
            for (int i = 0; i < 300 && note_dialog() == u; ++i) sleep_ms(10);
        }
        // The old dialog and its widgets are gone after the switch, so callers must go on with the
        // unit returned here and look up its widgets again.
        unitptr rebuilt = note_dialog();
        until_viewable(rebuilt);
        return rebuilt;
    }

    VyrIconWdw_ saved_{};
    unitptr root_ = nullptr;
};

TEST_F(NoteDialogs, CancelledBlankNoteIsRemovedWithItsUnit) {
    edit_at(50, 60, [&](unitptr u) { click(u, "Cancel"); });
    EXPECT_EQ(VyrAnnotationUnitOf(root_), nullptr);

    /* a typed text does not save a cancelled new note */
    edit_at(50, 60, [&](unitptr u) {
        // The click gives the text field the input before the keys are sent.
        click(u, widget(u, 't'));
        type("abc");
        click(u, "Cancel");
    });
    EXPECT_EQ(VyrAnnotationUnitOf(root_), nullptr);
}

TEST_F(NoteDialogs, OkKeepsTheTextAndCancelBringsItBack) {
    edit_at(50, 60, [&](unitptr u) {
        click(u, widget(u, 't'));
        type("hello");
        click(u, "Ok");
    });
    VyrNoteRecord_ *r = notes();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->n, 1);
    EXPECT_STREQ(r->text[0], "hello");
    EXPECT_EQ(r->x[0], 50);
    EXPECT_EQ(r->y[0], 60);

    /* the anchor opens the note again; what is typed is undone by Cancel */
    edit_at(50, 60, [&](unitptr u) {
        // The same point as before now hits the note's anchor, so the dialog opens that note and
        // no second one is added; n stays 1.
        click(u, widget(u, 't'));
        type("xy");
        click(u, "Cancel");
    });
    r = notes();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->n, 1);
    EXPECT_STREQ(r->text[0], "hello");
}

TEST_F(NoteDialogs, CommandTextIsPlacedRightAndLevelAndFramed) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(root_));
    ASSERT_NE(r, nullptr);
    // Starts with neither the command nor the frame flag and with both placement bits set. Ok
    // without any change must then correct all of it from the "@COMMAND" title alone.
    VyrAppendAnnotation(r, 80, 90, 0x01 | 0x04, "@COMMAND go", "RUN 1\n");
    edit_at(80, 90, [&](unitptr u) { click(u, "Ok"); });
    ASSERT_EQ(r->n, 1);
    EXPECT_EQ(getAnnotationLocation(0, r), 0);
    EXPECT_EQ(getAnnotationOrientation(0, r), 0);
    EXPECT_TRUE(isAnnotationCommand(0, r));
    EXPECT_TRUE(r->flags[0] & VYR_NOTE_FRAMED);
    EXPECT_STREQ(r->comment[0], "RUN 1\n");
}

TEST_F(NoteDialogs, DOnALongNoteAsksFirstWhenConfirmationIsOn) {
    const int confirm = giPrefConfirm;
    giPrefConfirm = 1;
    const int id = window(20, 20, 400, 300, "circuit");
    VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    // The click is looked up in this row, so it must be visible and show the icon that holds the
    // notes.
    row.window = id, row.visible = 1, row.icon = root_, row.width = 400, row.height = 300;
    const float sx = gfVyrXScale, sy = gfVyrYScale;
    gfVyrXScale = gfVyrYScale = 1.0f;
    unitptr unit = annotation_unit(root_);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    // 291 and 10 characters make 301, just enough for the question; the mouse test deletes a note
    // of 300 without one.
    VyrAppendAnnotation(r, 100, 100, 0, std::string(291, 'a').c_str(), std::string(10, 'c').c_str());
    // Clicks on the anchor with "d" held while a helper thread gives the answer. The helper starts
    // first, because adapt_annotation_unit stays in the question until it is answered.
    auto d_click = [&](const char *answer) {
        auto driver = start([&] {
            unitptr box = dialog_with("Delete this annotation?");
            if (!box) return 1;
            until_viewable(box);
            click(box, answer);
            return 0;
        });
        // The key is really pressed on the server, and XSync makes sure the server has handled
        // that before the click is processed.
        XTestFakeKeyEvent(probe(), XKeysymToKeycode(probe(), XK_d), True, 0);
        XSync(probe(), False);
        int buttons[3] = {1, 0, 0};
        VyrSetDataForNextQuery(100, 100, buttons, &row);
        adapt_annotation_unit(unit);
        // Released at once, or "d" would stay down on the server for the following clicks.
        XTestFakeKeyEvent(probe(), XKeysymToKeycode(probe(), XK_d), False, 0);
        XSync(probe(), False);
        EXPECT_EQ(await(driver, "driver", 60), 0) << answer;
    };
    // Cancel comes first, as it leaves the note in place for the second round.
    d_click("Cancel");
    EXPECT_EQ(r->n, 1);
    d_click("Ok");
    EXPECT_EQ(r->n, 0);
    giPrefConfirm = confirm;
    gfVyrXScale = sx, gfVyrYScale = sy;
}

TEST_F(NoteDialogs, SmallTallRebuildsTheDialogKeepingWhatWasEntered) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(root_));
    ASSERT_NE(r, nullptr);
    VyrAppendAnnotation(r, 80, 90, 0, "keep", "old comment\n");
    std::string first_format, tall_format, tall_text;
    edit_at(80, 90, [&](unitptr u) {
        // The formats and the text are copied while the dialog is up, since it no longer exists
        // when edit_at returns.
        first_format = input_wdw_fmt(u);
        click(u, widget(u, 't'));
        // Typed at the end of "keep", so the title becomes "keeper"; it must survive the rebuild
        // although Ok has not been pressed yet.
        type("er");
        unitptr rebuilt = switch_size(u);
        tall_format = input_wdw_fmt(rebuilt);
        tall_text = mktext_of(widget(rebuilt, 't'));
        click(rebuilt, "Ok");
    });
    EXPECT_NE(first_format.find("%80:12:0:48t"), std::string::npos) << first_format;
    EXPECT_NE(tall_format.find("%80:24:0:36t"), std::string::npos) << tall_format;
    EXPECT_EQ(tall_text.rfind("keeper", 0), 0u) << tall_text;
    ASSERT_EQ(r->n, 1);
    EXPECT_STREQ(r->text[0], "keeper");
    EXPECT_STREQ(r->comment[0], "old comment\n");

    /* the next dialog opens tall, and Small makes it small again */
    std::string next_format;
    // The chosen size outlasts the dialog. Switching back here also leaves it small, as the first
    // check of this test expects to find it.
    edit_at(80, 90, [&](unitptr u) {
        next_format = input_wdw_fmt(u);
        unitptr rebuilt = switch_size(u);
        click(rebuilt, "Cancel");
    });
    EXPECT_NE(next_format.find("%80:24:0:36t"), std::string::npos) << next_format;
    EXPECT_STREQ(r->text[0], "keeper");
}

TEST_F(NoteDialogs, DeleteRemovesTheNote) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(root_));
    ASSERT_NE(r, nullptr);
    VyrAppendAnnotation(r, 80, 90, 0, "first", "");
    VyrAppendAnnotation(r, 200, 90, 0, "second", "");
    // Removing the first note moves the second down to index 0.
    edit_at(80, 90, [&](unitptr u) { click(u, "Delete"); });
    ASSERT_EQ(r->n, 1);
    EXPECT_STREQ(r->text[0], "second");
}

TEST_F(NoteDialogs, OkOnABlankTitleIsRefusedWithANoticeAndABell) {
    // The bell count runs on through the whole program, so only the difference counts.
    const int bells = rux::text::giBellCount;
    std::string notice;
    edit_at(50, 60, [&](unitptr u) {
        click(u, "Ok");
        // If no notice appears, the text stays empty and the check below fails, while the Cancel
        // that follows still ends the dialog and the test.
        if (unitptr box = dialog_with("Title must be non-blank!")) {
            notice = input_wdw_fmt(box);
            until_viewable(box);
            press_until_gone(box, widget(box, 'R'), [] { return dialog_with("Title must be non-blank!", 1); });
        }
        settle();
        click(u, "Cancel"); /* the dialog stayed; a blank note is then removed */
    });
    EXPECT_NE(notice.find(" Title must be non-blank!"), std::string::npos) << notice;
    EXPECT_EQ(rux::text::giBellCount, bells + 1);
    EXPECT_EQ(VyrAnnotationUnitOf(root_), nullptr);
}

} // namespace
