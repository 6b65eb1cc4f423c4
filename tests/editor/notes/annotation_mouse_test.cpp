/* The mouse on notes in the circuit window on the test's Xvfb, the events
 * handed in as the icon windows do: hover highlights the text, other events
 * go on to the icons, "d" deletes a note, and a dragged anchor stops at 0. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <thread>

#include "notes/annotation_commands.h"
#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icons.h"

namespace {

using ruxtest::run_command;

// Most tests hand in events through event() without a real mouse. The "d" key and the drag go
// through the server, because the code under test follows their real state.
class NoteMouse : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        unit_ = annotation_unit(box_);
        r_ = VyrNoteRecordOf(unit_);
        ASSERT_NE(r_, nullptr);
        confirm_ = giPrefConfirm;
    }
    void TearDown() override {
        giPrefConfirm = confirm_;
        // Key and button state belongs to the server and outlives a test that stopped at a failed
        // assertion, so both are released here in every case.
        hold_d(false);
        run_command("xdotool mouseup 1 mousemove 1200 1000 >/dev/null 2>&1");
        IconWindowTest::TearDown();
    }
    void event(int x, int y, int left) {
        int buttons[3] = {left, 0, 0};
        // Stores the event first; adapt_annotation_unit then fetches it as it would a real one.
        VyrSetDataForNextQuery(x, y, buttons, &gasIconWdw[VYR_CIRCUIT_ROW]);
        EXPECT_EQ(adapt_annotation_unit(unit_), 0);
    }
    void hold_d(bool down) {
        XTestFakeKeyEvent(probe(), XKeysymToKeycode(probe(), XK_d), down ? True : False, 0);
        XSync(probe(), False);
    }
    // Arguments for xdotool, which counts y from the top of the window: world y 40 becomes 259.
    std::string at_world(int x, int y) {
        return "mousemove --window " + std::to_string(xw_) + " " + std::to_string(x) + " " +
               std::to_string(kH - 1 - y);
    }
    // Asks the server itself, so it tells whether the press from xdotool has arrived.
    bool button_down() {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(probe(), DefaultRootWindow(probe()), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return (mask & Button1Mask) != 0;
    }

    unitptr unit_ = nullptr;
    VyrNoteRecord_ *r_ = nullptr;
    int confirm_ = 0;
};

TEST_F(NoteMouse, HoverHighlightsTheTextAndOtherEventsGoOn) {
    VyrAppendAnnotation(r_, 100, 100, 0, "abc", "");
    event(130, 100, 0);
    EXPECT_TRUE(AnnotationIsHighlighted(0, r_));
    // The nines are overwritten only if getIconWdw really fills in the buttons.
    int x = 0, y = 0, buttons[3] = {9, 9, 9};
    event(102, 101, 0); /* the anchor: no highlight, not handed on */
    EXPECT_FALSE(AnnotationIsHighlighted(0, r_));
    // Highlighted once more, so that the next event has something to clear.
    event(130, 100, 0);
    event(300, 250, 0);
    EXPECT_FALSE(AnnotationIsHighlighted(0, r_));
    // The event away from the note was put back for the icons, with its position and buttons
    // unchanged.
    EXPECT_EQ(getIconWdw(&x, &y, buttons), &gasIconWdw[VYR_CIRCUIT_ROW]);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 250);
    EXPECT_EQ(buttons[0], 0);
}

TEST_F(NoteMouse, ClickOnACommandNoteQueuesItsCommands) {
    VyrAppendAnnotation(r_, 100, 100, VYR_NOTE_FRAMED | VYR_NOTE_COMMAND, "@COMMAND demo",
                        "# a comment\nRUN 10\n\nPRINTF -E hi\n");
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    getAnnoteFrameOrBoundingBox(0, &x0, &y0, &x1, &y1, nullptr, 0, r_, nullptr);
    // The middle of the text box, computed because its size depends on the font.
    event(static_cast<int>((x0 + x1) / 2), static_cast<int>((y0 + y1) / 2), 1);
    const auto &commands = vyr::annotation_commands();
    // Four lines give two commands: the comment and the blank line add none.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], (std::vector<std::string>{"RUN", "10"}));
    EXPECT_EQ(commands[1], (std::vector<std::string>{"PRINTF", "-E", "hi"}));
    // The list is shared by the whole program and would otherwise be left for the next test.
    FreeAnnotationCommands();
    EXPECT_EQ(r_->n, 1);
}

TEST_F(NoteMouse, DOnTheAnchorDeletesAShortNoteWithoutAsking) {
    // With confirmation on, it is the length alone that spares the question: 290 and 10 characters
    // make 300, one fewer than in the dialog test that is asked. No helper thread is there to
    // answer one.
    giPrefConfirm = 1;
    VyrAppendAnnotation(r_, 100, 100, 0, std::string(290, 'a').c_str(), std::string(10, 'c').c_str());
    VyrAppendAnnotation(r_, 200, 100, 0, "kept", "");
    event(100, 100, 1); /* without "d" a click on the anchor keeps the note */
    ASSERT_EQ(r_->n, 2);
    hold_d(true);
    event(100, 100, 1);
    hold_d(false);
    ASSERT_EQ(r_->n, 1);
    EXPECT_STREQ(r_->text[0], "kept");
}

TEST_F(NoteMouse, DraggedAnchorStopsAtZeroAndIsSelectedAlone) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    VyrAppendAnnotation(r_, 60, 40, 0, "drag", "");
    VyrAppendAnnotation(r_, 300, 200, VYR_NOTE_SELECTED, "other", "");
    // The button must be down before the event is handed in, since the drag lasts only as long as
    // it is held; a press that did not arrive is repeated.
    for (int attempt = 0; attempt < 5 && !button_down(); ++attempt)
        run_command("xdotool " + at_world(60, 40) + " mousedown 1");
    ASSERT_TRUE(button_down());
    const std::string display = std::getenv("DISPLAY");
    /* past the window's left and bottom edges, in screen coordinates; a
     * second release ends the drag whatever the first did */
    const std::string script = "sleep 0.5; xdotool " + at_world(30, 20) +
                               " sleep 0.3 mousemove 0 1010 sleep 0.5 mouseup 1; sleep 2; xdotool mouseup 1";
    // The mouse moves on a second thread because event() does not return until the drag is over.
    // The script's first pause lets the drag begin before the pointer moves.
    std::thread user([&] { run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1"); });
    event(60, 40, 1);
    user.join();
    // Left of and below the window both world coordinates would be negative, and each is held at
    // 0.
    EXPECT_EQ(r_->x[0], 0);
    EXPECT_EQ(r_->y[0], 0);
    EXPECT_TRUE(r_->flags[0] & VYR_NOTE_SELECTED);
    EXPECT_FALSE(r_->flags[1] & VYR_NOTE_SELECTED);
    // The other note was selected when the drag began, yet it loses its selection and does not
    // move along.
    EXPECT_EQ(r_->x[1], 300);
}

} // namespace
