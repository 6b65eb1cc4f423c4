/* Script printf and sprintf (kinds 207 and 208) with the vector directive, and prog_sprintf for package-call arguments.
 *
 * A format comes from the script, so it never reaches the C library whole:
 * each directive is parsed and rebuilt from its flags, width, precision and
 * conversion alone (length letters dropped), the text around it is copied as
 * data, and only conversions that take the one value at hand are formatted.
 * A "*" width or precision and the conversions "n" and "p" are refused like
 * any other improper conversion. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/exec_internal.h"

namespace {

using progexec::trunc_int;
using progexec::var_adr;
using progexec::var_dim;
using progexec::var_type;

// The lists serve both as type checks and as a bar: a conversion in neither list is never
// formatted as a number.
constexpr const char *kFloatConversions = "eEfFgG";
// "c" belongs here because the C library takes its argument as an int, like the other conversions
// in this list.
constexpr const char *kIntConversions = "diouxXc";
// The limit is counted in digits, so it also keeps the atoi() on the count after "v" well within
// int range.
constexpr size_t kMaxFieldDigits = 5; /* widths and precisions up to 99999 */

/* One directive of a format: where it starts and ends and its rebuilt form. */
struct Directive {
    size_t start = 0;      /* the "%"                                           */
    size_t end = 0;        /* just past the conversion character                */
    std::string flags;     /* from "+- #"                                       */
    std::string width;     /* decimal digits                                    */
    std::string precision; /* digits after the point                          */
    // Needed apart from the digits: "%.f" has an empty precision but means zero places, while "%f"
    // means the default of six.
    bool has_precision = false;
    // Parsing goes on after this is set, so end still lies past the whole directive and a caller
    // can copy its text unchanged.
    bool refused = false; /* "*" or an over-long field                         */
    bool vector = false;  /* "v" modifier                                      */
    // 0 means no line breaks; it stays 0 when no digits follow the "v".
    int per_line = 0;     /* count after "v"                                   */
    // 0 when the format ends before a conversion character.
    char conversion = 0;

