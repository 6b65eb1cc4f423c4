/* The iso_surface unit: reuse of the surface, the creator's routine, the
 * operands per triangle, culling in a plot3d_unit window and the options. */
#include "view_fixture.h"

#include "plot_fixture.h"
#include "stream_capture.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "isosurface_fixture.h"

namespace {

using ruxtest::ViewTest;

/* What the creator's routine was handed. */
struct Handed {
    int mode;
    // Copied from the array the unit passes to the routine.
    float scales[3];
    std::vector<float> surface;
};
// Filled by take_surface, one entry per call. It is global because the routine is a plain function
// pointer without room for test state; SetUp empties it.
std::vector<Handed> gHanded;

void take_surface(int mode, float *scales, float *surface, unitptr) {
    Handed h{mode, {scales[0], scales[1], scales[2]}, {}};
    size_t floats = 0;
    // The routine is given no length, so triangles_of walks the surface and reports how many
    // floats it holds. Upper-case modes have 6 floats per vertex, the others 3.
    ruxtest::triangles_of(surface, std::isupper(mode) ? 6 : 3, &floats);
    // A copy is needed because the tests compare surfaces across execs, and the unit's own buffer
    // may have been filled again by then.
    h.surface.assign(surface, surface + floats);
    gHanded.push_back(h);
}

/* The three vertices and the normal as one operand exec saw them. */
std::vector<std::vector<float>> gSeen;

int record_triangle(unitptr u) {
    std::vector<float> v;
    // Four input fields of three floats make 12 values per triangle, in the order that as_seen
    // builds later.
    for (int f = 0; f < 4; ++f)
        for (int p = 0; p < 3; ++p) v.push_back(*static_cast<float *>(get_adr(u->inp[f]->p[p])));
    gSeen.push_back(v);
    return 0;
}

class IsoSurface : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        gHanded.clear();
        gSeen.clear();
    }
    // With the default null routine the unit has to draw into a window itself.
    unitptr iso(int operands, int n, const char *options, RuxIsoSurfaceFn routine = nullptr) {
        return made(iso_surface(operands, n, n, n, const_cast<char *>(options), routine, ROOT));
    }
    static int *grid_of(unitptr u) { return static_cast<int *>(get_adr(u->inp[1]->p[0])); }
    /* Sets a one-cell grid to 10 at the corners of case c and 0 elsewhere. */
    static void one_cell(unitptr u, int c) {
        const int at[8] = {0, 2, 6, 4, 1, 3, 7, 5}; /* grid index of corners 0 .. 7 */
        // Bit k of c stands for corner k. Case 3 sets corners 0 and 1, that is grid points 0 and
        // 2, to 10.
        for (int k = 0; k < 8; ++k) grid_of(u)[at[k]] = (c >> k) & 1 ? 10 : 0;
        // Level 5 lies halfway between 0 and 10. A test that wants another level must set it after
        // this call.
        pin_of(u, 0, 0) = 5;
    }
    /* A recording operand after u, joined to its four outputs. */
    unitptr operand_of(unitptr u) {
        // The first number counts the fields: four inputs of three values each, and no outputs.
        int in[5] = {4, 3, 3, 3, 3}, out[1] = {0};
        unitptr op = made(primitive_unit1(in, out, ROOT));
        if (op == nullptr) return nullptr;
        // Replacing exec turns the plain unit into a recorder.
        op->exec = record_triangle;
        for (int f = 0; f < 4; ++f) EXPECT_EQ(joinfields(u, op, out_[f], in_[f]), 1);
        return op;
    }
    /* Lines drawn by an exec through the PostScript route of a view's window. */
    std::vector<ruxtest::Segment> lines(unitptr view, unitptr u) {
        // The set-up text goes to a capture of its own that is dropped, so ps holds just what is
        // written between connecting and disconnecting.
        ruxtest::written_by([](FILE *s) { rux_ps_init(s, 0, 0, 300, 300, 10, 10, ""); });
        const std::string ps = ruxtest::written_by([&](FILE *s) {
            rux_connect_psfile_to_wdw(s, window_of(view));
            exec_unit(u);
            // Must come before the capture ends, or later drawing would still be routed to this
            // stream.
            rux_disconnect_psfile();
        });
        return ruxtest::postscript_segments(ps);
    }
};

