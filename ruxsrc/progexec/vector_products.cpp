/* Whole-array arithmetic: adding terms into the accumulator, matrix products and quotients, powers, transposes, norms and element-wise functions.
 *
 * A term on the stack is its prefactor, its frame (with inline data below
 * the frame) and, for the last factor of a term, its post-factor; the
 * instruction's b holds the term's sign. Matrices are row-major runs of
 * elements; their shapes come from the lengths alone (FindFactorDimensions).
 * Arithmetic runs in double and is rounded when stored. */
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "progexec/vector_internal.h"
#include "rux_kernel.h"

namespace progexec::vec {

namespace {

// Name of the exceptions raised here for lengths and shapes, and for a negative metric exponent.
// Raising one does not replace the normal way out: the routine still frees what it consumed and
// returns a valid new top, and the kind handler looks at giException only after that.
constexpr const char *kOpDim = "badop:array:dim";

// Only a negative b counts as minus; zero and positive values both give +1.
double sign_of(const prog_instruction *at) { return at->b.f < 0 ? -1.0 : 1.0; }

/* A factor on the stack: its frame, the lowest slot it takes, its prefactor. */
struct Factor {
    // The bottom lies below the frame when the data are inline, and equals it otherwise. The
    // prefactor sits in the slot right under the bottom, so it can only be found once the bottom
    // is known.
    float *frame;
    float *bottom;
    double pre;
};
/* The factor whose frame's top slot is top. */
Factor factor_below(float *top) {
    Factor t{top - 3, nullptr, 0};
    t.bottom = frame_bottom(t.frame);
    t.pre = t.bottom[-1];
    return t;
}

template <typename T>
const T *as(const void *p) {
    return static_cast<const T *>(p);
}

/* acc[i·q + j] += f·Σ_l A[i·p + l]·B[l·q + j] */
template <typename TA, typename TB>
void product(float *acc, const void *a, const void *b, int r, int p, int q, double f) {
    const TA *A = as<TA>(a);
    const TB *B = as<TB>(b);
    for (int i = 0; i < r; ++i) {
        const TA *row = A + static_cast<int64_t>(i) * p;
        float *out = acc + static_cast<int64_t>(i) * q;
        for (int j = 0; j < q; ++j) {
            double sum = 0;
            const TB *col = B + j;
            for (int l = 0; l < p; ++l)
                sum += static_cast<double>(row[l]) * col[static_cast<int64_t>(l) * q];
            out[j] = static_cast<float>(out[j] + f * sum);
        }
    }
}

template <typename TA>
void product_by_b(float *acc, const void *a, const void *b, Ek kb, int r, int p, int q, double f) {
    switch (kb) {
        case Ek::Int:
            product<TA, int32_t>(acc, a, b, r, p, q, f);
            break;
        case Ek::Byte:
            product<TA, uint8_t>(acc, a, b, r, p, q, f);
            break;
        default:
            product<TA, float>(acc, a, b, r, p, q, f);
            break;
    }
}

/* Referenced data or data of another kind made into floats that this frame
 * owns; inline data are floats already and stay where they are. */
void make_writable_floats(float *f) {
    if (frame_inline(f) || (frame_owned(f) && frame_kind(f) == Ek::Float)) return;
    const int n = frame_count(f);
    auto *block =
        static_cast<float *>(take_block(static_cast<size_t>(n > 0 ? n : 1) * sizeof(float), false));
    if (block == nullptr) return;
    const void *data = frame_data(f);
    const Ek k = frame_kind(f);
    for (int i = 0; i < n; ++i) block[i] = static_cast<float>(get_elem(data, k, i));
    // The old block may be released only after the loop has read it, and before set_frame
    // overwrites the address that release_frame needs.
    release_frame(f);
    set_frame(f, block, Ek::Float, n, true);
}

/* Referenced data copied into a block of the same kind that the frame owns. */
void make_writable(float *f) {
    if (frame_inline(f) || frame_owned(f)) return;
    const int n = frame_count(f);
    const size_t bytes = static_cast<size_t>(n > 0 ? n : 1) * elem_bytes(frame_kind(f));
    void *block = take_block(bytes, false);
    if (block == nullptr) return;
    memcpy(block, frame_data(f), static_cast<size_t>(n) * elem_bytes(frame_kind(f)));
    set_frame(f, block, frame_kind(f), n, true);
}

bool writable(const float *f) { return frame_inline(f) || frame_owned(f); }

/* The frames of a quotient that are not float: reported, true when refused. */
bool refuse_non_float(prog_instruction *at, const float *a, const float *b, bool b_first) {
    if (b_first && frame_kind(b) != Ek::Float) {
        RuntimeException(at, "badop:array:type",
                         "illegal: byte array factor in matrix division!\n");
        return true;
    }
    if (frame_kind(a) != Ek::Float || frame_kind(b) != Ek::Float) {
        RuntimeException(at, "badop:array:type",
                         "illegal: byte array factor in matrix division! \n");
        return true;
    }
    return false;
}

/* Reports a solver's message (and frees it); true when there was one. */
bool solver_failed(prog_instruction *at, char *message) {
    if (message == nullptr) return false;
    RuntimeException(at, "badres:singular", "cannot invert matrix: %s\n", message);
    free(message);
    return true;
}

/* The two factors and the accumulator of a product or quotient. */
struct Operands {
    Factor a, b;
    double post;
    float *acc_factor;
    float *acc;
};
// Walks down the stack from the post-factor on top. With no inline data and top in slot 15, B's
// frame is 11 to 14 and its prefactor 10, A's frame is 6 to 9 and its prefactor 5, the
// accumulator's factor is 4 and its frame 0 to 3. Inline data shift everything below them, which
// is why each step starts from the previous bottom.
Operands operands_of(float *top) {
    Operands o{};
    o.post = top[0];
    o.b = factor_below(top - 1);
    o.a = factor_below(o.b.bottom - 2);
    o.acc_factor = o.a.bottom - 2;
    o.acc = o.acc_factor - 4;
    return o;
}
// Common way out of products and quotients, on errors too. Both factor frames give up their
// blocks, and the accumulator's factor slot becomes the new top, which drops the whole term at
// once.
float *finish(Operands &o) {
    release_frame(o.a.frame);
    release_frame(o.b.frame);
    return o.acc_factor;
}

} // namespace

/* ---- adding terms ---- */

float *AddVector(prog_instruction *at, float *top) {
    const double post = top[0];
    Factor t = factor_below(top - 1);
    float *acc_factor = t.bottom - 2;
    float *accf = acc_factor - 4;
    // Prefactor, post-factor and sign fold into one number: prefactor 2, post-factor 3 and a minus
    // sign give -6.
    const double f = post * t.pre * sign_of(at);
    const int nt = frame_count(t.frame), na = frame_count(accf);
    // A mismatch is reported only while the statement asks for it. The addition then goes on over
    // the common length m, so a summand of 3 changes the first 3 elements of a vector of 5.
    if (giReportDimMismatch != 0 && nt < na)
        RuntimeException(at, kOpDim,
                         "dimension mismatch in vector addition!\n(dim of summand smaller than dim "
                         "of vector expression (%d vs. %d)!)\n",
                         nt, na);
    else if (giReportDimMismatch != 0 && nt > na)
        RuntimeException(at, kOpDim,
                         "dimension mismatch in vector addition!\n(dim of summand exceeds dim of "
                         "of vector expression (%d vs. %d) - excess elements ignored)\n",
                         nt, na);
    const double a = acc_factor[0];
    auto *acc = static_cast<float *>(frame_data(accf));
    const void *data = frame_data(t.frame);
    const Ek k = frame_kind(t.frame);
    const int m = std::min(nt, na);
    // The accumulator's elements have no defined content yet and must not be read here.
    if (a == 0.0) { /* unwritten: the term writes */
        if (k == Ek::Float) {
            const float *x = as<float>(data);
            const float ff = static_cast<float>(f);
            // If f fits a float exactly, as 0.5 does and 0.1 does not, a plain float
            // multiplication gives the same rounded result as the detour through double, since the
            // product of two floats is exact in double.
            if (static_cast<double>(ff) == f)
                for (int i = 0; i < m; ++i) acc[i] = ff * x[i];
            else
                for (int i = 0; i < m; ++i) acc[i] = static_cast<float>(f * x[i]);
        } else {
            for (int i = 0; i < m; ++i) acc[i] = static_cast<float>(f * get_elem(data, k, i));
        }
        // The factor becomes 1 below, so elements that the term did not reach need real zeros.
        for (int i = m; i < na; ++i) acc[i] = 0.0f;
    } else {
        // The old factor belongs to the whole accumulator, so it is multiplied into all na
        // elements, including those beyond the end of a shorter summand.
        if (a != 1.0)
            for (int i = 0; i < na; ++i) acc[i] = static_cast<float>(a * acc[i]);
        if (k == Ek::Float) {
            const float *x = as<float>(data);
            for (int i = 0; i < m; ++i) acc[i] = static_cast<float>(acc[i] + f * x[i]);
        } else {
            for (int i = 0; i < m; ++i)
                acc[i] = static_cast<float>(acc[i] + f * get_elem(data, k, i));
        }
    }
    acc_factor[0] = 1.0f;
    release_frame(t.frame);
    return acc_factor;
}

// The scalar lies directly above the accumulator's factor, with no frame or prefactor between.
// Factor 2, elements 1 and 2 and scalar 3 give 5 and 7; with factor 0 the old elements are not
// read and both become 3.
float *AddScalar(prog_instruction *at, float *top) {
    const double s = top[0] * sign_of(at);
    float *acc_factor = top - 1;
    float *accf = acc_factor - 4;
    const double a = acc_factor[0];
    auto *acc = static_cast<float *>(frame_data(accf));
    const int n = frame_count(accf);
    if (a == 0.0)
        for (int i = 0; i < n; ++i) acc[i] = static_cast<float>(s);
    else if (a == 1.0)
        for (int i = 0; i < n; ++i) acc[i] = static_cast<float>(acc[i] + s);
    else
        for (int i = 0; i < n; ++i) acc[i] = static_cast<float>(a * acc[i] + s);
    acc_factor[0] = 1.0f;
    return acc_factor;
}

/* ---- shapes ---- */

bool FindFactorDimensions(int first, int second, int third, int *rows, int *inner, int *cols) {
    if (first < 1 || second < 1 || third < 1) return false;
    // With first = r·p, second = p·c and third = r·c, first·third/second is r squared. Lengths 6,
    // 12 and 8 give 48/12 = 4, so r = 2, p = 3 and c = 4. The product is formed in 64 bits because
    // it can exceed an int.
    const int64_t q = static_cast<int64_t>(first) * third / second;
    const int r = isqrt(q);
    // Lengths 3, 3 and 3 end here, because 3 is no square; MultAddVector relies on that to reach
    // its cross product. The output shapes are not touched when the result is false.
    if (r == 0 || static_cast<int64_t>(r) * r != q) return false;
    const int p = first / r, c = third / r;
    /* the three lengths must all fit the shapes, or an element would be
     * read outside its factor */
    if (static_cast<int64_t>(r) * p != first || static_cast<int64_t>(p) * c != second ||
        static_cast<int64_t>(r) * c != third)
        return false;
    *rows = r;
    *inner = p;
    *cols = c;
    return true;
}

// R is overwritten, not added to, and must not overlap A, which is read until the last element is
// done. The row count is n / c, taken as 0 when c is not positive.
void MatrixProd_AtA(float *R, const float *A, int n, int c) {
    const int rows = c > 0 ? n / c : 0;
    for (int i = 0; i < c; ++i)
        for (int j = 0; j < c; ++j) {
            double sum = 0;
            for (int l = 0; l < rows; ++l)
                sum += static_cast<double>(A[static_cast<int64_t>(l) * c + i]) *
                       A[static_cast<int64_t>(l) * c + j];
            R[static_cast<int64_t>(i) * c + j] = static_cast<float>(sum);
        }
}

// The column count comes before the row count in the parameters, unlike the usual order of a
// shape. R needs r·r elements and must not overlap A.
void MatrixProd_AAt(float *R, const float *A, int c, int r) {
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < r; ++j) {
            double sum = 0;
            for (int l = 0; l < c; ++l)
                sum += static_cast<double>(A[static_cast<int64_t>(i) * c + l]) *
                       A[static_cast<int64_t>(j) * c + l];
            R[static_cast<int64_t>(i) * r + j] = static_cast<float>(sum);
        }
}

