/* The draw_mesh unit: tables of points drawn as marks, vectors, error bars, grid lines or hexagonal grids, in 2D or through a 3D plot's perspective.
 *
 * A table row is one point; its columns are named by the letters of the
 * format (x, y, z coordinates, u, v, w vector or error components, c
 * colour, m symbol, s size, '#' skipped). The rows form meshes of nx by ny
 * points, row after row. The table is read in place through one pointer
 * and stride per letter; only inverting mode copies it, into buffers that
 * only grow, to erase the previous drawing with exclusive-or. */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw_mesh_internal.h"
#include "rux_plot.h"

namespace {

using rux::plot::MeshRecord;
// Splits a flat table of floats into meshes, turns each row into a point and draws the points by
// themselves or joined along the grid. Creation translates the format into a column mask and a
// mode letter, and lays out the pins to match. Execution gathers the pins into a Source and hands
// it to a short-lived MeshDrawer, whose all() finds the meshes and whose mesh() draws one. In
// inverting mode a second drawer first replays the saved tables. The control function clears the
// flags that say whether there is something to erase or redraw, and reruns the unit when its
// window is drawn anew.
constexpr const char *kName = "draw_mesh";
constexpr const char *kColumnLetters = "xyuvcmszw";
// Upper case sets these apart from the columns: m is the symbol column and M a mode.
constexpr const char *kModeLetters = "MPSDVELTG";
/* Everything a format may hold: the column letters, the modes, '*' and '#'. */
constexpr const char *kFormatLetters = "xyuvcmszwMSPEVDLTG*#";
constexpr int kDefaults = 7; /* xmin, xmax, ymin, ymax, colour, symbol, size */
/* Largest mesh side taken from the structure pin: a product of two stays
 * far inside a long long. */
constexpr long long kMaxSide = 1LL << 30;

// The order must match kColumnLetters, because columns_for fills its arrays by position in that
// string and mesh() reads them by these names.
enum Letter { X, Y, U, V, C, M, S, Z, W, kLetters };

MeshRecord *record_of(unitptr u) { return rux::plot::draw_mesh_record(u); }

float &in_value(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }

/* A float truncated into [-limit, limit]; NaN gives 0. */
long long truncated(float v, long long limit) {
    if (!(v == v)) return 0;
    const double t = std::trunc(static_cast<double>(v));
    // Clamping happens in double, before the cast, since an oversized float has no defined integer
    // value. With a limit of 1000, 2.9 gives 2, -2.9 gives -2 and 1e20 gives 1000.
    return static_cast<long long>(
        std::fmax(std::fmin(t, static_cast<double>(limit)), -static_cast<double>(limit)));
}

/* A float array: the values and their count. */
struct Values {
    // This is a view that owns nothing. It points into a pin, a dynamic array or the record's
    // saved buffers, and holds just as long as those stay unchanged.
    const float *data = nullptr;
    long long n = 0;
};

/* Where one drawing reads from: the table, the structure, the defaults. */
struct Source {
    Values table, structure;
    float defaults[kDefaults];
    float width; /* line width: the control value when positive */
};

/* One mesh's column pointers: each letter's first value and stride, or
 * its default (stride 0). */
struct Columns {
    const float *at[kLetters];
    int stride[kLetters];
    float value(int letter, long long row, float fallback) const {
        // Stride 0 means the format has no such column, and the caller's fallback is used without
        // touching the pointer. With a stride of 6, row 5 reads the element 30 places after the
        // first.
        return stride[letter] ? at[letter][row * stride[letter]] : fallback;
    }
};

Columns columns_for(const MeshRecord *r, const float *base) {
    Columns c;
    float *pointers[kLetters];
    int flags[kLetters];
    // These zeros merely fill eval_msk's parameter; the real defaults are given to value() at each
    // use.
    static float no_defaults[kLetters] = {0};
    eval_msk(r->ncols, r->columns.c_str(), kColumnLetters, pointers, flags,
             const_cast<float *>(base), no_defaults);
    for (int i = 0; i < kLetters; ++i) {
        c.at[i] = pointers[i];
        c.stride[i] = flags[i];
    }
    return c;
}

/* One point of a mesh, ready to draw. */
struct Point {
    // Both kinds of coordinates are kept because 2D vectors are worked out in pixels, while 3D
    // ones need their ends in data units before projection.
    float px, py;  /* pixels */
    float x, y, z; /* data   */
    float u, v, w; /* vector (data) */
    int colour, symbol;
    float size;
};

struct MeshDrawer {
    const MeshRecord *r;
    const Source &src;
    bool three_d;
    // INT_MIN stands for no colour chosen yet. A new drawer starts from it, so it makes no
    // assumption about the colour left by earlier drawing.
    mutable int colour_set = INT_MIN; /* the colour last selected */