TEST_F(IsoSurface, ControlMinusOneWithTheSameLevelReusesTheSurface) {
    unitptr u = iso(0, 2, "", take_surface);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(std::string(u->name).rfind("rux_iso", 0), 0u) << u->name;
    EXPECT_EQ(pin_of(u, 3, 0), 1.0f) << "every exec recomputes by default";
    one_cell(u, 1);
    // Gives the loop a first surface, of case 1 at level 5, to compare with; without it
    // gHanded[before - 1] would not exist.
    exec_unit(u);
    const struct {
        float control;
        int level;
        int grid_case;
        bool recomputed;
    } steps[] = {
        {-1, 5, 3, false}, /* reused: the grid's change is not seen */
        {-1, 6, 3, true},  /* another level */
        {-1, 6, 7, false},
        {0, 6, 7, true},   /* any other control */
        {2, 6, 1, true},
    };
    for (const auto &s : steps) {
        one_cell(u, s.grid_case);
        // Has to follow one_cell, which puts the level back to 5.
        pin_of(u, 0, 0) = static_cast<float>(s.level);
        pin_of(u, 3, 0) = s.control;
        const size_t before = gHanded.size();
        exec_unit(u);
        // The routine is called on each exec, also when the surface is reused.
        ASSERT_EQ(gHanded.size(), before + 1);
        // Reuse is seen by comparing surfaces, so each recomputing step needs a grid or level that
        // changes the result. In the third step grid case 7 is ignored and the surface of case 3
        // at level 6 comes back.
        EXPECT_EQ(gHanded.back().surface != gHanded[before - 1].surface, s.recomputed)
            << "control " << s.control << " level " << s.level;
    }
}

// The numbers in the options divide: 2 and 4 become scales of 0.5 and 0.25. The capital R asks for
// colours per grid point, 3 * 27 = 81 integers.
TEST_F(IsoSurface, RoutineGetsModeScalesAndTheSurface) {
    unitptr u = iso(0, 3, "%2:4:0.5R", take_surface);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(dim_of_p(u->inp[2]->p[0]), 3 * 27) << "three colours per grid point";
    std::vector<int> g = ruxtest::sphere_grid(3, 0.4);
    std::memcpy(grid_of(u), g.data(), g.size() * sizeof(int));
    // Different colours at each point make a mixed-up colour index visible in the surface.
    for (int i = 0; i < 81; ++i) static_cast<int *>(get_adr(u->inp[2]->p[0]))[i] = i;
    pin_of(u, 0, 0) = 1000;
    exec_unit(u);
    ASSERT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(gHanded[0].mode, 'R');
    EXPECT_FLOAT_EQ(gHanded[0].scales[0], 0.5f);
    EXPECT_FLOAT_EQ(gHanded[0].scales[1], 0.25f);
    EXPECT_FLOAT_EQ(gHanded[0].scales[2], 1.0f) << "a number below 1 scales by 1";
    float scales[3] = {0.5f, 0.25f, 1.0f};
    const float s = 0.5f;
    // The same surface computed directly, with a grid step of 0.5 for 3 points per axis. The unit
    // must match it exactly, float for float.
    ruxtest::Floats expect(make_isosurface(3, 3, 3, s, s, s, g.data(),
                                           static_cast<int *>(get_adr(u->inp[2]->p[0])), 'R', scales, 1000));
    size_t floats = 0;
    ruxtest::triangles_of(expect.get(), 6, &floats);
    // More than one float means that there is at least one strip, so the comparison below is not
    // between two empty surfaces.
    EXPECT_GT(floats, 1u);
    EXPECT_EQ(gHanded[0].surface, std::vector<float>(expect.get(), expect.get() + floats));
}