/* ---- products and quotients ---- */

float *MultAddVector(prog_instruction *at, float *top) {
    Operands o = operands_of(top);
    // The product adds to the elements, so a pending factor has to be multiplied in, or zeros
    // written, before the first access.
    settle_accumulator(o.acc_factor);
    const double f = o.a.pre * o.b.pre * o.post * sign_of(at);
    const int na = frame_count(o.a.frame), nb = frame_count(o.b.frame), nr = frame_count(o.acc);
    auto *acc = static_cast<float *>(frame_data(o.acc));
    const void *A = frame_data(o.a.frame);
    const void *B = frame_data(o.b.frame);
    const Ek ka = frame_kind(o.a.frame), kb = frame_kind(o.b.frame);
    int r = 0, p = 0, q = 0;
    if (FindFactorDimensions(na, nb, nr, &r, &p, &q)) {
        switch (ka) {
            case Ek::Int:
                product_by_b<int32_t>(acc, A, B, kb, r, p, q, f);
                break;
            case Ek::Byte:
                product_by_b<uint8_t>(acc, A, B, kb, r, p, q, f);
                break;
            default:
                product_by_b<float>(acc, A, B, kb, r, p, q, f);
                break;
        }
    } else if (na == 3 && nb == 3 && nr == 3 && ka == Ek::Float && kb == Ek::Float) {
        const float *x = as<float>(A), *y = as<float>(B);
        acc[0] = static_cast<float>(
            acc[0] + f * (static_cast<double>(x[1]) * y[2] - static_cast<double>(x[2]) * y[1]));
        acc[1] = static_cast<float>(
            acc[1] + f * (static_cast<double>(x[2]) * y[0] - static_cast<double>(x[0]) * y[2]));
        acc[2] = static_cast<float>(
            acc[2] + f * (static_cast<double>(x[0]) * y[1] - static_cast<double>(x[1]) * y[0]));
    } else {
        RuntimeException(at, kOpDim,
                         "incompatible dimensions in matrix product!\n(factor1: %d factor2: %d "
                         "result: %d)\n",
                         na, nb, nr);
    }
    return finish(o);
}

