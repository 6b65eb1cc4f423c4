/* The package "draw" on the test's Xvfb: its tables found by import, its objects made as draw units in the host of a scripted unit, their exceptions, marks, lines, outlines, window services, texts, images and the pointer driven through XTest. */
#include "../plot/pointer_fixture.h" /* GoogleTest before Xlib */

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plot/draw_sym_internal.h"
#include "plot/plot3d_internal.h"
#include "package_call_support.h"
#include "progexec/exec_internal.h"

namespace {

using ruxtest::Segment;

using pkgcall::Args;
using pkgcall::Thrown;

// Holds three windows that objects can name, "target" from the base class, "other" and the 3D
// "cube", and a small scripted unit as host. Package entries are called directly from C++, but as
// if the host's program were running, because the constructors put their draw units into the host
// of the running program.
class DrawPackage : public ruxtest::PointerPlotTest {
protected:
    // The windows are made before the tests construct objects, since an object finds its window by
    // title. The cube is executed once here, and the host's script does no more than import the
    // package and set one output.
    void SetUp() override {
        PointerPlotTest::SetUp();
        other_ = plot(1, "%7:5:5m", -5, 5, -5, 5, "other 230 10 200 150");
        cube_ = plot3d_unit("cube 10 200 200 200", "", ROOT);
        ASSERT_NE(cube_, nullptr);
        exec_unit(cube_);
        host_ = script("OUT float k;\nEXEC: k = RED;");
        ASSERT_NE(host_, nullptr) << diag();
    }
    // Mouse objects are not in the list of units and are freed one by one. Removing a scripted
    // unit also removes the draw units made in it, so the objects from sym(), str() and object()
    // need no release of their own.
    void TearDown() override {
        for (void *m : mice_) __FREE_mouse(m);
        for (unitptr u : scripts_) remove_unit(u);
        remove_unit(cube_);
        PointerPlotTest::TearDown();
    }

    /* A scripted unit in ROOT that imports the package. */
    unitptr script(const std::string &body) {
        std::string source = "#import draw\n" + body;
        unitptr u = prog_unit(0, 0, 0, 0, "....", source.data(), ROOT);
        // Only a unit that compiled is listed for removal; a failure reaches the caller as null.
        if (u) scripts_.push_back(u);
        return u;
    }
    /* Calls f as a package call of the host's program: while it runs. */
    template <class F>
    auto in_run(F f) {
        return pkgcall::while_running(rux_get_prog_data(host_), f);
    }
    /* What call raised while the host runs ("none" when nothing). */
    Thrown thrown(const std::function<void()> &call) {
        return in_run([&] { return pkgcall::raised_by(call); });
    }
    /* Objects made by the package's constructors while the host runs. */
    unitptr object(void *(*constructor)(int *, void **), Args a) {
        // The pointer a constructor returns is the draw unit itself. Args is taken by value, so
        // its arrays stay alive until the call has returned.
        return static_cast<unitptr>(in_run([&] { return constructor(a.dims(), a.args()); }));
    }
    // The package has separate entries for one and for two arguments. A null options pointer
    // selects the first, so a NULL options argument has to go through object() instead.
    unitptr sym(const char *window, const char *options = nullptr) {
        Args a;
        a.s(window);
        if (options) a.s(options);
        return object(options ? _2_draw_sym : _1_draw_sym, a);
    }
    unitptr str(const char *window) { return object(_1_draw_str, Args().s(window)); }
    void *mouse(const char *windows) {
        Args a;
        a.s(windows);
        void *m = in_run([&] { return __mouse(a.dims(), a.args()); });
        if (m) mice_.push_back(m);
        return m;
    }
    /* The host of the draw units of the scripted unit. */
    unitptr draw_host() const {
        // Draw units are not direct children of the scripted unit: they sit in a disabled child
        // host, which is searched for here by its flag. The result is null if there is no such
        // child.
        for (unitptr s = host_->first; s; s = s->succ)
            if (s->flags & UNIT_DISABLED) return s;
        return nullptr;
    }
    static rux::plot::SymRecord *rec(unitptr u) { return rux::plot::draw_sym_record(u); }
    // For a draw_sym, field 1 holds the colour at pin 0 and the symbol at pin 1, and field 2 the
    // line width. For a draw_str, field 0 holds the position and pin 2 of field 1 the hotspot. For
    // a draw_pix, pin 0 of field 2 is the zoom.
    static float &pin(unitptr u, int f, int k) { return pin_of(u, f, k); }
    static int pixel_x(float x) { return static_cast<int>(x); }
    /* A data point of a plot as a pixel place counted from the bottom. */
    std::pair<int, int> pixel_of(unitptr plot, float x, float y) {
        int px = 0, py = 0;
        dat_to_pix(x, y, &px, &py, data(plot)->scaling);
        return {px, py};
    }
    /* Whether a segment joins the two data points, in either direction. */
    bool joins(const std::vector<Segment> &s, float x0, float y0, float x1, float y1) {
        // The data points go through the scaling of target_, so this fits strokes of that window
        // and no other. A tolerance of 1.5 pixels absorbs rounding of the ends.
        float ax = 0, ay = 0, bx = 0, by = 0;
        dat_to_pix2f(x0, y0, &ax, &ay, data(target_)->scaling);
        dat_to_pix2f(x1, y1, &bx, &by, data(target_)->scaling);
        const auto near = [](float a, float b) { return std::fabs(a - b) < 1.5f; };
        return std::any_of(s.begin(), s.end(), [&](const Segment &g) {
            return (near(g.x0, ax) && near(g.y0, ay) && near(g.x1, bx) && near(g.y1, by)) ||
                   (near(g.x0, bx) && near(g.y0, by) && near(g.x1, ax) && near(g.y1, ay));
        });
    }
    /* The pointer to pixel (x, y) of a plot's window, y counted from its bottom row. */
    void move_in(unitptr plot, int x, int y) {
        // X counts rows from the top, so y = 0 becomes row kH - 1. XTest moves the pointer on the
        // whole screen, which is why the place is translated to root coordinates; the sync makes
        // the server handle the motion before this returns.
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(input_, xwindow(plot), DefaultRootWindow(input_), x, kH - 1 - y, &rx,
                              &ry, &child);
        XTestFakeMotionEvent(input_, 0, rx, ry, 0);
        XSync(input_, False);
    }
    /* The object's kept drawing shown in its window, for a screenshot. */
    void shown_in_window(unitptr u) {
        Args none;
        __redraw(none.dims(), none.args(), u);
        snapshot(target_, 0);
    }
    static void drain() {
        Display *d = rux_XDisplay();
        // The sync brings the events of earlier requests into the local queue, after which
        // QueuedAlready empties it without blocking. Tests call this so that a mouse call does not
        // start with leftovers of the pointer's approach.
        XSync(d, False);
        XEvent ev;
        while (XEventsQueued(d, QueuedAlready) > 0) XNextEvent(d, &ev);
    }