TEST_F(IsoSurface, OptionsSetModeColoursAndWindow) {
    const struct {
        const char *options;
        char mode;
        int colours;
    } cases[] = {{"", 'r', 3}, {"%3c", 'c', 1}, {"%h", 'h', 3}, {"%I", 'I', 8}, {"%H", 'H', 24},
                 {"View %b", 'i', 1}, {"%c View", 'c', 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        unitptr u = iso(0, 2, c.options);
        ASSERT_NE(u, nullptr);
        // The unit's data holds a pointer to the struct, hence the extra dereference.
        const iso_surface_data *r = *static_cast<iso_surface_data **>(u->vq->data);
        EXPECT_EQ(r->mode, c.mode);
        EXPECT_EQ(dim_of_p(u->inp[2]->p[0]), c.colours);
        EXPECT_EQ(r->winfo != nullptr, std::strstr(c.options, "View") != nullptr);
        EXPECT_EQ(r->both_sides, std::strstr(c.options, "%b") != nullptr);
    }
    const iso_surface_data *r =
        *static_cast<iso_surface_data **>(iso(0, 2, "%3c")->vq->data);
    EXPECT_FLOAT_EQ(r->scales[0], 1.0f / 3);
}

TEST_F(IsoSurface, NoWindowAndNoRoutineWarnsAtEachExec) {
    unitptr u = iso(0, 2, "");
    ASSERT_NE(u, nullptr);
    one_cell(u, 1);
    // Messages from creating the unit must not be counted as warnings of an exec.
    clear_diag();
    exec_unit(u);
    exec_unit(u);
    const std::string text = diag();
    const size_t first = text.find("no suitable window to use!");
    ASSERT_NE(first, std::string::npos) << text;
    // Searching on from just after the first hit proves that the second exec warned again.
    EXPECT_NE(text.find("no suitable window to use!", first + 1), std::string::npos) << text;
}

TEST_F(IsoSurface, OperandsSeeEachTriangleAndANegativeCountOnlyComputes) {
    unitptr v = view("Iso 10 10 300 300", "");
    ASSERT_NE(v, nullptr);
    // The view is executed before the unit that names it draws.
    exec_unit(v);
    unitptr u = iso(1, 2, "Iso %b");
    ASSERT_NE(u, nullptr);
    ASSERT_NE(operand_of(u), nullptr);
    one_cell(u, 3); /* one strip of four vertices */
    exec_unit(u);
    const iso_surface_data *r = *static_cast<iso_surface_data **>(u->vq->data);
    const std::vector<ruxtest::Triangle> t = ruxtest::triangles_of(r->surface);
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(gSeen.size(), 2u);
    auto as_seen = [](const ruxtest::Vec3 &a, const ruxtest::Vec3 &b, const ruxtest::Vec3 &c,
                      const ruxtest::Vec3 &n) {
        std::vector<float> v;
        for (const ruxtest::Vec3 *p : {&a, &b, &c, &n}) v.insert(v.end(), p->begin(), p->end());
        return v;
    };
    // The operands get the first triangle with its first two vertices exchanged compared with
    // triangles_of, and the second as it is; the normals agree in both.
    EXPECT_EQ(gSeen[0], as_seen(t[0].p[1], t[0].p[0], t[0].p[2], t[0].normal));
    EXPECT_EQ(gSeen[1], as_seen(t[1].p[0], t[1].p[1], t[1].p[2], t[1].normal));

    // With a count of -1 the exec leaves a surface behind but calls neither the routine nor the
    // operands, and it does not warn about the missing window.
    unitptr quiet = iso(-1, 2, "", take_surface);
    ASSERT_NE(operand_of(quiet), nullptr);
    one_cell(quiet, 3);
    gSeen.clear();
    clear_diag();
    exec_unit(quiet);
    EXPECT_TRUE(gSeen.empty());
    EXPECT_TRUE(gHanded.empty());
    EXPECT_EQ(diag().find("no suitable window"), std::string::npos) << diag();
    const iso_surface_data *q = *static_cast<iso_surface_data **>(quiet->vq->data);
    ASSERT_NE(q->surface, nullptr);
    // The surface begins with the vertex count of its first strip.
    EXPECT_EQ(q->surface[0], 4.0f);
    /* the exported walk runs them over a surface computed that way */
    EXPECT_EQ(operate_isosurface(const_cast<iso_surface_data *>(q), quiet), 2);
    ASSERT_EQ(gSeen.size(), 2u);
}

TEST_F(IsoSurface, BackFacesAreCulledUnlessBothSidesAreAsked) {
    unitptr v = view("Cull 10 10 300 300", "");
    ASSERT_NE(v, nullptr);
    exec_unit(v);
    for (const char *options : {"Cull", "Cull %b"}) {
        SCOPED_TRACE(options);
        unitptr u = iso(0, 2, options);
        ASSERT_NE(u, nullptr);
        size_t drawn[2];
        for (int i = 0; i < 2; ++i) {
            // 254 is 255 - 1, so the corners above and below the level change places. The triangle
            // stays where it is and its facing turns round.
            one_cell(u, i == 0 ? 1 : 254); /* the same triangle, facing each way */
            drawn[i] = lines(v, u).size();
        }
        if (std::strstr(options, "%b")) {
            EXPECT_EQ(drawn[0], 3u);
            EXPECT_EQ(drawn[1], 3u);
        } else {
            // Which of the two faces the eye is left open. One must be drawn with its 3 edges and
            // the other dropped, so the sum is 3.
            EXPECT_EQ(drawn[0] + drawn[1], 3u) << "one side only";
        }
    }
}

TEST_F(IsoSurface, CreationErrors) {
    clear_diag();
    // The null last argument, where the other tests pass ROOT, makes the creator fail.
    EXPECT_EQ(iso_surface(0, 2, 2, 2, const_cast<char *>(""), nullptr, nullptr), nullptr);
    EXPECT_NE(diag().find("improper value"), std::string::npos) << diag();
}

} // namespace