/* The scalar factor of a quotient, num / den; a zero divisor is reported
 * and the fallback taken. */
static double quotient_factor(prog_instruction *at, double num, double den, double fallback) {
    // Testing the quotient instead of the divisor also catches 0/0 and an overflowing result. Both
    // callers pass the numerator as fallback, which amounts to dividing by 1, and then continue.
    const double f = num / den;
    if (std::isfinite(f)) return f;
    RuntimeException(at, "badres:singular", "illegal zero division in matrix quotient!\n");
    return fallback;
}

float *LDivAddVector(prog_instruction *at, float *top) {
    Operands o = operands_of(top);
    settle_accumulator(o.acc_factor);
    if (refuse_non_float(at, o.a.frame, o.b.frame, true)) return finish(o);
    /* (preA·A)·R = (preB·postB)·B gives R = (preB·postB / preA)·(A \ B) */
    double f = quotient_factor(at, o.b.pre * o.post, o.a.pre, o.b.pre * o.post);
    f *= sign_of(at);
    const int na = frame_count(o.a.frame), nb = frame_count(o.b.frame), nr = frame_count(o.acc);
    int k = 0, p = 0, q = 0;
    // A is k x p, the result p x q and B k x q, so the result takes the place of the second factor
    // and B that of the product.
    if (!FindFactorDimensions(na, nr, nb, &k, &p, &q)) {
        RuntimeException(at, kOpDim,
                         "incompatible dimensions in matrix quotient!\n(factor1: %d factor2: %d "
                         "result: %d)\n",
                         na, nb, nr);
        return finish(o);
    }
    const float *A = as<float>(frame_data(o.a.frame));
    const float *B = as<float>(frame_data(o.b.frame));
    auto *R = static_cast<float *>(frame_data(o.acc));
    // A square A is solved directly. With more rows than columns the normal equations AᵀA·x = Aᵀb
    // give the least-squares solution; with fewer rows, AAᵀ·y = b and x = Aᵀy give the solution of
    // smallest norm. The system is always of the smaller order. For the column A = (1, 2, 2) and B
    // = (3, 0, 3) it is 9·x = 9, so x = 1.
    const int m = std::min(k, p); /* order of the system solved */
    std::vector<float> M(static_cast<size_t>(m) * m), rhs(static_cast<size_t>(std::max(k, p))),
        x(static_cast<size_t>(std::max(k, p)));
    std::vector<int> index(static_cast<size_t>(m));
    // M, index and d live outside the column loop and go to the solver again for each column, with
    // a last argument that is false for the first column only. They must not be rebuilt or reset
    // between columns.
    float d = 1;
    if (k == p)
        M.assign(A, A + static_cast<int64_t>(k) * p);
    else if (k > p)
        MatrixProd_AtA(M.data(), A, na, p);
    else
        MatrixProd_AAt(M.data(), A, p, k);
    for (int j = 0; j < q; ++j) {
        // A column of a row-major matrix is not contiguous, so column j of B is gathered with
        // stride q.
        for (int i = 0; i < k; ++i) rhs[i] = B[static_cast<int64_t>(i) * q + j];
        char *message = nullptr;
        if (k == p) {
            message = rux_lineqs1(m, M.data(), rhs.data(), x.data(), &d, index.data(), j > 0);
        } else if (k > p) {
            std::vector<float> atb(static_cast<size_t>(p));
            for (int l = 0; l < p; ++l) {
                double s = 0;
                for (int i = 0; i < k; ++i)
                    s += static_cast<double>(A[static_cast<int64_t>(i) * p + l]) * rhs[i];
                atb[l] = static_cast<float>(s);
            }
            message = rux_lineqs(m, M.data(), atb.data(), x.data(), &d, index.data(), j > 0);
        } else {
            // The solver yields the k unknowns y of the smaller system; multiplying by Aᵀ turns
            // them into the p elements of the result column.
            std::vector<float> y(static_cast<size_t>(k));
            message = rux_lineqs1(m, M.data(), rhs.data(), y.data(), &d, index.data(), j > 0);
            if (message == nullptr)
                for (int l = 0; l < p; ++l) {
                    double s = 0;
                    for (int i = 0; i < k; ++i)
                        s += static_cast<double>(A[static_cast<int64_t>(i) * p + l]) * y[i];
                    x[l] = static_cast<float>(s);
                }
        }
        // Columns finished before the failure stay added to the accumulator; the later ones are
        // not touched.
        if (solver_failed(at, message)) break;
        for (int l = 0; l < p; ++l) {
            float &out = R[static_cast<int64_t>(l) * q + j];
            out = static_cast<float>(out + f * x[l]);
        }
    }
    return finish(o);
}

