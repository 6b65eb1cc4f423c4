/* The sampler classes of the package "random": pixel positions drawn from a probability image, vectors from a mixture of Gaussians, and a Markov chain that emits a symbol on every transition (the Reber grammar by default).
 *
 * Uniform draws are drand48() rounded to float, normal values come from the
 * polar method, as in the package's functions. A mixture is one heap block
 * (record, centres, matrices, weights), so that plain freeing, which the
 * class uses for want of a destructor, releases all of it. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "progexec/random_package_internal.h"

using namespace rndpkg;

namespace {

// The set starts empty, and img_sample refuses to draw until img_init has found at least one
// entry. cum and pixel are separate heap blocks owned by the record and run in parallel: entry e
// stands for pixel[e], and cum[e] is the sum of the weights up to and including its own.
struct ImgSample {
    int dx, dy;
    int num;     /* entries of the sampling set                  */
    float *cum;  /* cumulative weights of the entries            */
    int *pixel;  /* pixel index of each entry (x + y dx)         */
    float total; /* the last cumulative weight                   */
};

// dim is at least 1, which zq_mog checks and _1_vec relies on when it divides by it. The weights
// need not sum to 1, as nothing here normalises them after a script has changed them.
struct Mog {
    int dim;
    int k;          /* clusters                                     */
    float *centres; /* k x dim, cluster c at c dim                  */
    float *axes;    /* k matrices of dim x dim, row j of c at (c dim + j) dim */
    float *weights; /* k weights, 1/k at creation, scripts change them */
};

// current stays within 0..n-1, because m__init ignores other values and m__next stores a column
// number; m__next uses it as a row index without testing it again.
struct Markov {
    int n;        /* states                                        */
    int current;  /* the state reached last                        */
    float *cum;   /* n x n cumulative rows, each ending at 1       */
    int *symbols; /* n x n: symbol of the transition i -> j        */
    int *final;   /* 1 for a state that only returns to itself     */
};

/* The Reber grammar: from, to and the character emitted. */
struct ReberEdge {
    int from, to, symbol;
};
// Each edge enters the matrix with weight 1, so a state with two edges takes either with
// probability 1/2. State 7 has nothing but its self edge, which makes make_cumulative mark it
// final.
constexpr ReberEdge kReber[] = {
    {0, 1, 'B'}, {1, 2, 'T'}, {1, 3, 'P'}, {2, 2, 'S'}, {2, 4, 'X'}, {3, 3, 'T'}, {3, 5, 'V'},
    {4, 3, 'X'}, {4, 6, 'S'}, {5, 4, 'P'}, {5, 6, 'V'}, {6, 7, 'E'}, {7, 7, 1},
};
// The side of the square matrix: states in kReber must lie in 0..7, and each needs an outgoing
// edge, or its row would sum to 0.
constexpr int kReberStates = 8;

// Hands out the address of a scalar member with count 1, or null with count 0 when there is no
// record.
void *member(int *count, void *address) {
    if (count != nullptr) *count = address != nullptr ? 1 : 0;
    return address;
}

/* ---- mixture draws ---- */

/* A cluster by the weights, or k when the weights do not reach the draw. */
int pick_cluster(const Mog *m) {
    // The draw is used up by the weights in turn. With weights 0.5 and 0.5, a draw of 0.7 leaves
    // 0.2 after cluster 0 and -0.2 or so after cluster 1, which is chosen. If the weights sum to
    // 0.6, a draw of 0.8 never gets down to 0 and k comes back.
    float r = static_cast<float>(drand48());
    for (int c = 0; c < m->k; ++c) {
        r -= m->weights[c];
        if (r <= 0) return c;
    }
    return m->k;
}

/* A sample of cluster c into x: the centre plus a normal value times each
 * row of the cluster's matrix. */
void sample_of(const Mog *m, int c, float *x) {
    const int d = m->dim;
    const float *centre = m->centres + static_cast<ptrdiff_t>(c) * d;
    const float *rows = m->axes + static_cast<ptrdiff_t>(c) * d * d;
    for (int i = 0; i < d; ++i) x[i] = centre[i];
    // One normal value scales a whole row, so components become correlated through the matrix.
    // With centre (1, 2), rows (3, 0) and (0, 0.5) and normal values 2 and -1, x becomes (7, 1.5).
    for (int j = 0; j < d; ++j) {
        const float z = normal();
        const float *row = rows + static_cast<ptrdiff_t>(j) * d;
        for (int i = 0; i < d; ++i) x[i] += z * row[i];
    }
}

