/* Saved data of the render units: the default unit data, the window position (toolkit engines only) and the camera's view angle, position, focal point and view up, one line each.
 *
 * A load applies each camera line as soon as it is read and stops at the
 * first line that cannot be read, keeping the values that follow. */
#include <vtkCamera.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render_unit_internal.h"
#include "render_units.h"
#include "rux_windows.h"

namespace {

void write_view(FILE *f, vtkCamera *c) {
    auto three = [f](const char *format, const double *v) {
        std::fprintf(f, format, static_cast<float>(v[0]), static_cast<float>(v[1]),
                     static_cast<float>(v[2]));
    };
    std::fprintf(f, "view angle: %f\n", static_cast<float>(c->GetViewAngle()));
    three("camera pos: %f  %f  %f\n", c->GetPosition());
    three("focal point: %f  %f  %f\n", c->GetFocalPoint());
    three("view up: %f  %f  %f\n", c->GetViewUp());
}

/* One line of two words and n numbers; false when it is missing, shorter
 * or holds a number that no camera can take. */
bool read_line(FILE *f, int n, double v[3]) {
    float x[3] = {0.0f, 0.0f, 0.0f};
    const int read = n == 1 ? std::fscanf(f, " %*s %*s %f", &x[0])
                            : std::fscanf(f, " %*s %*s %f %f %f", &x[0], &x[1], &x[2]);
    if (read != n) return false;
    for (int k = 0; k < n; ++k) {
        if (!std::isfinite(x[k])) return false;
        v[k] = x[k];
    }
    return true;
}

void read_view(FILE *f, vtkCamera *c) {
    double v[3];
    if (!read_line(f, 1, v)) return;
    c->SetViewAngle(v[0]);
    if (!read_line(f, 3, v)) return;
    c->SetPosition(v);
    if (!read_line(f, 3, v)) return;
    c->SetFocalPoint(v);
    if (!read_line(f, 3, v)) return;
    c->SetViewUp(v);
}

/* Stored positions and geometry replace the window record's; a stored open
 * state that differs opens or closes the window. */
void read_position(FILE *f, unitptr u, struct winfo *w) {
    const int32_t was[4] = {w->x, w->y, w->width, w->height};
    long x = w->x, y = w->y, width = w->width, height = w->height;
    int open = w->open;
    std::free(w->positions);
    w->positions = rux_read_posinfo(f, &x, &y, &width, &height, &open);
    auto to_int32 = [](long v, int32_t keep) {
        return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : keep;
    };
    w->x = to_int32(x, w->x);
    w->y = to_int32(y, w->y);
    w->width = to_int32(width, w->width);
    w->height = to_int32(height, w->height);
    if ((open != 0) != (w->open != 0)) {
        ctrl_unit(open ? W_OPEN : W_CLOSE, u);
        return;
    }
    /* a window already open is moved and sized to what was loaded, or the
     * next reading of its geometry would bring the old place back */
    if (!w->open) return;
    if (w->x != was[0] || w->y != was[1]) ctrl_unit(W_SETPOS, u);
    if (w->width != was[2] || w->height != was[3]) ctrl_unit(W_SETSIZ, u);
}

} // namespace

extern "C" {

int save_render(FILE *f, unitptr u) {
    ivwrite(f, FFMT, u);
    CRuxRender *e = rux_engine_of(u);
    if (!e) return 0;
    if (struct winfo *w = e->winfo)
        rux_write_posinfo(f, w->x, w->y, w->width, w->height, w->open, w->positions);
    write_view(f, e->GetCamera());
    return 0;
}

int load_render(FILE *f, unitptr u) {
    ivread(f, FFMT, u);
    CRuxRender *e = rux_engine_of(u);
    if (!e) return 0;
    if (e->winfo) read_position(f, u, e->winfo);
    read_view(f, e->GetCamera());
    return 0;
}

int save_renderOS(FILE *f, unitptr u) {
    ivwrite(f, FFMT, u);
    if (CRender *e = render_engine_of(u)) write_view(f, e->GetCamera());
    return 0;
}

int load_renderOS(FILE *f, unitptr u) {
    ivread(f, FFMT, u);
    if (CRender *e = render_engine_of(u)) read_view(f, e->GetCamera());
    return 0;
}

} // extern "C"