    unitptr other_ = nullptr, cube_ = nullptr, host_ = nullptr;
    // A test that removes one of these units itself must erase it from the list as well, or
    // TearDown would remove it a second time.
    std::vector<unitptr> scripts_;
    std::vector<void *> mice_;
};

// The constants are checked through the compiler: a script is generated with one output for each,
// such as "k0 = INVISIBLE; k1 = WHITE;", then run, and its outputs are compared with the table.
// After that the package's own tables are inspected.
TEST_F(DrawPackage, ImportFindsTheTablesTheConstantsAndEveryEntry) {
    const struct {
        const char *name;
        int value;
    } constants[] = {
        {"INVISIBLE", 0},
        {"WHITE", 1},
        {"RED", 2},
        {"GREEN", 3},
        {"BLUE", 4},
        {"YELLOW", 5},
        {"MAGENTA", 6},
        {"CYAN", 7},
        {"BLACK", 8},
        {"POINT", 1},
        {"SQUARE", 2},
        {"DIAMOND", 3},
        {"TRIANGLE", 4},
        {"CROSS", 5},
        {"PLUS", 6},
        {"STAR", 7},
        {"CIRCLE", 8},
        {"FILLED_SQUARE", 22},
        {"FILLED_DIAMOND", 23},
        {"FILLED_TRIANGLE", 24},
        {"FILLED_STAR", 27},
        {"FILLED_CIRCLE", 28},
        {"ARROW", 30},
        {"FILLED_ARROW", 31},
        {"MIDARROW", 32},
        {"FILLED_MIDARROW", 33},
        {"LEFT_BUTTON", 1},
        {"MIDDLE_BUTTON", 2},
        {"RIGHT_BUTTON", 4},
        {"WEST", 0},
        {"S_WEST", 1},
        {"SOUTH", 2},
        {"S_EAST", 3},
        {"EAST", 4},
        {"N_EAST", 5},
        {"NORTH", 6},
        {"N_WEST", 7},
        {"CENTER", 8},
        {"NONE", 0},
        {"LINE", 1},
        {"RECTANGLE", 2},
        {"CENTERED_RECTANGLE", 3},
    };
    std::string outs = "OUT float ", body = "EXEC: ";
    int n = 0;
    for (const auto &c : constants) {
        outs += std::string(n ? ", k" : "k") + std::to_string(n);
        body += "k" + std::to_string(n) + " = " + c.name + "; ";
        ++n;
    }
    // Clearing first makes the empty diagnostics below speak for this one import.
    clear_diag();
    unitptr u = script(outs + ";\n" + body);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(diag(), "") << "every descriptor line binds";
    exec_unit(u);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(*static_cast<float *>(get_adr(u->out[0]->p[k])), constants[k].value)
            << constants[k].name;

    const prog_imports_t &imports = rux_get_prog_data(u)->imports;
    const loadlib_t *lib = nullptr;
    for (int i = 0; i < imports.n_loadlibs; ++i)
        if (std::string(imports.loadlibs[i]->name).starts_with("draw")) lib = imports.loadlibs[i];
    ASSERT_NE(lib, nullptr);
    EXPECT_STREQ(lib->file, "") << "built into the library";
    ASSERT_NE(lib->defs[0], nullptr);
    ASSERT_EQ(lib->n_defs, 5);
    // The count must equal the table above, so a constant added to the package needs a row there
    // too.
    EXPECT_EQ(lib->defs[0]->n_constants, n);
    EXPECT_EQ(lib->defs[0]->n_functions, 2) << "draw_sym3d and draw_str3d";
    const char *classes[] = {"draw_sym", "draw_str", "draw_pix", "mouse"};
    // Definition 0 holds the constants and free functions of the package; the classes follow from
    // 1, which is why the name is taken at c - 1.
    for (int c = 1; c < 5; ++c) {
        const class_def_t *d = lib->defs[c];
        EXPECT_STREQ(d->name, classes[c - 1]);
        EXPECT_NE(d->free_fn, nullptr) << d->name << ": the destructor";
        for (int f = 0; f < d->n_functions; ++f)
            EXPECT_NE(d->functions[f]->entry, nullptr) << d->name << "." << d->functions[f]->name;
    }
    /* defaults the compiler fills in for omitted arguments */
    const struct {
        // cls is an index into lib->defs: the first row says that argument 0 of __rescale, in
        // definition 1 (draw_sym), defaults to 2.
        int cls;
        const char *symbol;
        int arg;
        float value;
    } defaults[] = {{1, "__rescale", 0, 2}, {1, "_1_mark", 2, 0},  {3, "__pix_draw", 1, 1},
                    {4, "_1_wait", 2, 1},   {4, "_1_track", 4, 1}, {2, "str3_draw", 3, 0}};
    for (const auto &want : defaults) {
        const function_def_t *found = nullptr;
        const class_def_t *d = lib->defs[want.cls];
        // The search goes by symbol, which tells apart the variants of a method, such as _1_mark
        // and _2_mark. A function may lack a symbol, so that is tested before the comparison.
        for (int f = 0; f < d->n_functions; ++f)
            if (d->functions[f]->symbol && std::string(d->functions[f]->symbol) == want.symbol)
                found = d->functions[f];
        ASSERT_NE(found, nullptr) << want.symbol;
        EXPECT_EQ(found->args[want.arg].default_value, want.value) << want.symbol;
    }
}

// One object of each kind is made in a 2D and a 3D window, then the table runs one faulty call per
// row and compares the exception's type and text. The calls are stored as closures, so nothing
// runs until the loop.
TEST_F(DrawPackage, BadArgumentsRaiseTheirExceptions) {
    unitptr s2 = sym("target"), s3 = sym("cube"), t2 = str("target"), t3 = str("cube");
    unitptr pix = object(__pix_draw_pix, Args().s("target").i(2).i(2).none());
    void *m = mouse("target other");
    ASSERT_TRUE(s2 && s3 && t2 && t3 && pix && m);
    std::vector<float> v3 = {1, 2, 3}, v5 = {1, 2, 3, 4, 5};
    // The button arrays need three entries, one per button; two are one short, which the message
    // words as "must be > 2".
    std::vector<int> two = {0, 0}, colours = {1, 2, 3};
    using Entry = void (*)(int *, void **, void *);
    // The closure owns a copy of the arguments, because the temporary in the table row is gone by
    // the time the loop calls it.
    const auto method = [](Entry e, void *object, Args a) {
        return [e, object, a]() mutable { e(a.dims(), a.args(), object); };
    };
    // Same as method, for entries that return an int; the value is dropped, since these rows look
    // at the exception alone.
    const auto query = [](int (*e)(int *, void **, void *), void *object, Args a) {
        return [e, object, a]() mutable { e(a.dims(), a.args(), object); };
    };
    const std::string badarg = "badarg";
    const struct Case {
        const char *what;
        std::function<void()> call;
        std::string type, text;
    } cases[] = {
        {"mouse(NULL)", [a = Args().none()]() mutable { __mouse(a.dims(), a.args()); }, badarg,
         "mouse(): arg1 must not be NULL!"},
        {"poll, 2 buttons", query(_2_poll, m, Args().fa(v3).fa(v3).ia(two)), badarg,
         "mouse.poll(): arg3: dimension (2) too small! (must be > 2)"},
        {"wait, 2 buttons", query(_2_wait, m, Args().fa(v3).fa(v3).ia(two)), badarg,
         "mouse.wait(): arg3: dimension (2) too small! (must be > 2)"},
        {"track, null end", query(_1_track, m, Args().fa(v3).fa(v3).none().fa(v3).i(1)), badarg,
         "mouse.track(): arg1 .. 4 must all be non-NULL!"},
        {"track, null start", query(_2_track, m, Args().none().fa(v3).fa(v3).fa(v3).ia(colours)),
         badarg, "mouse.track(): arg1 .. 4 must all be non-NULL!"},
        {"track, 2 buttons", query(_2_track, m, Args().fa(v3).fa(v3).fa(v3).fa(v3).ia(two)), badarg,
         "mouse.track(): arg5: dimension (2) too small! (must be > 2)"},
        {"mark(x, y) in 3D", method(_2_mark, s3, Args().fa(v3).fa(v3)), badarg,
         "draw() or mark(): 3 coord arrays required for plotting into 3d window!"},
        {"draw(x, y, c) in 3D", method(_5_draw, s3, Args().fa(v3).fa(v3).ia(colours)), badarg,
         "draw() or mark(): 3 coord arrays required for plotting into 3d window!"},
        {"draw(x, y, z) in 2D", method(_3_draw, s2, Args().fa(v3).fa(v3).fa(v3)), badarg,
         "draw() or mark(): only 2 coord arrays allowed for plotting into 2d window!"},
        {"mark(x, y, z, c) in 2D", method(_6_mark, s2, Args().fa(v3).fa(v3).fa(v3).ia(colours)),
         badarg, "draw() or mark(): only 2 coord arrays allowed for plotting into 2d window!"},
        {"rect in 3D", method(_0_rect, s3, Args().f(0).f(0).f(1).f(1)), "badop",
         "draw_sym.rect(): cannot draw into 3D window!\n"},
        {"rect with colour in 3D", method(_1_rect, s3, Args().f(0).f(0).f(1).f(1).i(2)), "badop",
         "draw_sym.rect(): cannot draw into 3D window!\n"},
        {"text at x, y in 3D", method(str1_draw, t3, Args().f(1).f(2).s("a")), badarg,
         "draw_str: 3 coord args required for plot into 3d window!"},
        {"printf at x, y, z in 2D",
         [t2, a = Args().f(1).f(2).f(3).s("a")]() mutable {
             // The printf entries take the number of arguments first: x, y, z and the format make
             // 4.
             str2_printf(4, a.dims(), a.args(), t2);
         },
         badarg, "draw_str: only 2 coord args allowed for plot into 2d window!"},
        {"tokens at x[], y[] in 3D", method(str3_draw, t3, Args().fa(v3).fa(v3).s("a").i(0)),
         badarg, "draw_str: 3 coord arrays required for plot into 3d window!"},
        {"tokens at x[], y[], z[] in 2D",
         method(str4_draw, t2, Args().fa(v3).fa(v3).fa(v3).s("a").i(0)), badarg,
         "draw_str: only 2 coord arrays allowed for plot into 2d window!"},
        {"image of 3", method(__pix_draw, pix, Args().fa(v3).i(1)), "badarg:dim",
         "arg0: illegal dimension (3) (expected 4)\n"},
        {"image of 5 at x, y", method(__pix_1_draw, pix, Args().f(0).f(0).fa(v5).i(1)),
         "badarg:dim", "arg2: illegal dimension (5) (expected 4)\n"},
    };
    for (const Case &c : cases) {
        // The call runs while the host's program does, and an exception it raises is caught and
        // returned, so one failing row does not end the loop.
        const Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, c.type) << c.what;
        EXPECT_EQ(t.text, c.text) << c.what;
    }
    // The refused calls must leave no points behind, or a later redraw would show them.
    EXPECT_TRUE(rec(s3)->groups.empty() && rec(s2)->groups.empty()) << "nothing drawn";
    // The row "text at x, y in 3D" passed 1 and 2. It raised, and yet both values stay in the
    // position pins of t3.
    EXPECT_EQ(pin(t3, 0, 0), 1) << "the position is set before the check";
    EXPECT_EQ(pin(t3, 0, 1), 2);
    EXPECT_EQ(diag(), "");
}

