/* The double-precision core of the singular value decomposition, shared by
 * the float interface of the kernel and the double routines of the model
 * units. */
#ifndef RUX_SVD_CORE_H
#define RUX_SVD_CORE_H

namespace rux::la {

/* A = U diag(w) V^T of the m x n row-major matrix a (m >= n, destroyed).
 * w gets the n singular values (non-negative, unsorted), ut the n x m
 * matrix U^T and vt the n x n matrix V^T, each vector a row. Each value
 * gets at most limit iterations: without at_limit the decomposition stops
 * there and the result is false; with it, at_limit is called before the
 * last iteration, which is still carried out, and the next value follows. */
bool svd_double(int m, int n, double *a, double *w, double *ut, double *vt, int limit,
                void (*at_limit)());

} // namespace rux::la

#endif
