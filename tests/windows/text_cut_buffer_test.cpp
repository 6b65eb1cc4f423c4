/* The region of a text widget handed to X cut buffer 0 under Xvfb, once per change. */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "text_fixture.h"
#include "windows/windows_internal.h"
#include "xvfb_server.h"

namespace {

using namespace ruxtest;

class TextCutBuffer : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    /* Cut buffer 0 as another client reads it. */
    std::string cut_buffer() {
        int n = 0;
        char *bytes = XFetchBytes(probe(), &n);
        std::string text = bytes ? std::string(bytes, n) : "";
        if (bytes) XFree(bytes);
        return text;
    }
    void set_cut_buffer(const std::string &text) {
        XStoreBytes(probe(), text.data(), static_cast<int>(text.size()));
        XSync(probe(), False);
    }
};

TEST_F(TextCutBuffer, ChangedRegionIsCutOnceAndAnEmptyOneNever) {
    const int w = open_window(10, 10, 120, 80, "cut");
    ASSERT_GE(w, 0);
    State s = make_state("alpha beta\ngamma");
    put_cursor(s.get(), 2, 1);
    put_mark(s.get(), 6, 0);
    EXPECT_EQ(rux_update_region(s.get()), 1);
    EXPECT_EQ(cut_buffer(), "beta\nga");

    /* unchanged: the buffer is left to whoever wrote it since */
    set_cut_buffer("other client");
    EXPECT_EQ(rux_update_region(s.get()), 0);
    EXPECT_EQ(cut_buffer(), "other client");

    put_cursor(s.get(), 6, 0); /* empty region */
    EXPECT_EQ(rux_update_region(s.get()), 0);
    EXPECT_EQ(cut_buffer(), "other client");

    put_cursor(s.get(), 10, 0);
    EXPECT_EQ(rux_update_region(s.get()), 1);
    EXPECT_EQ(cut_buffer(), "beta");
    close_window(w);
    EXPECT_EQ(diag(), "");
}

} // namespace
