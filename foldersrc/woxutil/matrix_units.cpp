/* Matrix and vector units of the folder "woxutil": a row or column of a matrix, a rotated and shifted set of points, a vector inserted into a larger one, and the nearest of a set of vectors. */
#include <cmath>
#include <cstdlib>

#include "woxutil.h"

using woxutil::element;
using woxutil::kept;
using woxutil::size_of;

namespace {

/* Parameters of get_rowcol, in the order kept. */
enum { kCols, kRows, kRowFlag, kCount };

// The matrix is stored row by row, so a row is a contiguous run and a column steps by cols. With
// cols 4, rows 3 and index 2, a row is m[8] to m[11], while a column is m[2], m[6], m[10].
int exec_get_rowcol(unitptr u) {
    const int *par = kept(u);
    if (!par) return 0;
    // Negative sizes only mark a packed matrix, so the index arithmetic works on their magnitudes.
    const int cols = std::abs(par[kCols]), rows = std::abs(par[kRows]);
    const int k = par[kCount];
    field *out = u->out[0];
    const float *m = static_cast<const float *>(u->inp[0]->p[0]->adr);
    // The cast truncates toward zero: 2.9 selects index 2, and -0.5 selects index 0 rather than
    // counting as outside.
    const int b = static_cast<int>(woxutil::scalar(u->inp[1], 0));
    /* an index outside the matrix, on either side, gives zeros */
    const int limit = par[kRowFlag] ? rows : cols;
    if (b < 0 || b >= limit) {
        for (int i = 0; i < k; ++i) *element(out, i) = 0.0f;
        return 0;
    }
    for (int i = 0; i < k; ++i)
        *element(out, i) = par[kRowFlag] ? m[cols * b + i] : m[b + cols * i];
    return 0;
}

// Rotates each pair about the origin first and shifts it afterwards, so the shift itself is not
// rotated. With 90 degrees and a shift of (1,0), the point (1,0) turns to (0,1) and lands on
// (1,1).
int exec_trans_form(unitptr u) {
    const int *par = kept(u);
    if (!par) return 0;
    const int n = par[0];
    field *in = u->inp[0], *out = u->out[0];
    const float dx = woxutil::scalar(u->inp[1], 0), dy = woxutil::scalar(u->inp[1], 1);
    const double theta = woxutil::scalar(u->inp[2], 0) * M_PI / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    for (int i = 0; i < n; ++i) {
        // Both coordinates are read before either result is written, because each result needs
        // both.
        const double x = *element(in, 2 * i), y = *element(in, 2 * i + 1);
        *element(out, 2 * i) = static_cast<float>(x * c - y * s + dx);
        *element(out, 2 * i + 1) = static_cast<float>(x * s + y * c + dy);
    }
    return 0;
}

int exec_insert_vecpos(unitptr u) {
    field *large = u->inp[0], *inserted = u->inp[1], *out = u->out[0];
    const int m = size_of(large), k = size_of(inserted);
    const int p = static_cast<int>(woxutil::scalar(u->inp[2], 0));
    // The sum is taken in 64 bits so that a huge position cannot wrap around and pass. With m 10
    // and k 3, position 7 is the last accepted; a refused position returns before any output is
    // written.
    if (p < 0 || static_cast<long long>(p) + k > m) {
        rux_error("Insert position out of range!\n");
        return 0;
    }
    // With m 5, k 2 and p 1, the output is large 0, inserted 0, inserted 1, large 3, large 4.
    for (int i = 0; i < m; ++i)
        *element(out, i) = (i >= p && i < p + k) ? *element(inserted, i - p) : *element(large, i);
    return 0;
}

// Compares by the sum of absolute differences and delivers the index of the closest candidate, not
// the distance. For probe (1,2) and candidates (0,0), (1,1), (3,3) the sums are 3, 1, 3, so the
// output is 1.
int exec_best_match(unitptr u) {
    const int *par = kept(u);
    if (!par) return 0;
    const int dim = par[0], count = par[1];
    const float *candidates = static_cast<const float *>(u->inp[0]->p[0]->adr);
    const float *probe = static_cast<const float *>(u->inp[1]->p[0]->adr);
    float best = 1e30f;
    for (int i = 0; i < count; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < dim; ++j) sum += std::fabs(candidates[i * dim + j] - probe[j]);
        /* strictly smaller: a tie keeps the earlier candidate */
        if (sum < best) {
            best = sum;
            *element(u->out[0], 0) = static_cast<float>(i);
        }
    }
    return 0;
}

} // namespace

extern "C" {

unitptr get_rowcol(int cols, int rows, int row, unitptr host) {
    const long long size = std::llabs(static_cast<long long>(cols) * rows);
    if (woxutil::refused("get_rowcol", 1, size)) return nullptr;
    const int k = row ? std::abs(cols) : std::abs(rows);
    /* a packed matrix (a negative size) delivers a packed vector */
    const int out_token = cols > 0 && rows > 0 ? RUX_SCALAR : RUX_FLOAT;
    // The check above bounds size to 2^28, which is why narrowing it to int loses nothing.
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, static_cast<int>(size), RUX_INP, RUX_SCALAR, 1,
                               RUX_OUT, out_token, k, RUX_HOST, host);
    if (!u) return nullptr;
    // The order must follow the enum that exec_get_rowcol indexes with; the flag is reduced to 0
    // or 1.
    const int par[] = {cols, rows, row ? 1 : 0, k};
    woxutil::keep(u, par, 4);
    return woxutil::finish(u, "get_rowcol", exec_get_rowcol);
}

unitptr trans_form(int n, unitptr host) {
    if (woxutil::refused("trans_form", 1, n)) return nullptr;
    unitptr u = primitive_unit(RUX_INP, RUX_SCALAR, 2 * n, RUX_INP, RUX_SCALAR, 2, RUX_INP, RUX_SCALAR,
                               1, RUX_OUT, RUX_SCALAR, 2 * n, RUX_HOST, host);
    if (!u) return nullptr;
    woxutil::keep(u, &n, 1);
    return woxutil::finish(u, "trans_form", exec_trans_form);
}

unitptr insert_vecpos(int m, int k, unitptr host) {
    if (woxutil::refused("insert_vecpos", 1, std::llabs(m)) ||
        woxutil::refused("insert_vecpos", 2, std::llabs(k)))
        return nullptr;
    /* the inserted vector takes the form of the large one */
    const int kk = m < 0 ? -std::abs(k) : std::abs(k);
    // One null check is enough here, the one inside finish, as this unit keeps no parameters.
    unitptr u = primitive_unit(3, m, kk, 1, 1, m, host);
    return woxutil::finish(u, "insert_vecpos", exec_insert_vecpos);
}

unitptr best_match(int dim, int count, unitptr host) {
    // Since dim is already known to be positive, checking the product also refuses a zero or
    // negative count.
    if (woxutil::refused("best_match", 1, dim) ||
        woxutil::refused("best_match", 2, static_cast<long long>(dim) * count))
        return nullptr;
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, dim * count, RUX_INP, RUX_FLOAT, dim, RUX_OUT,
                               RUX_SCALAR, 1, RUX_HOST, host);
    if (!u) return nullptr;
    const int par[] = {dim, count};
    woxutil::keep(u, par, 2);
    return woxutil::finish(u, "best_match", exec_best_match);
}

} // extern "C"
