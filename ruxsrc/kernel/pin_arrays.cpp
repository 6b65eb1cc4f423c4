/* Pins put into and taken out of the middle of a field's pin array, for an editor that changes the interface of a wired unit.
 *
 * The caller keeps the field's dimension and its joins right: a pin is
 * taken out only after its joins are undone, and the pins put in are made
 * for the field (mk_p, mk_typed_p). */
#include <cstdint>
#include <cstring>

#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_records.h"

extern "C" {

int rux_insert_pins(field *f, int at, pin **pins, int n) {
    if (f == nullptr || pins == nullptr || n < 1 || at < 0 || at > f->np) return 0;
    if (static_cast<int64_t>(f->np) + n > INT32_MAX - 1) return 0;
    for (int k = 0; k < n; ++k)
        if (pins[k] == nullptr) return 0;
    const size_t slots = static_cast<size_t>(f->np > 0 ? f->np : 1);
    auto **grown = static_cast<pin **>(rux::grow_part(
        f->p, slots * sizeof(pin *), static_cast<size_t>(f->np + n) * sizeof(pin *)));
    if (grown == nullptr) return 0;
    f->p = grown;
    if (f->np == 0 && f->p[0] != nullptr) {
        rm_p(f->p[0]); /* the placeholder of an empty field gives way */
        f->p[0] = nullptr;
    }
    std::memmove(f->p + at + n, f->p + at, static_cast<size_t>(f->np - at) * sizeof(pin *));
    std::memcpy(f->p + at, pins, static_cast<size_t>(n) * sizeof(pin *));
    f->np += n;
    return n;
}

int rux_remove_pin(field *f, int index) {
    if (f == nullptr || index < 0 || index >= f->np) return 0;
    rm_p(f->p[index]); /* in place: its joins leave through the field */
    std::memmove(f->p + index, f->p + index + 1,
                 static_cast<size_t>(f->np - index - 1) * sizeof(pin *));
    --f->np;
    f->p[f->np] = nullptr;
    if (f->np == 0) f->p[0] = mk_typed_p(f, 'x', 0); /* an empty field keeps its placeholder */
    return 1;
}

} // extern "C"
