/* Field value display: the description of a field's pins and values as lines of text, shown as a popup next to the field's mark.
 *
 * Every element line of a description begins with a newline; long vectors
 * and texts are cut to their beginning and end. The texts are built in
 * strings sized by what they hold, so no value can write past them. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "icons/icons.h"
#include "circuit_windows/popups.h"

namespace {

constexpr int kPackedHead = 5, kPackedTail = 3; /* elements of a packed field */
constexpr int kPinHead = 5, kPinTail = 3;       /* pins of a field of single pins */
constexpr int kVectorHead = 3, kVectorTail = 2; /* elements of each vector pin */
constexpr int kTextHead = 30, kTextTail = 15;   /* characters of a text */
constexpr int kElementMax = 16;                 /* one formatted element */

std::string take(char *text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

/* The element type and count of a pin: of its dynamic array for one. */
char element_type(pin *p) {
    const int dyn = rux_is_dynarray_p(p, 0);
    return static_cast<char>(dyn ? dyn : t_of_p(p));
}

int element_count(pin *p) { return rux_is_dynarray_p(p, 0) ? rux_dim_of_dynarray_p(p) : dim_of_p(p); }

const void *element_data(pin *p) {
    if (rux_is_dynarray_p(p, 0)) {
        const auto *a = static_cast<const dynarray_t *>(get_adr(p));
        return a ? a->data : nullptr;
    }
    return get_adr(p);
}

std::string element_line(pin *p, int i) {
    int stride = 0;
    const char *format = format_and_stride(element_type(p), &stride);
    char buffer[kElementMax] = "";
    format_element(buffer, format, p, i);
    return std::string("\n") + buffer;
}

/* One pin of a field of single pins, as its line(s). */
std::string pin_lines(pin *p) {
    const char type = static_cast<char>(t_of_p(p));
    if (type == 't') {
        const char *text = static_cast<const char *>(get_adr(p));
        return text ? take(format_string(text, kTextHead, kTextTail, '"')) : "\n(NULL)";
    }
    if (is_numeric_type(element_type(p))) return take(format_vector(p, kVectorHead, kVectorTail));
    const char *description = rux_description_of_typed_pin(p);
    if (description && *description) return std::string("\n") + description;
    const char *name = rux_typename_of(p);
    return std::string("\n<") + (name ? name : "") + ">";
}

std::string describe_packed(const std::string &header, pin *p) {
    const int dyn = rux_is_dynarray_p(p, 0);
    const char type = element_type(p);
    const int count = element_count(p);
    const char *prefix = dyn ? "dyn " : "";
    char line[128];
    if (type == 't' && !dyn) {
        const char *text = static_cast<const char *>(get_adr(p));
        std::snprintf(line, sizeof line, "string[%d]:", text ? static_cast<int>(std::strlen(text)) : 0);
        return header + line + (text ? take(format_string(text, kTextHead, kTextTail, '"')) : "\n(NULL)");
    }
    if (!is_numeric_type(type)) {
        const char *name = rux_typename_of(p);
        const char *description = rux_description_of_typed_pin(p);
        std::snprintf(line, sizeof line, " <%.100s>\n", name ? name : "");
        return header + line + (description ? description : "");
    }
    if ((type == 'f' || type == 's') && count == 1) {
        const float *value = static_cast<const float *>(element_data(p));
        std::snprintf(line, sizeof line, "%g", value ? static_cast<double>(*value) : 0.0);
        return header + line;
    }
    const char *kind = type == 'f' || type == 's' ? "%sfloat[%d]:"
                       : type == 'i'              ? "%sint[%d]:"
                       : type == 'c'              ? "%sbyte[%d]:"
                                                  : "%s vector[%d]:";
    std::snprintf(line, sizeof line, kind, prefix, count);
    std::string text = header + line;
    const bool cut = count > kPackedHead + kPackedTail;
    for (int i = 0; i < (cut ? kPackedHead : count); ++i) text += element_line(p, i);
    if (cut) {
        text += "\n  ... ";
        for (int i = count - kPackedTail; i < count; ++i) text += element_line(p, i);
    }
    return text;
}

std::string describe_pins(const std::string &header, field *f) {
    const int n = f->np;
    std::string text = header;
    char line[64];
    if (!has_only_scalar_pins(f)) {
        char *format = fmt_of_f(f);
        std::string shown = take(format_string(format ? format : "", kTextHead, kTextTail, 0));
        std::free(format);
        text += shown.substr(1);
    } else if (n == 1) {
        std::snprintf(line, sizeof line, " %g", static_cast<double>(*static_cast<float *>(get_adr(f->p[0]))));
        return text + line;
    } else if (n > kPinHead + kPinTail) {
        std::snprintf(line, sizeof line, "%d scalars:", n);
        text += line;
    }
    const bool cut = n > kPinHead + kPinTail;
    for (int i = 0; i < (cut ? kPinHead : n); ++i) text += pin_lines(f->p[i]);
    if (cut) {
        text += "\n ... ";
        for (int i = n - kPinTail; i < n; ++i) text += pin_lines(f->p[i]);
    }
    return text;
}

} // namespace

