/* The utility units of the folder "woxutil": their constructors, the colour conversions they share, and the pin helpers of the folder's exec slots. */
#ifndef VYR_WOXUTIL_H
#define VYR_WOXUTIL_H

#include "rux_all.h"

extern "C" {

/* Constructors: the host comes last; null when the unit cannot be made. */
unitptr get_rowcol(int cols, int rows, int row, unitptr host);
unitptr trans_form(int n, unitptr host);
unitptr insert_vecpos(int m, int k, unitptr host);
unitptr cluster_meshdat(int n, unitptr host);
unitptr complex_view(int dx, int dy, int part, int post, unitptr host);
unitptr mmscale(int n, unitptr host);
unitptr rgb_mesh(int n, unitptr host);
unitptr rgb2hsv(unitptr host);
unitptr hsv2rgb(unitptr host);
unitptr best_match(int dim, int count, unitptr host);
unitptr gzip_file(unitptr host);

/* The colour of a cluster index 1..12; any other index is white. */
void colindex2rgb(int k, float *r, float *g, float *b);

} // extern "C"

/* Colour conversions beside the units of the same names: hue in degrees
 * [0, 360], the rest in [0, 1]. */
void rgb2hsv(float r, float g, float b, float *h, float *s, float *v);
void hsv2rgb(float h, float s, float v, float *r, float *g, float *b);

namespace woxutil {

/* Element i of a field: scalar pin i, or element i of its packed vector. */
inline float *element(field *f, int i) {
    if (f->dim < 0) return static_cast<float *>(f->p[0]->adr) + i;
    return static_cast<float *>(f->p[i]->adr);
}
/* The number of values a field holds. */
inline int size_of(const field *f) { return f->dim < 0 ? -f->dim : f->dim; }
/* Scalar j of a field. */
inline float scalar(const field *f, int j) { return *static_cast<const float *>(f->p[j]->adr); }

/* The integer parameters kept in the unit's private list. */
inline void keep(unitptr u, const int *values, int count) {
    v_put(u, static_cast<int>(sizeof(int)) * count, values);
}
inline const int *kept(unitptr u) {
    u->vcur = u->vq;
    return static_cast<const int *>(vp_get(u));
}

/* Names the new unit after its kind and sets its exec slot; null stays null. */
inline unitptr finish(unitptr u, const char *kind, int (*exec)(unitptr)) {
    if (!u) return nullptr;
    u->exec = exec;
    label(u, kind);
    return u;
}

/* Refuses a non-positive size argument (message 2) before making the unit. */
inline bool refused(const char *kind, int argument, long long size) {
    if (size > 0 && size <= (1LL << 28)) return false;
    error_msg(2, kind, argument, nullptr);
    return true;
}

} // namespace woxutil

#endif
