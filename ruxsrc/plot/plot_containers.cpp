/* The plot_series and plot_vec units: containers around a plot_xy that show a strip chart of scalar signals or whole vectors against their index.
 *
 * Both draw, redraw, rescale and answer window controls through the inner
 * plot, their last subunit. plot_series only joins its inputs to the
 * plot's y pins and lets the plot's shift mode move the history. plot_vec
 * feeds the elements of its vectors one inner step at a time into a plot
 * that draws every |n|-th step and then starts over, so each vector is
 * shown whole once the unit's step ends. A plot_vec keeps its table of
 * array lengths per unit, so two of them may step on different threads. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "draw_units_internal.h"
#include "plot_xy_internal.h"
#include "rux_plot.h"

namespace rux::plot {

namespace {

constexpr int kDynamicStart = 10; /* starting length of dynamic arrays */
constexpr int kValueDivisions = 5;
/* Most steps a series keeps and longest vector a plot_vec takes: beyond
 * them a step count or a pin count would leave the int range. */
constexpr double kMaxKeep = 1e9;
constexpr int kMaxLength = 1 << 28;

float &pin_value(unitptr u, int f, int i) {
    return *static_cast<float *>(get_adr(u->inp[f]->p[i]));
}

/* The blocks of a plot_vec, in the order they are read back. */
struct VecBlocks {
    int *dynamic_length;
    int *swapped;
    int *curves;
    unitptr plot;
    int *lengths; /* curves + 1 ints: each curve's array length, the longest last */
};

bool vec_blocks(unitptr u, VecBlocks *b) {
    if (is_not_unit(u) || u->exec != exec_plot_vec) return false;
    vqueue *v[5] = {u->vq, nullptr, nullptr, nullptr, nullptr};
    for (int i = 1; i < 5; ++i) v[i] = v[i - 1] ? v[i - 1]->next : nullptr;
    for (vqueue *q : v)
        if (!q || !q->data) return false;
    b->dynamic_length = static_cast<int *>(v[0]->data);
    b->swapped = static_cast<int *>(v[1]->data);
    b->curves = static_cast<int *>(v[2]->data);
    b->plot = *static_cast<unitptr *>(v[3]->data);
    b->lengths = *static_cast<int **>(v[4]->data);
    return b->lengths && plot_xy_record(b->plot);
}

/* The options text with its first fields as printf would make them. */
template <class... Args>
std::string formatted(const char *format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(s.data(), s.size() + 1, format, args...);
    return s;
}

/* The first option field of the letter (its count and numbers), or null. */
const char *find_field(const char *options, char letter, int *count, float *a, float *b) {
    const char letters[2] = {letter, '\0'};
    float c = 0, d = 0;
    for (const char *p = options; (p = rux_options(p, letters, count, a, b, &c, &d)); ++p)
        if (*p == letter) return p;
    return nullptr;
}

bool has_t_field(const char *options) {
    int count = 0;
    float a = 0, b = 0;
    return options[0] == 't' || find_field(options, 't', &count, &a, &b);
}

/* The input specs of a container: one field per curve and the plot's last field. */
unitptr make_container(const std::vector<std::string> &fields, unitptr host) {
    std::vector<const char *> specs;
    for (const std::string &s : fields) specs.push_back(s.c_str());
    return primitive_unit3(static_cast<int>(specs.size()), specs.data(), 0, nullptr, host);
}

/* Every pin of the last field a control pin of value 1, pin 0 the unit's own. */
void control_pins(unitptr u) {
    const int last = u->ninp - 1;
    for (int i = u->inp[last]->np - 1; i >= 0; --i) rux_init_ctlpin(u, last, i);
}

bool last_field_is_zero(unitptr u) {
    field *f = u->inp[u->ninp - 1];
    for (int i = 0; i < f->np; ++i)
        if (*static_cast<float *>(get_adr(f->p[i])) != 0.0f) return false;
    return true;
}

} // namespace

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

int good_range(int n, int *divisions) {
    struct Row {
        int below, multiple, per;
    };
    /* n below `below`: rounded up to `multiple`, divisions range / per */
    static const Row rows[] = {
        {50, 2, 2},       {100, 5, 5},         {200, 10, 10},
        {500, 20, 20},    {1000, 100, 100},    {2000, 200, 200},
        {5000, 500, 500}, {10000, 1000, 1000}, {std::numeric_limits<int>::max(), 2000, 2000},
    };
    if (n < 20) {
        if (divisions) *divisions = n;
        return n;
    }
    for (const Row &r : rows) {
        if (n >= r.below) continue;
        long long range = (static_cast<long long>(n) + r.multiple - 1) / r.multiple * r.multiple;
        if (range > std::numeric_limits<int>::max()) range -= r.multiple; /* stays an int */
        if (divisions) *divisions = static_cast<int>(range / r.per);
        return static_cast<int>(range);
    }
    if (divisions) *divisions = n;
    return n;
}

