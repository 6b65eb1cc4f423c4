/* Printers that describe units, queues and pins for tracing, the debugger
 * and the editor, and the argument check of join calls. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "rux_kernel.h"
#include "unit_records.h"

namespace {

using rux::trace_printf;

/* The one place where describe and trace text leaves the library: through
 * the shared line buffer, a long text in pieces so nothing is cut. */
void put_text(const std::string &text) {
    // Each piece holds at most RUX_LINE_LEN - 1 characters, which leaves room in RUX_LINE for the
    // terminator copied with it. A text one character longer than that goes out as two pieces, the
    // second of a single character; an empty text never reaches printline.
    for (size_t at = 0; at < text.size(); at += RUX_LINE_LEN - 1) {
        const std::string piece = text.substr(at, RUX_LINE_LEN - 1);
        std::memcpy(RUX_LINE, piece.c_str(), piece.size() + 1);
        printline();
    }
}

const char *side_of(pin *p) { return is_out_p(p) == 1 ? "out" : "inp"; }

bool is_scalar(pin *p) { return t_of_p(p) == 's'; }

// Reads the data as a float, so callers test is_scalar first. A pin with no data address shows as
// 0.0, and only the printed src pointer tells it from a real zero.
float value_of(pin *p) { return p->adr != nullptr ? *static_cast<float *>(p->adr) : 0.0f; }

// The magnitude of level sets the detail: 0 or 1 gives the count line, 2 adds a line per field, 3
// or more adds each pin. The sign is ignored here, since describe_unit uses it to ask for
// subunits, so -2 prints the same as 2.
void describe_fields(field **fields, int count, int level, const char *kind) {
    if (count == 0) {
        trace_printf("   no %ss\n", kind);
        return;
    }
    trace_printf("   %d %s fields:\n", count, kind);
    if ((level < 0 ? -level : level) <= 1) return;
    for (int k = 0; k < count; ++k) {
        field *f = fields[k];
        // A negative dim marks a packed field and its magnitude is the element count: dim -5
        // prints "1 pin of 5 els".
        if (f->dim < 0)
            trace_printf("      field %3d: packed, 1 pin of %d els\n", k, -f->dim);
        else
            trace_printf("      field %3d: %d pins\n", k, f->np);
        if ((level < 0 ? -level : level) > 2)
            for (int j = 0; j < f->np; ++j) describe_pin(f->p[j]);
    }
}

} // namespace

namespace rux {

// Formats twice, first to measure and then into a string of exactly that size, so no length limit
// applies before put_text splits the result.
void trace_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    // The measuring pass uses up ap, so the second pass needs a copy taken beforehand.
    va_copy(again, ap);
    const int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n >= 0) {
        // The extra byte is for the terminator vsnprintf writes; the resize below drops it again,
        // so it is not part of the text. For "abc", n is 3 and the buffer 4.
        std::string text(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
        put_text(text);
    }
    va_end(again);
}

} // namespace rux

extern "C" {

// The result lives in one buffer per thread and lasts until the next call on that thread. Copy it
// before asking for another pin, and do not use two calls in one argument list.
char *pcTranslatePinTypeChar(pin *p) {
    static thread_local char text[200];
    const int t = t_of_p(p);
    const int n = dim_of_p(p);
    // Tested before the dimension, so a scalar is never reported as "untyped".
    if (p != nullptr && t == 's') {
        snprintf(text, sizeof text, "single float");
    } else if (p == nullptr || n == 0) {
        snprintf(text, sizeof text, "%s", p == nullptr ? "<unknown>" : "untyped");
    } else if (t == 'c') {
        snprintf(text, sizeof text, " char[%d]", n);
    } else if (t == 'i') {
        snprintf(text, sizeof text, "  int[%d]", n);
    } else if (t == 'f') {
        snprintf(text, sizeof text, "float[%d]", n);
    } else if (t == 't') {
        snprintf(text, sizeof text, "string[*]");
    } else if (t == '<' && rux::ext_of(p)->td != nullptr && rux::ext_of(p)->td->name != nullptr) {
        snprintf(text, sizeof text, "<%s>[%d]", rux::ext_of(p)->td->name, n);
    } else {
        snprintf(text, sizeof text, "<unknown>");
    }
    return text;
}

void describe_pin(pin *p) {
    if (p == nullptr) return;
    const int fi = id_of_f(f_of_p(p));
    const int pi = id_of_p(p);
    const std::string type = pcTranslatePinTypeChar(p);
    if (p->rdr != nullptr) {
        if (is_scalar(p))
            trace_printf("         %s[%d][%d] = %12.6f (%p %s, src %p) read by:\n", side_of(p), fi,
                         pi, static_cast<double>(value_of(p)), static_cast<void *>(p), type.c_str(),
                         p->adr);
        else
            trace_printf("         %s[%d][%d]          (%p %s, src %p) read by:\n", side_of(p), fi,
                         pi, static_cast<void *>(p), type.c_str(), p->adr);
        // Readers form a chain that starts at rdr and continues through succr_of; a null link ends
        // it.
        for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) {
            unitptr ru = u_of_p(r);
            trace_printf("            %s[%d][%d] (%p %s, src %p) of unit %s\n", side_of(r),
                         id_of_f(f_of_p(r)), id_of_p(r), static_cast<void *>(r),
                         pcTranslatePinTypeChar(r), r->adr, ru != nullptr ? ru->name : "");
        }
    } else if (is_scalar(p)) {
        trace_printf("         %s[%d][%d] = %12.6f  (%p %s, src %p) : no readers\n", side_of(p), fi,
                     pi, static_cast<double>(value_of(p)), static_cast<void *>(p), type.c_str(),
                     p->adr);
    } else {
        trace_printf("         %s[%d][%d]           (%p %s, src %p) : no readers\n", side_of(p), fi,
                     pi, static_cast<void *>(p), type.c_str(), p->adr);
    }
}