TEST_F(DrawPackage, ObjectsAreDrawUnitsOfTheScriptsHostWithTheirOptions) {
    Args alone;
    alone.s("target");
    // Called directly instead of through in_run, so no program is running that could supply a
    // host. The result is null with a diagnostic, not an exception.
    EXPECT_EQ(_1_draw_sym(alone.dims(), alone.args()), nullptr) << "outside a run: no host";
    EXPECT_NE(diag().find("draw_sym"), std::string::npos) << diag();
    clear_diag();
    // The window decides between the 2D and the 3D routine unless the options do: "%3D" selects 3D
    // even for the 2D target. The mode is 1 without options, 0 for "%a" and 2 for "%C%I".
    struct Case {
        const char *what;
        unitptr u;
        int (*exec)(unitptr);
        int mode, compact;
    } cases[] = {
        {"draw_sym(2D window)", sym("target"), exec_draw_sym, 1, 0},
        {"draw_sym(3D window)", sym("cube"), exec_draw_sym3d, 1, 0},
        {"compact form blanked", sym("target", "%C%I"), exec_draw_sym, 2, 0},
        {"3D added in a 3D window", sym("cube", "%B"), exec_draw_sym3d, 1, 0},
        {"3D kept", sym("target", "%a%3D"), exec_draw_sym3d, 0, 0},
        {"draw_sym3d(w, NULL)", object(__draw_sym3d, Args().s("target").none()), exec_draw_sym3d, 1,
         0},
        {"draw_sym3d(w, options)", object(__draw_sym3d, Args().s("target").s("%a")), exec_draw_sym,
         0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.u, nullptr) << c.what << diag();
        EXPECT_EQ(c.u->exec, c.exec) << c.what;
        // Objects for different windows share one host, because it follows from the running script
        // and not from the window named.
        EXPECT_EQ(c.u->host, draw_host()) << c.what << ": made in the scripted unit's host";
        EXPECT_EQ(rec(c.u)->mode, c.mode) << c.what;
        EXPECT_EQ(rec(c.u)->compact, c.compact) << c.what;
        EXPECT_EQ(rec(c.u)->connect_across_groups, 1) << c.what;
    }
    EXPECT_EQ(str("target")->exec, exec_draw_str);
    EXPECT_EQ(str("cube")->exec, exec_draw_str3d);
    EXPECT_EQ(object(_2_draw_str, Args().s("cube").s("%B"))->exec, exec_draw_str3d);
    EXPECT_EQ(object(__draw_str3d, Args().s("target").none())->exec, exec_draw_str3d);
    EXPECT_EQ(object(__pix_draw_pix, Args().s("target").i(3).i(2).none())->exec, exec_draw_pix);
    EXPECT_EQ(diag(), "");
}

