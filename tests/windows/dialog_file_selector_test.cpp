/* The file selector of list widgets in a temporary tree: listing with a filter, parent and root, choosing a file, the fallback from a missing directory, and the texts a list hands to its target field and pin. */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "file_fixtures.h"
#include "windows/dialogs/dialog_control.h"

namespace {

using ruxtest::RuxTest;
using ruxtest::TempDir;

std::string text_of(const textwinstate *ts) {
    std::vector<char> buffer(1 << 16);
    mktext(buffer.data(), static_cast<int>(buffer.size()), ts);
    return buffer.data();
}

std::string working_directory() {
    std::string dir = std::filesystem::current_path().string();
    return dir.back() == '/' ? dir : dir + "/";
}

/* A list of 40 by 6 with its target the first text field after it and its
 * filter the second; a tree a/{x.c, y.h, .hidden.c, sub/}, b/, top.txt. */
class FileSelector : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        std::filesystem::create_directories(tmp_ / "a/sub");
        std::filesystem::create_directories(tmp_ / "b");
        tmp_.write("a/x.c", "int x;\n");
        tmp_.write("a/y.h", "int y;\n");
        tmp_.write("a/.hidden.c", "\n");
        tmp_.write("top.txt", "top\n");
        list_ = add_widget(nullptr, 0, 0, 0, 0, 'A', 0, 4, 40, 6, 1, 2, 0, 0, 0, 0);
        target_ = add_widget(list_, 0, 0, 0, 0, 't', 0, 1, 60, 0, 0, 0, 0, 0, 0, 0);
        filter_ = add_widget(target_, 0, 0, 0, 0, 't', 0, 1, 10, 0, 0, 0, 0, 0, 0, 0);
    }
    void TearDown() override {
        free_widgets(newest(list_));
        RuxTest::TearDown();
    }
    static widget_t *newest(widget_t *w) {
        while (w->newer) w = w->newer;
        return w;
    }
    /* The listing set to text with the cursor on line `line`. */
    void show(const std::string &text, int line = 0) {
        std::string copy = text;
        mktextwinstate(copy.data(), list_->textstate);
        textwinstate *ts = list_->textstate;
        ts->cl = findfirstline(ts);
        ts->cxt = ts->cyt = ts->cxw = ts->cyw = 0;
        mvcursor_y(line, ts);
    }
    void set_filter(const char *text) {
        std::string copy = text;
        mktextwinstate(copy.data(), filter_->textstate);
    }
    std::string listing() const { return text_of(list_->textstate); }
    std::string target() const { return text_of(target_->textstate); }
    std::string dir(const std::string &name = "") const { return tmp_.path() + "/" + name; }

    TempDir tmp_;
    widget_t *list_ = nullptr, *target_ = nullptr, *filter_ = nullptr;
};

TEST_F(FileSelector, ListsADirectoryWithItsFilterAndDirectoriesMarked) {
    struct Case {
        const char *filter;
        const char *entries;
    } cases[] = {
        {"*.c", "../\n.hidden.c\nsub/\nx.c"},
        {"", "../\n.hidden.c\nsub/\nx.c\ny.h"},
        {"  *.h \n", "../\nsub/\ny.h"},
        {"[xy].?", "../\nsub/\nx.c\ny.h"},
    };
    for (const Case &c : cases) {
        set_filter(c.filter);
        show(dir("a/"));
        EXPECT_EQ(rux_read_dir(list_, 1), 2) << c.filter;
        EXPECT_EQ(listing(), dir("a/") + "\n" + c.entries) << c.filter;
        EXPECT_EQ(target(), dir("a/"));
        const textwinstate *ts = list_->textstate;
        EXPECT_EQ(ts->cyt, 0);
        EXPECT_EQ(ts->cxt, 0);
        EXPECT_GE(ts->cols, static_cast<int>(dir("a/").size()));
        EXPECT_GE(ts->rows, 6);
        EXPECT_EQ(list_->redraw, 1);
    }
}

