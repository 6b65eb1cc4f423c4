/* The built-in package "random": uniform and Gaussian vectors, a soft winner-take-all, points in the unit ball and on a regular simplex, hypercube corners, random orthonormal frames and a separately seeded random().
 *
 * Every draw except irandom and frandom comes from drand48, the generator
 * of the language's own random numbers; this package never seeds it.
 * irandom and frandom use the C library's random(), which srandom() seeds
 * through a state buffer of the package's own. A function that returns a
 * new array stores its element count in dims[-1] and hands the block to
 * the caller. */
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "progexec/random_package_internal.h"

namespace {

// The buffer has static storage because random() goes on using it after initstate returns.
char acRandomState[256]; /* the state of random() once srandom() ran */

constexpr int kMaxCubeDim = 25; /* 2^25 corners: the largest hypercube    */
constexpr int kWtaBuffer = 100; /* soft winner-take-all without the heap */

/* Subtracts from v its projections onto the unit vectors before it in the
 * group, then scales it to unit length; false when too little was left. */
bool orthonormalise(float *v, const float *group, int done, int dim) {
    // Each projection is computed from what the previous ones left of v, which keeps rounding
    // errors smaller than projecting the original vector each time. The vectors before v must
    // already have unit length.
    for (int w = 0; w < done; ++w) {
        const float *u = group + static_cast<ptrdiff_t>(w) * dim;
        double dot = 0;
        for (int i = 0; i < dim; ++i) dot += static_cast<double>(v[i]) * u[i];
        for (int i = 0; i < dim; ++i) v[i] = static_cast<float>(v[i] - dot * u[i]);
    }
    double length2 = 0;
    for (int i = 0; i < dim; ++i) length2 += static_cast<double>(v[i]) * v[i];
    // The test is on the squared length, so it rejects a remainder shorter than 0.01. v is then
    // left unscaled and the caller draws again.
    if (length2 < 0.0001) return false;
    const double scale = 1.0 / std::sqrt(length2);
    for (int i = 0; i < dim; ++i) v[i] = static_cast<float>(v[i] * scale);
    return true;
}

/* Corner r of the unit hypercube: coordinate j is bit j of r. */
void corner(float *out, uint32_t r, int dim) {
    // For r = 5 and dim = 3 the result is 1, 0, 1. The callers keep dim at 25 or less, so the
    // shift stays below the width of r.
    for (int j = 0; j < dim; ++j) out[j] = (r >> j) & 1u ? 1.0f : 0.0f;
}

} // namespace

namespace rndpkg {

// The slot holds the bits of an int, hence the copy instead of a float conversion. A null slot
// stands for an omitted argument and yields the fallback.
int int_arg(void *const *args, int i, int fallback) {
    if (args == nullptr || args[i] == nullptr) return fallback;
    int32_t v;
    std::memcpy(&v, args[i], sizeof v);
    return v;
}

float float_arg(void *const *args, int i, float fallback) {
    if (args == nullptr || args[i] == nullptr) return fallback;
    return *static_cast<const float *>(args[i]);
}

// A null argument counts as empty, so callers that test for 0 or loop up to the count never
// dereference it.
int count_of(const int *dims, void *const *args, int i) {
    if (args == nullptr || dims == nullptr || args[i] == nullptr) return 0;
    return dims[i] > 0 ? dims[i] : 0;
}

// n is 64 bits wide so that a product of two sizes arrives without wrapping and is refused when it
// exceeds an int. Sizes below 1 give null without an error, and a failure gives null after raising
// one; *count is 0 in both cases.
float *new_floats(int64_t n, int *count, const char *function) {
    if (count != nullptr) *count = 0;
    if (n < 1) return nullptr;
    float *block = n <= INT_MAX ? static_cast<float *>(std::calloc(static_cast<size_t>(n), 4))
                                : nullptr;
    if (block == nullptr) {
        prog_throw("badop:memory", "%s(): cannot allocate %lld floats!\n", function,
                   static_cast<long long>(n));
        return nullptr;
    }
    if (count != nullptr) *count = static_cast<int>(n);
    return block;
}

// The result lies above 0 and may be exactly 1, since a draw just under 1 can round up when it
// becomes a float.
float positive_uniform() {
    float u;
    do u = static_cast<float>(drand48());
    while (u == 0.0f);
    return u;
}

float normal() { return static_cast<float>(grnd_1(1.0)); }

} // namespace rndpkg