/* Draws a cluster and fills x unless none was reached; the cluster. */
int draw(const Mog *m, float *x) {
    const int c = pick_cluster(m);
    // With c equal to k there is no centre to read, so x keeps what it held: zeros in a new array
    // from _2_vec, the caller's old values in _1_vec.
    if (c < m->k) sample_of(m, c, x);
    return c;
}

/* ---- Markov chains ---- */

Markov *new_chain(int n) {
    const size_t cells = static_cast<size_t>(n) * n;
    auto *chain = static_cast<Markov *>(std::calloc(1, sizeof(Markov)));
    if (chain == nullptr) return nullptr;
    chain->n = n;
    chain->cum = static_cast<float *>(std::calloc(cells, sizeof(float)));
    chain->symbols = static_cast<int *>(std::calloc(cells, sizeof(int)));
    chain->final = static_cast<int *>(std::calloc(static_cast<size_t>(n), sizeof(int)));
    // calloc left the members null, so a partly built chain can go through the normal release,
    // where freeing null does nothing. The zeroed record also makes state 0 the starting state.
    if (chain->cum == nullptr || chain->symbols == nullptr || chain->final == nullptr) {
        m__FREE_markov_chain(chain);
        return nullptr;
    }
    return chain;
}

/* Rows of weights into cumulative rows; false for a row of sum 0. */
bool make_cumulative(Markov *chain) {
    const int n = chain->n;
    for (int i = 0; i < n; ++i) {
        float *row = chain->cum + static_cast<ptrdiff_t>(i) * n;
        float sum = 0;
        for (int j = 0; j < n; ++j) sum += row[j];
        // Dividing by a sum of 0 would fill the row with invalid values. Rows before this one are
        // already converted, so a caller that gets false has to discard the chain.
        if (sum == 0) return false;
        // Must be read before the loop below overwrites the weights. The diagonal weight equals
        // the sum when the other weights of the row add nothing.
        chain->final[i] = row[i] == sum ? 1 : 0;
        float running = 0;
        // Works in place, as each weight is added before its cell is replaced: weights 1, 1, 2
        // become 0.25, 0.5, 1.
        for (int j = 0; j < n; ++j) {
            running += row[j];
            row[j] = running / sum;
        }
        // Rounding could leave the last value slightly below 1, and a draw above it would find no
        // column.
        row[n - 1] = 1;
    }
    return true;
}