// Solves R·B = A by its transposed form BᵀRᵀ = Aᵀ, so each row of A is one right-hand side and
// yields one row of R. The post-factor belongs to B and therefore stands in the divisor here.
float *RDivAddVector(prog_instruction *at, float *top) {
    Operands o = operands_of(top);
    settle_accumulator(o.acc_factor);
    if (refuse_non_float(at, o.a.frame, o.b.frame, false)) return finish(o);
    double f = quotient_factor(at, o.a.pre, o.b.pre * o.post, o.a.pre);
    f *= sign_of(at);
    const int na = frame_count(o.a.frame), nb = frame_count(o.b.frame), nr = frame_count(o.acc);
    int k = 0, q = 0, p = 0;
    // The result is k x q, B is q x p and A is k x p, so A plays the product. The second output of
    // the call is therefore q and the third p.
    if (!FindFactorDimensions(nr, nb, na, &k, &q, &p)) {
        RuntimeException(at, kOpDim,
                         "incompatible dimensions in matrix quotient!\n(factor1: %d factor2: %d "
                         "result: %d)\n",
                         na, nb, nr);
        return finish(o);
    }
    const float *A = as<float>(frame_data(o.a.frame));
    const float *B = as<float>(frame_data(o.b.frame)); /* q x p */
    auto *R = static_cast<float *>(frame_data(o.acc)); /* k x q */
    const int m = std::min(q, p);
    std::vector<float> M(static_cast<size_t>(m) * m), rhs(static_cast<size_t>(std::max(q, p))),
        x(static_cast<size_t>(std::max(q, p)));
    std::vector<int> index(static_cast<size_t>(m));
    float d = 1;
    // The roles are reversed from LDivAddVector, since the system matrix is Bᵀ: more rows than
    // columns in B means more unknowns than equations, and fewer rows means a least-squares
    // problem.
    if (q == p) {
        for (int i = 0; i < q; ++i)
            for (int l = 0; l < p; ++l)
                M[static_cast<int64_t>(l) * q + i] = B[static_cast<int64_t>(i) * p + l];
    } else if (q > p) {
        MatrixProd_AtA(M.data(), B, nb, p);
    } else {
        MatrixProd_AAt(M.data(), B, p, q);
    }
    for (int i = 0; i < k; ++i) {
        // Rows are contiguous, so a row of A serves as right-hand side without being gathered.
        const float *a = A + static_cast<int64_t>(i) * p;
        char *message = nullptr;
        if (q == p) {
            rhs.assign(a, a + p);
            message = rux_lineqs1(m, M.data(), rhs.data(), x.data(), &d, index.data(), i > 0);
        } else if (q > p) {
            // Smallest-norm case: BᵀB·y = a is solved for p unknowns, and the row of the result is
            // B·y.
            std::vector<float> y(static_cast<size_t>(p));
            rhs.assign(a, a + p);
            message = rux_lineqs(m, M.data(), rhs.data(), y.data(), &d, index.data(), i > 0);
            if (message == nullptr)
                for (int l = 0; l < q; ++l) {
                    double s = 0;
                    for (int c = 0; c < p; ++c)
                        s += static_cast<double>(B[static_cast<int64_t>(l) * p + c]) * y[c];
                    x[l] = static_cast<float>(s);
                }
        } else {
            // Least-squares case: the right-hand side of BBᵀ·x = B·a is formed first, which
            // reduces p equations to q.
            for (int l = 0; l < q; ++l) {
                double s = 0;
                for (int c = 0; c < p; ++c)
                    s += static_cast<double>(B[static_cast<int64_t>(l) * p + c]) * a[c];
                rhs[l] = static_cast<float>(s);
            }
            message = rux_lineqs1(m, M.data(), rhs.data(), x.data(), &d, index.data(), i > 0);
        }
        if (solver_failed(at, message)) break;
        for (int l = 0; l < q; ++l) {
            float &out = R[static_cast<int64_t>(i) * q + l];
            out = static_cast<float>(out + f * x[l]);
        }
    }
    return finish(o);
}