    /* Selects a colour; a mesh mostly keeps one, so this is seldom a request. */
    void colour(int c) const {
        if (c == colour_set) return;
        rux_color(c);
        colour_set = c;
    }

    void to_pixels(float x, float y, float z, float *px, float *py) const {
        if (three_d)
            rux_dat_to_pix3f(x, y, z, px, py);
        else
            rux_dat_to_pix2f(x, y, px, py);
    }

    /* The vector (u, v) as a pixel difference (2D). */
    void vector_pixels(float u, float v, float *du, float *dv) const {
        // A vector has a length but no place, so the image of (0, 0) is subtracted. If (0, 0) lies
        // at pixel (100, 200) and (1, 0) at (150, 200), the vector (1, 0) becomes (50, 0).
        float ox = 0, oy = 0, ux = 0, uy = 0;
        rux_dat_to_pix2f(0, 0, &ox, &oy);
        rux_dat_to_pix2f(u, v, &ux, &uy);
        *du = ux - ox;
        *dv = uy - oy;
    }

    void mark(const Point &p) const {
        colour(p.colour);
        rux_mark(p.px, p.py, p.size, p.symbol, -1, nullptr);
    }
    void mark_unless_zero(const Point &p) const {
        // The modes other than P treat symbol 0 as no mark. P calls mark() directly and passes 0
        // on to rux_mark.
        if (p.symbol != 0) mark(p);
    }

    void line(float x0, float y0, float x1, float y1) const {
        rux_move2(x0, y0);
        rux_draw2(x1, y1);
    }
    void line3(float x0, float y0, float z0, float x1, float y1, float z1) const {
        float a = 0, b = 0, c = 0, d = 0;
        // Perspective is not linear, so both ends are projected separately; a projected difference
        // as in vector_pixels would not hold here.
        rux_dat_to_pix3f(x0, y0, z0, &a, &b);
        rux_dat_to_pix3f(x1, y1, z1, &c, &d);
        line(a, b, c, d);
    }

    void arrow(float x0, float y0, float x1, float y1) const {
        rux_move2(x0, y0);
        // The codes come from read_options: 30 and 31 for a and A, plus 2 when a second non-zero
        // number follows. The plain pair gets position 1.0 and the raised pair 0.5, while odd
        // codes set the last flag.
        const float position = r->arrow == 30 || r->arrow == 31 ? 1.0f : 0.5f;
        rux_draw_arrow(x1, y1, position, 1.0f, static_cast<float>(r->head_size),
                       r->arrow == 31 || r->arrow == 33);
    }