TEST_F(DrawPackage, DestructorsRemoveTheDrawUnits) {
    // Counts the children of the disabled host. That host must exist before the first object of
    // this test is made, since it is dereferenced for the starting count.
    const auto count = [&] {
        int n = 0;
        for (unitptr s = draw_host()->first; s; s = s->succ) ++n;
        return n;
    };
    const int before = count();
    unitptr a = sym("target"), b = str("target");
    unitptr c = object(__pix_draw_pix, Args().s("target").i(2).i(2).none());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(count(), before + 3);
    // The three classes have separate destructors, and each has to take exactly one unit out of
    // the host.
    __FREE_draw_sym(a);
    __FREE_draw_str(b);
    __pix_FREE_draw_pix(c);
    EXPECT_EQ(count(), before);
    EXPECT_TRUE(is_not_unit(a));
    __FREE_draw_sym(a); /* a unit removed already is left alone */
}

/* The whole road of a user's script: a class variable made while
 * compiling, a method call from the program, the object gone with the
 * scripted unit. */
TEST_F(DrawPackage, AScriptDeclaresAnObjectAndMarksThroughIt) {
    // The constructor runs during compilation, so the object can be found before the script is
    // executed. The method call then places the point (1, 2) in colour 3.
    unitptr s = script("class draw_sym d(\"target\");\nEXEC: d.mark(1, 2, 3);");
    ASSERT_NE(s, nullptr) << diag();
    // Looks two levels down: the disabled child of the scripted unit first, then in it the unit
    // that runs exec_draw_sym.
    const auto object_of = [&]() -> unitptr {
        for (unitptr h = s->first; h; h = h->succ)
            if (h->flags & UNIT_DISABLED)
                for (unitptr u = h->first; u; u = u->succ)
                    if (u->exec == exec_draw_sym) return u;
        return nullptr;
    };
    unitptr u = object_of();
    ASSERT_NE(u, nullptr) << "made while compiling " << diag();
    EXPECT_EQ(exec_unit(s), 0) << diag();
    ASSERT_EQ(rec(u)->groups.size(), 1u);
    EXPECT_EQ(rec(u)->groups.front().points.front().x, 1);
    EXPECT_EQ(pin(u, 1, 0), 3);
    EXPECT_EQ(diag(), "");
    // The unit is removed by hand next, so TearDown must not find it in the list.
    scripts_.erase(std::find(scripts_.begin(), scripts_.end(), s));
    remove_unit(s);
    EXPECT_TRUE(is_not_unit(u)) << "removed with the scripted unit";
}

TEST_F(DrawPackage, MarkKeepsAWholeColourAndDrawJoinsTheShortestArrays) {
    unitptr u = sym("target");
    ASSERT_NE(u, nullptr);
    Args sq;
    sq.i(-2);
    __symbol(sq.dims(), sq.args(), u);
    EXPECT_EQ(pin(u, 1, 1), 2) << "symbol() takes the absolute value";
    // Three values in a 2D window are x, y and a colour, and the colour counts only when it is a
    // whole number: 3 is stored in the pin, the 2.5 further down leaves it at 3.
    Args m1;
    m1.f(1).f(2).f(3);
    _1_mark(m1.dims(), m1.args(), u);
    EXPECT_EQ(pin(u, 1, 0), 3) << "a whole z_or_color is the colour, and stays";
    ASSERT_EQ(rec(u)->groups.size(), 1u);
    // The newest group of points stands at the front, so front() refers to the call just made.
    EXPECT_EQ(rec(u)->groups.front().points.front().x, 1);
    EXPECT_EQ(rec(u)->groups.front().colour, rux_to_gl_color(3));
    Args m2;
    m2.f(-1).f(-2).f(2.5f);
    _1_mark(m2.dims(), m2.args(), u);
    EXPECT_EQ(pin(u, 1, 0), 3) << "2.5 is no colour";
    EXPECT_EQ(pin(u, 1, 1), 2) << "the symbol is back after marking";

    // Five x and three y values give three points; the last two x values are not used. The point
    // marked before, (-1, -2), is joined to the first of them, because lines run on across calls
    // by default.
    std::vector<float> x = {-3, -2, 0, 2, 3}, y = {-3, 3, -3};
    Args d;
    d.fa(x).fa(y);
    const std::vector<Segment> s = strokes([&] { _2_draw(d.dims(), d.args(), u); });
    // Two marks made one group each, and the whole array adds a single third one.
    ASSERT_EQ(rec(u)->groups.size(), 3u);
    EXPECT_EQ(rec(u)->groups.front().points.size(), 3u) << "three points in one execution";
    EXPECT_EQ(pin(u, 1, 1), 2);
    EXPECT_TRUE(joins(s, -1, -2, -3, -3)) << "joined to the point drawn before";
    EXPECT_TRUE(joins(s, -3, -3, -2, 3));
    EXPECT_TRUE(joins(s, -2, 3, 0, -3));
    std::vector<float> none;
    Args e;
    e.fa(none).fa(y);
    EXPECT_TRUE(strokes([&] { _2_draw(e.dims(), e.args(), u); }).empty());
    EXPECT_EQ(rec(u)->groups.size(), 3u) << "a zero length draws nothing";

    // Five floats make the points (3, 3) and (4, 4), with the fifth left over. They take the
    // colours 5 and 6, and 7 goes unused. A colour belongs to a group, so each point gets its own:
    // 3 + 2 = 5 groups.
    std::vector<float> packed = {3, 3, 4, 4, 4};
    std::vector<int> colours = {5, 6, 7};
    Args pc;
    pc.fa(packed).ia(colours);
    _7_mark(pc.dims(), pc.args(), u);
    ASSERT_EQ(rec(u)->groups.size(), 5u) << "two points of two floats, one execution each";
    EXPECT_EQ(rec(u)->groups.front().colour, rux_to_gl_color(6));
    EXPECT_EQ(pin(u, 1, 0), 6);
    shown_in_window(u);
}