/* ---- operators on one frame ---- */

float *TransposeSquareMatrix(prog_instruction *at, float *top) {
    // No factor lies above the frame here, so the top is the count slot itself and is returned
    // unchanged.
    float *f = top - 3;
    const int n = frame_count(f), m = isqrt(n);
    if (static_cast<int64_t>(m) * m != n) {
        RuntimeException(at, kOpDim, "unable to transpose non-square matrix!\n");
        return top;
    }
    // Without an own copy the swaps would transpose the variable that the frame refers to.
    make_writable(f);
    if (!writable(f)) return top;
    const size_t w = elem_bytes(frame_kind(f));
    auto *data = static_cast<char *>(frame_data(f));
    // Holds one element; the widest kind takes 4 bytes.
    char tmp[4];
    for (int i = 0; i < m; ++i)
        for (int l = 0; l < i; ++l) {
            char *x = data + (static_cast<int64_t>(i) * m + l) * w;
            char *y = data + (static_cast<int64_t>(l) * m + i) * w;
            memcpy(tmp, x, w);
            memcpy(x, y, w);
            memcpy(y, tmp, w);
        }
    return top;
}

/* result (m x m) = the matrix to the power k > 0, by squaring: work holds
 * three m x m matrices (the current power, a scratch product and the
 * transposed current power, so that every dot product runs over
 * contiguous elements). */