    /* The per-point drawing of modes P, V, D and E. */
    void point_mode(const Point &p) const {
        switch (r->draw_mode) {
            case 'P':
                mark(p);
                break;
            case 'V':
                mark_unless_zero(p);
                // Needed again because mark_unless_zero selects no colour when it draws nothing.
                // If the mark was drawn, the repeated call returns at once.
                colour(p.colour);
                if (three_d) {
                    line3(p.x, p.y, p.z, p.x + p.u, p.y + p.v, p.z + p.w);
                } else {
                    float du = 0, dv = 0;
                    vector_pixels(p.u, p.v, &du, &dv);
                    if (r->arrow)
                        arrow(p.px, p.py, p.px + du, p.py + dv);
                    else
                        line(p.px, p.py, p.px + du, p.py + dv);
                }
                break;
            case 'D':
                if (three_d) {
                    colour(p.colour);
                    // The vector is centred on the point, half to either side: x = 10 and u = 4
                    // run from 8 to 12. In 3D this mode draws no mark.
                    line3(p.x - p.u / 2, p.y - p.v / 2, p.z - p.w / 2, p.x + p.u / 2, p.y + p.v / 2,
                          p.z + p.w / 2);
                } else {
                    mark_unless_zero(p);
                    colour(p.colour);
                    float du = 0, dv = 0;
                    vector_pixels(p.u, p.v, &du, &dv);
                    const float sx = p.px - du / 2, sy = p.py - dv / 2;
                    if (r->arrow)
                        arrow(sx, sy, p.px + du, p.py + dv);
                    else
                        line(sx, sy, p.px + du / 2, p.py + dv / 2);
                }
                break;
            case 'E':
                if (three_d) {
                    colour(p.colour);
                    // Error components are half lengths, so x = 10 and u = 2 give a bar from 8 to
                    // 12. There is one bar along each axis.
                    line3(p.x - p.u, p.y, p.z, p.x + p.u, p.y, p.z);
                    line3(p.x, p.y - p.v, p.z, p.x, p.y + p.v, p.z);
                    line3(p.x, p.y, p.z - p.w, p.x, p.y, p.z + p.w);
                } else {
                    mark_unless_zero(p);
                    colour(p.colour);
                    float du = 0, dv = 0;
                    vector_pixels(p.u, p.v, &du, &dv);
                    line(p.px - du, p.py, p.px + du, p.py);
                    line(p.px, p.py - dv, p.px, p.py + dv);
                }
                break;
            default:
                break;
        }
    }

    /* A polyline through the points at the given indices (-1 breaks it). */
    void polyline(const std::vector<Point> &pts, const std::vector<long long> &order,
                  bool marks) const {
        const Point *prev = nullptr;
        for (long long k : order) {
            // Forgetting the previous point leaves a gap, since a segment needs a point on both
            // sides.
            if (k < 0) {
                prev = nullptr;
                continue;
            }
            const Point &p = pts[k];
            if (prev) {
                // A segment takes the colour of the point it starts from, so the last point's
                // colour shows in its mark alone.
                colour(prev->colour);
                line(prev->px, prev->py, p.px, p.py);
            }
            if (marks) mark_unless_zero(p);
            prev = &p;
        }
    }

    void rows(const std::vector<Point> &pts, int nx, int ny, bool marks) const {
        std::vector<long long> order;
        for (int j = 0; j < ny; ++j) {
            order.clear();
            // Points are stored row after row, so column i of row j is at j * nx + i. Widening j
            // first keeps the product from overflowing an int.
            for (int i = 0; i < nx; ++i) order.push_back(static_cast<long long>(j) * nx + i);
            polyline(pts, order, marks);
        }
    }
    void cols(const std::vector<Point> &pts, int nx, int ny) const {
        std::vector<long long> order;
        for (int i = 0; i < nx; ++i) {
            order.clear();
            for (int j = 0; j < ny; ++j) order.push_back(static_cast<long long>(j) * nx + i);
            // Columns go without marks because modes M and G have already drawn them with the
            // rows. Mode T draws columns alone and so shows lines without marks.
            polyline(pts, order, false);
        }
    }
    /* Second diagonal of the hexagonal grid: from a shifted row to the
     * next column of the row above, and back. */
    void diagonals(const std::vector<Point> &pts, int nx, int ny) const {
        std::vector<long long> order;
        for (int s = -1; s < nx; ++s) {
            order.clear();
            for (int j = 0; j < ny; ++j) {
                // Odd rows are read one column further on. With nx = 3, s = 0 visits indices 0, 4
                // and 6; at s = 2 the odd rows would need column 3, so they give -1 and break the
                // line.
                const int i = s + (j % 2);
                order.push_back(i >= 0 && i < nx ? static_cast<long long>(j) * nx + i : -1);
            }
            polyline(pts, order, false);
        }
    }

