/* Field format edits for wires: rewriting field formats so dynamic-array entries take the shape their pins have now, and fitting a container's field to a wire that runs from or to it.
 *
 * A format is a run of pin definitions: a type letter with its element
 * count ("f12", "t20"), a run of scalars "s" with its length, or a special
 * type in angle brackets ("<F>", "<image>"). "<F>", "<I>" and "<C>" are the
 * dynamic arrays of floats, ints and bytes. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "icons/icon_operations.h"
#include "wires/wires.h"

namespace {

// Matches format strings against the pins a field already has and applies the result to the field.
// A format is walked entry by entry while an index k tracks which existing pin the entry stands
// for, so a scalar run must move k by its whole length. VyrModifyOrAddField finds or adds the
// field, rewrites the requested format against its pins and expands it. ModifyFieldForWire works
// without formats and redefines single pins from the wire's connection table. Rewritten formats
// are heap strings that the caller frees.
bool is_vector_letter(char c) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l == 'c' || l == 'i' || l == 'f';
}

/* "<x>" with x one of c, i, f in either case: the entry's letter, else 0. */
char dynamic_entry_letter(const char *p) {
    // The tests run left to right and stop at the terminator, so a format ending in "<" or "<f" is
    // not read past its end.
    if (p[0] == '<' && p[1] && is_vector_letter(p[1]) && p[2] == '>')
        return static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
    return 0;
}

// An index outside the field gives null, so callers may keep counting when a format describes more
// pins than the field has.
pin *pin_at(field *f, int k) { return f && k >= 0 && k < f->np ? f->p[k] : nullptr; }

const char *skip_digits(const char *p) {
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return p;
}

field *side_field(unitptr u, int is_output, int index) {
    if (!u || index < 0) return nullptr;
    if (is_output) return index < u->nout ? u->out[index] : nullptr;
    return index < u->ninp ? u->inp[index] : nullptr;
}

// A user type's name does not reach expand_field: "<image>" is expanded as "v0".
void expand_with(field *f, const char *format) {
    if (IsUserType(format))
        expand_field(f, "v0");
    else
        expand_field(f, format);
}

/* The element count a pin keeps when a wire defines it anew. */
int kept_count(int type, pin *p) {
    // Types c, i, f and x give 0 here, so define_pin is passed no element count from the other
    // pin.
    return type == 's' || type == 't' || type == 'v' || type == '<' ? dim_of_p(p) : 0;
}

} // namespace

