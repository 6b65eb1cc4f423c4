/* Cut buffer 0 under Xvfb: a region cut into it, its text pasted into a text state. */
#include "events_fixture.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <string>

#include "text_fixture.h"

namespace {

using namespace ruxtest;

class CutBuffer : public EventsTest {
protected:
    std::string cut_buffer() {
        int n = 0;
        // XFetchBytes gives a length and may return null for an empty buffer; its memory belongs
        // to Xlib and goes back through XFree.
        char *bytes = XFetchBytes(probe(), &n);
        std::string text = bytes ? std::string(bytes, static_cast<size_t>(n)) : "";
        if (bytes) XFree(bytes);
        return text;
    }
    void set_cut_buffer(const std::string &text) {
        XStoreBytes(probe(), text.data(), static_cast<int>(text.size()));
        // Waits until the server has handled the store, so that a read over another connection
        // sees the new text.
        XSync(probe(), False);
    }
};

TEST_F(CutBuffer, RegionIsCutAndAnEmptyOneLeavesTheBuffer) {
    window(10, 10, 60, 40, "cut");
    State s = make_state("alpha beta\ngamma");
    put_cursor(s.get(), 2, 1);
    put_mark(s.get(), 6, 0);
    giDidKillLine = 1;
    rux_XCut(s.get());
    rux_XSync0();
    EXPECT_EQ(cut_buffer(), "beta\nga");
    EXPECT_EQ(giDidKillLine, 0);

    set_cut_buffer("kept");
    // Puts the cursor on the mark. The cuts after it have no mark, then no state at all.
    put_cursor(s.get(), 6, 0); /* empty region */
    rux_XCut(s.get());
    clear_mark(s.get());
    rux_XCut(s.get());
    rux_XCut(nullptr);
    rux_XSync0();
    EXPECT_EQ(cut_buffer(), "kept");
}

TEST_F(CutBuffer, PasteInsertsAtTheCursorUntilRefusedAndMarksWhereItBegan) {
    struct Case {
        const char *name;
        std::string buffer, text;
        int column, line;
        int inserted;
        std::string result;
    };
    const Case cases[] = {
        {"word", "xy", "abc", 1, 0, 2, "axybc"},
        {"lines", "1\n2", "ab\ncd", 2, 0, 3, "ab1\n2\ncd"},
        {"empty buffer", "", "ab", 0, 0, 0, "ab"},
        /* a line holds cols - 1 = 5 characters: the sixth is refused */
        {"full line", "wxyz", "abc", 3, 0, 2, "abcwx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_cut_buffer(c.buffer);
        State s = make_state(c.text, 20, 5, 6, 10);
        put_cursor(s.get(), c.column, c.line);
        // The count covers accepted characters, line breaks included: "1\n2" gives 3, while "wxyz"
        // after "abc" gives 2.
        EXPECT_EQ(rux_XPaste(s.get()), c.inserted);
        EXPECT_EQ(text_of(s.get()), c.result);
        EXPECT_TRUE(s->marked);
        // The mark stays where the cursor stood before pasting, even if nothing was inserted.
        EXPECT_EQ(s->mx, c.column);
        EXPECT_EQ(s->my, c.line);
    }
    EXPECT_EQ(rux_XPaste(nullptr), 0);
}

} // namespace