static void matrix_power(float *result, const float *matrix, int m, int k, float *work) {
    const size_t mm = static_cast<size_t>(m) * m;
    float *power = work, *scratch = work + mm, *trans = work + 2 * mm;
    memcpy(power, matrix, mm * sizeof(float));
    auto transpose_into = [m](float *to, const float *from) {
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                to[static_cast<int64_t>(j) * m + i] = from[static_cast<int64_t>(i) * m + j];
    };
    /* to = left × the matrix whose transpose is right_t */
    auto multiply = [m](float *to, const float *left, const float *right_t) {
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                double s = 0;
                const float *a = left + static_cast<int64_t>(i) * m;
                const float *b = right_t + static_cast<int64_t>(j) * m;
                for (int l = 0; l < m; ++l) s += static_cast<double>(a[l]) * b[l];
                to[static_cast<int64_t>(i) * m + j] = static_cast<float>(s);
            }
    };
    bool first = true;
    // Takes the exponent bit by bit from the lowest. For k = 5, binary 101, the result starts as
    // M, the power grows to M² and M⁴, and the last bit gives M·M⁴. With k = 0 the loop would not
    // run and result would stay unwritten.
    for (unsigned bits = static_cast<unsigned>(k); bits != 0; bits >>= 1) {
        // The power changed at the end of the previous round, so its transpose must be renewed
        // before either multiplication uses it.
        transpose_into(trans, power);
        if ((bits & 1u) != 0) {
            if (first) {
                memcpy(result, power, mm * sizeof(float));
                first = false;
            } else {
                // multiply reads its left operand while it writes, so the product goes to scratch
                // and is copied back.
                multiply(scratch, result, trans);
                memcpy(result, scratch, mm * sizeof(float));
            }
        }
        // After the highest bit the next square would not be used.
        if ((bits >> 1) != 0) {
            multiply(scratch, power, trans);
            memcpy(power, scratch, mm * sizeof(float));
        }
    }
}

