/* The windows of a Tcl unit: drawing areas of the window layer embedded in Tk frames, mapping on request of the window registry, the saved window status, and a script that destroys its main window. */
#include "tcl_fixture.h"

#include <cstdio>
#include <cstring>

#include "file_fixtures.h"

namespace {

using tcltest::TclTest;

/* What a stream holds from its start. */
std::string contents(FILE *f) {
    // A stream that was written needs a positioning call before it can be read; rewind does this
    // and also goes back to the start.
    std::fflush(f);
    std::rewind(f);
    std::string all;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.append(buffer, n);
    return all;
}

/* What save writes before the window status. */
std::string unit_data(unitptr u) {
    FILE *data = std::tmpfile();
    EXPECT_GE(u->save(data, u), 0);
    const std::string saved = contents(data);
    std::fclose(data);
    // The cut takes the newline before the marker away too, so callers append their own
    // "\n__BEGIN_OF_WINDOW_DATA__". Without a marker find gives npos and the whole text is
    // returned.
    return saved.substr(0, saved.find("\n__BEGIN_OF_WINDOW_DATA__"));
}

// The caller closes the stream. It stands at its start, ready for reading.
FILE *stream_of(const std::string &text) {
    FILE *f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

TEST_F(TclTest, NamedAreaShowsTheLibrarysDrawingInAFrame) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    // The argument is the frame's path, "=", then colons and the area's title: ".f=:area" makes
    // frame .f with an area titled "area", and the single colon asks for an RGB window.
    EXPECT_EQ(eval(u, "named_area .f=:area 100 80; pack .f; wm deiconify .; update"), "") << all_said();
    Tk_Window frame = Tk_NameToWindow(interp(u), ".f", record(u)->main_window);
    ASSERT_NE(frame, nullptr);
    const int id = rux_find_window_from_title("area", nullptr);
    ASSERT_GE(id, 0);
    const wdw_qentry *e = find_wdw_qentry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->embeddor, u);
    EXPECT_EQ(e->type, RUX_RGB_WINDOW);
    // The area has no X window of its own: the registry holds the window of the Tk frame, so
    // drawing goes straight into it.
    EXPECT_EQ(rux_XWindow_of(id), Tk_WindowId(frame));
    rux_winset(id);
    rux_color(1); /* red */
    rux_clear();
    // The drawing must have reached the server before the pixel is read back. Point (50, 40) is
    // the middle of the 100 by 80 area.
    rux_XSync0();
    EXPECT_EQ(rgb_at(Tk_WindowId(frame), 50, 40), 0xFF0000ul);

    // rfind with position 0 matches only at the start, so a result of 0 means that the text begins
    // with "ERROR: ". In turn the calls lack the "=", lack the height, and give a height that is
    // no number.
    EXPECT_EQ(eval(u, "named_area .g 10 10").rfind("ERROR: ", 0), 0u);
    EXPECT_EQ(eval(u, "named_area .g=x 10").rfind("ERROR: wrong # args", 0), 0u);
    EXPECT_EQ(eval(u, "named_area .g=x 10 high").rfind("ERROR: ", 0), 0u);
    EXPECT_EQ(eval(u, "named_area .f=again 10 10").rfind("ERROR: ", 0), 0u); /* the frame exists */

    /* an area whose frame the script destroys is no longer drawn into */
    EXPECT_EQ(eval(u, "named_area .h=:brief 20 20; pack .h; update"), "");
    const int brief = rux_find_window_from_title("brief", nullptr);
    ASSERT_GE(brief, 0);
    EXPECT_EQ(eval(u, "destroy .h; update"), "");
    EXPECT_EQ(find_wdw_qentry(brief), nullptr);

    // Removing the unit takes the registry entry of its area away too, although the script never
    // destroyed .f.
    remove_unit(u);
    EXPECT_EQ(find_wdw_qentry(id), nullptr);
}

TEST_F(TclTest, NamedAreaKindsFollowTheColons) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    struct Case {
        const char *spec, *area;
        // No colon gives a colormap window and two colons a 3D one; a single colon is covered by
        // the test before.
        int type;
    } cases[] = {{".a=plain", "plain", RUX_CMAP_WINDOW}, {".b=::deep", "deep", RUX_RGB3D_WINDOW}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        // The first two characters of the spec are the frame's path, so the frames in the cases
        // need names of one letter.
        EXPECT_EQ(eval(u, std::string("named_area ") + c.spec + " 30 20; pack " + std::string(c.spec, 2) +
                              "; wm deiconify .; update"),
                  "");
        const int id = rux_find_window_from_title(c.area, nullptr);
        ASSERT_GE(id, 0);
        EXPECT_EQ(find_wdw_qentry(id)->type, c.type);
    }
}

