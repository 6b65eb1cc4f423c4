/* The package table of hypgrid and its function midpoint: the hyperbolic midpoint of two points of the Poincaré disk, for scripted units. */
#include <cmath>
#include <complex>
#include <cstdio>

extern "C" {

const char *FUNCTIONS[] = {"__:", "midpoint<***>", nullptr};

/* midpoint(p, q, out): out receives the point halfway between p and q on
 * their geodesic. */
float __midpoint(int *dims, void **args) {
    if (dims[0] <= 1 || dims[1] <= 1 || dims[2] <= 1) {
        std::fprintf(stderr, "midpoint(): illegal dimensions (%d %d %d) of array args!\n(must all be > 1!)\n",
                     dims[0], dims[1], dims[2]);
        return 0;
    }
    const float *pa = static_cast<const float *>(args[0]), *qa = static_cast<const float *>(args[1]);
    float *out = static_cast<float *>(args[2]);
    using Point = std::complex<double>;
    const Point p(pa[0], pa[1]), q(qa[0], qa[1]);
    /* carry p to the origin: the midpoint lies on the ray towards w */
    const Point w = (q - p) / (1.0 - std::conj(p) * q);
    Point m0 = 0.0;
    const double r = std::abs(w);
    if (r > 0.0) {
        const double v = std::sqrt(1.0 - r * r);
        m0 = w / r * std::sqrt((1.0 - v) / (1.0 + v));
    }
    const Point m = (m0 + p) / (1.0 + std::conj(p) * m0);
    out[0] = static_cast<float>(m.real());
    out[1] = static_cast<float>(m.imag());
    return 0;
}

} // extern "C"
