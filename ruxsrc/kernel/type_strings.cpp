/* Field type strings ("s2-f10", "t", "<F>"): defining the pins of an open
 * field from its text form. */
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "rux_kernel.h"
#include "unit_records.h"

namespace {

/* A field has at most this many pins; pin positions stay below it. */
constexpr int64_t kMaxPosition = RUX_MAX_FIELD_PINS - 1;

// Walks the text with the cursor i_ while pos_ counts pin positions in the field. Each letter goes
// through step, which reads any count or name after it and defines or skips pins. The text is not
// copied, so it must outlive the reader.
class TypeStringReader {
public:
    TypeStringReader(field *f, const char *text, va_list *args)
        : f_(f), s_(text != nullptr ? text : ""), args_(args) {}

    // Returns 1 once the whole text is read. On 0, pins defined before the failing letter stay in
    // the field, and its dim is not updated.
    int run() {
        if (s_[i_] == '!') ++i_;
        while (s_[i_] != '\0') {
            const char c = s_[i_++];
            if (!step(c)) {
                if (refused_) return 0;
                error_msg(1, "expand_field", static_cast<int>(pos_),
                          "premature end due to illegal fmt char for pin at pos %d");
                return 0;
            }
        }
        // A lone pin with an extension gives the field its own dimension, negated; otherwise dim
        // is the number of pins. An empty field keeps the dim it had.
        if (f_->np == 1 && rux::ext_of(f_->p[0]) != nullptr)
            f_->dim = -dim_of_p(f_->p[0]);
        else if (f_->np > 0)
            f_->dim = f_->np;
        return 1;
    }

private:
    bool step(char c) {
        int64_t count = 0;
        switch (c) {
            case 's':
            case 'x':
                if (!read_count(&count)) return false;
                // Checked before the loop, so an oversized count defines none of its pins. The sum
                // is 64-bit and cannot overflow with an int count.
                if (pos_ + count > RUX_MAX_FIELD_PINS) return too_many(pos_ + count, "pins", RUX_MAX_FIELD_PINS);
                // A zero count that ends the text still makes one pin: "s0" defines a pin, while
                // the s0 in "s0f4" defines none and f4 takes its position.
                if (c == 's' && count == 0 && s_[i_] == '\0') return define('s', 1);
                for (int64_t k = 0; k < count; ++k)
                    if (!define(c, c == 's' ? 1 : 0)) return false;
                return true;
            case 'c':
            case 'i':
            case 'f':
            case 't':
                if (!read_count(&count)) return false;
                if (count > RUX_MAX_PIN_ELEMENTS) return too_many(count, "elements", RUX_MAX_PIN_ELEMENTS);
                return define(c, static_cast<int>(count));
            case '<': {
                const char *end = std::strchr(s_ + i_, '>');
                if (end == nullptr) return false;
                const std::string name(s_ + i_, end);
                i_ = static_cast<size_t>(end - s_) + 1;
                if (pos_ > kMaxPosition) return false;
                const int at = static_cast<int>(pos_);
                // The position advances even after a conflict, but the type name is then not
                // applied to the pin already there.
                if (!define_pin('<', 0, f_, at))
                    error_msg(0, "expand_field", at, "type conflict at pin %d! (skipped)");
                else
                    rux_typedef_for_p(f_->p[at], name.c_str());
                return advance(1);
            }
            // Digits after v are skipped without effect. Without digits one string argument must
            // be taken, or a later count would read the name as its number.
            case 'v': {
                const size_t digits_at = i_;
                while (s_[i_] >= '0' && s_[i_] <= '9') ++i_;
                /* The name is consumed; the void pin stays untyped. */
                if (i_ == digits_at && args_ != nullptr) (void)va_arg(*args_, const char *);
                return define('v', 0);
            }
            // Passes over a position without touching it: in "s2-f10" the s pins are 0 and 1,
            // position 2 is skipped, and the f pin with 10 elements is 3.
            case '-':
                return advance(1);
            case '*':
                if (!read_count(&count)) return false;
                if (pos_ + count > RUX_MAX_FIELD_PINS) return too_many(pos_ + count, "pins", RUX_MAX_FIELD_PINS);
                return advance(count > 0 ? count : 0);
            default:
                return false;
        }
    }

    /* A count: the digits in the text, else the next argument, else 1. */
    bool read_count(int64_t *count) {
        const char *from = s_ + i_;
        const char *to = from;
        while (*to >= '0' && *to <= '9') ++to;
        if (to == from) {
            *count = args_ != nullptr ? va_arg(*args_, int) : 1;
            // A negative argument counts as zero.
            if (*count < 0) *count = 0;
            return true;
        }
        int value = 0;
        const auto [end, ec] = std::from_chars(from, to, value);
        // Digits too large for an int make the text illegal.
        if (ec != std::errc() || end != to) return false;
        i_ = static_cast<size_t>(to - s_);
        *count = value;
        return true;
    }

    /* A count over its limit ends the reading with one report. */
    bool too_many(int64_t count, const char *what, int limit) {
        rux_error("expand_field: %lld %s in \"%s\" (at most %d)\n", static_cast<long long>(count),
                  what, s_, limit);
        // Tells run that the error is already reported, so it adds no second message.
        refused_ = true;
        return false;
    }

    // Landing exactly on the limit is valid, since the field is then just full; define_at refuses
    // a further pin.
    bool advance(int64_t n) {
        pos_ += n;
        return pos_ <= RUX_MAX_FIELD_PINS;
    }

    /* Defines the pin at the current position and moves on; a conflict with
     * a pin that is already there is reported and skipped. */
    bool define(int type, int count) { return define_at(pos_, type, count) && advance(1); }

    bool define_at(int64_t position, int type, int count) {
        if (position > kMaxPosition) return false;
        const int at = static_cast<int>(position);
        if (!define_pin(type, count, f_, at))
            error_msg(0, "expand_field", at, "type conflict at pin %d! (skipped)");
        return true;
    }

    field *f_;
    const char *s_;
    // Points to the caller's list, so each read moves on to the next argument; null makes missing
    // counts 1.
    va_list *args_;
    size_t i_ = 0;
    int64_t pos_ = 0;
    bool refused_ = false;
};

} // namespace

extern "C" {

// With a null type_string, the text itself is the next argument, and its counts must then stand in
// the text or default to 1.
int expand_field(field *f, const char *type_string, ...) {
    if (f == nullptr) return 0;
    va_list ap;
    va_start(ap, type_string);
    int result;
    if (type_string != nullptr) {
        result = TypeStringReader(f, type_string, &ap).run();
    } else {
        const char *text = va_arg(ap, const char *);
        result = TypeStringReader(f, text, nullptr).run();
    }
    va_end(ap);
    return result;
}

} // extern "C"
