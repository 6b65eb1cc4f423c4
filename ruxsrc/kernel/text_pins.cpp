/* Text pins: copies, appends and formatted output into the text buffers of pins, kept in step with their readers.
 *
 * The buffer of a text pin belongs to the pin at the end of its writer
 * chain (the owner); the owner's element count is the capacity and all its
 * text readers share the buffer. A write computes the new text apart from
 * the buffer, grows the buffer when the 20-character rule asks for more than
 * the recorded capacity, and passes a moved buffer or a changed capacity
 * down the whole tree of readers, so no reader keeps a freed address. A
 * buffer is always at least one byte longer than the capacity recorded for
 * it by this module. */
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "growable_text.h"
#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_records.h"

namespace {

using rux::ext_of;

/* The pin that owns a text pin's buffer: the end of its writer chain. */
pin *text_owner(pin *p) {
    pin *cur = p;
    for (pin *w = w_of(cur); w != nullptr && w != &VPIN; w = w_of(cur)) cur = w;
    return cur;
}

/* Records a buffer and capacity on the owner when either changed and
 * passes them down to all its text readers. */
void publish(pin *owner, char *buffer, int capacity) {
    if (owner->adr == buffer && ext_of(owner)->n == capacity) return;
    update_rdrs(owner, buffer, capacity, "t");
}

/* The owner of a text pin, or null after the wrong-type report. */
pin *writable_owner(pin *p, const char *routine) {
    if (p == nullptr) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    pin *owner = text_owner(p);
    if (t_of_p(p) != 't' || t_of_p(owner) != 't') {
        error_msg(1, routine, 0, "trying to write text into non-text pin!");
        return nullptr;
    }
    return owner;
}

/* The capacity of a text of the given length, or -1 past the int range. */
int capacity_for(size_t length) {
    const size_t cap = rux::text_capacity(length);
    return cap >= static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int>(cap);
}

/* Makes the owner's buffer hold a text of length characters; the buffer,
 * or null when it cannot be had (the old one is then kept). */
char *reserve(pin *owner, size_t length) {
    const int cap = capacity_for(length);
    if (cap < 0) return nullptr;
    auto *buffer = static_cast<char *>(owner->adr);
    if (buffer == nullptr || cap > ext_of(owner)->n) {
        const bool fresh = buffer == nullptr;
        buffer = static_cast<char *>(realloc(buffer, static_cast<size_t>(cap) + 1));
        if (buffer == nullptr) return nullptr;
        if (fresh) buffer[0] = '\0';
        buffer[cap] = '\0';
    }
    return buffer;
}

/* Stores len characters of text as the pin's text. */
char *store(pin *owner, const char *text, size_t len) {
    char *buffer = reserve(owner, len);
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
    publish(owner, buffer, capacity_for(len));
    return buffer;
}

using TextOp = char *(*)(char *text, const char *source, int n);

char *copy_op(char *text, const char *source, int) { return RuxStrCpy(text, source); }
char *append_op(char *text, const char *source, int) { return RuxStrCat(text, source); }

/* Applies a growable-text operation to the text of a pin. */
char *pin_text_op(pin *p, const char *text, int n, TextOp op, const char *routine) {
    pin *owner = writable_owner(p, routine);
    if (owner == nullptr) return nullptr;
    const char *old = owner->adr != nullptr ? static_cast<const char *>(owner->adr) : "";
    char *work = RuxStrCpy(nullptr, old);
    if (work == nullptr) return nullptr;
    char *result = op(work, text, n);
    if (result == nullptr) {
        free(work);
        return nullptr;
    }
    char *buffer = store(owner, result, strlen(result));
    free(result);
    return buffer;
}

/* Pin j of field i of one side of a unit, or null after message 2. */
pin *unit_text_pin(unitptr u, int i, int j, int direction, const char *routine) {
    if (is_not_unit(u)) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    field *f = rux::field_of(u, i, direction);
    if (f == nullptr || j < 0 || j >= f->np) {
        error_msg(2, routine, 2, nullptr);
        return nullptr;
    }
    return f->p[j];
}

char *unit_text_op(unitptr u, int i, int j, int direction, const char *text, int n, TextOp op,
                   const char *routine) {
    pin *p = unit_text_pin(u, i, j, direction, routine);
    return p != nullptr ? pin_text_op(p, text, n, op, routine) : nullptr;
}

char *out_vprintf(unitptr u, int i, int j, const char *format, va_list ap, const char *routine) {
    pin *p = unit_text_pin(u, i, j, 1, routine);
    if (p == nullptr || format == nullptr) return nullptr;
    /* Formatted apart from the pin, measured first, so the buffer always
     * holds the whole result; a malformed format gives null. */
    char *text = RuxVSprintf(nullptr, format, ap);
    if (text == nullptr) return nullptr;
    char *buffer = pin_text_op(p, text, 0, copy_op, routine);
    free(text);
    return buffer;
}

} // namespace

