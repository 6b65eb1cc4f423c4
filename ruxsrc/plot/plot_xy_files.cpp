/* Saving and loading a plot_xy unit: its inputs, window record and stored steps as text. */
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "plot_xy_internal.h"
#include "rux_plot.h"

namespace rux::plot {

namespace {

/* One float, where the words "nan", "-nan" and "NaN" also stand for NaN. */
bool fscanf_with_NaN(FILE *fp, float *v) {
    char word[64];
    // A whole word is taken before it is examined, and 63 characters plus the closing zero just
    // fill the buffer.
    if (std::fscanf(fp, "%63s", word) != 1) return false;
    char *end = nullptr;
    const float f = std::strtof(word, &end);
    // The number must use up the whole word, so "1.5x" is refused and not read as 1.5.
    if (end != word && *end == '\0') {
        *v = f;
        return true;
    }
    // One sign is stepped over before the comparison, for libraries whose strtof does not accept
    // these words.
    const char *w = word[0] == '-' || word[0] == '+' ? word + 1 : word;
    if (std::strcmp(w, "nan") == 0 || std::strcmp(w, "NaN") == 0) {
        *v = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    return false;
}

bool scan_int(FILE *fp, int *v) {
    char word[64];
    if (std::fscanf(fp, "%63s", word) != 1) return false;
    char *end = nullptr;
    const long l = std::strtol(word, &end, 10);
    // The lower bound is -2147483647, one above the smallest 32-bit int, so that std::abs of a
    // loaded symbol cannot overflow.
    if (end == word || *end != '\0' || l < -2147483647L || l > 2147483647L) return false;
    *v = static_cast<int>(l);
    return true;
}

/* One saved step: "i: header" and five values per scalar curve. */
bool read_step(FILE *fp, int curves, float *header, std::vector<plot_entry> &entries) {
    char index[64];
    // The index word, such as "12:", is read and dropped. The place of a step follows from its
    // order in the file.
    if (std::fscanf(fp, "%63s", index) != 1 || !fscanf_with_NaN(fp, header)) return false;
    for (int c = 0; c < curves; ++c) {
        plot_entry &e = entries[c];
        // A bad token stops the reading at once and leaves the entries partly filled, so the
        // caller must not store them after a false result.
        if (!fscanf_with_NaN(fp, &e.x) || !fscanf_with_NaN(fp, &e.y) ||
            !fscanf_with_NaN(fp, &e.size) || !scan_int(fp, &e.symbol) || !scan_int(fp, &e.colour))
            return false;
    }
    return true;
}

// Moves past saved steps that will not be kept. A step takes 2 + 5 * curves words, its index and
// header and then five values per curve, so 17 words for three curves.
bool skip_words(FILE *fp, int n) {
    char word[64];
    for (int i = 0; i < n; ++i)
        if (std::fscanf(fp, "%63s", word) != 1) return false;
    return true;
}

} // namespace

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

int save_plot_xy(FILE *fp, unitptr u) {
    plot_head h;
    if (!fp || !plot_xy_head(u, &h)) {
        error_msg(2, "save_plot_xy", fp ? 2 : 1, nullptr);
        return -1;
    }
    // This asks the window for its present position. The head is read again afterwards because a
    // control may change the unit's blocks.
    ctrl_unit(W_GETPOS, u);
    plot_xy_head(u, &h);
    plot_xy_data *d = h.data;
    // The order of writing is inputs, window record, step count, limits with axis modes, then
    // steps. load_plot_xy reads in this same order, so the two must be changed together.
    ivwrite(fp, FFMT, u);
    const struct winfo *w = d->winfo;
    if (w)
        rux_write_posinfo(fp, w->x, w->y, w->width, w->height, w->open, w->positions);
    else
        rux_write_posinfo(fp, h.geometry[0], h.geometry[1], h.geometry[2], h.geometry[3], 0,
                          d->positions);
    const int count = *h.count;
    // The count is written negative as the flag that limits and steps follow. As fvput writes the
    // block itself, the block is changed for the call and restored right after: with 50 steps and
    // a save_limit of 20 the file gets -20.
    const int n = std::min(d->save_limit, count);
    *h.count = -n;
    u->vcur = h.count_node;
    fvput(fp, " %d ", "numpts:", u);
    *h.count = count;
    if (count >= 1 && d->save_limit >= 1) {
        const int curves = plot_xy_scalar_curves(d);
        const float *pp = d->params;
        // Explanatory lines begin with '#', which lets load_plot_xy pass over them with
        // skip_comments.
        std::fprintf(fp, "# '-' is flag");
        std::fprintf(fp, "\n# plot limits xmin xmax ymin ymax and axis modes: \n");
        std::fprintf(fp, "%g %g %g %g %d %d\n", static_cast<double>(pp[0]),
                     static_cast<double>(pp[1]), static_cast<double>(pp[2]),
                     static_cast<double>(pp[3]), d->x_axis_mode, d->y_axis_mode);
        std::fprintf(
            fp,
            "#\n# now %d stored symbol %d-tuples, one tuple on each line i:\n# i: s_i x_i1 "
            "y_i1 siz_i1 sym_i1 col_i1 ... x_if .. col_if \n# (with f= # of symbols per "
            "tuple)\n#\n",
            n, curves);
        // Steps go out newest first. %g keeps six significant digits, so a value such as 1234567
        // comes back as 1.23457e+06.
        u->vcur = h.first_step;
        for (int g = 0; g < n; ++g) {
            const float *header = static_cast<const float *>(vp_get(u));
            if (!header) break;
            std::fprintf(fp, "\n%d: %g", g, static_cast<double>(*header));
            for (int c = 0; c < d->curves; ++c) {
                // Dynamic curves have no stored entries, so a line holds as many tuples as
                // plot_xy_scalar_curves counts, which is the number the loader expects.
                if (d->element_width[c]) continue;
                const auto *e = static_cast<const plot_entry *>(vp_get(u));
                if (!e) break;
                std::fprintf(fp, " %g %g %g %d %d", static_cast<double>(e->x),
                             static_cast<double>(e->y), static_cast<double>(e->size), e->symbol,
                             e->colour);
            }
        }
        std::fprintf(fp, "\n");
    }
    return 0;
}

int load_plot_xy(FILE *fp, unitptr u) {
    plot_head h;
    if (!fp || !plot_xy_head(u, &h)) {
        error_msg(2, "load_plot_xy", fp ? 2 : 1, nullptr);
        return -1;
    }
    const int result = ivread(fp, FFMT, u);
    // A failure in the inputs returns here, before the window record or the stored steps are
    // touched.
    if (result < 0) return result;
    plot_xy_data *d = h.data;
    long g[4] = {h.geometry[0], h.geometry[1], h.geometry[2], h.geometry[3]};
    int was_open = d->window_open;
    posinfo *positions = rux_read_posinfo(fp, &g[0], &g[1], &g[2], &g[3], &was_open);
    for (int i = 0; i < 4; ++i) h.geometry[i] = static_cast<int>(g[i]);
    if (d->winfo) {
        std::free(d->winfo->positions);
        // The window record gets its own copy because both it and the plot's data free their
        // positions. A shared pointer would be freed twice.
        d->winfo->positions = positions ? rux_copy_posinfo(positions) : nullptr;
        d->winfo->x = h.geometry[0];
        d->winfo->y = h.geometry[1];
        d->winfo->width = h.geometry[2];
        d->winfo->height = h.geometry[3];
    }
    // If the file gives no positions, the plot keeps the list it has.
    if (positions) {
        std::free(d->positions);
        d->positions = positions;
    }
    u->vcur = h.count_node;
    const int got = fvget(fp, " %d ", u);
    // The count from the file is taken out of the head block before the old steps are erased. A
    // negative number announces saved steps, and an unreadable one counts as none.
    const int saved = got == 1 ? *h.count : 0;
    plot_xy_erase_steps(u, &h);
    // The window is opened or closed to match the saved state, and the head is read again since
    // that control may have changed it.
    if ((was_open != 0) != (d->window_open != 0)) {
        ctrl_unit(was_open ? W_OPEN : W_CLOSE, u);
        plot_xy_head(u, &h);
    }
    bool bad = got != 1;
    int read = 0;
    if (saved < 0) {
        const int total = -saved;
        const int curves = plot_xy_scalar_curves(d);
        float limits[4];
        int modes[2];
        skip_comments(fp, '#');
        bad = std::fscanf(fp, "%g %g %g %g %d %d", &limits[0], &limits[1], &limits[2], &limits[3],
                          &modes[0], &modes[1]) != 6;
        skip_comments(fp, '#');
        std::vector<plot_entry> entries(curves);
        // The unit's own save_limit may be lower than the number in the file. With 30 saved steps
        // and a limit of 20, the last 10 are read past so that the file position ends behind this
        // unit.
        const int keep = std::min(d->save_limit, total);
        /* steps are appended in file order: the newest, read first, stays first */
        vqueue *tail = nullptr;
        for (int s = 0; s < total && !bad; ++s) {
            if (s >= keep) {
                bad = !skip_words(fp, 2 + 5 * curves);
                continue;
            }
            float header = 0;
            if (!read_step(fp, curves, &header, entries)) {
                bad = true;
                break;
            }
            // The first step goes right behind the head blocks, and each later one behind the last
            // entry of the step before it. Putting the entries in reverse and the header last
            // makes the header the first block of the step.
            u->vcur = tail ? tail->next : h.count_node->next->next;
            for (int c = curves - 1; c >= 0; --c) v_put(u, sizeof(plot_entry), &entries[c]);
            v_put(u, sizeof header, &header);
            tail = u->vcur;
            // From the new header the tail moves on by one block per scalar curve, to the step's
            // last entry.
            for (int c = 0; c < curves; ++c) tail = tail->next ? tail->next : tail;
            ++read;
        }
    }
    plot_xy_head(u, &h);
    *h.count = read;
    d->step_counter = read;
    // The redraw requested next shows all loaded steps, so none is left pending.
    d->pending = 0;
    plot_xy_request_redraw(u, d);
    // The steps read before the bad token are kept and drawn, but the result is 0 instead of that
    // of ivread.
    if (bad) {
        rux_error("%S:\n unexpected end of or illegal token in file!\n load_unit(%s)\n",
                  "plot_xy:load", u->name);
        return 0;
    }
    return result;
}

} // extern "C"