TEST_F(DrawPackage, LinesDrawArrowHeadsAndPolylinesAndRectanglesCloseThemselves) {
    unitptr u = sym("target");
    ASSERT_NE(u, nullptr);
    Args arrow;
    // Symbol 30 is ARROW, which makes a line end in a head; the extra strokes beyond the shaft are
    // that head.
    arrow.i(30);
    __symbol(arrow.dims(), arrow.args(), u);
    Args l;
    l.f(-3).f(-3).f(3).f(3);
    const std::vector<Segment> head = strokes([&] { _0_line(l.dims(), l.args(), u); });
    EXPECT_GE(head.size(), 3u) << "the shaft and the head";
    EXPECT_TRUE(joins(head, -3, -3, 3, 3));
    EXPECT_EQ(pin(u, 1, 1), 30) << "the symbol is the arrow again";

    Args plain;
    // With symbol 2, a square, the line is a single segment: squares are not put on its ends.
    plain.i(2);
    __symbol(plain.dims(), plain.args(), u);
    Args lc;
    lc.f(-3).f(3).f(3).f(-3).i(4);
    const std::vector<Segment> one = strokes([&] { _1_line(lc.dims(), lc.args(), u); });
    EXPECT_EQ(one.size(), 1u);
    EXPECT_TRUE(joins(one, -3, 3, 3, -3));
    EXPECT_EQ(pin(u, 1, 0), 4) << "the colour stays";

    // Eight floats are four points, (-4, 0), (0, 4), (4, 0) and (0, -4). They give three segments,
    // since a polyline, unlike the rectangle below, is not closed.
    std::vector<float> coords = {-4, 0, 0, 4, 4, 0, 0, -4};
    Args poly;
    poly.fa(coords);
    const std::vector<Segment> p = strokes([&] { _4_line(poly.dims(), poly.args(), u); });
    EXPECT_EQ(p.size(), 3u);
    EXPECT_TRUE(joins(p, -4, 0, 0, 4)) << "the first point joins the rest";
    EXPECT_TRUE(joins(p, 4, 0, 0, -4));

    Args r;
    // The corners (-2, -1) and (2, 1) with colour 5 give four sides. The side from (-2, 1) to (-2,
    // -1) is the one that closes the outline.
    r.f(-2).f(-1).f(2).f(1).i(5);
    const std::vector<Segment> box = strokes([&] { _1_rect(r.dims(), r.args(), u); });
    EXPECT_EQ(box.size(), 4u);
    EXPECT_TRUE(joins(box, -2, 1, -2, -1)) << "closed";
    EXPECT_EQ(pin(u, 1, 0), 5);
    EXPECT_EQ(pin(u, 1, 1), 2);

    // A line with plane coordinates is silently skipped in a 3D window, whereas rect() raises
    // "badop" there.
    unitptr u3 = sym("cube");
    Args l3;
    l3.f(-3).f(-3).f(3).f(3);
    _0_line(l3.dims(), l3.args(), u3);
    Args l2;
    // Six values are the ends (0, 0, 0) and (1, 1, 1). Start and end are executed one after the
    // other, hence the two groups.
    l2.f(0).f(0).f(0).f(1).f(1).f(1);
    _2_line(l2.dims(), l2.args(), u);
    EXPECT_TRUE(rec(u3)->groups.empty()) << "a plane line draws nothing in 3D";
    _2_line(l2.dims(), l2.args(), u3);
    EXPECT_EQ(rec(u3)->groups.size(), 2u) << "a line in space, from start to end";
    shown_in_window(u);
}

TEST_F(DrawPackage, SeparateShapesStaySeparateAndTheFirstCircleIsRound) {
    unitptr u = sym("target");
    ASSERT_NE(u, nullptr);
    Args circle;
    // This is the first drawing of a new unit. Its segment count must exceed 12, the minimum for
    // an outline, which shows that the window's scaling was already used to choose the number of
    // points.
    circle.f(0).f(0).f(4);
    const size_t round = strokes([&] { __circle(circle.dims(), circle.args(), u); }).size();
    EXPECT_GT(round, 12u) << "the first circle is drawn at the window's scale";
    Args r1, r2;
    // Both boxes have the same colour, so a wrong connection between them cannot be put down to a
    // colour change.
    r1.f(-4).f(-4).f(-3).f(-3).i(5);
    r2.f(3).f(3).f(4).f(4).i(5);
    const size_t boxes = strokes([&] {
                             _1_rect(r1.dims(), r1.args(), u);
                             _1_rect(r2.dims(), r2.args(), u);
                         }).size();
    EXPECT_EQ(boxes, 8u);
    Args none;
    // The second pass shows that redrawing leaves the kept points as they were. The connections
    // tested below run from the last point of one shape to the first of the next, such as (4, 0)
    // on the circle to the corner (-4, -4).
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<Segment> again =
            strokes([&] { __redraw(none.dims(), none.args(), u); });
        EXPECT_EQ(again.size(), round + boxes) << "a redraw draws what was drawn, pass " << pass;
        EXPECT_FALSE(joins(again, 4, 0, -4, -4)) << "the circle and the first box stay apart";
        EXPECT_FALSE(joins(again, -4, -4, 3, 3)) << "the two boxes stay apart";
    }
    /* points drawn one by one still make one line across their calls */
    Args a, b;
    // The fraction 0.5 is no colour, so the two calls just add the points (-1, 1) and (1, -1),
    // which the redraw must connect.
    a.f(-1).f(1).f(0.5f);
    b.f(1).f(-1).f(0.5f);
    _1_draw(a.dims(), a.args(), u);
    _1_draw(b.dims(), b.args(), u);
    EXPECT_TRUE(joins(strokes([&] { __redraw(none.dims(), none.args(), u); }), -1, 1, 1, -1));
}

TEST_F(DrawPackage, CirclesAndEllipsesTakeTheirPointCountFromTheScaling) {
    unitptr u = sym("target");
    ASSERT_NE(u, nullptr);
    Args small;
    // So small a radius falls below the minimum of 12 points. Drawing it first also gives the unit
    // the scaling that is read next.
    small.f(0).f(0).f(0.01f);
    EXPECT_EQ(strokes([&] { __circle(small.dims(), small.args(), u); }).size(), 12u);
    const float sx = rec(u)->winfo->xscale, sy = rec(u)->winfo->yscale;
    ASSERT_GT(sx, 0) << "the unit has the plot's scaling now";
    Args big;
    big.f(0).f(0).f(4).i(3);
    const std::vector<Segment> outline = strokes([&] { _1_circle(big.dims(), big.args(), u); });
    // The expected count grows with the radius in pixels. At a scale of 20 pixels a unit both
    // ways, radius 4 would give (80 + 80 + 80) * 4 / 15 = 64 points; results under 12 are raised
    // to 12.
    const int n = static_cast<int>(std::trunc((4 * sx + 4 * sx + 4 * sy) * 4.0f / 15.0));
    EXPECT_EQ(static_cast<int>(outline.size()), std::max(n, 12));
    EXPECT_GT(outline.size(), 12u);
    EXPECT_EQ(pin(u, 1, 0), 3) << "a colour other than 0 stays";
    Args e;
    // Centre (1, 1) with semi-axes 3 and 1 reaches x = 4 on the right and y = 2 at the top, which
    // is the data point (4, 2) converted below.
    e.f(1).f(1).f(3).f(1);
    const std::vector<Segment> flat = strokes([&] { _0_ellipse(e.dims(), e.args(), u); });
    ASSERT_FALSE(flat.empty());
    EXPECT_EQ(pin(u, 1, 0), 3) << "no colour given: unchanged";
    float right = -1e9f, top = -1e9f;
    // Start points are enough to find the extent, because in a closed outline each corner is the
    // start of some segment.
    for (const Segment &g : flat) right = std::max(right, g.x0), top = std::max(top, g.y0);
    float px = 0, py = 0;
    dat_to_pix2f(4, 2, &px, &py, data(target_)->scaling);
    EXPECT_NEAR(right, px, 1.5f) << "the first semi-axis along x";
    EXPECT_NEAR(top, py, 1.5f) << "the second along y";
    Args turned;
    // The fifth value turns the ellipse and the sixth is its colour, which stays in the pin.
    turned.f(0).f(0).f(2).f(2).f(1).i(6);
    EXPECT_FALSE(strokes([&] { _1_ellipse(turned.dims(), turned.args(), u); }).empty());
    EXPECT_EQ(pin(u, 1, 0), 6);
    unitptr u3 = sym("cube");
    __ellipse(turned.dims(), turned.args(), u3);
    EXPECT_TRUE(rec(u3)->groups.empty()) << "nothing in 3D";
    shown_in_window(u);
}

