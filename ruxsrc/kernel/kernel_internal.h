/* Helpers shared by the kernel's modules and not part of the library interface. */
#ifndef RUX_KERNEL_INTERNAL_H
#define RUX_KERNEL_INTERNAL_H

#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace rux {

/* The one float-to-int conversion of the library: truncation toward zero,
 * NaN gives 0 and values beyond the int range saturate, so no conversion of
 * outside data is undefined behaviour. */
inline int32_t float_to_int(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

/* Float to byte: truncation toward zero, low 8 bits kept (the byte wrap). */
inline unsigned char float_to_byte(double v) {
    return static_cast<unsigned char>(static_cast<uint32_t>(float_to_int(v)) & 0xFFu);
}

/* Holds a pthread mutex for the lifetime of a scope. */
class MutexLock {
public:
    explicit MutexLock(pthread_mutex_t *m) : m_(m) { pthread_mutex_lock(m_); }
    ~MutexLock() { pthread_mutex_unlock(m_); }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

private:
    pthread_mutex_t *m_;
};

/* A double as a float without an out-of-range conversion, rounded to
 * nearest: values from half a unit beyond the largest float on become
 * infinities, as IEEE rounding makes them, so that the printed largest
 * float reads back as itself. NaN stays NaN. */
inline float double_to_float(double v) {
    constexpr double kOverflow = 0x1.ffffffp+127; // FLT_MAX + half its ulp
    if (v >= kOverflow) return std::numeric_limits<float>::infinity();
    if (v <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

/* error_msg whose extra text is printed as it stands: a "%d" in it (from
 * a section or unit name) is not filled with the argument. */
int error_msg_verbatim(int n, const char *routine, int argument, const char *extra);

} // namespace rux

#endif