TEST_F(TclTest, RegistryMapsAndUnmapsTheScriptsWindows) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    eval(u, "toplevel .t -width 40 -height 30; update");
    ASSERT_EQ(eval(u, "winfo ismapped .t"), "1");
    // The request goes through ctrl_unit as the registry would send it. Each update lets Tk handle
    // the resulting events before the state is asked for.
    EXPECT_EQ(ctrl_unit(RUX_CTRL_UNMAPPING, u), 0);
    eval(u, "update");
    EXPECT_EQ(eval(u, "winfo ismapped .t"), "0");
    EXPECT_EQ(ctrl_unit(RUX_CTRL_MAPPING, u), 0);
    eval(u, "update");
    EXPECT_EQ(eval(u, "winfo ismapped .t"), "1");
}

TEST_F(TclTest, SaveWritesTheWindowStatusAfterTheData) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    // .t.inner is a plain frame and must not appear in the status. .t.sub lies deeper but is a
    // toplevel, so it gets a record; it is withdrawn before it is ever shown and so has the size
    // 1x1.
    eval(u, "toplevel .t; wm geometry .t 120x90+30+40; frame .t.inner; toplevel .t.sub; wm withdraw .t.sub; update");
    FILE *f = std::tmpfile();
    EXPECT_GE(u->save(f, u), 0);
    const std::string all = contents(f);
    std::fclose(f);
    const size_t at = all.find("\n__BEGIN_OF_WINDOW_DATA__");
    ASSERT_NE(at, std::string::npos) << all;
    EXPECT_EQ(all.substr(at), "\n__BEGIN_OF_WINDOW_DATA__\n"
                              ". 1x1+0+0 withdrawn\n"
                              ".t 120x90+30+40 normal\n"
                              ".t.sub 1x1+0+0 withdrawn\n"
                              "__END__\n");
}

TEST_F(TclTest, PositionCodesWriteAndReadTheStatusThroughThePositionFile) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    eval(u, "toplevel .t; wm geometry .t 80x60+10+20; update");
    FILE *f = std::tmpfile();
    rux_set_posinfo_file(f);
    // Code 53 writes the status to the position file and code 54 further down reads it from there.
    // No unit data goes with it, so the file starts with the marker.
    EXPECT_EQ(ctrl_unit(RUX_CTRL_POS_53, u), 0);
    // The file is taken back before it is closed, so that no closed stream stays set.
    rux_set_posinfo_file(nullptr);
    EXPECT_EQ(contents(f), "\n__BEGIN_OF_WINDOW_DATA__\n. 1x1+0+0 withdrawn\n.t 80x60+10+20 normal\n__END__\n");
    std::fclose(f);

    // Only the state differs from what was written, so the change to withdrawn must come from
    // reading this record.
    FILE *g = stream_of("\n__BEGIN_OF_WINDOW_DATA__\n.t 80x60+10+20 withdrawn\n__END__\n");
    rux_set_posinfo_file(g);
    EXPECT_EQ(ctrl_unit(RUX_CTRL_POS_54, u), 0);
    rux_set_posinfo_file(nullptr);
    std::fclose(g);
    EXPECT_EQ(eval(u, "wm state .t"), "withdrawn");
}