    /* One mesh of nx by ny points from table row `first`. */
    void mesh(long long first, int nx, int ny) const {
        const float *base = src.table.data + first * r->ncols;
        const Columns c = columns_for(r, base);
        const float *d = src.defaults;
        // The range is divided by the number of gaps, not points: 0 to 10 with nx = 5 gives 2.5. A
        // single column has no gap, so the division by zero is avoided.
        const float dx = nx > 1 ? (d[1] - d[0]) / static_cast<float>(nx - 1) : d[1] - d[0];
        const float dy = ny > 1 ? (d[3] - d[2]) / static_cast<float>(ny - 1) : d[3] - d[2];
        // A negative control value still draws, but with width 0. Large widths are cut to 1000
        // before the conversion to int.
        rux_linewidth(src.width > 0 ? static_cast<int>(std::fmin(src.width, 1000.0f)) : 0);
        const bool hex = r->draw_mode == 'G';
        const bool per_point = std::strchr("PVDE", r->draw_mode) != nullptr;
        std::vector<Point> pts;
        // The grid modes join neighbours, so they need the whole mesh before drawing. The
        // per-point modes draw as they go and store nothing.
        if (!per_point) pts.reserve(static_cast<size_t>(nx) * ny);
        for (int j = 0; j < ny; ++j) {
            // Even rows move right by half a step, which places them between the points of the odd
            // rows. It affects just the computed x; an x column in the table is used as it stands.
            const float shift = hex && j % 2 == 0 ? dx / 2 : 0;
            for (int i = 0; i < nx; ++i) {
                const long long row = static_cast<long long>(j) * nx + i;
                Point p;
                // Without coordinate columns the points fall on a regular grid over the default
                // range. With nx = 5 and x from 0 to 10, table row 7 is i = 2, j = 1, so its x is
                // 5.
                p.x = c.value(X, row, d[0] + shift + i * dx);
                p.y = c.value(Y, row, d[2] + j * dy);
                p.z = c.value(Z, row, 0);
                p.u = c.value(U, row, d[2]);
                p.v = c.value(V, row, d[3]);
                p.w = c.value(W, row, 0);
                p.colour =
                    rux_to_gl_color(static_cast<int>(truncated(c.value(C, row, d[4]), 1 << 20)));
                // The remainder keeps symbols within 0 to 8, and the sign is dropped first, so -10
                // becomes 1.
                p.symbol =
                    static_cast<int>(std::llabs(truncated(c.value(M, row, d[5]), 1 << 20)) % 9);
                p.size = c.value(S, row, d[6]);
                to_pixels(p.x, p.y, p.z, &p.px, &p.py);
                if (per_point)
                    point_mode(p);
                else
                    pts.push_back(p);
            }
        }
        // The per-point modes have finished by now and fall through to the default with an empty
        // list.
        switch (r->draw_mode) {
            case 'L':
                rows(pts, nx, ny, true);
                break;
            case 'T':
                cols(pts, nx, ny);
                break;
            case 'M':
                rows(pts, nx, ny, true);
                cols(pts, nx, ny);
                break;
            case 'G':
                rows(pts, nx, ny, true);
                cols(pts, nx, ny);
                diagonals(pts, nx, ny);
                break;
            default:
                break;
        }
    }