extern "C" {

int is_numeric_type(char type) { return type == 's' || type == 'f' || type == 'i' || type == 'c' ? 1 : 0; }

const char *format_and_stride(char type, int *stride) {
    static char format[8] = "% .4g ";
    int s = 0;
    if (type == 'i' || type == 'c') {
        std::strcpy(format, "% d ");
        s = 4;
    } else if (type == 'f' || type == 's') {
        std::strcpy(format, "% .4g ");
        s = 6;
    }
    if (stride) *stride = s;
    return format;
}

void format_element(char *buffer, const char *format, pin *p, int i) {
    if (!buffer || !format || !p || i < 0 || i >= element_count(p)) return;
    const void *data = element_data(p);
    if (!data) return;
    switch (element_type(p)) {
        case 'f':
        case 's':
            std::snprintf(buffer, kElementMax, format, static_cast<double>(static_cast<const float *>(data)[i]));
            break;
        case 'i': std::snprintf(buffer, kElementMax, format, static_cast<const int *>(data)[i]); break;
        case 'c': std::snprintf(buffer, kElementMax, format, static_cast<const signed char *>(data)[i]); break;
        default: break;
    }
}

char *format_string(const char *text, int head, int tail, char quote) {
    const std::string s = text ? text : "";
    const std::string q = quote ? std::string(1, quote) : "";
    auto escaped = [](const std::string &part) {
        std::string out;
        for (char c : part) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    };
    if (head < 0) head = 0;
    if (tail < 0) tail = 0;
    std::string out = "\n" + q;
    const size_t limit = static_cast<size_t>(head) + static_cast<size_t>(tail);
    if (s.size() > limit)
        out += escaped(s.substr(0, head)) + q + " .. " + q + escaped(s.substr(s.size() - tail));
    else
        out += escaped(s);
    return rux_strdup((out + q).c_str());
}

char *format_vector(pin *p, int head, int tail) {
    std::string out = "\n";
    const int count = p ? element_count(p) : 0;
    int stride = 0;
    const char *format = format_and_stride(p ? element_type(p) : 0, &stride);
    auto element = [&](int i) {
        char buffer[kElementMax] = "";
        format_element(buffer, format, p, i);
        out += buffer;
    };
    if (count <= head + tail) {
        for (int i = 0; i < count; ++i) element(i);
    } else {
        for (int i = 0; i < head; ++i) element(i);
        out += " .. ";
        for (int i = count - tail; i < count; ++i) element(i);
    }
    return rux_strdup(out.c_str());
}

char *vyr_describe_field(int index, int is_output, int *width, int *lines, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    field *f = nullptr;
    if (u && index >= 0 && index < (is_output ? u->nout : u->ninp))
        f = is_output ? u->out[index] : u->inp[index];
    char header[32];
    std::snprintf(header, sizeof header, "%s_%d: ", is_output ? "out" : "inp", index);
    std::string text = header;
    if (f && f->np > 0) {
        const bool packed = is_packed(f) > 0 || (f->np == 1 && t_of_p(f->p[0]) != 's');
        text = packed ? describe_packed(header, f->p[0]) : describe_pins(header, f);
    }
    int longest = 0, count = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            ++count;
            if (static_cast<int>(end - start) > longest) longest = static_cast<int>(end - start);
        }
        start = end + 1;
    }
    if (width) *width = longest;
    if (lines) *lines = count;
    return rux_strdup(text.c_str());
}

void VyrDisplayFieldInfo(const char *text, int x, int y, int button, field *f, unitptr icon) {
    std::strcpy(gacPopupMenuDelim, "\n");
    VyrSetPopupHotspot(f && is_out_f(f) > 0 ? 0 : 1);
    VyrSetPopupFeedback(0);
    VyrSetReparsePopup(0);
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    std::free(VyrPopup(text, x, y, button, circuit.width, circuit.height, VyrUnitOfIcon(icon)));
    VyrSetPopupFeedback(1);
    VyrSetReparsePopup(1);
    VyrSetPopupHotspot(3);
    std::strcpy(gacPopupMenuDelim, ",");
}

void VyrDisplayFieldValues(int x, int y, int button, field *f, unitptr icon) {
    unitptr u = f ? f->u : nullptr;
    if (!u) return;
    const int is_output = is_out_f(f) > 0 ? 1 : 0;
    const int count = is_output ? u->nout : u->ninp;
    field **fields = is_output ? u->out : u->inp;
    int index = 0;
    while (index < count && fields[index] != f) ++index;
    if (index == count) return;
    char *text = vyr_describe_field(index, is_output, nullptr, nullptr, icon);
    VyrSetPopupSeparator();
    VyrDisplayFieldInfo(text, x, y, button, f, icon);
    std::free(text);
}

} // extern "C"