unitptr plot_series(int n, const char *spec, const char *options, float length, float step,
                    float ymin, float ymax, unitptr host) {
    const float shift = step > 0 ? step : 1.0f;
    const float L = std::fabs(length);
    const double keep_d = std::floor(static_cast<double>(L) / shift + 1);
    const int keep = !(keep_d <= kMaxKeep) ? static_cast<int>(kMaxKeep) : static_cast<int>(keep_d);
    const std::string opts =
        formatted("%s %%%g:%dS", options ? options : "", static_cast<double>(shift), keep);
    unitptr plot = plot_xy(n, spec, opts.c_str(), -L, 0, ymin, ymax, host);
    if (!plot) return nullptr;
    const int curves = plot->ninp - 1;
    std::vector<std::string> fields(curves, "s1");
    fields.push_back("s" + std::to_string(plot->inp[curves]->np));
    unitptr u = make_container(fields, host);
    if (!u) {
        remove_unit(plot);
        error_msg(30, "plot_series", 0, nullptr);
        return nullptr;
    }
    rux_init_ctlpin(u, curves, 0);
    change_host(plot, u);
    u->exec = exec_plot_series;
    for (int c = 0; c < curves; ++c) join(u, plot, in_[c], in_[c], 0, 1);
    joinfields(u, plot, in_[curves], in_[curves]);
    u->flags |= UNIT_OWNS_WINDOW;
    label(u, "plot_series");
    return u;
}

int exec_plot_series(unitptr) { return 0; }

unitptr plot_vec(int n, const char *spec, const char *options, float vmin, float vmax,
                 unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "plot_vec", 1, nullptr);
        return nullptr;
    }
    if (n < -kMaxLength || n > kMaxLength) {
        error_msg(2, "plot_vec", 1, nullptr);
        return nullptr;
    }
    const int length = n == 0 ? kDynamicStart : std::abs(n);
    int divisions = 0;
    const int range = good_range(length, &divisions);
    int x_divisions = divisions, y_divisions = kValueDivisions;
    int swapped = 0;
    std::string opts;
    if (!options || isBlankField(options)) {
        char title[256] = "";
        int x = 0, y = 0, w = 450; /* plot_xy's width without a spec */
        if (spec) std::sscanf(spec, "%255s %d %d %d", title, &x, &y, &w);
        opts = formatted("%%2:10:%dm %%%dd %%%dR %%%d:%dt\n", static_cast<int>(w * 0.7) / range,
                         length, length, divisions, kValueDivisions);
    } else {
        int count = 0;
        float a = 0, b = 0;
        if (find_field(options, 'm', &count, &a, &b) && count >= 2 && std::fabs(b) == 13) {
            swapped = 1;
            x_divisions = kValueDivisions;
            y_divisions = divisions;
        }
        if (has_t_field(options))
            opts = formatted("%s %%%dd %%%dR \n", options, length, length);
        else
            opts = formatted("%s %%%dd %%%dR %%%d:%d:1t\n", options, length, length, x_divisions,
                             y_divisions);
    }
    const float lo = 0.5f, hi = static_cast<float>(range) + 0.5f;
    unitptr plot = swapped ? plot_xy(0, spec, opts.c_str(), vmin, vmax, lo, hi, host)
                           : plot_xy(0, spec, opts.c_str(), lo, hi, vmin, vmax, host);
    if (!plot) return nullptr;
    const int curves = plot->ninp - 1;
    const int last_pins = plot->inp[curves]->np;
    std::vector<std::string> fields(curves, n == 0  ? std::string("<F>")
                                            : n > 0 ? "s" + std::to_string(n)
                                                    : "f" + std::to_string(-n));
    fields.push_back("s" + std::to_string(last_pins));
    unitptr u = make_container(fields, host);
    if (!u) {
        remove_unit(plot);
        error_msg(30, "plot_vec", 0, nullptr);
        return nullptr;
    }
    control_pins(u);
    if (last_pins == 1) {
        change_host(plot, u);
        pin_value(plot, curves, 0) = 0;
    } else {
        return_unit(u);
        change_host(plot, u);
        joinfields(u, plot, in_[curves], in_[curves]);
    }
    int *lengths = static_cast<int *>(std::calloc(static_cast<size_t>(curves) + 1, sizeof(int)));
    const int dynamic_length = n == 0 ? kDynamicStart : 0;
    bool stored = lengths && v_put(u, sizeof lengths, &lengths);
    if (stored)
        u->vcur->own = -1;
    else
        std::free(lengths);
    stored = stored && v_put(u, sizeof plot, &plot) && v_put(u, sizeof curves, &curves) &&
             v_put(u, sizeof swapped, &swapped) && v_put(u, sizeof dynamic_length, &dynamic_length);
    u->vcur = u->vq;
    if (!stored) {
        remove_unit(u);
        error_msg(30, "plot_vec", 0, nullptr);
        return nullptr;
    }
    u->exec = exec_plot_vec;
    u->load = load_plot_vec;
    u->save = save_plot_vec;
    u->flags |= UNIT_OWNS_WINDOW;
    label(u, "plot_vec");
    return u;
}