    // The test for 0 matters because strchr() also finds the terminating zero, so a missing
    // conversion would otherwise count as a match.
    bool is_float() const { return conversion && std::strchr(kFloatConversions, conversion); }
    bool is_int() const { return conversion && std::strchr(kIntConversions, conversion); }
    /* The C directive for one value of the given conversion. */
    std::string rebuilt(char as) const {
        // For example "%-8.3lf" was parsed to flags "-", width "8" and precision "3", and comes
        // out as "%-8.3f". Without the length letter the argument has to be a plain int, double or
        // char pointer.
        std::string d = "%" + flags + width;
        if (has_precision) d += "." + precision;
        return d + as;
    }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the directive whose "%" is at index at, strictly left to right: flags, width, precision,
// length letters, vector modifier, conversion. "%-8.3v4d" gives flags "-", width "8", precision
// "3", per_line 4 and conversion "d". Nothing is reported here; callers judge the result.
Directive parse_directive(const std::string &f, size_t at) {
    Directive d;
    d.start = at;
    size_t j = at + 1;
    while (j < f.size() && std::strchr("+- #", f[j]) && f[j] != '\0') d.flags += f[j++];
    if (j < f.size() && f[j] == '*') d.refused = true, ++j;
    while (j < f.size() && is_digit(f[j])) d.width += f[j++];
    if (j < f.size() && f[j] == '.') {
        d.has_precision = true;
        ++j;
        if (j < f.size() && f[j] == '*') d.refused = true, ++j;
        // Only the digits up to a second point count, the rest is skipped: "%.2.5f" has precision
        // "2".
        bool first_run = true;
        while (j < f.size() && (is_digit(f[j]) || f[j] == '.')) {
            if (f[j] == '.')
                first_run = false;
            else if (first_run)
                d.precision += f[j];
            ++j;
        }
    }
    while (j < f.size() && std::strchr("hlLqjzt", f[j]) && f[j] != '\0') ++j;
    if (j < f.size() && f[j] == 'v') {
        d.vector = true;
        ++j;
        std::string count;
        while (j < f.size() && is_digit(f[j])) count += f[j++];
        if (count.size() > kMaxFieldDigits)
            d.refused = true;
        else if (!count.empty())
            d.per_line = std::atoi(count.c_str());
    }
    // Any character is accepted as the conversion, so callers must test it with is_float(),
    // is_int() or a comparison before formatting.
    if (j < f.size()) d.conversion = f[j++];
    d.end = j;
    if (d.width.size() > kMaxFieldDigits || d.precision.size() > kMaxFieldDigits) d.refused = true;
    return d;
}

// Formats in two passes, the first only measuring, so no fixed buffer limits a wide field. T must
// be the type the conversion expects after default promotion, since the compiler cannot check a
// directive built at run time.
template <typename T>
void append_formatted(std::string &out, const std::string &directive, T value) {
    const int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    // Covers both an encoding error (negative) and an empty result.
    if (n <= 0) return;
    std::string piece(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(piece.data(), piece.size(), directive.c_str(), value);
    // The explicit length keeps a zero byte, which "%c" yields for the value 0, as part of the
    // text.
    out.append(piece.data(), static_cast<size_t>(n));
}

/* One value by a checked directive: floats as doubles, integers truncated. */
void append_number(std::string &out, const Directive &d, double value) {
    // Whatever is not a float conversion takes the int path, so callers must have made sure that
    // the conversion is in one of the two lists.
    if (d.is_float())
        append_formatted(out, d.rebuilt(d.conversion), value);
    else
        append_formatted(out, d.rebuilt(d.conversion), static_cast<int>(trunc_int(value)));
}

enum class Elements { Bytes, Ints, Floats, Other };

// The byte flag is tested first and wins over the kind bits. A scalar counts as floats, so it can
// be handled like an array.
Elements elements_of(int type) {
    if ((type & VAR_BYTES) != 0) return Elements::Bytes;
    const int kind = type & VK_MASK;
    if (kind == VK_INT) return Elements::Ints;
    if (kind == VK_FLOAT || kind == VK_SCALAR) return Elements::Floats;
    return Elements::Other;
}

// The index counts elements, not words, hence the cast before indexing for bytes. Bytes are read
// unsigned and give 0 to 255. The caller keeps i within the array and adr non-null.
double element(const float *adr, Elements e, int i) {
    if (e == Elements::Bytes) return reinterpret_cast<const unsigned char *>(adr)[i];
    if (e == Elements::Ints) return progexec::word_int(adr + i);
    return adr[i];
}

/* Text of a float array: elements truncated to characters, up to the first
 * zero or at most limit characters. */
std::string text_of_floats(const float *adr, int limit) {
    std::string text;
    // A limit of zero or less gives an empty text without touching the array.
    for (int i = 0; i < limit; ++i) {
        const char c = static_cast<char>(trunc_int(adr[i]));
        if (c == '\0') break;
        text += c;
    }
    return text;
}

/* The rest of a format after its last argument: "%%" prints one "%", a lone
 * "%" prints "?". */
void append_trailing(std::string &out, const std::string &f, size_t from) {
    // "100%% done" becomes "100% done" and "50% off" becomes "50? off"; no directive is
    // interpreted here because no value is left for it.
    for (size_t i = from; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
        } else if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += '?';
        }
    }
}

/* One array argument: offset and variable index from the value stack. */
struct ArrayArg {
    int v = 0;
    int offset = 0;
};

// The offset lies in the lower slot and the variable index in the one above it.
ArrayArg array_arg(const float *slots) { return {trunc_int(slots[1]), trunc_int(slots[0])}; }

/* The offset after the shift, checked; an offset at the end is an empty rest. */
int checked_offset(const ArrayArg &a, int number, prog_instruction *at) {
    const int dim = var_dim(a.v);
    const int shifted = a.offset + (a.v >= 0 ? prog_current_index_shift(a.v) : 0);
    // With dim 10 a shifted offset of 10 is returned as it is and prints nothing, instead of being
    // clipped to 9 with a report.
    if (shifted == dim && dim > 0) return shifted;
    // Gets the unshifted offset, because the called function adds the index shift itself; passing
    // shifted would add it twice.
    return check_index_shift_for_array_arg(a.v, a.offset, number, dim, at);
}