TEST_F(DrawPackage, WindowServicesRescaleRestoreLabelAndRedrawElsewhere) {
    unitptr u = sym("target");
    ASSERT_NE(u, nullptr);
    // The points lie outside the plot's range of -5 to 5, so a rescale has to change the limits.
    std::vector<float> x = {-20, 30}, y = {-10, 40};
    Args pts;
    pts.fa(x).fa(y);
    _2_mark(pts.dims(), pts.args(), u);
    // The pointer is kept and read again after each call: entries 0 and 1 are the x limits, 2 and
    // 3 the y limits.
    const float *pp = data(target_)->params;
    Args only_x;
    // 0 rescales x alone, so the lower y limit must remain -5; the 2 used further down covers both
    // axes.
    only_x.i(0);
    __rescale(only_x.dims(), only_x.args(), u);
    EXPECT_EQ(pp[0], -20);
    EXPECT_EQ(pp[1], 30);
    EXPECT_EQ(pp[2], -5) << "only x";
    Args restore;
    // Brings back the limits from before the rescale, which the next rescale then starts from.
    __restore(restore.dims(), restore.args(), u);
    EXPECT_EQ(pp[0], -5);
    EXPECT_EQ(pp[1], 5);
    Args both;
    both.i(2);
    __rescale(both.dims(), both.args(), u);
    EXPECT_EQ(pp[0], -20);
    EXPECT_EQ(pp[3], 40) << "the default rescales both axes";
    __restore(restore.dims(), restore.args(), u);

    Args labels;
    labels.s("time").s("volts");
    __labels(labels.dims(), labels.args(), u);
    EXPECT_STREQ(data(target_)->x_label, "time");
    EXPECT_STREQ(data(target_)->y_label, "volts");

    unitptr v = sym("target");
    std::vector<float> lx = {1, 3}, ly = {1, 3};
    Args line;
    line.fa(lx).fa(ly);
    _2_draw(line.dims(), line.args(), v);
    // Both plots have the range -5 to 5, and (2, 2) is the middle of the line from (1, 1) to (3,
    // 3), so the line has to cross this pixel in the other window.
    const auto [px, py] = pixel_of(other_, 2, 2);
    const int window = rec(v)->winfo->window;
    const std::string title = rec(v)->winfo->title;
    // The small box must be dark beforehand, or the lit pixels after the redraw would prove
    // nothing.
    ASSERT_EQ(lit_in(other_, px - 2, py - 2, px + 2, py + 2), 0);
    Args elsewhere;
    elsewhere.s("other");
    _1_redraw(elsewhere.dims(), elsewhere.args(), v);
    EXPECT_GT(lit_in(other_, px - 2, py - 2, px + 2, py + 2), 0) << "drawn into the other window";
    // The unit is directed to another window just for the call; its own window and title must be
    // in place afterwards.
    EXPECT_EQ(rec(v)->winfo->window, window);
    EXPECT_EQ(rec(v)->winfo->title, title);
    const std::string endless(3000, 'n');
    Args unknown;
    unknown.s(endless.c_str());
    _1_redraw(unknown.dims(), unknown.args(), v); /* a bounded copy of the name, no window */
    EXPECT_EQ(rec(v)->winfo->title, title);
    clear_diag();
    Args none;
    const std::vector<Segment> again = strokes([&] { __redraw(none.dims(), none.args(), v); });
    EXPECT_EQ(again.size(), 1u) << "redraw() into its own window";
    EXPECT_TRUE(joins(again, 1, 1, 3, 3));
    unitptr w = sym("target");
    Args other;
    // The slot is created empty and then pointed at v, since add() takes another object instead of
    // numbers or text.
    other.none();
    other.args()[0] = v;
    // The return value counts points, while the two points arrive in w as one group.
    EXPECT_EQ(__add(other.dims(), other.args(), w), 2) << "the points of v appended";
    EXPECT_EQ(rec(w)->groups.size(), 1u);
    Args thin;
    thin.f(0);
    __linewidth(thin.dims(), thin.args(), w);
    EXPECT_FLOAT_EQ(pin(w, 2, 0), 0.0001f) << "0 would switch the unit off";
    __clear(none.dims(), none.args(), v);
    EXPECT_TRUE(rec(v)->groups.empty());
    snapshot(other_, 0);
}

TEST_F(DrawPackage, SpaceFamiliesDrawThroughThePerspectiveOfThe3DWindow) {
    const Window cube = rux_XWindow_of(rux::plot::plot3d_record(cube_)->window);
    // Counts the pixels that differ from the corner pixel, which serves as the background, and
    // returns -1 when no image can be fetched. The sync comes first so that the drawing is there
    // to be read.
    const auto lit = [&] {
        rux_XSync0();
        XImage *image = XGetImage(probe(), cube, 0, 0, 200, 200, AllPlanes, ZPixmap);
        if (!image) return -1;
        const unsigned long bg = XGetPixel(image, 0, 0);
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) n += XGetPixel(image, x, y) != bg;
        XDestroyImage(image);
        return n;
    };
    unitptr u = sym("cube");
    ASSERT_NE(u, nullptr);
    exec_unit(cube_); /* its perspective is the current one */
    const int before = lit();
    // The arrays have four, three and three values, so three points are drawn and the 9 is not
    // used.
    std::vector<float> x = {-1, 0, 1, 9}, y = {-1, 1, -1}, z = {0, 1, 0};
    Args d;
    d.fa(x).fa(y).fa(z);
    _3_draw(d.dims(), d.args(), u);
    ASSERT_EQ(rec(u)->groups.size(), 1u);
    EXPECT_EQ(rec(u)->groups.front().points.size(), 3u) << "the shortest of three arrays";
    EXPECT_EQ(rec(u)->groups.front().points.back().z, 0);
    EXPECT_GT(lit(), before) << "drawn in the 3D window";
    // Two colours limit the call to two of the points, each in a group of its own: 1 + 2 = 3.
    std::vector<int> colours = {3, 4};
    Args m;
    m.fa(x).fa(y).fa(z).ia(colours);
    _6_mark(m.dims(), m.args(), u);
    EXPECT_EQ(rec(u)->groups.size(), 3u) << "one execution per coloured point";
    EXPECT_EQ(rec(u)->groups.front().colour, rux_to_gl_color(4));
    Args single;
    // In a 2D window a whole third value would be the colour. Here 5 becomes the height and the
    // colour pin keeps the 4 of the call before.
    single.f(1).f(1).f(5);
    _1_mark(single.dims(), single.args(), u);
    EXPECT_EQ(rec(u)->groups.front().points.front().z, 5) << "the third value is z in 3D";
    EXPECT_EQ(pin(u, 1, 0), 4) << "and no colour";

    unitptr t = str("cube");
    Args at;
    at.f(0).f(0).f(1).s("%g-%g").f(1.5f).f(2);
    // Six arguments: three coordinates, the format and two numbers. The formatted text is stored
    // in the unit's string pin, from where it is read back.
    str2_printf(6, at.dims(), at.args(), t);
    EXPECT_STREQ(static_cast<const char *>(get_adr(t->inp[1]->p[1])), "1.5-2");
    EXPECT_EQ(pin(t, 0, 2), 1);
}

