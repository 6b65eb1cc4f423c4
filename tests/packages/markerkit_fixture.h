/* Test fixture for the shapes package: its entries called in their calling shape while a scripted unit runs, objects drawn in the draw units' target window and their mouse functions called as the dispatcher calls them. */
#ifndef RUX_TEST_MARKERKIT_FIXTURE_H
#define RUX_TEST_MARKERKIT_FIXTURE_H

#include "../plot/pointer_fixture.h" /* GoogleTest before Xlib */

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../progexec/package_call_support.h"
#include "markerkit_internal.h"
#include "plot/draw_sym_internal.h"
#include "progexec/exec_internal.h"

extern "C" {
void *ms_marker_set(int *, void **);
void *mm_marker_sym(int *, void **);
void *mr_rectangle(int *, void **);
void *me_ellipse(int *, void **);
void *mr_arrow_sym(int *, void **);
void *mr_arrow_pair(int *, void **);
void *ms_disc(int *, void **);
void *po_polynomial(int *, void **);
void po_check_grabbables_for(int *, void **);
void ms_FREE_marker_set(void *);
void ms_FREE_disc(void *);
void po_FREE_polynomial(void *);
void po_SAVE_polynomial(FILE *, void *);
void po_LOAD_polynomial(FILE *, void *);
int ms_set_mode(int *, void **, void *);
int mr_set_mode(int *, void **, void *);
int ms_set_markers(int *, void **, void *);
int ms_add_markers(int *, void **, void *);
void mb_set_linewidth(int *, void **, void *);
void mb_set_callbacks(int *, void **, void *);
void mb_graphics(int *, void **, void *);
void *ms_dir(int *, void *);
void *ms_dir2(int *, void *);
void *mr_dir(int *, void *);
void *mr_dir2(int *, void *);
void ms_SAVE_marker_set(FILE *, void *);
void ms_LOAD_marker_set(FILE *, void *);
int po_set_plot(int *, void **, void *);
int po_set_mode(int *, void **, void *);
float po_eval(int *, void **, void *);
float po_1_eval(int *, void **, void *);
int po_inside_contour(int *, void **, void *);
int po_select_pixels(int *, void **, void *);
}

namespace ruxtest {

using PkgArgs = pkgcall::Args;
using pkgcall::Thrown;

class MarkerKitTest : public PointerPlotTest {
protected:
    void SetUp() override {
        PointerPlotTest::SetUp();
        host_ =
            prog_unit(0, 0, 0, 0, "....", const_cast<char *>("OUT float k;\nEXEC: k = 1;"), ROOT);
        ASSERT_NE(host_, nullptr) << diag();
        pen_ = draw_sym("target", 0, "%a%B", ROOT);
        ASSERT_NE(pen_, nullptr);
        err_text().clear();
        old_err_ = rux_set_vfprintf_for_stderr(capture_err);
    }
    void TearDown() override {
        rux_set_vfprintf_for_stderr(old_err_);
        for (auto &[object, free_fn] : objects_) free_fn(object);
        remove_unit(pen_);
        remove_unit(host_);
        PointerPlotTest::TearDown();
    }

    /* f called as a package call of the host's program: while it runs. */
    template <class F>
    auto in_run(F f) {
        return pkgcall::while_running(rux_get_prog_data(host_), f);
    }
    /* The exception that call raised through prog_throw ("none" when none). */
    Thrown thrown(const std::function<void()> &call) {
        return in_run([&] { return pkgcall::raised_by(call); });
    }
    /* An object made by a constructor, freed after the test. */
    template <class T = markerkit::MarkerSet>
    T *made_by(void *(*constructor)(int *, void **), PkgArgs a,
               void (*free_fn)(void *) = ms_FREE_marker_set) {
        void *o = in_run([&] { return constructor(a.dims(), a.args()); });
        if (o) objects_.emplace_back(o, free_fn);
        return static_cast<T *>(o);
    }
    markerkit::MarkerSet *marker_set(const char *options, int mode = 1) {
        return made_by(ms_marker_set, PkgArgs().s("target").s(options).i(mode));
    }
    markerkit::Polynomial *polynomial(int order, const char *options) {
        return made_by<markerkit::Polynomial>(
            po_polynomial, PkgArgs().s("target").i(order).s(options), po_FREE_polynomial);
    }
    void forget(void *object) {
        std::erase_if(objects_, [&](auto &e) { return e.first == object; });
    }

    /* The mouse function called as the dispatcher calls it: in the target window. */
    int mouse(int (*fn)(int, int, int *, void *), void *object, int x, int y, int b1, int b2 = 0,
              int b3 = 0) {
        struct winfo *info = rux::plot::draw_sym_record(pen_)->winfo;
        if (!rux_begin_draw2(info, pen_)) return -1;
        int buttons[3] = {b1, b2, b3};
        const int r = fn(x, y, buttons, object);
        rux_end_draw(info);
        return r;
    }
    /* A data point of the target window in pixels counted from the bottom,
     * as the package's drawing converts it. */
    std::pair<int, int> pixel(float x, float y) {
        struct winfo *info = rux::plot::draw_sym_record(pen_)->winfo;
        int px = 0, py = 0;
        if (rux_begin_draw2(info, pen_)) {
            rux_dat_to_pix2i(x, y, &px, &py);
            rux_end_draw(info);
        }
        return {px, py};
    }
    /* What the library wrote on standard error during the test. */
    static std::string &err_text() {
        static std::string text;
        return text;
    }
    static int capture_err(FILE *, const char *format, va_list ap) {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, ap);
        err_text() += line;
        return 0;
    }

    unitptr host_ = nullptr, pen_ = nullptr;
    RuxVFPrintfFn old_err_ = nullptr;
    std::vector<std::pair<void *, void (*)(void *)>> objects_;
};

} // namespace ruxtest

#endif