    /* All meshes the structure describes. */
    void all() const {
        if (r->ncols == 0) return;
        // A partly filled last row is ignored: 20 floats in 6 columns count as 3 rows.
        const long long N = src.table.n / r->ncols;
        if (N <= 0) return;
        if (!r->dynamic) {
            const long long nx = std::abs(r->nx), ny = std::abs(r->ny);
            // The fixed form draws its mesh whole or not at all, and the signs of nx and ny play
            // no part.
            if (nx * ny <= N && nx > 0 && ny > 0)
                mesh(0, static_cast<int>(nx), static_cast<int>(ny));
            return;
        }
        const float *L = src.structure.data;
        const long long k = src.structure.n;
        if (!L || k <= 0) return;
        // The structure has two readings: pairs of nx and ny, or one row length per grid row.
        // Pairs are chosen if the count is even, no side is 0 and the products add up to exactly
        // N. For N = 6, {3, 2} is one 3 by 2 mesh; {3, 3} would need 9, so it is read as two rows
        // of 3.
        bool compact = k % 2 == 0;
        long long sum = 0;
        for (long long i = 0; compact && i < k; i += 2) {
            const long long a = truncated(L[i], kMaxSide), b = truncated(L[i + 1], kMaxSide);
            if (a == 0 || b == 0) compact = false;
            sum += a * b;
            // Stopping as soon as the sum leaves the table's size also keeps it from overflowing,
            // since one product is at most 2 to the power 60.
            if (sum > N || sum < -N) compact = false;
        }
        compact = compact && sum == N;
        long long row = 0;
        if (compact) {
            for (long long i = 0; i < k; i += 2) {
                const long long nx = std::llabs(truncated(L[i], kMaxSide)),
                                ny = std::llabs(truncated(L[i + 1], kMaxSide));
                // The sum above is signed, so it can match N although the sizes ask for more: {3,
                // 2, -2, 2} adds up to 2, but its first mesh alone needs 6 rows.
                if (nx * ny > N - row) return not_enough();
                mesh(row, static_cast<int>(nx), static_cast<int>(ny));
                row += nx * ny;
            }
            return;
        }
        for (long long i = 0; i < k;) {
            const long long nx = truncated(L[i], kMaxSide);
            // Equal neighbouring lengths are gathered into one mesh: {4, 4, 3} gives a 4 by 2 mesh
            // and then a 3 by 1 one.
            long long ny = 1;
            while (i + ny < k && truncated(L[i + ny], kMaxSide) == nx) ++ny;
            // Moving on before the test below lets zero and negative lengths be skipped without
            // stalling the loop. They use up no table rows.
            i += ny;
            if (nx <= 0) continue;
            if (nx * ny > N - row) return not_enough();
            mesh(row, static_cast<int>(nx), static_cast<int>(ny));
            row += nx * ny;
        }
    }

    static void not_enough() {
        rux_warning(
            " draw_mesh: pin 0 of inp_0 provides not enough data \n to draw all points as "
            "specified by pin 0 of inp_2! \n (drawing may be incomplete) \n");
    }
};

Values dynamic_values(unitptr u, int f) {
    Values v;
    const auto *a = static_cast<const dynarray_t *>(get_adr(u->inp[f]->p[0]));
    if (a && a->data) {
        v.data = static_cast<const float *>(a->data);
        // A negative dimension counts as empty. With no array at all the view stays null with
        // length 0, and all() then draws nothing.
        v.n = std::max(rux_dim_of_dyn_inp(u, f, 0), 0);
    }
    return v;
}

void read_options(MeshRecord *r, const char *format) {
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = format; p && (p = rux_options(p, "aABI", &count, &a, &b, &c, &d)); ++p) {
        switch (*p) {
            case 'a':
            case 'A':
                r->arrow = *p == 'a' ? 30 : 31;
                // "a5,1" gives head size 5 and code 32. The sign of the size is dropped and its
                // value held to 1000.
                if (count >= 1) r->head_size = static_cast<int>(truncated(std::fabs(a), 1000));
                if (count >= 2 && b != 0) r->arrow += 2;
                break;
            case 'I':
                r->mode = 2;
                break;
            default:
                break;
        }
    }
}