/* The texts shown through the PostScript route, in order. */
std::vector<std::string> shown(const std::string &ps) {
    std::vector<std::string> out;
    size_t at = 0;
    // Each text is printed as "(alpha) show": the search finds the end and steps back to the
    // nearest opening bracket, so it suits texts without brackets of their own.
    while ((at = ps.find(") show", at)) != std::string::npos) {
        const size_t open = ps.rfind('(', at);
        out.push_back(ps.substr(open + 1, at - open - 1));
        // Six is the length of ") show", so the next search starts behind this match.
        at += 6;
    }
    return out;
}

TEST_F(DrawPackage, TextsAreTokenisedCutFormattedAndMeasured) {
    unitptr u = str("target");
    ASSERT_NE(u, nullptr);
    // Two places allow two tokens at most, which is why "gamma" is dropped below.
    std::vector<float> x = {-3, 1}, y = {0, 2};
    // Draws one text over the two points and returns the pieces that reached the PostScript
    // output, already split and cut.
    const auto tokens = [&](const char *text, int maxlen) {
        Args a;
        a.fa(x).fa(y).s(text).i(maxlen);
        return shown(postscript([&] { str3_draw(a.dims(), a.args(), u); }));
    };
    using Words = std::vector<std::string>;
    EXPECT_EQ(tokens("alpha  beta\n", 0), (Words{"alpha", "beta"}));
    EXPECT_EQ(tokens("  alpha beta gamma", 3), (Words{"alp", "bet"})) << "two points, cut";
    EXPECT_EQ(tokens("alpha beta", -2), (Words{"alpha", "beta"})) << "a negative maxlen: no limit";
    EXPECT_EQ(tokens("one", 0), (Words{"one"}));
    // The single token "one" was put at the first point, so the position pin holds -3 and not the
    // 1 of the second.
    EXPECT_EQ(pin(u, 0, 0), -3);
    // Five floats hold two whole places, so "c" has none and the last float is ignored.
    std::vector<float> coords = {-4, -4, 0, 0, 4};
    Args packed;
    packed.fa(coords).s("a b c").i(0);
    EXPECT_EQ(shown(postscript([&] { str5_draw(packed.dims(), packed.args(), u); })),
              (Words{"a", "b"}))
        << "two floats a token while two remain";

    Args f;
    // The numbers are passed as floats, yet %d prints 7 as an integer, and %5.2f pads 2.5 to "
    // 2.50".
    f.f(1).f(2).s("v=%d|%5.2f").f(7).f(2.5f);
    EXPECT_EQ(shown(postscript([&] { str1_printf(5, f.dims(), f.args(), u); })),
              Words{"v=7| 2.50"});
    EXPECT_EQ(pin(u, 0, 1), 2);
    Args plain;
    // Plain draw() does no formatting: the %d comes out as it stands.
    plain.f(0).f(0).s("%d as is");
    EXPECT_EQ(shown(postscript([&] { str1_draw(plain.dims(), plain.args(), u); })),
              Words{"%d as is"});
    const std::string huge(PROG_SPRINTF_MAX + 2000, 'w');
    Args over;
    over.f(0).f(0).s(huge.c_str());
    str1_printf(3, over.dims(), over.args(), u);
    // The stored text has one character less than the buffer, which leaves room for the
    // terminator.
    EXPECT_EQ(std::strlen(static_cast<const char *>(get_adr(u->inp[1]->p[1]))),
              static_cast<size_t>(PROG_SPRINTF_MAX - 1))
        << "cut at the buffer";

    Args hot;
    hot.i(8);
    __hotspot(hot.dims(), hot.args(), u);
    EXPECT_EQ(pin(u, 1, 2), 8);
    Args none;
    // The font's cell is measured in pixels; dividing by the scale gives the size in the units of
    // the plot's axes.
    const float width = __fontwidth(none.dims(), none.args(), u);
    const float height = __fontheight(none.dims(), none.args(), u);
    const scaling_info *sc = data(target_)->scaling;
    // Were the two sizes equal, the checks below could not notice width and height being
    // exchanged.
    ASSERT_NE(std::trunc(gfRuxCurrentFontDx) / sc->xscale,
              std::trunc(gfRuxCurrentFontDy) / sc->yscale)
        << "a font cell that tells width from height";
    EXPECT_NEAR(width, std::trunc(gfRuxCurrentFontDx) / sc->xscale, 1e-3)
        << "the width is the cell's horizontal extent";
    EXPECT_NEAR(height, std::trunc(gfRuxCurrentFontDy) / sc->yscale, 1e-3)
        << "the height its vertical one";
    EXPECT_GT(width, 0);
    snapshot(target_, 0);
}

TEST_F(DrawPackage, ImagesRedrawWithANewZoomAndMoveWithoutANewImage) {
    unitptr u = object(__pix_draw_pix, Args().s("target").i(10).i(10).none());
    ASSERT_NE(u, nullptr);
    std::vector<float> image(100, 200.0f);
    Args first;
    first.fa(image).i(2);
    __pix_draw(first.dims(), first.args(), u);
    const auto [px, py] = pixel_of(target_, 0, 0);
    const auto lit_off_axes = [&](int x0, int y0, int x1, int y1) {
        return lit_in(target_, x0, y0, x1, y1);
    };
    // The image of 10 by 10 starts at the data point (0, 0). From offset 1 to 19, both included,
    // are 19 pixels a side, so a fully covered box has 361 lit ones.
    const int at_2 = lit_off_axes(px + 1, py + 1, px + 19, py + 19);
    EXPECT_EQ(at_2, 19 * 19) << "zoom 2 covers 20 by 20 pixels";
    EXPECT_EQ(lit_off_axes(px + 21, py + 21, px + 29, py + 29), 0);
    // The window is emptied so that the next counts come from the next drawing alone.
    ctrl_plot_xy(W_CLEAR, target_);
    float unused = 0;
    Args empty;
    empty.none().i(3);
    __pix_draw(empty.dims(), empty.args(), u);
    EXPECT_EQ(lit_off_axes(px + 21, py + 21, px + 29, py + 29), 0) << "a null image does nothing";
    Args zoom;
    zoom.none().i(3);
    // Length 0 with a pointer that is not null differs from the null image above: the stored image
    // is drawn again with the new zoom.
    zoom.args()[0] = &unused; /* an image of length 0: only the zoom */
    __pix_draw(zoom.dims(), zoom.args(), u);
    EXPECT_EQ(pin(u, 2, 0), 3);
    // Offsets 21 to 29 lie beyond the 20 pixels of zoom 2 and inside the 30 of zoom 3, so these 81
    // pixels show that the zoom took effect.
    EXPECT_EQ(lit_off_axes(px + 21, py + 21, px + 29, py + 29), 9 * 9) << "zoom 3: 30 by 30";
    ctrl_plot_xy(W_CLEAR, target_);
    Args moved;
    // With a position, a null image means the last one, moved. The zoom of 1 passed along is not
    // applied: 29 by 29 lit pixels need the earlier zoom of 3.
    moved.f(-4).f(-4).none().i(1);
    __pix_1_draw(moved.dims(), moved.args(), u);
    const auto [qx, qy] = pixel_of(target_, -4, -4);
    EXPECT_EQ(lit_in(target_, qx + 1, qy + 1, qx + 29, qy + 29), 29 * 29)
        << "the last image at the new place, with its zoom";
    snapshot(target_, 0);
}