using namespace rndpkg;

extern "C" {

const char *NAMESPACE_random = "rnd";

// An entry ending in a colon sets the prefix of the C names after it, so the two rnd_vec overloads
// are _1_rnd_vec and _2_rnd_vec. Argument order and defaults here must match the indices and
// fallbacks used in the functions.
const char *FUNCTIONS_random[] = {
    "_1_:",
    "float *rnd_vec(int dim, float min=0, float max=1)",
    "float *grnd_vec(int dim)",
    "_2_:",
    "float *rnd_vec(float *limit1, float *limit2=NULL)",
    "float *grnd_vec(float *stdev)",
    "zq_:",
    "void srandom(int n)",
    "int   irandom(int n)",
    "float frandom(float n)",
    "int rnd_wta(float *value, float beta, int stride=1)",
    "float *rnd_frame(int dim, int num=-1)",
    "void rnd_sphere(float *result)",
    "void rnd_multihedron(float *result)",
    "float *rnd_hypercorner(int iDim)",
    "_1_:",
    "float *multihedron(int iDim)",
    "float *hypercube(int iDim)",
    "_2_:",
    "float *hypercube(int which, int iDim)",
    nullptr,
};

/* ---- vectors ---- */

void *_1_rnd_vec(int *dims, void **args) {
    // The count is cleared first so that every early return describes an empty result.
    dims[-1] = 0;
    const int dim = int_arg(args, 0);
    if (dim < 0) {
        prog_throw("badarg:value", "rnd_vec: illegal neg. value of arg1 (%d)\n", dim);
        return nullptr;
    }
    const float min = float_arg(args, 1, 0), max = float_arg(args, 2, 1);
    const float range = max - min;
    float *v = new_floats(dim, &dims[-1], "rnd_vec");
    // With min = 2 and max = 5, a draw of 0.5 gives 3.5. The null test covers both dim = 0 and a
    // failed allocation.
    for (int i = 0; v != nullptr && i < dim; ++i)
        v[i] = static_cast<float>(drand48() * range + min);
    return v;
}

void *_1_grnd_vec(int *dims, void **args) {
    dims[-1] = 0;
    const int dim = int_arg(args, 0);
    if (dim < 0) {
        prog_throw("badarg:value", "grnd_vec: illegal neg. value of arg1 (%d)\n", dim);
        return nullptr;
    }
    float *v = new_floats(dim, &dims[-1], "grnd_vec");
    for (int i = 0; v != nullptr && i < dim; ++i) v[i] = normal();
    return v;
}

void *_2_rnd_vec(int *dims, void **args) {
    dims[-1] = 0;
    const int n1 = count_of(dims, args, 0), n2 = count_of(dims, args, 1);
    const float *limit1 = static_cast<const float *>(args[0]);
    // An empty second limit is treated like a missing one: the elements then run from 0 to
    // limit1[i]. With limits 10 and 20, a draw of 0.25 gives 12.5.
    const float *limit2 = n2 > 0 ? static_cast<const float *>(args[1]) : nullptr;
    /* a shorter second limit would be read past its end */
    if (limit2 != nullptr && n2 < n1) {
        prog_throw("badarg:dim", "rnd_vec(): arg2 (%d) shorter than arg1 (%d)!\n", n2, n1);
        return nullptr;
    }
    float *v = new_floats(n1, &dims[-1], "rnd_vec");
    for (int i = 0; v != nullptr && i < n1; ++i)
        v[i] = limit2 != nullptr
                   ? static_cast<float>(drand48() * (limit2[i] - limit1[i]) + limit1[i])
                   : static_cast<float>(drand48() * limit1[i]);
    return v;
}

void *_2_grnd_vec(int *dims, void **args) {
    dims[-1] = 0;
    const int n = count_of(dims, args, 0);
    const float *stdev = static_cast<const float *>(args[0]);
    float *v = new_floats(n, &dims[-1], "grnd_vec");
    // For an empty argument v is null, so stdev is not read.
    for (int i = 0; v != nullptr && i < n; ++i) v[i] = normal() * stdev[i];
    return v;
}

/* ---- random() ---- */

void zq_srandom(int *dims, void **args) {
    (void)dims;
    initstate(static_cast<unsigned>(int_arg(args, 0)), acRandomState, sizeof acRandomState);
}

int zq_irandom(int *dims, void **args) {
    (void)dims;
    const double n = int_arg(args, 0);
    // random() stays below 2^31, so a positive n gives 0 to n - 1: n = 6 and a draw of 2^30 give
    // 3. Truncation towards zero makes a negative n give n + 1 to 0.
    return static_cast<int>(std::trunc(n * static_cast<double>(random()) * 0x1p-31));
}

float zq_frandom(int *dims, void **args) {
    (void)dims;
    const double n = float_arg(args, 0);
    // Rounding to float can return n itself for the largest draws.
    return static_cast<float>(static_cast<double>(random()) * n * 0x1p-31);
}

/* ---- soft winner-take-all ---- */

int zq_rnd_wta(int *dims, void **args) {
    const int n = count_of(dims, args, 0);
    const float *value = static_cast<const float *>(args[0]);
    const float beta = float_arg(args, 1);
    const int stride = int_arg(args, 2, 1);
    if (stride < 1) {
        prog_throw("badarg:value", "rnd_wta(): illegal nonpositive arg #3 (%d)\n", stride);
        return 0;
    }
    if (n == 0) return 0;
    // For n = 8 and stride = 3 this is 7 / 3 + 1 = 3, the elements 0, 3 and 6. The function
    // returns the number k within this selection, so 2 stands for value[6].
    const int m = (n - 1) / stride + 1; /* the elements 0, stride, 2 stride, ... */
    float fixed[kWtaBuffer];
    std::vector<float> heap;
    float *e = fixed;
    if (m > kWtaBuffer) {
        heap.resize(static_cast<size_t>(m));
        e = heap.data();
    }
    float largest = -FLT_MAX;
    for (int k = 0; k < m; ++k) {
        e[k] = beta * value[static_cast<ptrdiff_t>(k) * stride];
        if (e[k] > largest) largest = e[k];
    }
    float sum = 0;
    for (int k = 0; k < m; ++k) {
        // Subtracting the largest exponent makes the greatest weight exp(0) = 1, so exp cannot
        // overflow. The common factor cancels against sum, leaving the probabilities unchanged.
        e[k] = static_cast<float>(std::exp(static_cast<double>(e[k]) - largest));
        sum += e[k];
    }
    // r walks through the weights laid end to end. Weights 1, 0.5, 0.5 and a draw of 0.6 give r =
    // 1.2, then 0.2, then -0.3, so k = 1 wins.
    double r = drand48() * sum;
    for (int k = 0; k < m; ++k) {
        r -= e[k];
        if (r <= 0) return k;
    }
    return m - 1; /* rounding left r positive */
}

/* ---- frames, ball and simplex points, hypercube corners ---- */

void *zq_rnd_frame(int *dims, void **args) {
    dims[-1] = 0;
    const int dim = int_arg(args, 0);
    int num = int_arg(args, 1, -1);
    // A negative num, which is also the default, asks for a full square frame.
    if (num < 0) num = dim;
    if (dim < 1 || num < 1) return nullptr;
    float *v = new_floats(static_cast<int64_t>(dim) * num, &dims[-1], "rnd_frame");
    if (v == nullptr) return nullptr;
    for (int k = 0; k < num; ++k) {
        // No more than dim vectors can be mutually orthogonal, so a new group starts after each
        // dim of them. With dim = 3, vector 4 belongs to the group starting at vector 3 and is
        // made orthogonal to that one only.
        float *group = v + static_cast<ptrdiff_t>(k / dim) * dim * dim;
        float *x = v + static_cast<ptrdiff_t>(k) * dim;
        // A draw lying almost within the span of its predecessors is replaced, as its small
        // remainder would consist largely of rounding error.
        do {
            for (int i = 0; i < dim; ++i) x[i] = normal();
        } while (!orthonormalise(x, group, k % dim, dim));
    }
    return v;
}

void zq_rnd_sphere(int *dims, void **args) {
    const int n = count_of(dims, args, 0);
    float *x = static_cast<float *>(args[0]);
    if (n == 0) return;
    double s = 0;
    do {
        s = 0;
        for (int i = 0; i < n; ++i) {
            // Independent Gaussian coordinates favour no direction, so only the radius remains to
            // be chosen.
            x[i] = normal();
            s += static_cast<double>(x[i]) * x[i];
        }
    } while (s == 0); /* no direction to scale */
    const double u = positive_uniform();
    // The volume within radius r grows as r to the power n, so the n-th root of a uniform number
    // fills the ball evenly. For n = 2 and u = 0.25 the radius is 0.5, which encloses a quarter of
    // the disc.
    const double scale = std::pow(u, 1.0 / n) / std::sqrt(s);
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] * scale);
}

