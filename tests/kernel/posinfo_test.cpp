/* Window-position records: the entry chosen for the current screen and
 * font, the written "Status:" line, older forms and copies. */
#include <cstdlib>
#include <string>
#include <vector>

#include "data_file_fixtures.h"

namespace {

using ruxtest::Bytes;
using ruxtest::written_by;

class PosInfo : public ruxtest::RuxTest {
protected:
    void screen(int width, int font) {
        giRuxScreenDx = width;
        giRuxCurrentFont = font;
    }
    std::vector<int32_t> entries(const posinfo *r) { return {r, r + 1 + 3 * (r[0] - 1) + 1}; }
};

TEST_F(PosInfo, EntryChosenForScreenAndFont) {
    struct Case {
        const char *record;
        int width, font;
        long x, y;
        std::vector<int32_t> kept; /* count, entries, terminator */
    } cases[] = {
        /* Written on 1024 with font 2, read on 800 with font 2: the 800
         * entry, which leaves the record (the current one replaces it). */
        {"Status: Open 3 m2 10 20 s2 30 40 n2 50 60",
         800,
         2,
         10,
         20,
         {3, 's' - 'a' + 510, 30, 40, 'n' - 'a' + 510, 50, 60, 0}},
        /* No 800 entry: the nearest width; 640 is nearer than 1024. */
        {"Status: Open 2 n2 50 60 s2 30 40", 800, 2, 30, 40, {2, 'n' - 'a' + 510, 50, 60, 0}},
        /* Same width, other fonts: the nearest font (later entries win
         * ties), kept in the record. */
        {"Status: Closed 2 v1 1 2 v5 3 4",
         1280,
         3,
         3,
         4,
         {3, 'v' - 'a' + 255, 1, 2, 'v' - 'a' + 1275, 3, 4, 0}},
        /* An entry chosen on the way and bettered later stays stored. */
        {"Pos: 2 n2 50 60 m2 10 20", 800, 2, 10, 20, {2, 'n' - 'a' + 510, 50, 60, 0}},
        /* Unknown class letters read as 1280. */
        {"Pos: 1 q0 7 8", 1280, 0, 7, 8, {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        screen(c.width, c.font);
        Bytes in(c.record);
        long x = -1, y = -1, w = -1, h = -1;
        int open = -1;
        posinfo *r = rux_read_posinfo(in.fp(), &x, &y, &w, &h, &open);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(entries(r), c.kept);
        free(r);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(PosInfo, WrittenStatusLine) {
    screen(1024, 2);
    Bytes in("\nStatus: Closed 3 m2 10 20 s1 30 40 n2 50 60\n");
    long x = 0, y = 0, w = 0, h = 0;
    int open = 1;
    posinfo *r = rux_read_posinfo(in.fp(), &x, &y, &w, &h, &open);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(
        written_by([&](FILE *fp) { EXPECT_EQ(rux_write_posinfo(fp, 70, 80, 300, 200, 1, r), 0); }),
        "\nStatus: Open 3 m2 10 20 s1 30 40 n2 70 80\n");
    posinfo *copy = rux_copy_posinfo(r);
    EXPECT_EQ(entries(copy), entries(r));
    free(copy);
    free(r);
    EXPECT_EQ(written_by([](FILE *fp) { rux_write_posinfo(fp, 1, 2, 3, 4, 0, nullptr); }),
              "\nNoPosInfo\n");
}

TEST_F(PosInfo, EmptyRecordsAndOlderForms) {
    posinfo *fresh = rux_make_posinfo();
    posinfo *copy = rux_copy_posinfo(fresh);
    EXPECT_EQ(entries(copy), (std::vector<int32_t>{1, 0}));
    free(copy);
    free(fresh);
    copy = rux_copy_posinfo(nullptr);
    EXPECT_EQ(entries(copy), (std::vector<int32_t>{1, 0}));
    free(copy);

    struct Case {
        const char *text;
        bool record;
        long x, y, w, h;
        const char *warning;
    } cases[] = {
        {"NoPosInfo", false, 5, 6, 7, 8, ""},
        {"wpos 1 2 3 4", true, 1, 2, 3, 4, ""},
        {"11 12 13 14", true, 11, 12, 13, 14, ""},
        {"Window 1 2", true, 5, 6, 7, 8,
         "Unexpected token: \"Window\" (was expecting window position)!\n"},
        {"wpos 1 2", true, 5, 6, 7, 8, "Unexpected token:"},
        {"Pos: 3 m2 10", true, 5, 6, 7, 8, "Unexpected token:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        clear_diag();
        Bytes in(c.text);
        long x = 5, y = 6, w = 7, h = 8;
        posinfo *r = rux_read_posinfo(in.fp(), &x, &y, &w, &h, nullptr);
        EXPECT_EQ(r != nullptr, c.record);
        if (r != nullptr) {
            EXPECT_EQ(r[0], 1);
            EXPECT_EQ(r[1], 0);
        }
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_NE(diag().find(c.warning), std::string::npos) << diag();
        free(r);
    }
}

} // namespace