// The pointer is driven by a scripted sequence while the package call waits in guarded(). The
// return value is the place of the window in the object's list, counted from 1, or 0 for none.
TEST_F(DrawPackage, MouseAnswersTheWindowOfTheListAndItsButtons) {
    void *m = mouse("target other");
    ASSERT_NE(m, nullptr);
    std::vector<float> x = {0}, y = {0}, x2 = {0}, y2 = {0};
    std::vector<int> buttons = {0, 0, 0};
    // The pointer is brought into the window beforehand and its events are discarded, so the call
    // sees just the motion and click that follow.
    move_in(other_, 100, 100);
    rux_XSync();
    drain();
    later([this] {
        move_in(other_, 60, 50);
        click(1);
    });
    Args p;
    p.fa(x).fa(y).ia(buttons);
    // "other" is the second title in the list, hence 2.
    EXPECT_EQ(
        guarded([&] { return in_run([&] { return _2_poll(p.dims(), p.args(), m); }); }, "poll"), 2);

    /* plain ints: lambdas below capture them (clang 14 captures no bindings) */
    const std::pair<int, int> a_pixel = pixel_of(target_, -2, -2),
                              b_pixel = pixel_of(target_, 3, 2);
    const int ax = a_pixel.first, ay = a_pixel.second, bx = b_pixel.first, by = b_pixel.second;
    move_in(target_, ax, ay);
    drain();
    later([&, this] {
        // The left click at (-2, -2) must not end the wait, which asks for button 4, the right
        // one. The coordinates returned have to be those of the second click at (3, 2).
        click(1);
        pause_ms(100);
        move_in(target_, bx, by);
        pause_ms(100);
        click(3);
    });
    Args w;
    w.fa(x).fa(y).i(4);
    EXPECT_EQ(
        guarded([&] { return in_run([&] { return _1_wait(w.dims(), w.args(), m); }); }, "wait"), 1);
    EXPECT_NEAR(x[0], 3, 0.2) << "the press of the right button, not the left one";
    EXPECT_NEAR(y[0], 2, 0.2);

    /* a line band from the start to the pointer, drawn by inversion */
    Args line;
    // 1 is LINE, the shape that track() draws between the start and the pointer.
    line.i(1);
    __shape(line.dims(), line.args(), m);
    const Window xw = xwindow(target_);
    // Compares the 3 by 3 pixels around a place with the earlier picture, in which row r starts at
    // index r * kW. Rows are turned over because y counts from the bottom. Without an image the
    // result is 0.
    const auto changed = [this, xw](const std::vector<unsigned long> &before, int x, int y) {
        XImage *image = XGetImage(probe(), xw, 0, 0, kW, kH, AllPlanes, ZPixmap);
        int n = 0;
        for (int j = y - 1; image && j <= y + 1; ++j)
            for (int i = x - 1; i <= x + 1; ++i)
                n += XGetPixel(image, i, kH - 1 - j) != before[(kH - 1 - j) * kW + i];
        if (image) XDestroyImage(image);
        return n;
    };
    std::vector<unsigned long> before;
    // The picture is taken before the tracking starts, as the reference without a band.
    if (XImage *image = XGetImage(probe(), xw, 0, 0, kW, kH, AllPlanes, ZPixmap)) {
        for (int j = 0; j < kH; ++j)
            for (int i = 0; i < kW; ++i) before.push_back(XGetPixel(image, i, j));
        XDestroyImage(image);
    }
    ASSERT_EQ(before.size(), static_cast<size_t>(kW * kH));
    // Starting from -1, neither check at the end can pass unless the sequence really took its
    // samples. The values are atomic because they are set in the delayed sequence and read here.
    std::atomic<int> on_line{-1}, at_corner{-1};
    drain();
    // Press at the start, drag through the middle to the end, hold, sample, then release. The band
    // has to be sampled before the release, while the drag is still going on.
    later([&, this] {
        move_in(target_, ax, ay);
        pause_ms(50);
        button(1, true);
        pause_ms(100);
        move_in(target_, (ax + bx) / 2, (ay + by) / 2);
        pause_ms(100);
        move_in(target_, bx, by);
        pause_ms(200);
        // A quarter of the way along is on the line but clear of both ends. The corner (bx, ay)
        // would lie on the outline of a rectangle and is off the line, so the two samples tell the
        // shapes apart.
        on_line = changed(before, ax + (bx - ax) / 4, ay + (by - ay) / 4);
        at_corner = changed(before, bx, ay);
        button(1, false);
    });
    Args t;
    // The four arrays receive the start and the end of the drag, and the last argument asks for
    // the left button.
    t.fa(x).fa(y).fa(x2).fa(y2).i(1);
    EXPECT_EQ(
        guarded([&] { return in_run([&] { return _1_track(t.dims(), t.args(), m); }); }, "track"),
        1);
    EXPECT_NEAR(x[0], -2, 0.2);
    EXPECT_NEAR(y[0], -2, 0.2);
    EXPECT_NEAR(x2[0], 3, 0.2) << "the end of the drag";
    EXPECT_NEAR(y2[0], 2, 0.2);
    void *none = mouse("");
    std::vector<int> any = {0, 0, 0};
    Args untitled;
    untitled.fa(x).fa(y).fa(x2).fa(y2).ia(any);
    // With no window to track in, the call has to come back with 0 instead of waiting for a
    // button.
    EXPECT_EQ(guarded([&] { return _2_track(untitled.dims(), untitled.args(), none); },
                      "track without windows"),
              0);
    EXPECT_GT(on_line.load(), 0) << "the band is a line";
    EXPECT_EQ(at_corner.load(), 0) << "not a rectangle";
    EXPECT_EQ(diag(), "");
}

} // namespace