/* Column letters and the mode from the format; false after the message
 * when the format names more columns than there are. */
bool read_format(MeshRecord *r, const char *format) {
    const int n = r->ncols;
    std::vector<char> collected(static_cast<size_t>(n) + 2, '\0');
    const int needed = parse_fmt(n, format ? format : "", collected.data(), kFormatLetters);
    // The limit is one above the column count because the mode letter takes up a place without
    // being a column. The buffer has one more byte for the closing zero.
    if (needed > n + 1) {
        const std::string msg =
            "specified dimension (arg 3 of draw_mesh) too small: format would "
            "require dim=" +
            std::to_string(needed);
        error_msg(0, kName, 0, msg.c_str());
        return false;
    }
    std::string letters(collected.data());
    // The mode is recognised just at the end of the collected letters and is taken off, so that
    // expand_fmt sees nothing but columns.
    if (!letters.empty() && std::strchr(kModeLetters, letters.back())) {
        r->draw_mode = letters.back();
        letters.pop_back();
    }
    std::vector<char> mask(static_cast<size_t>(n) + 1, '\0');
    char allowed[] = "xyuvcmszw"; /* a private copy: expand_fmt marks used letters */
    expand_fmt(n, letters.c_str(), mask.data(), allowed);
    // The mask is copied with its full length, as columns_for passes it to eval_msk together with
    // ncols and so needs one character per column.
    r->columns.assign(mask.data(), static_cast<size_t>(n));
    r->used = 0;
    for (char ch : r->columns) r->used += ch != '#';
    return true;
}

} // namespace

