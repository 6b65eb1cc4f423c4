/* Small units that act on a window named by its title: clearing it, switching its back buffer, projecting a 3D point into it and writing its picture as EPS.
 *
 * Each unit keeps one record through its first vqueue block: the window
 * name and, where it draws or projects, its window information. A name
 * that finds no window is reported and nothing is done with it. */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/pipe_signals.h"
#include "plot_units_internal.h"
#include "rux_plot.h"
#include "window_units_internal.h"

namespace rux::plot {

namespace {

constexpr const char *kNoWindow = "warning: no appropriate window found!\n";

float &in_value(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }

int remove_named(unitptr u) {
    if (NamedWindow *r = named_window(u)) {
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<NamedWindow **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

/* A unit of the given inputs (and outputs) with a record for the window name. */
unitptr make_named(const char *routine, std::initializer_list<const char *> in,
                   std::initializer_list<const char *> out, const char *window, unitptr host,
                   int failure_message) {
    std::vector<const char *> ins(in), outs(out);
    unitptr u =
        primitive_unit3(static_cast<int>(ins.size()), ins.data(), static_cast<int>(outs.size()),
                        outs.empty() ? nullptr : outs.data(), host);
    if (!u) {
        error_msg(failure_message, routine, failure_message == 2 ? 1 : 0, nullptr);
        return nullptr;
    }
    auto *r = new NamedWindow;
    r->name = window ? window : "";
    if (!v_put(u, sizeof r, &r)) {
        delete r;
        remove_unit(u);
        error_msg(failure_message, routine, failure_message == 2 ? 1 : 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    u->remove = remove_named;
    label(u, routine);
    return u;
}

/* The window the record names, or -1 after the warning under routine. */
int find_named(const NamedWindow *r, unitptr u, const char *routine) {
    const int id = rux_find_window_from_str(r->name.c_str(), u);
    if (id < 0) error_msg(0, routine, 0, kNoWindow);
    return id;
}

/* The unit that owns a window's picture. */
unitptr main_client_of(int id) {
    return rux_is_subwindow(id) ? rux_find_main_window_client(id) : rux_find_u_from_window(id);
}

int exec_clear_window(unitptr u) {
    NamedWindow *r = named_window(u);
    if (!r) return -1;
    if (!(in_value(u, 0, 0) == in_value(u, 1, 0))) return 0;
    const int id = find_named(r, u, "clear_window");
    if (id < 0) return 0;
    GraphicsHold hold;
    if (unitptr client = main_client_of(id)) ctrl_unit(W_CLEAR, client);
    return 0;
}

int exec_window_ctrl(unitptr u) {
    NamedWindow *r = named_window(u);
    if (!r) return -1;
    const int id = find_named(r, u, "window_ctrl");
    if (id < 0) return 0;
    if (unitptr client = rux_find_u_from_window(id)) ctrl_unit(W_CLEAR, client);
    return 0;
}

int exec_buffer(unitptr u, bool back) {
    NamedWindow *r = named_window(u);
    if (!r) return -1;
    const int id = find_named(r, u, back ? "use_backbuffer" : "use_frontbuffer");
    if (id < 0) return 0;
    const float m = in_value(u, 0, 0);
    const int mode = std::isfinite(m) ? static_cast<int>(std::fmax(std::fmin(m, 1e6f), -1e6f)) : 0;
    if (back)
        rux_use_backbuffer(id, mode);
    else
        rux_use_frontbuffer(id, mode);
    return 0;
}

int exec_use_backbuffer(unitptr u) { return exec_buffer(u, true); }
int exec_use_frontbuffer(unitptr u) { return exec_buffer(u, false); }

unitptr make_buffer_unit(const char *routine, const char *window, int mode, unitptr host,
                         int (*exec)(unitptr)) {
    if (is_not_unit(host)) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    unitptr u = make_named(routine, {"s1"}, {}, window, host, 2);
    if (!u) return nullptr;
    named_window(u)->winfo = rux_make_winfo(window, u);
    in_value(u, 0, 0) = static_cast<float>(mode);
    u->exec = exec;
    return u;
}

/* Bounding box in cm: a zero side follows the window's shape, both zero
 * give 100 pixels per cm. */
void bounding_box(float *width, float *height, int w, int h) {
    if (*width == 0 && *height == 0) {
        *width = w * 0.01f;
        *height = h * 0.01f;
    } else if (*width == 0) {
        *width = h > 0 ? w * *height / h : 0;
    } else if (*height == 0) {
        *height = w > 0 ? h * *width / w : 0;
    }
}

/* The window drawn again by its units, the client's skip flag cleared meanwhile. */
void redraw_window(int id, bool sub, unitptr client) {
    const uint32_t skip = client ? client->flags & UNIT_SKIP_EXEC : 0;
    if (client) client->flags &= ~UNIT_SKIP_EXEC;
    if (sub)
        rux_ctrl_clients_of_window(RUX_CTRL_REDRAW_OWN, id);
    else if (client)
        ctrl_unit(W_REDRAW, client);
    if (!is_not_unit(client)) client->flags |= skip;
}

int exec_window_to_eps(unitptr u) {
    NamedWindow *r = named_window(u);
    if (!r) return -1;
    if (in_value(u, 2, 0) == 0) return 0;
    float width = in_value(u, 1, 0), height = in_value(u, 1, 1);
    int id = rux_find_window_from_str(r->name.c_str(), u);
    if (id < 0) {
        rux_warning("window_to_eps: cannot find window %s\n", r->name.c_str());
        return 0;
    }
    /* A window only registered, as in a batch run, is opened for its
     * picture and closed again after it; its unit may open it under a new
     * id. A window that cannot be drawn into writes no file. */
    unitptr client = main_client_of(id);
    bool opened_here = false;
    if (rux_get_geometry(id, nullptr, nullptr, nullptr, nullptr) != 1 && !rux_is_subwindow(id) &&
        client) {
        ctrl_unit(W_OPEN, client);
        opened_here = true;
        id = rux_find_window_from_str(r->name.c_str(), u);
    }
    const auto close_again = [&] {
        if (opened_here) ctrl_unit(W_CLOSE, client);
    };
    if (id < 0 || rux_get_geometry(id, nullptr, nullptr, nullptr, nullptr) != 1) {
        rux_error("window_to_eps: failed to locate X-window! (window %s is not shown)\n",
                  r->name.c_str());
        close_again();
        return 0;
    }
    const bool sub = rux_is_subwindow(id) != 0;
    const char *path = static_cast<const char *>(get_adr(u->inp[0]->p[0]));
    /* a FIFO that lost its reader fails the writes instead of ending the process */
    rux::PipeSignalGuard guard;
    FILE *fp = path && *path ? std::fopen(path, "w") : nullptr;
    if (!fp) {
        const std::string msg = "unable to write file \"" + std::string(path ? path : "") + "\"";
        error_msg(0, "window_to_eps", 0, msg.c_str());
        close_again();
        return 0;
    }
    const int previous = rux_winget();
    rux_winset(id);
    int w = 0, h = 0;
    rux_getsize(&w, &h);
    bounding_box(&width, &height, w, h);
    if (!rux_connect_psfile_to_wdw(fp, id)) {
        error_msg(0, "window_to_eps", 0, "failed to locate X-window!");
        std::fclose(fp);
        if (previous >= 0) rux_winset(previous);
        close_again();
        return 0;
    }
    open_eps_postscript(fp, 0, 0, width, height);
    rux_ps_init(fp, 0, 0, static_cast<float>(w), static_cast<float>(h), width, height,
                r->psoptions.c_str());
    std::fprintf(fp, "/Helvetica findfont %g scalefont setfont\n",
                 static_cast<double>(gfRuxCurrentFontDy));
    redraw_window(id, sub, client);
    rux_disconnect_psfile();
    std::fputs("stroke\n", fp);
    rux_ps_border(fp);
    const bool failed = std::fflush(fp) != 0 || std::ferror(fp) != 0;
    close_eps_postscript(fp); /* closes the stream */
    if (failed) {
        const std::string msg = "unable to write file \"" + std::string(path) + "\"";
        error_msg(0, "window_to_eps", 0, msg.c_str());
    }
    /* the redraw into the file left the window's buffers behind it: the
     * window is drawn once more on the screen */
    rux_winset(id);
    redraw_window(id, sub, client);
    if (previous >= 0) rux_winset(previous);
    close_again();
    return 0;
}

int exec_trf(unitptr u) {
    NamedWindow *r = named_window(u);
    if (!r) return -1;
    GraphicsHold hold;
    if (!rux_begin_draw2(r->winfo, u)) return 0;
    float px = *static_cast<float *>(get_adr(u->out[0]->p[0]));
    float py = *static_cast<float *>(get_adr(u->out[0]->p[1]));
    rux_dat_to_pix3f(in_value(u, 0, 0), in_value(u, 0, 1), in_value(u, 0, 2), &px, &py);
    *static_cast<float *>(get_adr(u->out[0]->p[0])) = px;
    *static_cast<float *>(get_adr(u->out[0]->p[1])) = py;
    rux_end_draw(r->winfo);
    return 0;
}

} // namespace

NamedWindow *named_window(unitptr u) {
    if (is_not_unit(u) || !u->vq || !u->vq->data) return nullptr;
    if (u->remove != remove_named) return nullptr;
    return *static_cast<NamedWindow **>(u->vq->data);
}

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

unitptr trf3d_to_2d(const char *window, unitptr host) {
    if (!window || isBlankField(window)) {
        error_msg(2, "trf3d_to_2d", 1, nullptr);
        return nullptr;
    }
    if (is_not_unit(host)) {
        error_msg(2, "trf3d_to_2d", 2, nullptr);
        return nullptr;
    }
    unitptr u = make_named("trf3d_to_2d", {"s3"}, {"s2"}, window, host, 30);
    if (!u) return nullptr;
    NamedWindow *r = named_window(u);
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo("%a", "soFGaC", r->winfo);
    u->exec = exec_trf3d_to_2d;
    u->flags |= UNIT_THREAD_SAFE;
    return u;
}

int exec_trf3d_to_2d(unitptr u) { return exec_trf(u); }

unitptr clear_window(const char *window, float value, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "clear_window", 1, nullptr);
        return nullptr;
    }
    unitptr u = make_named("clear_window", {"s1", "s1"}, {}, window, host, 2);
    if (!u) return nullptr;
    in_value(u, 0, 0) = in_value(u, 1, 0) = value;
    u->exec = exec_clear_window;
    u->flags |= UNIT_THREAD_SAFE;
    return u;
}

unitptr window_ctrl(const char *window, float value, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "window_ctrl", 1, nullptr);
        return nullptr;
    }
    unitptr u = make_named("window_ctrl", {"s1", "s1"}, {}, window, host, 2);
    if (!u) return nullptr;
    in_value(u, 1, 0) = value;
    u->exec = exec_window_ctrl;
    return u;
}

unitptr use_backbuffer(const char *window, int mode, unitptr host) {
    return make_buffer_unit("use_backbuffer", window, mode, host, exec_use_backbuffer);
}

unitptr use_frontbuffer(const char *window, int mode, unitptr host) {
    return make_buffer_unit("use_frontbuffer", window, mode, host, exec_use_frontbuffer);
}

unitptr window_to_eps(const char *window, const char *file, float width, float height,
                      const char *psoptions, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "window_to_epsfile", 6, nullptr);
        return nullptr;
    }
    unitptr u = make_named("window_to_eps", {"t80", "s2", "s1"}, {}, window, host, 30);
    if (!u) return nullptr;
    NamedWindow *r = named_window(u);
    if (psoptions) r->psoptions = psoptions;
    RuxInpStrCpy(u, 0, 0, file ? file : "");
    in_value(u, 1, 0) = width;
    in_value(u, 1, 1) = height;
    rux_init_ctlpin(u, 2, 0);
    u->exec = exec_window_to_eps;
    return u;
}

} // extern "C"