const int *update_for_dyn_input(int curves, int previous, unitptr u, unitptr plot) {
    VecBlocks b;
    if (!vec_blocks(u, &b) || b.plot != plot || curves != *b.curves) return nullptr;
    plot_xy_data *d = plot_xy_record(plot);
    int longest = 0;
    for (int c = 0; c < curves; ++c) {
        b.lengths[c] = std::max(rux_dim_of_dyn_inp(u, c, 0), 0);
        longest = std::max(longest, b.lengths[c]);
    }
    b.lengths[curves] = longest;
    /* the index axis: x, or y in the swapped layout */
    const int hi = *b.swapped ? 3 : 1, divisions_at = *b.swapped ? 8 : 7;
    float *pp = d->params;
    if (longest > 0) {
        int divisions = 0;
        const int range = good_range(longest, &divisions);
        if (longest != previous) {
            ctrl_unit(RESET, plot);
            pp[hi] = pp[hi + 9] = static_cast<float>(range) + 0.5f;
            pp[divisions_at] = static_cast<float>(divisions);
            d->every = d->period = longest;
            plot_xy_update_scaling(plot, d);
            ctrl_unit(d->is_subwindow ? RUX_CTRL_REDRAW_OWN : W_REDRAW, plot);
        }
        d->every = d->period = longest;
    } else {
        if (pp[hi] != 1) ctrl_unit(W_CLEAR, plot);
        pp[hi] = pp[hi + 9] = 1;
    }
    return b.lengths;
}

int exec_plot_vec(unitptr u) {
    VecBlocks b;
    if (!vec_blocks(u, &b)) {
        error_msg(2, "exec_plot_vec", 1, nullptr);
        return -1;
    }
    if (last_field_is_zero(u)) return 0;
    unitptr plot = b.plot;
    const int curves = *b.curves;
    field *plot_last = plot->inp[plot->ninp - 1];
    float *plot_control =
        plot_last->np == 1 ? static_cast<float *>(get_adr(plot_last->p[0])) : nullptr;
    if (plot_control) *plot_control = 1.0f;
    const int index_pin = *b.swapped ? 1 : 0, value_pin = *b.swapped ? 0 : 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (curves > 0 && rux_is_dynarray_p(u->inp[0]->p[0], 'f')) {
        const int *lengths = update_for_dyn_input(curves, *b.dynamic_length, u, plot);
        const int longest = lengths ? lengths[curves] : 0;
        *b.dynamic_length = longest;
        reset_count_for_plot(plot);
        std::vector<const float *> arrays(curves, nullptr);
        for (int c = 0; c < curves; ++c) {
            const auto *a = static_cast<const dynarray_t *>(get_adr(u->inp[c]->p[0]));
            arrays[c] = a ? static_cast<const float *>(a->data) : nullptr;
        }
        for (int i = 0; i < longest; ++i) {
            for (int c = 0; c < curves; ++c) {
                pin_value(plot, c, index_pin) = static_cast<float>(i + 1);
                pin_value(plot, c, value_pin) = i < lengths[c] && arrays[c] ? arrays[c][i] : nan;
            }
            exec_unit(plot);
        }
    } else {
        reset_count_for_plot(plot);
        field *first = curves > 0 ? u->inp[0] : nullptr;
        const bool packed = first && first->dim < 0;
        const int n = !first ? 0 : packed ? -first->dim : first->np;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < curves; ++c) {
                field *f = u->inp[c];
                const float v = packed ? static_cast<const float *>(get_adr(f->p[0]))[i]
                                       : *static_cast<float *>(get_adr(f->p[i]));
                pin_value(plot, c, index_pin) = static_cast<float>(i + 1);
                pin_value(plot, c, value_pin) = v;
            }
            exec_unit(plot);
        }
    }
    if (plot_control) *plot_control = 0.0f;
    return 0;
}

int load_plot_vec(FILE *fp, unitptr u) { return read_input_values(fp, u); }
int save_plot_vec(FILE *fp, unitptr u) { return write_input_values(fp, u); }

} // extern "C"