void zq_rnd_multihedron(int *dims, void **args) {
    const int n = count_of(dims, args, 0);
    float *x = static_cast<float *>(args[0]);
    if (n == 0) return;
    // The point starts on the segment from -1 to 1; each pass of the loop then adds one coordinate
    // and rescales the earlier ones.
    x[0] = static_cast<float>(2 * drand48() - 1);
    for (int k = 2; k <= n; ++k) {
        const float a = 1.0f / static_cast<float>(k);
        const float t = static_cast<float>(std::pow(positive_uniform(), a));
        for (int j = 0; j < k - 1; ++j) x[j] = x[j] * (1 - a * a) * t;
        x[k - 1] = 1 - (1 + a) * t;
    }
}

void *zq_rnd_hypercorner(int *dims, void **args) {
    dims[-1] = 0;
    const int dim = int_arg(args, 0);
    if (dim < 1) {
        prog_throw("badarg:value", "rnd_hypercorner(): illegal nonpositive arg1 (%d)\n", dim);
        return nullptr;
    }
    float *v = new_floats(dim, &dims[-1], "rnd_hypercorner");
    for (int i = 0; v != nullptr && i < dim; ++i) v[i] = drand48() > 0.5 ? 1.0f : 0.0f;
    return v;
}

void *_1_multihedron(int *dims, void **args) {
    dims[-1] = 0;
    const int n = int_arg(args, 0);
    if (n < 1) return nullptr;
    // There are n + 1 vertices of n coordinates, so n = 3 takes 12 floats. Widening before the
    // addition keeps the largest n from overflowing.
    float *v = new_floats((static_cast<int64_t>(n) + 1) * n, &dims[-1], "multihedron");
    if (v == nullptr) return nullptr;
    const auto at = [&](int vertex, int j) -> float & {
        return v[static_cast<ptrdiff_t>(vertex) * n + j];
    };
    // The segment from -1 to 1 is the simplex of dimension 1, and each pass raises the dimension
    // by one.
    at(0, 0) = -1;
    at(1, 0) = 1;
    for (int k = 2; k <= n; ++k) {
        const float a = 1.0f / static_cast<float>(k);
        // Shrinking by this factor and then setting the new coordinate to -a keeps the old
        // vertices at unit length. For n = 2 they become (-0.866, -0.5) and (0.866, -0.5), and the
        // new vertex is (0, 1).
        const float shrink = std::sqrt(1 - a * a);
        for (int vertex = 0; vertex < k; ++vertex) {
            for (int j = 0; j < k - 1; ++j) at(vertex, j) *= shrink;
            at(vertex, k - 1) = -a;
        }
        // The other coordinates of the new vertex are still zero from the allocation, which this
        // step relies on.
        at(k, k - 1) = 1;
    }
    return v;
}