TEST_F(FileSelector, FollowsSubdirectoriesAndTheParentUpToTheRoot) {
    set_filter("");
    show(dir("a/") + "\n../\nsub/\nx.c", 2);
    EXPECT_EQ(rux_read_dir(list_, 0), 2);
    EXPECT_EQ(listing(), dir("a/sub/") + "\n../");
    show(listing(), 1);
    EXPECT_EQ(rux_read_dir(list_, 0), 2);
    EXPECT_EQ(listing().substr(0, listing().find('\n')), dir("a/"));
    show(listing(), 1);
    EXPECT_EQ(rux_read_dir(list_, 0), 2);
    EXPECT_EQ(listing(), dir("") + "\n../\na/\nb/\ntop.txt");
    /* the root stays the root */
    show("/\n../", 1);
    EXPECT_EQ(rux_read_dir(list_, 0), 2);
    EXPECT_EQ(listing().substr(0, 2), "/\n");
    /* a directory ending in "//" only loses its last "/" */
    show(dir("a//") + "\n../", 1);
    EXPECT_EQ(rux_read_dir(list_, 0), 2);
    EXPECT_EQ(listing().substr(0, listing().find('\n')), dir("a/"));
}

TEST_F(FileSelector, ChoosingAFileLeavesTheListingAndFillsTheTarget) {
    const std::string shown = dir("a/") + "\n../\nsub/\nx.c\nzz.c";
    show(shown, 3);
    EXPECT_EQ(rux_read_dir(list_, 1), 1);
    EXPECT_EQ(listing(), shown);
    EXPECT_EQ(target(), dir("a/x.c"));
    /* an entry that is gone cannot be opened: 0, the listing kept */
    show(shown, 4);
    EXPECT_EQ(rux_read_dir(list_, 1), 0);
    EXPECT_EQ(listing(), shown);
    EXPECT_EQ(target(), dir("a/zz.c"));
    /* without update the target is left alone */
    mktextwinstate(std::string("kept").data(), target_->textstate);
    show(shown, 3);
    EXPECT_EQ(rux_read_dir(list_, 0), 1);
    EXPECT_EQ(target(), "kept");
    /* the only file of a directory is chosen, not replaced by a fallback */
    show(dir("a/") + "\nx.c", 1);
    EXPECT_EQ(rux_read_dir(list_, 1), 1);
    EXPECT_EQ(target(), dir("a/x.c"));
}

TEST_F(FileSelector, AMissingDirectoryFallsBackToTheWorkingDirectory) {
    struct Case {
        std::string text;
        int line;
        int result;
        bool fell_back;
    } cases[] = {
        {"", 0, 2, true}, /* a fresh list */
        {dir("gone/"), 0, 2, true},
        {dir("gone/") + "\nsub/", 1, 2, true},
        {dir("gone/") + "\nsub/\nmore/", 1, 0, false}, /* three lines: no fallback */
    };
    for (const Case &c : cases) {
        show(c.text, c.line);
        EXPECT_EQ(rux_read_dir(list_, 0), c.result) << c.text;
        if (c.fell_back)
            EXPECT_EQ(listing().substr(0, listing().find('\n')), working_directory()) << c.text;
        else
            EXPECT_EQ(listing(), c.text);
    }
}

TEST_F(FileSelector, FilterAndTargetAreFoundByCountingTextFields) {
    /* the list's own label is the filter when the offset reaches nothing */
    std::free(list_->label);
    list_->label = strdup("  *.txt  ");
    set_filter("*.c");
    list_->value = 5;
    char *f = read_filter_str(list_);
    EXPECT_STREQ(f, "*.txt");
    std::free(f);
    list_->value = 0;
    f = read_filter_str(list_);
    EXPECT_STREQ(f, "*.txt");
    std::free(f);
    /* negative offsets count before the list; numbers fields do not count */
    widget_t *number = add_widget(filter_, 0, 0, 0, 0, 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    widget_t *second = add_widget(number, 0, 0, 0, 0, 'A', 0, 4, 20, 3, -2, -1, 0, 0, 0, 0);
    f = read_filter_str(second);
    EXPECT_STREQ(f, "*.c");
    std::free(f);
    update_textfield(second, "/x/y/  \n");
    EXPECT_EQ(target(), "/x/y/");
    EXPECT_EQ(target_->redraw, 1);
}

TEST_F(FileSelector, TheSelectedPathJoinsTheDirectoryAndTheCursorLine) {
    show("/tmp/a  \nx.c  \ny.h", 2);
    char path[64];
    cpy_selected_path(path, sizeof path, list_->textstate);
    EXPECT_STREQ(path, "/tmp/a/y.h");
    cpy_selected_path(path, 6, list_->textstate);
    EXPECT_STREQ(path, "/tmp/");
    EXPECT_LT(listcmp("../", "a"), 0);
    EXPECT_GT(listcmp("b", "a/"), 0);
}

} // namespace