extern "C" {

char *RuxPinStrCpy(pin *p, const char *text) {
    return pin_text_op(p, text, 0, copy_op, "RuxPinStrCpy");
}
char *RuxPinStrCpy1(pin *p, const char *text, int n) {
    return pin_text_op(p, text, n, RuxStrCpy1, "RuxPinStrCpy1");
}
char *RuxPinStrCat(pin *p, const char *text) {
    return pin_text_op(p, text, 0, append_op, "RuxPinStrCat");
}
char *RuxPinStrCat1(pin *p, const char *text, int n) {
    return pin_text_op(p, text, n, RuxStrCat1, "RuxPinStrCat1");
}

char *RuxInpStrCpy(unitptr u, int i, int j, const char *text) {
    return unit_text_op(u, i, j, 0, text, 0, copy_op, "RuxInpStrCpy");
}
char *RuxInpStrCpy1(unitptr u, int i, int j, const char *text, int n) {
    return unit_text_op(u, i, j, 0, text, n, RuxStrCpy1, "RuxInpStrCpy1");
}
char *RuxInpStrCat(unitptr u, int i, int j, const char *text) {
    return unit_text_op(u, i, j, 0, text, 0, append_op, "RuxInpStrCat");
}
char *RuxInpStrCat1(unitptr u, int i, int j, const char *text, int n) {
    return unit_text_op(u, i, j, 0, text, n, RuxStrCat1, "RuxInpStrCat1");
}
char *RuxOutStrCpy(unitptr u, int i, int j, const char *text) {
    return unit_text_op(u, i, j, 1, text, 0, copy_op, "RuxOutStrCpy");
}
char *RuxOutStrCpy1(unitptr u, int i, int j, const char *text, int n) {
    return unit_text_op(u, i, j, 1, text, n, RuxStrCpy1, "RuxOutStrCpy1");
}
char *RuxOutStrCat(unitptr u, int i, int j, const char *text) {
    return unit_text_op(u, i, j, 1, text, 0, append_op, "RuxOutStrCat");
}
char *RuxOutStrCat1(unitptr u, int i, int j, const char *text, int n) {
    return unit_text_op(u, i, j, 1, text, n, RuxStrCat1, "RuxOutStrCat1");
}

char *RuxPinStrRealloc(pin *p, int length) {
    pin *owner = writable_owner(p, "RuxPinStrRealloc");
    if (owner == nullptr) return nullptr;
    if (length < 0) {
        error_msg(2, "RuxPinStrRealloc", 2, nullptr);
        return nullptr;
    }
    const int cap = capacity_for(static_cast<size_t>(length));
    char *buffer = reserve(owner, static_cast<size_t>(length));
    if (buffer == nullptr) return nullptr;
    if (cap > ext_of(owner)->n || buffer != owner->adr) publish(owner, buffer, cap);
    return buffer;
}

char *RuxPinStrReassign(pin *p, int capacity, char *buffer) {
    pin *owner = writable_owner(p, "RuxPinStrReassign");
    if (owner == nullptr) return nullptr;
    if (capacity < 0) {
        error_msg(2, "RuxPinStrReassign", 2, nullptr);
        return nullptr;
    }
    if (owner->adr != buffer && owner->link != &VPIN) rux::free_part(owner->adr);
    publish(owner, buffer, capacity);
    return buffer;
}

char *RuxOutVPrintf(unitptr u, int i, int j, const char *format, va_list ap) {
    return out_vprintf(u, i, j, format, ap, "RuxOutVPrintf");
}

char *RuxOutPrintf(unitptr u, int i, int j, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    char *result = out_vprintf(u, i, j, format, ap, "RuxOutPrintf");
    va_end(ap);
    return result;
}

} // extern "C"