TEST_F(TclTest, LoadAppliesGeometryAndStateOfTheWindowStatus) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    eval(u, "toplevel .t; toplevel .u; frame .t.f; update");
    // load reads the unit's data before the window status, so every stream made here starts with a
    // data part that save itself wrote.
    const std::string saved = unit_data(u);

    // An array rather than a pointer to a literal, because the shift is made in place.
    char geometry[] = "150x70+60+50";
    rux_shift_by_corner_distance(geometry); /* what load applies for the window manager's frame */
    clear_diag();
    // Two records have no toplevel to apply to: .t.f is a frame and .gone does not exist. Both are
    // skipped without a message and the records after them are still read.
    FILE *f = stream_of(saved + "\n__BEGIN_OF_WINDOW_DATA__\n.t 150x70+60+50 normal\n.u 10x10+0+0 withdrawn\n"
                                ".t.f 5x5+1+1 withdrawn\n.gone 10x10+0+0 iconic\n__END__\nrest");
    EXPECT_GE(u->load(f, u), 0);
    char rest[10] = {};
    // load must stop right behind the end mark, since more data may follow in the same stream. The
    // width 9 leaves room for the terminator in rest.
    EXPECT_EQ(std::fscanf(f, "%9s", rest), 1);
    std::fclose(f);
    EXPECT_STREQ(rest, "rest");
    eval(u, "update");
    EXPECT_EQ(eval(u, "wm geometry .t"), geometry);
    EXPECT_EQ(eval(u, "wm state .u"), "withdrawn");
    EXPECT_EQ(all_said().find("window .t.f"), std::string::npos) << all_said(); /* not top level: skipped */
    EXPECT_EQ(all_said().find("window .gone"), std::string::npos) << all_said();

    // [NODATA] in place of a window section is accepted and leaves the windows as the load before
    // set them.
    FILE *none = stream_of(saved + "\n[NODATA]\n");
    EXPECT_GE(u->load(none, u), 0);
    std::fclose(none);
    EXPECT_EQ(eval(u, "wm state .t"), "normal");
    EXPECT_EQ(eval(u, "wm state .u"), "withdrawn");
}

TEST_F(TclTest, WindowStatusRecordsAreNeverEvaluated) {
    unitptr u = make("OUT scalar o;");
    ASSERT_NE(u, nullptr) << all_said();
    eval(u, "toplevel .t; update");
    const std::string saved = unit_data(u);
    // Path, geometry and state each carry a command that would set hit if the field were evaluated
    // as Tcl. In the first record the blanks are escaped with backslashes, in the second the path
    // holds plain ones.
    FILE *f = stream_of(saved + "\n__BEGIN_OF_WINDOW_DATA__\n.x[set\\ ::hit\\ 1] 10x10+0+0 normal\n"
                                ".x[set ::hit 1] 10x10+0+0 normal\n"
                                ".t 1x1[set ::hit 1] normal\n"
                                ". 20x20+0+0 [set ::hit 1]\n__END__\n");
    clear_diag();
    // Records that fit no window or do not parse do not make load fail.
    EXPECT_GE(u->load(f, u), 0);
    std::fclose(f);
    EXPECT_EQ(var(u, "hit"), "<unset>");
    EXPECT_EQ(var(u, "::hit"), "<unset>");
}

TEST_F(TclTest, AScriptThatDestroysItsMainWindowLeavesAWorkingUnit) {
    /* "." goes while the unit is made, before its windows get their backing store */
    unitptr u = make("INP scalar i; OUT scalar o;\ndestroy .\nproc f {} {}\nset o [expr {$i + 1}]\n");
    ASSERT_NE(u, nullptr) << all_said();
    EXPECT_EQ(record(u)->main_window, nullptr);
    scalar(u->inp[0]) = 2;
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_EQ(scalar(u->out[0]), 3.0f) << "the script still runs";
    EXPECT_EQ(ctrl_unit(RUX_CTRL_MAPPING, u), 0);
    EXPECT_EQ(ctrl_unit(RUX_CTRL_UNMAPPING, u), 0);
    // An area needs a main window to build its frame in, so the command reports an error instead.
    EXPECT_EQ(eval(u, "named_area .f=:a 10 10").rfind("ERROR: ", 0), 0u);
    FILE *f = std::tmpfile();
    EXPECT_GE(u->save(f, u), 0);
    const std::string all = contents(f);
    std::fclose(f);
    // With no window left the section is still written, with its begin and end marks and no
    // records between.
    EXPECT_NE(all.find("\n__BEGIN_OF_WINDOW_DATA__\n__END__\n"), std::string::npos) << all;

    /* "." goes during a run: the run ends, the next one works */
    unitptr v = make("OUT scalar n;\nset n [expr {$n + 1}]\nif {$n == 2} { destroy . }\n");
    ASSERT_NE(v, nullptr) << all_said();
    exec_unit(v);
    EXPECT_EQ(exec_unit(v), 0);
    EXPECT_EQ(exec_unit(v), 0);
    EXPECT_EQ(scalar(v->out[0]), 3.0f);
    EXPECT_EQ(record(v)->main_window, nullptr);
}

} // namespace
