/* The text viewer: overstrike, blank lines and escaping of prepare_fmt, the viewer's visible area and rows beyond it, files read by lines, and a refused host. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char *owned(const std::string &s) {
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

TEST(PrepareFmt, OverstrikeBlankLinesAndEscaping) {
    const std::string B = "\x15", E = "\x14";
    struct Case {
        std::string in, out;
        int lines, longest;
    } cases[] = {
        {"A\bAb\n", B + "A" + E + "b\\", 1, 5},        /* bold: 21, the letter, 20 before b */
        {"_\bxy", B + "x" + E + "y", 0, 0},            /* underline shows as bold too */
        {"N\bNA\bAME\n", B + "NA" + E + "ME\\", 1, 7}, /* one run over two letters */
        {"a\n\n\n\nb\n", "a\\\\b\\", 3, 2},            /* at most one blank line */
        {"a\nb\n", "a\\b\\", 2, 2},
        {"100%\n", "100%%\\", 1, 5}, /* "%" doubled, newline a backslash */
        {"%%x", "%%%%x", 0, 0},      /* the first character too */
        {"", "", 0, 0},
        {"long line\nxy", "long line\\xy", 1, 10}, /* only ended lines are measured */
    };
    for (const Case &c : cases) {
        int lines = -1, longest = -1;
        char *out = prepare_fmt(owned(c.in), &lines, &longest);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), c.out) << c.in;
        EXPECT_EQ(lines, c.lines) << c.in;
        EXPECT_EQ(longest, c.longest) << c.in;
        std::free(out);
    }
}

class Viewer : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        giRuxHideWindows = 1;
    }
    void TearDown() override {
        giRuxHideWindows = 0;
        XServerTest::TearDown();
    }
    static std::string lines_text(int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += "line " + std::to_string(i) + "\n";
        return t;
    }
    static const char *format_of(unitptr viewer) { return *static_cast<char **>(viewer->vq->data); }
    static widget_t *view_widget(unitptr viewer) {
        window_t *r = rux_window_record(viewer->first);
        for (widget_t *w = r ? r->widgets : nullptr; w; w = w->older)
            if (w->type == 'm') return w;
        return nullptr;
    }
};

TEST_F(Viewer, RowsAndColumnsAreLimitedToTheTextAndTheRestLiesBeyond) {
    struct Case {
        int columns, rows;
        const char *tail; /* the end of the built format */
        int vrows;
    } cases[] = {
        {0, -1000, "%}%8:-20:0:0m", 20}, /* -k at most the whole text */
        {0, -5, "%}%8:-5:0:15m", 5},
        {-3, 7, "%}%3:-7:5:13m", 7},    /* 8 - 3 columns beyond */
        {40, 30, "%}%40:-30:0:0m", 30}, /* never a negative count beyond */
    };
    for (const Case &c : cases) {
        unitptr v = view_text(owned(lines_text(20)), 0, c.columns, c.rows, "View 10 10 300 300",
                              nullptr, nullptr, ROOT);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::string(v->name).rfind("view_file", 0), 0u);
        const std::string f = format_of(v);
        EXPECT_EQ(f.rfind("%{line 0\\line 1\\", 0), 0u) << f;
        EXPECT_EQ(f.substr(f.size() - std::strlen(c.tail)), c.tail);
        ASSERT_TRUE(rux_is_input_window_unit(v->first));
        widget_t *w = view_widget(v);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->textstate->vrows, c.vrows);
        char shown[400] = "";
        mktext(shown, sizeof shown, w->textstate); /* every line is held */
        EXPECT_EQ(std::string(shown).rfind("line 0\nline 1\n", 0), 0u);
        EXPECT_NE(std::string(shown).find("line 19"), std::string::npos);
        remove_unit(v);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Viewer, PrefixAndSuffixSurroundTheDisplay) {
    unitptr v = view_text(owned("a\n"), 0, 0, 1, "View", "Manual %n", " %R", ROOT);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(format_of(v), "Manual %n%{a\\%}%2:-1:0:0m %R");
    remove_unit(v);
}

TEST_F(Viewer, TheViewersFieldsAreTheDialogsFields) {
    unitptr v = view_text(owned("a\n"), 0, 0, 1, "View", nullptr, nullptr, ROOT);
    ASSERT_NE(v, nullptr);
    unitptr dialog = v->first;
    ASSERT_EQ(v->ninp, 1);
    ASSERT_EQ(v->nout, 1);
    /* the dialog's mode pin reads the viewer's input, the viewer's output
     * is the dialog's first output */
    EXPECT_EQ(get_adr(dialog->inp[0]->p[0]), get_adr(v->inp[0]->p[0]));
    EXPECT_EQ(get_adr(v->out[0]->p[0]), get_adr(dialog->out[0]->p[0]));
    remove_unit(v);
}

TEST_F(Viewer, FileViewerReadsAtMostTheLinesAsked) {
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::fputs(lines_text(10).c_str(), fp);
    std::rewind(fp);
    unitptr v = view_file(fp, -3, 0, -100, "View", nullptr, nullptr, ROOT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v->name).rfind("view_file", 0), 0u);
    EXPECT_STREQ(format_of(v), "%{line 0\\line 1\\line 2\\%}%7:-3:0:0m");
    remove_unit(v);
    std::fclose(fp);
}

TEST_F(Viewer, AHostThatIsNoUnitIsRefused) {
    int not_a_unit[64] = {};
    EXPECT_EQ(view_text(owned("x\n"), 0, 0, 0, "View", nullptr, nullptr,
                        reinterpret_cast<unitptr>(not_a_unit)),
              nullptr);
    EXPECT_NE(diag().find("view_file"), std::string::npos);
    EXPECT_NE(diag().find("improper value"), std::string::npos);
}

} // namespace
