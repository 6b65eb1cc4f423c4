/* Marker sets of the shapes package: option strings, shape constructors and their refusals, markers set and added, modes, drawing in the target window and the saved data read back. */
#include "markerkit_fixture.h"

#include <cstdio>
#include <cstring>

namespace {

using markerkit::MarkerSet;
using ruxtest::PkgArgs;
using ruxtest::Thrown;

// Drives marker sets, boxes, ellipses, arrows and discs through the package's C entries, each call
// given its counts and pointers from a PkgArgs list. The results are checked in the object's
// fields, in exceptions and warning texts, in lit pixels of the target window and in the text a
// set saves. Objects come from made_by or marker_set, which list them in objects_ in order of
// creation and leave the freeing to TearDown. The saved and loaded helpers turn a set into a
// string and back.
class MarkerSets : public ruxtest::MarkerKitTest {};

// The allowed and replacement letters pair up by position. In "%4Z%2X%3C", Z is the second allowed
// letter and becomes A, C is the first and becomes B, and X takes its number 2 away with it, which
// leaves "%4A%3B" between the affixes.
TEST_F(MarkerSets, ShapeOptionsAreTheUsersBetweenPrefixAndSuffix) {
    const struct {
        const char *allowed, *replaced, *user, *want;
    } cases[] = {
        {"CZ", "BA", "%4Z%1C", "<%4A%1B>"},    /* letters replaced */
        {"CZ", "BA", "%4Z%2X%3C", "<%4A%3B>"}, /* a letter not allowed drops its option */
        {"Z", "", "%1:2Z", "<%1:2Z>"},         /* no replacement: the letter itself */
        {"Z", "A", "%(1+2)*3e1:-4Z", "<%(1+2)*3e1:-4A>"}, /* numbers copied */
    };
    for (const auto &c : cases)
        EXPECT_EQ(markerkit::transform_options(c.allowed, c.replaced, c.user, "<", ">"), c.want)
            << c.user;
}

TEST_F(MarkerSets, RectangleOptionsAlignToTheGridAndHideTheSecondSet) {
    MarkerSet *r = made_by(mr_rectangle, PkgArgs().s("target").v({2, 3}).none().s("%4Z").i(0));
    ASSERT_NE(r, nullptr) << diag();
    EXPECT_EQ(r->aligned, 1);
    EXPECT_EQ(r->grid, 4);
    int n = -1;
    // n starts at -1, so the 0 expected here must have been written by the call. The same variable
    // then receives 2 from mr_dir, the two floats of one vector.
    mr_dir2(&n, r);
    EXPECT_EQ(n, 0) << "aligned: the second set is not shown";
    mr_dir(&n, r);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(r->dir[1], 3) << "the vertical extent in the first vector";
    EXPECT_EQ(r->dir2[1], 3);
    EXPECT_EQ(r->base.mode, markerkit::kMove);

    /* the user's R comes after the prefix's and wins; its B (from C) comes
     * before the suffix's and loses */
    MarkerSet *q =
        made_by(mr_rectangle, PkgArgs().s("target").v({1, 1}).v({5, 6}).s("%0R%7:8C").i(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->toggle, 0);
    EXPECT_EQ(q->outline_color, markerkit::kOwnColour) << "the suffix's B overrides the user's";
    EXPECT_EQ(q->base.pos[0], 5);
    EXPECT_EQ(q->base.pos[1], 6);
}

TEST_F(MarkerSets, HandleOptionsAndTheMarkerLimit) {
    const struct {
        const char *options;
        int show, colour, adjust_colour;
    } looks[] = {
        {"%D%I", 0, markerkit::kOwnColour, 7},
        {"%D%5I", 1, 5, 5},
        {"%D", 1, markerkit::kOwnColour, 7},
    };
    for (const auto &l : looks) {
        MarkerSet *s = marker_set(l.options);
        EXPECT_EQ(s->show_handles, l.show) << l.options;
        EXPECT_EQ(s->look[1].color, l.colour) << l.options;
        EXPECT_EQ(s->look[1].adjust_color, l.adjust_colour) << l.options;
    }
    // The number 1 before \xA7 limits the set to one marker, so two of the three P options are
    // dropped. The % that follows also ends the hex escape; a hex digit there would be read as
    // part of it.
    EXPECT_EQ(marker_set("%1\xA7%1:1P%2:2P%3:3P")->base.num, 1);
    EXPECT_EQ(marker_set("%1:1P%2:2P%3:3P")->base.num, 3);
    // 3e9 does not fit a 32-bit int, so the grid shows the limit of 1000000000 instead. The
    // trailing %%P%Q adds no marker, and the count stays at 1.
    MarkerSet *huge = marker_set("%3e9A%D%1e30:-1e30:1e38:5P%%P%Q");
    EXPECT_EQ(huge->base.num, 1) << "huge numbers are taken at the option limit";
    EXPECT_EQ(huge->grid, 1000000000);
    // One coordinate has to go up and the other down to reach 2, so plain truncation would fail
    // here.
    MarkerSet *g = marker_set("%2A%D%1.6:2.4P");
    EXPECT_EQ(g->base.pos[0], 2) << "grid positions rounded";
    EXPECT_EQ(g->base.pos[1], 2);
}

TEST_F(MarkerSets, AddingMarkersGrowsFromFiveByDoubling) {
    MarkerSet *s = marker_set("%d");
    EXPECT_EQ(s->base.capacity, 0);
    // The totals run 1, 5, 8 and 18. Five markers fill the first block exactly without growing it,
    // the eighth needs 10 places and the eighteenth needs 20.
    const struct { int count, capacity; } steps[] = {{1, 5}, {4, 5}, {3, 10}, {10, 20}};
    int total = 0;
    for (const auto &st : steps) {
        std::vector<float> pos(static_cast<size_t>(2 * st.count), 1.0f);
        PkgArgs a;
        a.v(pos).v({0.5f, 0.25f}).none();
        EXPECT_EQ(ms_add_markers(a.dims(), a.args(), s), st.count);
        total += st.count;
        EXPECT_EQ(s->base.num, total);
        EXPECT_EQ(s->base.capacity, st.capacity);
    }
    EXPECT_EQ(s->dir[0], 0.5f);
    // Index 3 is the y of marker 1, the first marker of the second call, which gets that call's
    // single direction pair. Index 5 belongs to marker 2, the next in the same call, for which no
    // pair remains.
    EXPECT_EQ(s->dir[3], 0.25f);
    EXPECT_EQ(s->dir[5], 0) << "a direction argument with no pair left gives (0, 0)";
    PkgArgs r;
    r.v({7, 8}).none().none();
    // Setting replaces where adding appends: the 18 markers give way to this one, and the new
    // position is found at index 0.
    EXPECT_EQ(ms_set_markers(r.dims(), r.args(), s), 1);
    EXPECT_EQ(s->base.num, 1);
    EXPECT_EQ(s->base.pos[0], 7);

    // The third argument supplies a length of 2, while its own direction is not kept. Turning (3,
    // 4) by a right angle gives (-4, 3) of length 5, and scaling that to 2 gives (-1.6, 1.2).
    MarkerSet *p = marker_set("%D");
    PkgArgs q;
    q.v({0, 0}).v({3, 4}).v({2, 0});
    ms_add_markers(q.dims(), q.args(), p);
    EXPECT_FLOAT_EQ(p->dir2[0], -1.6f) << "perpendicular: the given length turned";
    EXPECT_FLOAT_EQ(p->dir2[1], 1.2f);
}

TEST_F(MarkerSets, LineWidthsModesAndRefusedArguments) {
    MarkerSet *s = marker_set("%D");
    PkgArgs w;
    w.f(2).f(0);
    mb_set_linewidth(w.dims(), w.args(), s);
    EXPECT_EQ(s->base.linewidth1, 2);
    EXPECT_EQ(s->base.linewidth2, 0);

    MarkerSet *r = made_by(mr_rectangle, PkgArgs().s("target").v({2, 3}).none().none().i(0));
    PkgArgs five;
    five.i(5);
    Thrown t = thrown([&] { mr_set_mode(five.dims(), five.args(), r); });
    EXPECT_EQ(t.type, "badarg:value");
    EXPECT_NE(t.text.find("set_mode(): illegal value (5) of arg #1!\n"), std::string::npos)
        << t.text;
    // A successful call returns the mode that was in force before it, here kMove, and the new one
    // is read from the field.
    PkgArgs m4;
    m4.i(4);
    EXPECT_EQ(mr_set_mode(m4.dims(), m4.args(), r), markerkit::kMove);
    EXPECT_EQ(r->base.mode, markerkit::kAdjust);

    // Arguments are numbered from 1 with the target as the first. An array that is too short is
    // refused, even an empty one, whereas none() stands for an omitted argument and is accepted in
    // other tests.
    const struct {
        void *(*make)(int *, void **);
        PkgArgs args;
        const char *text;
    } refusals[] = {
        {mr_rectangle, PkgArgs().s("target").v({2}).none().none().i(0),
         "rectangle(): arg #2: dimension (=1) must be > 1!\n"},
        {me_ellipse, PkgArgs().s("target").v({2, 1}).v({1}).none().i(0),
         "ellipse(): arg #3: dimension (=1) must be > 1!\n"},
        {mr_arrow_pair, PkgArgs().s("target").v({1, 1}).v({}).none().none().i(0),
         "arrow_pair(): arg #3: dimension (=0) must be > 1!\n"},
        {mr_arrow_pair, PkgArgs().s("target").v({1, 1}).v({1, 1}).v({1}).none().i(0),
         "arrow_sym(): arg #4: dimension (=1) must be > 1!\n"},
    };
    for (auto r2 : refusals) {
        // The null survives only if the exception leaves the constructor before its result is
        // assigned.
        void *made = nullptr;
        t = thrown([&] { made = r2.make(r2.args.dims(), r2.args.args()); });
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(t.type, "badarg:array:dim");
        EXPECT_NE(t.text.find(r2.text), std::string::npos) << t.text;
    }
    // An illegal mode given to the constructor is milder than one given to set_mode: it costs a
    // warning, and the object is still made, in kMove.
    MarkerSet *e = made_by(me_ellipse, PkgArgs().s("target").v({2, 1}).none().none().i(2));
    EXPECT_EQ(e->base.mode, markerkit::kMove);
    EXPECT_NE(
        err_text().find("ellipse(): warning - illegal value (2) of mode parameter! [ignored]\n"),
        std::string::npos)
        << err_text();
}

TEST_F(MarkerSets, MarkersBoxesEllipsesAndHandlesAreDrawnWhereTheyBelong) {
    MarkerSet *m = marker_set("%2:3:9M%-3:-3P");
    // The size arguments are half extents. The box around (2, 2) with (1, 1) spans 1 to 3 both
    // ways, and the ellipse around (-2, 2) with (1.5, 1) ends at x = -0.5 and y = 3.
    made_by(mr_rectangle, PkgArgs().s("target").v({1, 1}).v({2, 2}).none().i(0));
    made_by(me_ellipse, PkgArgs().s("target").v({1.5f, 1}).v({-2, 2}).none().i(0));
    rux_redraw_cb_for("target");
    snapshot(target_, 0);
    EXPECT_GT(lit_near(target_, -3, -3, 3), 4) << "the marker";
    EXPECT_GT(lit_data(1, 0.9f, 3, 1.1f), 4) << "the box's lower edge";
    EXPECT_GT(lit_data(0.9f, 1, 1.1f, 3), 4) << "the box's left edge";
    EXPECT_GT(lit_near(target_, -0.5f, 2, 1), 0) << "the ellipse's end of its first axis";
    EXPECT_GT(lit_near(target_, -2, 3, 1), 0) << "the ellipse's end of its second axis";
    EXPECT_GT(lit_near(target_, 2, 2, 1), 0) << "the box's marker at its centre";
    EXPECT_EQ(lit_near(target_, 2.6f, 2.6f, 2), 0) << "nothing else inside the box";
    EXPECT_EQ(lit_near(target_, -2.7f, 2.5f, 2), 0) << "nor inside the ellipse";

    // Index 1 is the rectangle because it was made second, after the marker set. Making another
    // object before it would shift this index.
    MarkerSet *box = static_cast<MarkerSet *>(objects_[1].first);
    // The handles sit halfway between the centre and an edge, at (2.5, 2) and (2, 2.5), where
    // nothing else of the box is drawn.
    EXPECT_EQ(lit_near(target_, 2.5f, 2, 1), 0) << "no handles outside ADJUST";
    PkgArgs adjust;
    adjust.i(markerkit::kAdjust);
    mr_set_mode(adjust.dims(), adjust.args(), box);
    snapshot(target_, 1);
    EXPECT_GT(lit_near(target_, 2.5f, 2, 1), 0) << "the handle of set 1 across the box";
    EXPECT_GT(lit_near(target_, 2, 2.5f, 1), 0) << "the handle of set 2";

    PkgArgs off;
    off.i(0);
    mb_graphics(off.dims(), off.args(), m);
    // mb_graphics serves the box and the ellipse too, as they are MarkerSet objects like m.
    for (auto &[o, f] : objects_)
        if (o != m) {
            mb_graphics(off.dims(), off.args(), o);
        }
    ctrl_unit(W_REDRAW, target_);
    EXPECT_EQ(lit_near(target_, -3, -3, 3), 0) << "a disabled object draws nothing";
    EXPECT_EQ(lit_data(1, 0.9f, 3, 1.1f), 0);
}

TEST_F(MarkerSets, ADiscFollowsAPressNearItOnly) {
    auto *d = made_by<markerkit::Disc>(ms_disc, PkgArgs().s("target"), ms_FREE_disc);
    rux_redraw_cb_for("target");
    EXPECT_GT(lit_near(target_, 3, 1, 8), 0) << "the outline of its diamond";
    const auto [px, py] = pixel(3, 1);
    EXPECT_EQ(d->px, px);
    // The accepted press has to come last, because it moves the disc by 9 pixels and the offsets
    // are measured from its first position. The reach lies between 9 and 12 pixels, and without
    // button 1 even a near press is left alone.
    const struct { int dx, b1, taken; } presses[] = {{12, 1, 0}, {9, 0, 0}, {9, 1, 1}};
    for (const auto &p : presses)
        EXPECT_EQ(mouse(markerkit::disc_mouse, d, px + p.dx, py, p.b1), p.taken)
            << p.dx << " " << p.b1;
    EXPECT_EQ(d->px, px + 9);
    EXPECT_GT(d->x, 3) << "moved in data coordinates too";
}

/* ---- saved data ---- */

std::string saved(MarkerSet *s) {
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    ms_SAVE_marker_set(f, s);
    // The buffer and its size are settled only once the stream is flushed or closed, so the string
    // is built after this. The buffer then belongs to the caller, who must free it.
    std::fclose(f);
    std::string out(text, size);
    std::free(text);
    return out;
}

// Calls load_marker_set instead of ms_LOAD_marker_set, which returns nothing: the tests need the 0
// for success or -1 for refusal. The stream is opened for reading, so the const text is not
// written to.
int loaded(MarkerSet *s, const std::string &text) {
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    const int r = markerkit::load_marker_set(f, s);
    std::fclose(f);
    return r;
}

TEST_F(MarkerSets, AnEmptySetSavesSixGroups) {
    // M takes colour, symbol and size in that order. With no markers, the text stops after the
    // heading of the positions.
    MarkerSet *s = marker_set("%7:4:12M");
    EXPECT_EQ(saved(s),
              "Version=1.0\n"
              "## index, enabled, color, symbol, size: \n"
              "      -1       1       7       4      12\n"
              "## linewidths & pick radius: \n"
              "  1.00000000e+00  0.00000000e+00  5.00000000e+00\n"
              "## names of 3 callbacks: \n"
              "0 {\"\"}\n0 {\"\"}\n0 {\"\"}\n"
              "## nr of symbols and interaction mode: \n"
              "       0       1\n"
              "## symbol positions: \n");
}

TEST_F(MarkerSets, TwoMarkersWithBothSetsAreReadBackIntoAnotherSet) {
    // P takes x, y and one extent for each set: 1:2:3:4 stores (3, 0) in the first set and (0, 4)
    // in the second.
    MarkerSet *s = marker_set("%D%3C%1:2:3:4P%5:6:7:8P");
    PkgArgs cb;
    cb.s("a").none().s("c, d");
    mb_set_callbacks(cb.dims(), cb.args(), s);
    const std::string text = saved(s);
    EXPECT_NE(text.find("## symbol colors:\n       3       3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("## direction vectors:\n  3.00000000e+00  0.00000000e+00  7.00000000e+00  "
                        "0.00000000e+00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("## direction vectors (2nd set):\n  0.00000000e+00  4.00000000e+00"),
              std::string::npos)
        << text;
    MarkerSet *t = marker_set("%D");
    // Being static, the counter can be used by a lambda without captures, which is what converts
    // to a plain function pointer. It is zeroed again below because it outlives a repeated run of
    // the test.
    static int updates = 0;
    updates = 0;
    ms_UPDATE_marker_set = [] { ++updates; };
    const int r = loaded(t, text);
    // The hook is global, so it is cleared before the assertion that could leave the test early.
    ms_UPDATE_marker_set = nullptr;
    ASSERT_EQ(r, 0) << diag();
    EXPECT_EQ(updates, 1) << "the script's members refreshed";
    EXPECT_EQ(saved(t), text);
    EXPECT_STREQ(t->base.lists[2], "c, d");
    EXPECT_EQ(t->base.lists[1], nullptr);
}

TEST_F(MarkerSets, BadCountsAreRefusedWithNothingAllocated) {
    MarkerSet *s = marker_set("%D%1:2:3:4P%5:6:7:8P");
    const std::string good = saved(s);
    // Swaps the line holding the number of markers and the mode. The 16 characters replaced are
    // its two columns of eight.
    const auto with_count = [&](const std::string &count) {
        std::string text = good;
        const size_t at = text.find("       2       1\n");
        text.replace(at, 16, count);
        return text;
    };
    // A count of 3 asks for 6 coordinates where 4 exist, so the reading itself fails. The counts
    // -4 and 2000000000 are refused beforehand, hence the "instead of 0"; doubling the latter
    // would overflow an int.
    const struct {
        std::string text;
        const char *warning;
    } cases[] = {
        {with_count("       3       1\n"),
         "load_marker_base: wrong nr (4 instead of 6) of data items!\n"},
        {with_count("      -4       1\n"),
         "load_marker_base: wrong nr (-4 instead of 0) of data items!\n"},
        {with_count("2000000000 1\n"),
         "load_marker_base: wrong nr (2000000000 instead of 0) of data items!\n"},
        {good.substr(0, good.find("## symbol types")),
         "load_marker_set: wrong nr (0) of data items (expected 2)!\n"},
        {"Version=1.0\n## index\n1 2 x",
         "load_marker_base: wrong nr (2 instead of 5) of data items!\n"},
        {"", "load_marker_base: wrong nr (0 instead of 5) of data items!\n"},
    };
    for (const auto &c : cases) {
        MarkerSet *t = marker_set("%D");
        clear_diag();
        EXPECT_EQ(loaded(t, c.text), -1);
        EXPECT_NE(diag().find(c.warning), std::string::npos) << diag();
        // The bound is 3 and not 0 because a count of 3 is plausible in itself and fails only when
        // the positions run short.
        EXPECT_LE(t->base.capacity, 3) << "nothing allocated for a refused count";
    }
}

} // namespace