extern "C" {

// Steps over one entry and adds its pins to *pin_count, which the caller must initialise. "s3"
// adds 3, while "s", "s0" and "f12" add 1 each. An unknown character or an unclosed "<" moves on
// by one character and adds nothing, so a loop over the format always ends.
const char *next_pindef_in_fmt(const char *position, int *pin_count) {
    if (!position || !*position) return nullptr;
    const char *p = position;
    int pins = 0;
    switch (*p) {
        case '<': {
            const char *end = std::strchr(p, '>');
            if (end) {
                p = end + 1;
                pins = 1;
            } else {
                ++p;
            }
            break;
        }
        case 's': {
            const int n = std::atoi(p + 1);
            p = skip_digits(p + 1);
            pins = n > 0 ? n : 1;
            break;
        }
        case 'c':
        case 'i':
        case 'f':
        case 't':
        case 'v':
        case 'x':
            p = skip_digits(p + 1);
            pins = 1;
            break;
        default:
            ++p;
            break;
    }
    if (pin_count) *pin_count += pins;
    return p;
}

int IsUserType(const char *format) {
    if (!format) return 0;
    const size_t n = std::strlen(format);
    if (n < 3) return 0;
    if (n == 3)
        return format[0] == '<' && format[2] == '>' && std::isalpha(static_cast<unsigned char>(format[1])) &&
                       std::strchr("CIF", format[1]) == nullptr
                   ? 1
                   : 0;
    return format[0] == '<' && format[n - 1] == '>' ? 1 : 0;
}

// With no field, each dynamic entry becomes an empty vector, "<F>" to "f0", and the rest is
// copied. With a field, "s3<F>" checks "<F>" against pin 3: if that is a plain float vector of 12
// elements, the result is "s3f12".
char *modified_fmt1(field *f, const char *format) {
    std::string out;
    const char *p = format ? format : "";
    if (!f) {
        while (*p) {
            if (const char letter = dynamic_entry_letter(p)) {
                out += letter;
                out += '0';
                p += 3;
            } else {
                out += *p++;
            }
        }
        return rux_strdup(out.c_str());
    }
    int k = 0;
    while (*p) {
        if (!std::strchr("sciftvx<", *p)) {
            rux_error("rux3: %d: illegal format char: '%c'\n", 2612, *p);
            ++p;
            continue;
        }
        if (*p == '<') {
            const char letter = dynamic_entry_letter(p);
            pin *q = pin_at(f, k);
            // The pin must have the same element type and not be dynamic itself; otherwise the
            // entry is copied as it stands.
            if (letter && q && t_of_p(q) == letter && !rux_is_dynarray_p(q, '*')) {
                out += letter;
                out += std::to_string(rux_dim_of_p(q));
                p += 3;
            } else {
                const char *end = std::strchr(p, '>');
                const char *after = end ? end + 1 : p + std::strlen(p);
                out.append(p, after);
                p = after;
            }
            ++k;
            continue;
        }
        const char type = *p;
        const char *digits = p + 1, *after = skip_digits(digits);
        out.append(p, after);
        if (type == 's') {
            const int n = std::atoi(digits);
            k += n > 0 ? n : 1;
        } else {
            ++k;
        }
        p = after;
    }
    return rux_strdup(out.c_str());
}

// The reverse check for outputs: a c, i or f entry whose existing pin is a dynamic array is
// replaced, count included, by "-". With pin 0 dynamic, "f12s2" becomes "-s2".
char *modified_fmt2(field *f, const char *format) {
    std::string out;
    const char *p = format ? format : "";
    int k = 0;
    while (*p) {
        int pins = 0;
        const char *next = next_pindef_in_fmt(p, &pins);
        pin *q = pin_at(f, k);
        if ((*p == 'c' || *p == 'i' || *p == 'f') && q && rux_is_dynarray_p(q, '*'))
            out += '-';
        else
            out.append(p, next);
        k += pins;
        p = next;
    }
    return rux_strdup(out.c_str());
}

// Returns 1 when the field has the format or was expanded, 0 without a unit, format or field. A
// negative index counts as 0.
int VyrModifyOrAddField(int index, const char *format, int is_output, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (!u || !format) return 0;
    if (index < 0) index = 0;
    const int count = is_output ? u->nout : u->ninp;
    // VyrAddField also fills the gap before index with empty fields: index 3 on a unit with one
    // input adds inputs 1, 2 and 3. Its failure shows up as the null field below.
    if (index >= count) VyrAddField(index, 0, is_output, icon);
    field *f = side_field(u, is_output, index);
    if (!f) return 0;
    char *current = fmt_of_f(f);
    const bool same = current && std::strcmp(current, format) == 0;
    std::free(current);
    // An equal format leaves before any expansion, so the existing pins stay untouched.
    if (same) return 1;
    if (is_output) {
        char *rewritten = modified_fmt2(f, format);
        expand_with(f, rewritten);
        std::free(rewritten);
        return 1;
    }
    pin *first = f->p ? f->p[0] : nullptr;
    const int t = first ? t_of_p(first) : 0;
    if ((t == 'c' || t == 'i' || t == 'f') && npins_of(f) == 0) {
        char *plain = modified_fmt1(nullptr, format);
        expand_field(f, plain);
        std::free(plain);
        return 1;
    }
    char *rewritten = modified_fmt1(f, format);
    expand_with(f, rewritten);
    std::free(rewritten);
    /* readers that viewed a vector's data as a dynamic array see it again */
    for (int k = 0; k < f->np; ++k) {
        pin *v = f->p[k];
        const int type = t_of_p(v);
        if (type != 'c' && type != 'i' && type != 'f') continue;
        // This has to follow the expansion, because each reader must be pointed at the vector pin
        // as it is now. Only readers whose element type equals the vector's are updated.
        for (pin *r = headr_of(v); r; r = succr_of(r))
            if (rux_is_dynarray_p(r, type)) {
                rux_set_dynarray_p(r, v);
                update_dynarray_rdrs(r);
            }
    }
    return 1;
}

// The table is indexed by destination pin k, with src[k] the source pin. An input field is
// redefined at the source index, an output field at k. For text, src[0] = 2 and a destination
// count of 20 make input pin 2 a "t" of 20.
int ModifyFieldForWire(unitptr wire, int index, int is_output, unitptr unit) {
    VyrWire_ *r = VyrWireRecord(wire);
    field *f = side_field(unit, is_output, index);
    if (!r || !f) return 0;
    field *source = nullptr, *destination = nullptr;
    getFieldsFromWireVarptr(&source, &destination, r);
    if (!source || !destination) return 0;
    VyrWireDef_ *def = r->def;
    int ok = 1;
    for (int k = 0; k < def->n; ++k) {
        // Wires into one destination field share the table, so entries owned by other wires and
        // unconnected ones (-1) are passed over.
        if (def->owner[k] != wire || def->src[k] < 0) continue;
        const int s = def->src[k];
        pin *sp = pin_at(source, s), *dp = pin_at(destination, k);
        if (!sp || !dp) {
            ok = 0;
            continue;
        }
        if (!is_output) {
            const int type = t_of_p(sp);
            // define_pin stands before "&& ok" so that it still runs after an earlier pin has
            // failed.
            ok = define_pin(type, kept_count(type, dp), f, s) && ok;
        } else {
            const int type = t_of_p(dp);
            ok = define_pin(type, kept_count(type, sp), f, k) && ok;
        }
    }
    // Read only after the loop, since define_pin may have changed the pins. A lone pin of 12
    // elements with the extension flag gives dim -12; three pins give 3.
    pin *single = f->np == 1 ? f->p[0] : nullptr;
    f->dim = single && (single->flags & PIN_HAS_EXTENSION) ? -dim_of_p(single) : f->np;
    return ok;
}

} // extern "C"