/* Prints an array argument by a vector directive into out. */
void print_vector(std::string &out, const ArrayArg &a, int offset, const Directive &d,
                  const std::string &leading) {
    // Written before the null test, so the text in front of the directive appears even when there
    // is no data.
    out += leading;
    const float *adr = var_adr(a.v);
    const int dim = var_dim(a.v);
    const Elements e = elements_of(var_type(a.v));
    if (!adr) return;
    // i walks the array and k counts the printed elements, so line breaks are counted from the
    // offset and not from the start of the array. "%v3d" over 1 to 5 prints "1 2 3", a newline,
    // then "4 5".
    for (int i = offset, k = 0; i < dim; ++i, ++k) {
        if (k > 0) {
            if (d.per_line > 0 && k % d.per_line == 0)
                out += '\n';
            else if (d.width.empty())
                out += ' ';
        }
        append_number(out, d, element(adr, e, i));
    }
}

/* Prints an array argument under "%s" into out. */
void print_array_text(std::string &out, const ArrayArg &a, int offset, const Directive &d,
                      int number, prog_instruction *at) {
    // Expects offset to be below the dimension, which do_printf() tests before the call.
    const float *adr = var_adr(a.v);
    const int dim = var_dim(a.v);
    const Elements e = elements_of(var_type(a.v));
    std::string text;
    if (!adr) {
        text = "(null)";
    } else if (e == Elements::Bytes) {
        const char *bytes = reinterpret_cast<const char *>(adr) + offset;
        // The length is bounded by the rest of the array, so bytes without a terminating zero are
        // not read past their end.
        text.assign(bytes, strnlen(bytes, static_cast<size_t>(dim - offset)));
    } else if (e == Elements::Floats) {
        // The last element is kept out of the text: 5 floats from offset 0 give at most 4
        // characters.
        text = text_of_floats(adr + offset, dim - offset - 1);
    } else {
        RuntimeError(at, "printf(): wrong type for arg #%d (must by byte* or float*) \n", number);
        return;
    }
    // The text goes through the directive, so width and precision apply to it, also to "(null)".
    append_formatted(out, d.rebuilt('s'), text.c_str());
}

/* The format text of argument a, or a refusal report. */
bool format_text(std::string &format, const ArrayArg &a, bool sprintf_kind, prog_instruction *at) {
    const int dim = var_dim(a.v);
    const int number = sprintf_kind ? 2 : 1;
    // Has to be tested here, because check_index_shift_for_array_arg() returns 0 without a report
    // for an empty array.
    if (dim == 0) {
        RuntimeException(at, "badarg:array", "%s",
                         sprintf_kind ? "sprintf(): illegal second argument! (NULL)\n"
                                      : "printf(): illegal first argument! (NULL)\n");
        return false;
    }
    // Unlike checked_offset(), an offset equal to the dimension is clipped and reported here; the
    // limit below is then 0 and the format empty.
    const int offset = check_index_shift_for_array_arg(a.v, a.offset, number, dim, at);
    const float *adr = var_adr(a.v);
    const Elements e = elements_of(var_type(a.v));
    // The last element is reserved for the terminator: dim 6 and offset 2 leave 3 characters.
    const int limit = dim - offset - 1;
    if (e == Elements::Bytes) {
        const char *bytes = adr ? reinterpret_cast<const char *>(adr) + offset : "";
        // A null address gives an empty format and still counts as success.
        format.assign(bytes, adr ? strnlen(bytes, static_cast<size_t>(limit > 0 ? limit : 0)) : 0);
        return true;
    }
    if (e == Elements::Floats) {
        format = adr ? text_of_floats(adr + offset, limit) : "";
        return true;
    }
    RuntimeException(at, "badarg:array", "%s",
                     sprintf_kind ? "sprintf(): illegal arg #2! (must be char*, byte* or float*)\n"
                                  : "printf(): illegal arg #1! (must be char*, byte* or float*)\n");
    return false;
}