namespace {

TEST_F(IsoSurface, RedrawExecsOnceAndSavedInputsComeBack) {
    unitptr u = iso(0, 2, "", take_surface);
    ASSERT_NE(u, nullptr);
    one_cell(u, 3);
    EXPECT_EQ(ctrl_rux_iso(W_REDRAW, u), 0);
    EXPECT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(ctrl_rux_iso(RESET, u), 0);
    EXPECT_EQ(gHanded.size(), 1u) << "other modes do nothing";
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(save_rux_iso(fp, u), 0) << diag();
    // Both inputs are changed after saving, so the values checked at the end can only come from
    // the load.
    pin_of(u, 0, 0) = 0;
    pin_of(u, 3, 0) = 7;
    // The same stream is written and then read, which needs a reposition in between.
    std::rewind(fp);
    ASSERT_EQ(load_rux_iso(fp, u), 0) << diag();
    std::fclose(fp);
    /* the kernel's data section holds the scalar inputs: level and control */
    EXPECT_EQ(pin_of(u, 0, 0), 5.0f);
    EXPECT_EQ(pin_of(u, 3, 0), 1.0f);
}

} // namespace

namespace {

/* A closed surface shows about half its triangles to the eye. */
TEST_F(IsoSurface, ClosedSurfaceDrawsItsFrontHalf) {
    unitptr v = view("Ball 10 10 300 300", "");
    ASSERT_NE(v, nullptr);
    // Set before the view's exec, so that exec works with these values.
    pin_of(v, 8, 1) = 30;
    pin_of(v, 8, 2) = 20;
    exec_unit(v);
    const int n = 12;
    const std::vector<int> g = ruxtest::sphere_grid(n, 0.35);
    size_t drawn[2] = {0, 0};
    const char *options[2] = {"Ball", "Ball %b"};
    for (int i = 0; i < 2; ++i) {
        unitptr u = iso(0, n, options[i]);
        ASSERT_NE(u, nullptr);
        std::memcpy(grid_of(u), g.data(), g.size() * sizeof(int));
        pin_of(u, 0, 0) = 1000;
        drawn[i] = lines(v, u).size();
        // The counted lines went through the PostScript route. This exec without it puts the
        // surface into the window, where lit() looks for it.
        if (i == 0) exec_unit(u); /* on the screen too */
    }
    EXPECT_GT(drawn[1], 500u);
    EXPECT_GT(drawn[0], drawn[1] / 4);
    // The bounds are loose because the share facing the eye depends on the view: with 600 lines
    // for both sides, 151 to 449 would pass.
    EXPECT_LT(drawn[0], drawn[1] * 3 / 4);
    EXPECT_GT(lit(window_of(v)), 200);
}

} // namespace
