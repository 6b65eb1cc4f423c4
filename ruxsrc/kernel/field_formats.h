/* Walking the pins of a field format word of data sections. */
#ifndef RUX_FIELD_FORMATS_H
#define RUX_FIELD_FORMATS_H

#include <cstdint>

#include "rux_kernel.h"

namespace rux {

/* The runs of pins of a format word: "s" and a number is that many scalar
 * pins ("s" alone one), each of "c", "f", "i", "t", "v", "x" (their digits
 * passed over) and each "<name>" one pin; other characters stand for none. */
class FormatPins {
public:
    explicit FormatPins(const char *format) : c_(format != nullptr ? format : "") {}
    /* The next run's type and pin count; false after the last. */
    bool next(char *type, int64_t *count);

private:
    const char *c_;
};

struct PinCounts {
    int64_t scalars = 0;
    int64_t texts = 0;
    int64_t total = 0;
};
PinCounts count_pins(const char *format);

} // namespace rux

#endif