void *_1_hypercube(int *dims, void **args) {
    dims[-1] = 0;
    const int dim = int_arg(args, 0);
    if (dim < 1 || dim > kMaxCubeDim) {
        prog_throw("badarg:value", "hypercube(): arg1 (%d) not in legal range 0..25\n", dim);
        return nullptr;
    }
    const uint32_t corners = 1u << dim;
    float *v = new_floats(static_cast<int64_t>(corners) * dim, &dims[-1], "hypercube");
    // The first coordinate changes fastest: dim = 2 lists (0,0), (1,0), (0,1), (1,1).
    for (uint32_t r = 0; v != nullptr && r < corners; ++r)
        corner(v + static_cast<ptrdiff_t>(r) * dim, r, dim);
    return v;
}

void *_2_hypercube(int *dims, void **args) {
    dims[-1] = 0;
    const int which = int_arg(args, 0), dim = int_arg(args, 1);
    if (dim < 1 || dim > kMaxCubeDim) {
        prog_throw("badarg:value", "hypercube(): arg2 (%d) not in legal range 0..25!\n", dim);
        return nullptr;
    }
    float *v = new_floats(dim, &dims[-1], "hypercube");
    // Only the low dim bits of which matter: 6 with dim = 2 gives (0, 1), and -1 sets every
    // coordinate to 1.
    if (v != nullptr) corner(v, static_cast<uint32_t>(which), dim);
    return v;
}

} // extern "C"