namespace rux::plot {

MeshRecord *draw_mesh_record(unitptr u) {
    if (is_not_unit(u) || u->exec != exec_draw_mesh || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<MeshRecord **>(u->vq->data);
}

} // namespace rux::plot

extern "C" {

unitptr draw_mesh(const char *window, int nx, int ny, int ncols, const char *format, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, kName, 1, nullptr);
        return nullptr;
    }
    const long long cols = std::llabs(static_cast<long long>(ncols));
    const long long elements =
        cols * std::llabs(static_cast<long long>(nx)) * std::llabs(static_cast<long long>(ny));
    // Zero columns are refused, as the row count is found by dividing by them. Zero elements may
    // pass, because nx = ny = 0 asks for dynamic arrays.
    if (cols == 0 || cols > (1 << 20) || elements > INT_MAX / 8) {
        error_msg(2, kName, cols == 0 || cols > (1 << 20) ? 4 : 2, nullptr);
        return nullptr;
    }
    auto *r = new MeshRecord;
    r->nx = nx;
    r->ny = ny;
    r->ncols = static_cast<int>(cols);
    r->dynamic = nx == 0 && ny == 0;
    if (!read_format(r, format)) {
        delete r;
        return nullptr;
    }
    read_options(r, format);
    const std::string table = r->dynamic ? "<F>" : "f" + std::to_string(elements);
    std::vector<const char *> in{table.c_str(), "s7"};
    // The structure field exists in the dynamic form alone and pushes the control value from field
    // 2 to field 3. The control is last in both layouts, so it is addressed as ninp - 1.
    if (r->dynamic) in.push_back("<F>");
    in.push_back("s1");
    unitptr u = primitive_unit3(static_cast<int>(in.size()), in.data(), 0, nullptr, host);
    if (!u || !v_put(u, sizeof r, &r)) {
        delete r;
        if (u) remove_unit(u);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    u->exec = exec_draw_mesh;
    u->remove = remove_draw_mesh;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo("%a", "a", r->winfo);
    in_value(u, 1, 4) = 1.0f;
    in_value(u, 1, 5) = 1.0f;
    in_value(u, 1, 6) = 10.0f;
    rux_init_ctlpin(u, u->ninp - 1, 0);
    label(u, kName);
    return u;
}

int exec_draw_mesh(unitptr u) {
    MeshRecord *r = record_of(u);
    if (!r) return -1;
    const float control = in_value(u, u->ninp - 1, 0);
    if (control == 0) return 0;
    u->ctrl = ctrl_draw_mesh;
    if (!rux_begin_draw2(r->winfo, u)) return 0;
    if (!rux_window_is_open()) {
        // Drawing has already begun at this point, so it must be ended even though the window is
        // closed.
        rux_end_draw(r->winfo);
        return 0;
    }
    const int old_width = rux_getlwidth();
    const bool three_d = rux_is_plot3d_unit(rux_main_window_host(r->winfo)) != 0;
    Source present;
    for (int i = 0; i < kDefaults; ++i) present.defaults[i] = in_value(u, 1, i);
    present.width = control;
    if (r->dynamic) {
        present.table = dynamic_values(u, 0);
        present.structure = dynamic_values(u, 2);
    } else {
        present.table.data = static_cast<const float *>(get_adr(u->inp[0]->p[0]));
        // A packed field carries its float count as a negative dim, so the sign is turned.
        present.table.n = -u->inp[0]->dim;
    }
    if (r->mode == 2) {
        rux_inverse(1);
        if (r->drawn_before) {
            // The copied Source points into the record's buffers, so it must be drawn before
            // keep() overwrites them with the present data.
            Source last = present;
            last.table = {r->last_table.data(), static_cast<long long>(r->last_table.size())};
            last.structure = {r->last_structure.data(),
                              static_cast<long long>(r->last_structure.size())};
            MeshDrawer{r, last, three_d}.all();
        }
        const auto keep = [](std::vector<float> &to, const Values &from) {
            if (to.capacity() < static_cast<size_t>(from.n))
                to.reserve(static_cast<size_t>(from.n));
            // A missing array gives two null pointers, an empty range, and so leaves the saved
            // copy empty.
            to.assign(from.data, from.data + (from.data ? from.n : 0));
        };
        keep(r->last_table, present.table);
        keep(r->last_structure, present.structure);
        r->drawn_before = 1;
    }
    MeshDrawer{r, present, three_d}.all();
    if (r->mode == 2) rux_inverse(0);
    // mesh() changes the line width for the window, so the width found at the start is put back.
    rux_linewidth(old_width);
    rux_end_draw(r->winfo);
    r->cleared = 0;
    return 0;
}

int ctrl_draw_mesh(int mode, unitptr u) {
    MeshRecord *r = record_of(u);
    if (!r) return 0;
    int (*own)(int, unitptr) = u->ctrl;
    u->ctrl = CTRL_DEFAULT;
    if (mode == W_CLEAR) {
        rux_finish_clear(r->winfo);
        // After a clear, redraw requests are ignored until an execution has drawn again and reset
        // this flag.
        r->cleared = 1;
        r->drawn_before = 0;
    } else if (mode == RUX_CTRL_REDRAW_OWN && !r->cleared) {
        /* the window was drawn anew: nothing of ours is left to erase */
        r->drawn_before = 0;
        // Just this one bit is saved and put back, so other flags that change during the execution
        // keep their new values.
        const uint32_t skip = u->flags & UNIT_SKIP_EXEC;
        u->flags &= ~UNIT_SKIP_EXEC;
        exec_unit(u);
        u->flags |= skip;
    }
    u->ctrl = own;
    return 0;
}

int remove_draw_mesh(unitptr u) {
    // The record goes before rux_remove0 because its address is read from the unit's vqueue. The
    // emptied slot makes record_of return null from then on.
    if (MeshRecord *r = record_of(u)) {
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<MeshRecord **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

} // extern "C"