/* Stores text into the sprintf destination from offset; the characters stored. */
int store_text(const ArrayArg &a, int offset, const std::string &text) {
    float *adr = var_adr(a.v);
    // One element is set aside for the terminating zero. With dim 8 and offset 3 the room is 4, so
    // "abcdef" is stored as "abcd" in 3 to 6 with the zero in 7, and 4 is returned.
    const int room = var_dim(a.v) - offset - 1;
    if (!adr || room < 0) return 0;
    const int n = static_cast<int>(text.size()) < room ? static_cast<int>(text.size()) : room;
    if (elements_of(var_type(a.v)) == Elements::Bytes) {
        char *bytes = reinterpret_cast<char *>(adr) + offset;
        std::memcpy(bytes, text.data(), static_cast<size_t>(n));
        bytes[n] = '\0';
    } else {
        // A float destination holds one character per element; the cast to unsigned char keeps
        // codes above 127 positive.
        for (int i = 0; i < n; ++i)
            adr[offset + i] = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        adr[offset + n] = 0.0f;
    }
    return n;
}

// A "." in the signature is a float in one slot; any other code is an array, passed as offset and
// variable index.
int slots_of(char code) { return code == '.' ? 1 : 2; }

} // namespace

extern "C" {

// Adds the current index shift for v of 0 and up, then returns an offset inside the array. Outside
// values are reported and clipped: with dim 10, 12 becomes 9 and -1 becomes 0. For dim 0 the
// returned 0 is not a valid index, so callers must handle empty arrays themselves.
int check_index_shift_for_array_arg(int v, int offset, int number, int dim, prog_instruction *at) {
    if (v >= 0) offset += prog_current_index_shift(v);
    if (offset >= 0 && offset < dim) return offset;
    if (dim == 0) return 0;
    RuntimeException(
        at, "badop:index",
        "offset (%d) for arg #%d of (s)printf() not in legal range [0..%d]! (clipped)\n", offset,
        number, dim - 1);
    return offset < 0 ? 0 : dim - 1;
}

int zero_shift_and_warn(prog_instruction *at, const char *function, int number) {
    RuntimeException(
        at, "badarg:array",
        "function \"%s()\": negative index shift for array parameter #%d clipped to 0!\n",
        function ? function : "", number);
    return 0;
}

// Pops all arguments, then pairs each one after the format with the next directive and collects
// the text in out. Returns the character count, or -1 when the call is refused. A bad directive
// alone is not a refusal: its own text is output and the loop goes on.
int do_printf(prog_instruction *at, float **top) {
    const bool sprintf_kind = at->kind == OP_SPRINTF;
    const int n_args = static_cast<int>(at->a.i);
    const char *signature = static_cast<const char *>(at->b.p);
    int entries = 0;
    for (int i = 0; i < n_args && signature && signature[i]; ++i) entries += slots_of(signature[i]);
    // top points at the last used slot. Two arrays and one float take 2 + 2 + 1 = 5 slots, so base
    // is top - 4. The slots are read in place after the pop, so nothing may be pushed until the
    // arguments are used.
    const float *base = *top - entries + 1;
    *top -= entries;
    // Tested after the pop, so the stack is balanced on this path too; the loops below index the
    // signature up to n_args.
    if (!signature || static_cast<int>(std::strlen(signature)) < n_args) return -1;

    std::vector<const float *> slot(static_cast<size_t>(n_args));
    for (int i = 0, k = 0; i < n_args; k += slots_of(signature[i]), ++i)
        slot[static_cast<size_t>(i)] = base + k;

    int arg = 0;
    ArrayArg dest;
    int dest_offset = 0;
    if (sprintf_kind) {
        dest = array_arg(slot[0]);
        if (var_dim(dest.v) == 0) {
            RuntimeException(at, "badarg:array", "%s",
                             "sprintf(): illegal first argument! (NULL)\n");
            return -1;
        }
        // Must follow the test for an empty destination, for which 0 would come back as if it were
        // usable.
        dest_offset = check_index_shift_for_array_arg(dest.v, dest.offset, 1, var_dim(dest.v), at);
        if (elements_of(var_type(dest.v)) != Elements::Bytes &&
            elements_of(var_type(dest.v)) != Elements::Floats) {
            RuntimeException(
                at, "badarg:array", "%s",
                "sprintf(): illegal first argument! (must be byte*, char* or float*)\n");
            return -1;
        }
        arg = 1;
    }
    if (arg >= n_args) return -1;
    std::string format;
    if (!format_text(format, array_arg(slot[static_cast<size_t>(arg)]), sprintf_kind, at))
        return -1;

    std::string out;
    // Index of the first format character not yet handled.
    size_t pos = 0;
    bool refused = false;
    for (++arg; arg < n_args; ++arg) {
        const int number = arg + 1;
        const size_t percent = format.find('%', pos);
        if (percent == std::string::npos) {
            out.append(format, pos, std::string::npos);
            pos = format.size();
            RuntimeException(at, "badarg", "%s", "printf(): more args than format directives!\n");
            refused = true;
            break;
        }
        const Directive d = parse_directive(format, percent);
        const std::string leading = format.substr(pos, percent - pos);
        const std::string directive_text = format.substr(percent, d.end - percent);
        // The search starts behind the directive, so the trailing text holds no "%" and can be
        // copied as it is.
        size_t next = format.find('%', d.end);
        if (next == std::string::npos) next = format.size();
        const std::string trailing = format.substr(d.end, next - d.end);
        const char code = signature[arg];
        // Stands in for a missing conversion, so that no zero byte gets into the messages.
        const char shown = d.conversion ? d.conversion : '?';

        if (code == '.') {
            const double value = *slot[static_cast<size_t>(arg)];
            pos = next;
            if (d.vector) {
                RuntimeError(at, "vector format for float arg #%d\n", number);
                out += leading + directive_text + trailing;
            } else if (d.refused || !(d.is_float() || d.is_int())) {
                RuntimeError(at, "improper format char ('%c') for float arg #%d\n", shown, number);
                out += leading + directive_text + trailing;
            } else {
                out += leading;
                append_number(out, d, value);
                out += trailing;
            }
            continue;
        }
        const ArrayArg a = array_arg(slot[static_cast<size_t>(arg)]);
        // An array takes either "%s" or a vector directive with a number conversion; "%d" without
        // "v" is refused.
        const bool allowed =
            !d.refused && (d.vector ? d.is_float() || d.is_int() : d.conversion == 's');
        if (!allowed) {
            RuntimeError(at, "printf(): illegal format char ('%c') for array arg #%d (skipped)\n",
                         shown, number);
            out += leading + directive_text + trailing;
            pos = next;
            continue;
        }
        const int offset = checked_offset(a, number, at);
        if (d.vector) {
            print_vector(out, a, offset, d, leading);
            // Only the directive is used up here; the text behind it becomes the leading text of
            // the next turn or goes to append_trailing().
            pos = d.end;
        } else {
            out += leading;
            // False for an empty array and for an offset at the end; the surrounding text is still
            // printed.
            if (offset < var_dim(a.v)) print_array_text(out, a, offset, d, number, at);
            out += trailing;
            pos = next;
        }
    }
    if (!refused) append_trailing(out, format, pos);

    if (!sprintf_kind) {
        // Passed as data under "%s", so any "%" left in the text is not interpreted again.
        if (!out.empty()) rux_printf("%s", out.c_str());
        return refused ? -1 : static_cast<int>(out.size());
    }
    // A refused sprintf leaves the destination untouched, while a refused printf has already
    // printed its text.
    if (refused) return -1;
    // Storing comes last, so the destination may also be the format or an argument: all of them
    // have been read by now.
    return store_text(dest, dest_offset, out);
}

// Formats values[1] onward by the text in values[0]. A dims entry of 0 marks a single float, a
// positive one a float array used as text. out must have room for PROG_SPRINTF_MAX bytes.
void prog_sprintf(char *out, int count, int *dims, void **values) {
    if (!out) return;
    out[0] = '\0';
    if (count <= 0 || !values || !values[0]) return;
    const char *raw = static_cast<const char *>(values[0]);
    const size_t limit = dims && dims[0] > 0 ? static_cast<size_t>(dims[0]) : PROG_SPRINTF_MAX;
    // strnlen() ends the format at the first zero, so the strchr() scan below never meets a zero
    // byte, which it would take for a match.
    const std::string format(raw, strnlen(raw, limit));
    std::string text;
    int arg = 1;
    // Takes the next argument as a number. One that is missing, null or an array reads as 0.0 and
    // is still counted as used.
    auto scalar = [&](double *value) {
        const bool there = arg < count && dims && dims[arg] == 0 && values[arg];
        *value = there ? *static_cast<const float *>(values[arg]) : 0.0;
        ++arg;
    };
    size_t pos = 0;
    while (pos < format.size()) {
        const size_t percent = format.find('%', pos);
        if (percent == std::string::npos) {
            text.append(format, pos, std::string::npos);
            break;
        }
        text.append(format, pos, percent - pos);
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            text += '%';
            pos = percent + 2;
            continue;
        }
        size_t next = format.find('%', percent + 1);
        if (next == std::string::npos) next = format.size();
        // Finds the first conversion letter before the next "%", whatever stands between.
        size_t conv = percent + 1;
        while (conv < next && !std::strchr("eEfFgGdiouxXspn", format[conv])) ++conv;
        pos = next;
        if (conv >= next) continue; /* a piece without a conversion is dropped */
        /* the directive is rebuilt from what lies between "%" and the conversion */
        Directive d = parse_directive(format.substr(0, conv + 1), percent);
        d.conversion = format[conv];
        // The parser must stop at the same letter as the scan. For "%yd" it takes "y" as the
        // conversion and ends one character early, so "?" is printed and no argument is used.
        if (d.end != conv + 1) d.refused = true;
        const char c = d.conversion;
        if (d.refused) {
            text += '?';
        } else if (std::strchr(kFloatConversions, c)) {
            double value;
            scalar(&value);
            append_number(text, d, value);
        } else if (std::strchr("Xdioux", c)) {
            double value;
            scalar(&value);
            append_number(text, d, value);
        } else if (c == 's') {
            if (arg < count && dims && dims[arg] > 0 && values[arg]) {
                /* the count holds the terminating zero: count - 1 characters at most */
                char *s = str_from_float_vec(static_cast<const float *>(values[arg]), dims[arg]);
                if (s) append_formatted(text, d.rebuilt('s'), static_cast<const char *>(s));
                std::free(s);
                ++arg;
            } else {
                // The argument is not used up here, unlike in scalar(), so the next directive sees
                // it again.
                text += '?';
            }
        } else if (c == 'p') {
            // Neither "p" nor "n" takes an argument; "n" adds nothing to the text.
            text += "(nil)";
        }
        text.append(format, conv + 1, next - conv - 1);
    }
    // Leaves one byte for the terminator that the copy below includes.
    if (text.size() >= PROG_SPRINTF_MAX) text.resize(PROG_SPRINTF_MAX - 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
}

} // extern "C"

namespace {

// Runs both kinds, since do_printf() tells them apart by the instruction. One result slot replaces
// the arguments; a refused call pushes 0, and the instruction pointer moves on in that case too.
ProgKindResult printf_kind(prog_instruction **ip, float **sp, int) {
    // Has to be saved before do_printf() lowers the stack pointer.
    pfStack = *sp;
    const int r = do_printf(*ip, sp);
    ++*sp;
    **sp = static_cast<float>(r < 0 ? 0 : r);
    ++*ip;
    return r < 0 ? ProgKindResult::Exception : ProgKindResult::Next;
}

// The initializer runs during static initialization and enters the handler in the table; the value
// itself is not used.
[[maybe_unused]] const bool kInstalled = [] {
    gaKindHandler[OP_PRINTF] = printf_kind;
    gaKindHandler[OP_SPRINTF] = printf_kind;
    return true;
}();

} // namespace