void print_pin(pin *p) {
    if (p == nullptr) return;
    trace_printf("\npin %p: ------------------------\n", static_cast<void *>(f_of_p(p)));
    // VPIN is a marker compared by address: it stands for a C variable as the source, so it must
    // be ruled out before w is treated as a real writer pin.
    pin *w = w_of(p);
    if (w == nullptr)
        trace_printf("no writer, src=%p\n", p->adr);
    else if (w == &VPIN)
        trace_printf("bound to C-variable at %p\n", p->adr);
    else
        trace_printf("writer: pin %p source: %p\n", static_cast<void *>(f_of_p(w)), p->adr);
    if (p->rdr == nullptr) {
        trace_printf("no readers\n");
        return;
    }
    trace_printf("readers:\n");
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r))
        trace_printf("%p ", static_cast<void *>(f_of_p(r)));
    trace_printf("\n");
}

// Returns -1 without printing when u is null or its self pointer does not lead back to it,
// otherwise 1.
int describe_unit(unitptr u, int level) {
    if (u == nullptr || u->self != u) return -1;
    trace_printf("\nunit %s (operands: %d type: %s):\n", u->name, u->nops,
                 is_container_unit(u) ? "container" : "primitive");
    describe_fields(u->inp, u->ninp, level, "input");
    describe_fields(u->out, u->nout, level, "output");
    if (u->nops != 0) trace_printf("%d operands\n", u->nops);
    // A negative level is passed on unchanged, so the whole tree below u is printed depth first.
    // The result of each call is ignored: a subunit that fails the self test leaves just its
    // banner, and the walk goes on.
    if (level < 0)
        for (unitptr s = u->first; s != nullptr; s = s->succ) {
            trace_printf("\n");
            trace_printf("******* subunit %s of unit %s *******\n", s->name, u->name);
            describe_unit(s, level);
        }
    return 1;
}

// Lists direct subunits only, in succ order, without descending into them.
void describe_queue(unitptr u) {
    if (u == nullptr) return;
    if (u->first == nullptr) {
        trace_printf("   queue of unit %s: empty\n", u->name);
        return;
    }
    trace_printf("   queue of unit %s: \n", u->name);
    for (unitptr s = u->first; s != nullptr; s = s->succ) trace_printf("      unit %s\n", s->name);
}

// The argument parameter is 1 or 2, for the first or second unit of the join. Counting join's
// parameters from one, fields are 3 and 4 and pins 5 and 6, hence the offsets: argument 2 with a
// bad pin reports 6.
int joinerrarg(unitptr u, fielddesc fd, int pin_index, int argument) {
    if (legalfield(u, fd) != 1) {
        trace_printf("Error in line #%d (argument %d of routine join(.) out of range)\n",
                     ERROR_LINE, argument + 2);
        return -1;
    }
    // Reached only once the field is known to be legal, so a call reports at most one fault, the
    // field's before the pin's.
    if (legalpin(u, fd, pin_index) != 1) {
        trace_printf("Error in line #%d (argument %d of routine join(.) out of range)\n",
                     ERROR_LINE, argument + 4);
        return -1;
    }
    return 1;
}

} // extern "C"