float *PowVector(prog_instruction *at, float *top) {
    const double e = top[0];
    float *f = top - 4;
    const int k = trunc_int(e);
    // A fractional exponent is reported, and the routine goes on with the truncated one, so 2.5
    // continues as 2.
    if (static_cast<double>(k) != e)
        RuntimeException(at, "badop:array", "illegal non-integer exponent (=%g) for array!\n", e);
    // Power 1 leaves before the shape and kind tests, so it accepts vectors of any length and kind
    // and makes no copy.
    if (k == 1) return top - 1;
    const int n = frame_count(f), m = isqrt(n);
    if (static_cast<int64_t>(m) * m != n) {
        RuntimeException(at, kOpDim, "unable to apply '^' to non-square matrix!\n");
        return top - 1;
    }
    // Power 0 gives the identity as floats whatever the kind was, which is why this case precedes
    // the refusal of int and byte matrices.
    if (k == 0) {
        make_writable_floats(f);
        if (!writable(f)) return top - 1;
        auto *x = static_cast<float *>(frame_data(f));
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) x[static_cast<int64_t>(i) * m + j] = i == j ? 1.0f : 0.0f;
        f[2] = marker_of(Ek::Float);
        return top - 1;
    }
    if (frame_kind(f) != Ek::Float) {
        RuntimeException(at, "badop:array:type",
                         "matrix power for byte or int array not implemented \n");
        return top - 1;
    }
    make_writable(f);
    if (!writable(f)) return top - 1;
    auto *x = static_cast<float *>(frame_data(f));
    const size_t mm = static_cast<size_t>(m) * m;
    // x receives the result, so the matrix is copied out first to serve as the input.
    std::vector<float> base(x, x + mm), work(3 * mm);
    if (k < 0) {
        std::vector<float> inverse(mm);
        const float det = invert_matrix0(m, base.data(), inverse.data());
        // Written as a negated comparison so that a NaN is refused too. The frame's elements have
        // not been changed at this point.
        if (!(std::fabs(det) >= 1e-6f)) {
            RuntimeException(at, "badres:singular",
                             "unable to compute neg. power (singular matrix)!\n");
            return top - 1;
        }
        base = std::move(inverse);
    }
    // Widened before negating, because the lowest int has no positive counterpart; the magnitude
    // is then capped at INT32_MAX to fit the parameter.
    const int64_t magnitude = k < 0 ? -static_cast<int64_t>(k) : k;
    matrix_power(x, base.data(), m, static_cast<int>(std::min<int64_t>(magnitude, INT32_MAX)),
                 work.data());
    return top - 1;
}