/* The first j whose cumulative value exceeds u, by halving. */
int first_above(const float *row, int n, float u) {
    int lo = 0, hi = n - 1;
    // The answer stays within lo..hi. In state 1 of the default grammar the row is 0, 0, 0.5, 1,
    // 1, 1, 1, 1; for u = 0.3 the range shrinks from 0..7 to 0..3, 2..3 and 2..2, giving state 2.
    // If no value exceeds u, the last column results.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (row[mid] > u)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

extern "C" {

// An entry ending in a colon gives the prefix of the C functions for the entries after it, so "int
// init" belongs to img_init. Argument positions in a signature must match the indices the function
// reads from args.
static const char *ImgSample_c[] = {
    "img_:",
    "img_sample(int dx, int dy)",
    "~img_sample()",
    "int init(float *prob, float minprob=0)",
    "readonly int dx",
    "readonly int dy",
    "readonly int num",
    "int sample(int *xy)",
    nullptr,
};

// The three forms of vec differ by prefix: _2_vec returns new samples, _3_vec one sample of a
// given cluster, and _1_vec fills an array of the caller. An entry moved below another prefix
// would name a different function.
static const char *Mog_c[] = {
    "zq_:",
    "mog(int dim, float *centers, float *axes)",
    "_2_:",
    "float *vec(int *clusterid=NULL)",
    "_3_:",
    "float *vec(int clusterid)",
    "_1_:",
    "void vec(float *sample, int *clusterid=NULL)",
    "float *prob",
    nullptr,
};

static const char *Markov_c[] = {
    "m__:",
    "markov_chain(float *prob=NULL, int *symbols=NULL)",
    "~markov_chain()",
    "init(int state)",
    "int next(int *symbol=NULL)",
    nullptr,
};

const char **CLASSES_random[] = {ImgSample_c, Mog_c, Markov_c, nullptr};

/* ---- img_sample ---- */

void *img_img_sample(int *dims, void **args) {
    (void)dims;
    const int dx = int_arg(args, 0), dy = int_arg(args, 1);
    if (dx < 0) {
        prog_throw("badarg:value", "img_sample(): arg #1 (%d) not positive!\n", dx);
        return nullptr;
    }
    if (dy < 0) {
        prog_throw("badarg:value", "img_sample(): arg #2 (%d) not positive!\n", dy);
        return nullptr;
    }
    // Zeroed memory is the empty state: no entries, null arrays, total 0.
    auto *s = static_cast<ImgSample *>(std::calloc(1, sizeof(ImgSample)));
    if (s != nullptr) {
        s->dx = dx;
        s->dy = dy;
    }
    return s;
}

void img_FREE_img_sample(void *record) {
    auto *s = static_cast<ImgSample *>(record);
    if (s == nullptr) return;
    std::free(s->cum);
    std::free(s->pixel);
    std::free(s);
}

int img_init(int *dims, void **args, void *record) {
    auto *s = static_cast<ImgSample *>(record);
    if (s == nullptr) return 0;
    const int n = count_of(dims, args, 0);
    const float *prob = static_cast<const float *>(args[0]);
    // Compared in 64 bits, because dx times dy may exceed an int. An image with a side of 0
    // accepts an empty array alone, so it never gains entries and img_sample never divides by a dx
    // of 0.
    if (static_cast<int64_t>(n) != static_cast<int64_t>(s->dx) * s->dy) {
        prog_throw("badarg:array:dim",
                   "img_init(): dim of arg #1 (%d) incompatible with image size %d x %d\n", n,
                   s->dx, s->dy);
        return 0;
    }
    float minprob = float_arg(args, 1, 0);
    // A negative threshold would let in pixels of weight 0 or below, and the cumulative weights
    // must rise for the search in img_sample.
    if (minprob < 0) minprob = 0;
    int num = 0;
    // The filling loop below must apply the same test, since this count sizes both arrays.
    for (int p = 0; p < n; ++p) num += prob[p] > minprob ? 1 : 0;
    // The extra byte keeps the request above zero when no pixel qualifies, so null can only mean
    // failure.
    auto *cum = static_cast<float *>(std::malloc(static_cast<size_t>(num) * sizeof(float) + 1));
    auto *pixel = static_cast<int *>(std::malloc(static_cast<size_t>(num) * sizeof(int) + 1));
    if (cum == nullptr || pixel == nullptr) {
        std::free(cum);
        std::free(pixel);
        prog_throw("badop:memory", "img_init(): cannot allocate %d entries!\n", num);
        return 0;
    }
    float running = 0;
    for (int p = 0, e = 0; p < n; ++p) {
        if (!(prob[p] > minprob)) continue;
        running += prob[p];
        cum[e] = running;
        pixel[e++] = p;
    }
    // The old arrays go only after both new ones exist and are filled, so a failed init leaves the
    // previous set usable.
    std::free(s->cum);
    std::free(s->pixel);
    s->cum = cum;
    s->pixel = pixel;
    s->num = num;
    s->total = running;
    return num;
}

void *img_dx(int *count, void *record) {
    return member(count, record ? &static_cast<ImgSample *>(record)->dx : nullptr);
}
void *img_dy(int *count, void *record) {
    return member(count, record ? &static_cast<ImgSample *>(record)->dy : nullptr);
}
void *img_num(int *count, void *record) {
    return member(count, record ? &static_cast<ImgSample *>(record)->num : nullptr);
}

int img_sample(int *dims, void **args, void *record) {
    const auto *s = static_cast<const ImgSample *>(record);
    if (s == nullptr || s->num == 0) {
        prog_throw("badop",
                   "img_sample(): empty sampling set! (perhaps due to missing init() call)\n");
        return 0;
    }
    // xy holds x, y pairs; with an odd count the last element is left untouched.
    const int pairs = count_of(dims, args, 0) / 2;
    int *xy = static_cast<int *>(args[0]);
    for (int k = 0; k < pairs; ++k) {
        const float r = static_cast<float>(drand48() * s->total);
        int entry = 0;
        // Entry 0 covers draws below cum[0]. For the rest the search keeps cum[lo] <= r and ends
        // with the entry after lo. With cumulative weights 2, 5, 10 and r = 5, lo moves to 1 and
        // entry 2 is taken, so each entry covers a stretch as long as its weight.
        if (!(r < s->cum[0])) {
            int lo = 0, hi = s->num - 1;
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                if (s->cum[mid] <= r)
                    lo = mid;
                else
                    hi = mid;
            }
            // The bound matters for a single entry when rounding makes r equal to the total: lo +
            // 1 would then lie past the arrays.
            entry = lo + 1 < s->num ? lo + 1 : s->num - 1;
        }
        // Undoes x + y dx: with dx 4, pixel 9 is x = 1, y = 2.
        xy[2 * k] = s->pixel[entry] % s->dx;
        xy[2 * k + 1] = s->pixel[entry] / s->dx;
    }
    return pairs;
}

/* ---- mog ---- */

void *zq_mog(int *dims, void **args) {
    const int dim = int_arg(args, 0);
    /* the cluster count is the centres' count divided by dim */
    if (dim < 1) {
        prog_throw("badarg:value", "mog(): illegal dim %d!\n", dim);
        return nullptr;
    }
    const int nc = count_of(dims, args, 1), na = count_of(dims, args, 2);
    const float *centres = static_cast<const float *>(args[1]);
    const float *axes = static_cast<const float *>(args[2]);
    // The division drops an incomplete last centre: 7 values with dim 3 make 2 clusters.
    const int64_t k = nc / dim, d = dim;
    enum { kFull, kDiagonal, kScalar } form;
    // The length of axes selects the form. For 3 clusters of dim 2, 12 values are full matrices, 6
    // are diagonals and 3 are one factor per cluster. With dim 1 the forms coincide and the first
    // test takes them.
    if (na == k * d * d)
        form = kFull;
    else if (na == k * d)
        form = kDiagonal;
    else if (na == k)
        form = kScalar;
    else {
        prog_throw("badarg:dim", "mog(): illegal dimension (%d) of argument 2!\n", na);
        return nullptr;
    }
    const int64_t floats = k * d + k * d * d + k;
    // A short diagonal or scalar argument still expands to full matrices, so the size can far
    // exceed the input; the bound turns an extreme request into the memory error below.
    auto *m = floats < (int64_t{1} << 40)
                  ? static_cast<Mog *>(std::calloc(1, sizeof(Mog) + static_cast<size_t>(floats) * 4))
                  : nullptr;
    if (m == nullptr) {
        prog_throw("badop:memory", "mog(): cannot allocate %d clusters of dim %d!\n",
                   static_cast<int>(k), dim);
        return nullptr;
    }
    m->dim = dim;
    m->k = static_cast<int>(k);
    m->centres = reinterpret_cast<float *>(m + 1);
    m->axes = m->centres + k * d;
    m->weights = m->axes + k * d * d;
    // Without clusters the centres may be null, which memcpy must not be given.
    if (k > 0) std::memcpy(m->centres, centres, static_cast<size_t>(k * d) * sizeof(float));
    for (int64_t c = 0; c < k; ++c) {
        float *matrix = m->axes + c * d * d;
        for (int64_t j = 0; j < d; ++j) {
            float *row = matrix + j * d;
            // Diagonal and scalar forms write the diagonal alone; the other cells are still zero
            // from calloc.
            if (form == kFull)
                std::memcpy(row, axes + (c * d + j) * d, static_cast<size_t>(d) * sizeof(float));
            else
                row[j] = form == kDiagonal ? axes[c * d + j] : axes[c];
        }
        m->weights[c] = 1.0f / static_cast<float>(k);
    }
    return m;
}

void *_2_vec(int *dims, void **args, void *record) {
    // The slot before dims takes the element count of the result. It is cleared first so that an
    // early null return reads as an empty array.
    dims[-1] = 0;
    const auto *m = static_cast<const Mog *>(record);
    if (m == nullptr) return nullptr;
    const int n = count_of(dims, args, 0);
    int *cluster = static_cast<int *>(args[0]);
    // The length of clusterid sets the number of samples: 5 ids with dim 3 give 15 floats. Without
    // the array one sample is drawn and its cluster is not reported.
    const int samples = n > 0 ? n : 1;
    float *v = new_floats(static_cast<int64_t>(samples) * m->dim, &dims[-1], "vec");
    for (int s = 0; v != nullptr && s < samples; ++s) {
        const int c = draw(m, v + static_cast<ptrdiff_t>(s) * m->dim);
        if (n > 0) cluster[s] = c;
    }
    return v;
}

void *_3_vec(int *dims, void **args, void *record) {
    dims[-1] = 0;
    const auto *m = static_cast<const Mog *>(record);
    if (m == nullptr) return nullptr;
    const int c = int_arg(args, 0);
    if (c < 0 || c >= m->k) {
        prog_throw("badarg:value", "arg1 (%d) not in expected range [0..%d]\n", c, m->k - 1);
        return nullptr;
    }
    float *v = new_floats(m->dim, &dims[-1], "vec");
    if (v != nullptr) sample_of(m, c, v);
    return v;
}

void _1_vec(int *dims, void **args, void *record) {
    const auto *m = static_cast<const Mog *>(record);
    if (m == nullptr) return;
    // Only whole samples are filled: 10 floats with dim 3 hold 3, and the last float stays as it
    // was. Cluster ids are stored for as many samples as the second array has room for.
    const int samples = count_of(dims, args, 0) / m->dim, n = count_of(dims, args, 1);
    float *x = static_cast<float *>(args[0]);
    int *cluster = static_cast<int *>(args[1]);
    for (int s = 0; s < samples; ++s) {
        const int c = draw(m, x + static_cast<ptrdiff_t>(s) * m->dim);
        if (s < n) cluster[s] = c;
    }
}

// Gives the weights inside the record, not a copy, so a value written through this pointer affects
// the next pick_cluster.
void *_1_prob(int *count, void *record) {
    auto *m = static_cast<Mog *>(record);
    if (count != nullptr) *count = m != nullptr ? m->k : 0;
    return m != nullptr ? m->weights : nullptr;
}

/* ---- markov_chain ---- */

void *m__markov_chain(int *dims, void **args) {
    const int np = count_of(dims, args, 0), ns = count_of(dims, args, 1);
    const float *prob = static_cast<const float *>(args[0]);
    const int *symbols = static_cast<const int *>(args[1]);
    if (np == 0) {
        if (ns > 0) return nullptr; /* symbols without transitions */
        Markov *chain = new_chain(kReberStates);
        if (chain == nullptr) return nullptr;
        for (const ReberEdge &e : kReber) {
            chain->cum[e.from * kReberStates + e.to] = 1;
            chain->symbols[e.from * kReberStates + e.to] = e.symbol;
        }
        // The result needs no test, as every state of kReber has an outgoing edge and so a row sum
        // above 0.
        make_cumulative(chain);
        return chain;
    }
    // The root is computed in floating point and then corrected by the two loops, so n is the
    // largest integer whose square fits np. For np = 8 that is 2, and 4 differs from 8, which
    // raises the error.
    int n = static_cast<int>(std::sqrt(static_cast<double>(np)));
    while (static_cast<int64_t>(n) * n > np) --n;
    while (static_cast<int64_t>(n + 1) * (n + 1) <= np) ++n;
    if (n * n != np) {
        prog_throw("badarg:dim", "markov_chain() arg1: non-square transistion matrix!\n");
        return nullptr;
    }
    if (ns < np) {
        prog_throw("badarg:dim", "markov_chain() arg2: dim of arg2 (%d) < dim of arg1 (%d)\n", ns,
                   np);
        return nullptr;
    }
    Markov *chain = new_chain(n);
    if (chain == nullptr) return nullptr;
    std::memcpy(chain->cum, prob, static_cast<size_t>(np) * sizeof(float));
    std::memcpy(chain->symbols, symbols, static_cast<size_t>(np) * sizeof(int));
    if (!make_cumulative(chain)) {
        m__FREE_markov_chain(chain);
        return nullptr;
    }
    return chain;
}

void m__FREE_markov_chain(void *record) {
    auto *chain = static_cast<Markov *>(record);
    if (chain == nullptr) return;
    std::free(chain->cum);
    std::free(chain->symbols);
    std::free(chain->final);
    std::free(chain);
}

float m__init(int *dims, void **args, void *record) {
    (void)dims;
    auto *chain = static_cast<Markov *>(record);
    const int state = int_arg(args, 0);
    // An unknown state is ignored without an error and the chain stays where it was.
    if (chain != nullptr && state >= 0 && state < chain->n) chain->current = state;
    return 0;
}

int m__next(int *dims, void **args, void *record) {
    auto *chain = static_cast<Markov *>(record);
    if (chain == nullptr) return 0;
    const int n = chain->n, from = chain->current;
    int to = 0;
    // A final state goes back to state 0 without using up a random number, so the next call starts
    // a new sequence.
    if (!chain->final[from]) {
        const float u = static_cast<float>(drand48());
        to = first_above(chain->cum + static_cast<ptrdiff_t>(from) * n, n, u);
    }
    // The symbol belongs to the transition, so it is looked up with the old state as row and the
    // new one as column. The count test also covers a missing argument.
    if (count_of(dims, args, 0) > 0)
        static_cast<int *>(args[0])[0] = chain->symbols[static_cast<ptrdiff_t>(from) * n + to];
    chain->current = to;
    return to;
}

} // extern "C"