float *PopFac2(prog_instruction *, float *top) {
    const double a = top[0];
    float *f = top - 4;
    // Factor 1 needs no arithmetic, so a frame that refers to a variable stays a reference and no
    // block is taken.
    if (a == 1.0) return top - 1;
    make_writable(f);
    if (!writable(f)) return top - 1;
    void *data = frame_data(f);
    const Ek k = frame_kind(f);
    const int n = frame_count(f);
    // The element kind is kept, so int and byte results are truncated: 0.5 times an int 3 is
    // stored as 1.
    for (int i = 0; i < n; ++i) put_elem(data, k, i, a * get_elem(data, k, i));
    return top - 1;
}

float *NormOfVector(prog_instruction *at, float *top) {
    double p = top[0];
    const double a = top[-1];
    // Above the frame lie the factor and then the exponent, hence five slots down instead of four.
    float *f = top - 5;
    if (p < 0) {
        RuntimeException(at, kOpDim, "illegal negative metric exponent (%g) (taking abs value)\n",
                         p);
        // The reported exponent is made positive and whole: -2.5 continues as 2, and -0.5 becomes
        // 0, which selects the mean below.
        p = std::trunc(std::fabs(p));
    }
    const void *data = frame_data(f);
    const Ek k = frame_kind(f);
    const int n = frame_count(f);
    double result = 0;
    if (p == 2) {
        double s = 0;
        for (int i = 0; i < n; ++i) {
            const double x = get_elem(data, k, i);
            s += x * x;
        }
        // Exponent 2 is the Euclidean norm: elements 3 and 4 with factor 1 give 5.
        result = a * std::sqrt(s);
    } else if (p == 0) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += get_elem(data, k, i);
        // Exponent 0 is the mean of the signed elements; an empty vector gives 0 instead of a
        // division by zero.
        result = n > 0 ? a * s / n : 0.0;
    } else {
        double s = 0;
        for (int i = 0; i < n; ++i) s += std::pow(std::fabs(get_elem(data, k, i)), p);
        result = a * std::pow(s, 1.0 / p);
    }
    // The bottom is worked out from the address and count slots, so this must come before the
    // result is stored, which may overwrite them. One float replaces the inline data, frame,
    // factor and exponent.
    float *bottom = frame_bottom(f);
    release_frame(f);
    *bottom = static_cast<float>(result);
    return bottom;
}

float *apply_function(float *top, void *function, int mode, bool results_double) {
    const double a = top[0];
    float *f = top - 4;
    make_writable(f);
    if (!writable(f)) return top - 1;
    void *data = frame_data(f);
    const Ek k = frame_kind(f);
    const int n = frame_count(f);
    for (int i = 0; i < n; ++i) {
        // The factor goes into the argument, not the result: factor 2 and element 3 call the
        // function with 6. The argument is a fresh float for each element, so a function that
        // writes through its pointer does not change the vector.
        float x = static_cast<float>(a * get_elem(data, k, i));
        double y = 0;
        switch (mode) {
            case 0:
                y = reinterpret_cast<ProgBuiltinFunction>(function)(x);
                break;
            case 1:
                // The declared return type must match the real one, because float and double
                // results are not interchangeable through a function pointer.
                y = results_double ? reinterpret_cast<double (*)(float)>(function)(x)
                                   : reinterpret_cast<float (*)(float)>(function)(x);
                break;
            case 2: {
                /* the package shape: a count word before the counts */
                int dims[2] = {0, 1};
                // The function gets a pointer to the count 1, with the 0 word directly before it,
                // and a list holding the address of the single argument. Its value is taken from
                // the return, not from the argument.
                void *args[1] = {&x};
                y = results_double
                        ? reinterpret_cast<double (*)(int *, void **)>(function)(dims + 1, args)
                        : reinterpret_cast<float (*)(int *, void **)>(function)(dims + 1, args);
                break;
            }
            default:
                y = results_double ? reinterpret_cast<double (*)(int, float *)>(function)(1, &x)
                                   : reinterpret_cast<float (*)(int, float *)>(function)(1, &x);
                break;
        }
        // Results are stored in the frame's own kind, so a function applied to an int or byte
        // vector has its results truncated.
        put_elem(data, k, i, y);
    }
    return top - 1;
}

} // namespace progexec::vec

// Passes false for results_double, so a function given with modes 1 to 3 is called as one that
// returns float.
float *rux_apply_function(float *top, void *function, int mode) {
    return progexec::vec::apply_function(top, function, mode, false);
}
