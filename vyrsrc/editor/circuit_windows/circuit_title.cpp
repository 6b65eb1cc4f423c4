/* Titles of the editor windows: the circuit window's title with its path of containers, and the description of a field shown while the pointer rests on it; and the expose handler of the editor windows. */
#include "circuit_windows/window_placement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "icons/icons.h"
#include "program/main_loop.h"

namespace {

constexpr int kMaxChain = 99;    /* containers named in the title            */
constexpr size_t kTitleTail = 200; /* kept from the end of a title cut to fit */

std::string format_g(double v) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", v);
    return text;
}

/* The label as the title shows it: at most 19 characters, no "|". */
std::string title_label(const VyrIcon_ *r) {
    std::string label = r && r->label ? std::string(r->label).substr(0, 19) : "";
    label.erase(std::remove(label.begin(), label.end(), '|'), label.end());
    return label;
}

void length_limited(std::string &text, const std::string &addition, int limit) {
    const long t = static_cast<long>(text.size()), a = static_cast<long>(addition.size());
    if (t + a + 1 <= limit) {
        text += addition;
        return;
    }
    const long excess = t + a - (limit - 1);
    if (excess >= a - 2) return;
    const long keep = a - excess;
    const auto k1 = static_cast<size_t>(static_cast<double>(keep) * 0.7);
    const auto k2 = static_cast<size_t>(static_cast<double>(keep) * 0.3);
    text += addition.substr(0, k1);
    text.resize(std::min(text.size(), k1));
    text += "..";
    text += addition.substr(addition.size() - k2);
}

int field_index(field *f) {
    unitptr u = f->u;
    if (!u) return 0;
    const bool out = is_out_f(f) == 1;
    field **fields = out ? u->out : u->inp;
    const int n = out ? u->nout : u->ninp;
    for (int i = 0; i < n; ++i)
        if (fields[i] == f) return i;
    return 0;
}

dynarray_t *dynamic_array(pin *p) {
    return p && t_of_p(p) == '<' && rux_is_dynarray_p(p, 0)
               ? static_cast<dynarray_t *>(get_adr(p))
               : nullptr;
}

} // namespace

namespace vyr {

std::string circuit_window_title(unitptr icon) {
    char head[64];
    std::string title;
    const int n = VyrGetCurrentCircuit();
    const char *name = VyrGetCircuitName();
    if (giDisplayIconTypes) {
        const char *path = VyrGetCircuitPath();
        std::snprintf(head, sizeof head, *path ? "VYR #%d " : "VYR#%d ", n);
        title = std::string(head) + path + (*path ? "/" : "") + name;
    } else {
        std::snprintf(head, sizeof head, "VYR #%d ", n);
        title = std::string(head) + name + " :";
        std::vector<unitptr> chain;
        for (unitptr i = icon; isIconUnit(i) && i->host != guIconRoot &&
                               static_cast<int>(chain.size()) < kMaxChain;
             i = i->host)
            chain.push_back(i);
        for (size_t k = chain.size(); k-- > 0;) {
            const VyrIcon_ *r = VyrIconRecord(chain[k]);
            title += (k + 1 == chain.size() ? " " : ".") + title_label(r) + "[" +
                     std::to_string(r ? r->serial : 0) + "]";
        }
        const VyrIcon_ *r = VyrIconRecord(icon);
        if (r && r->use_window) {
            const int v = num_input_entries_of(r->use_window) - 2;
            if (v == 0)
                title += " - empty definition window";
            else if (v == 1)
                title += " - 1 var @0 defined";
            else
                title += " - " + std::to_string(v) + " vars @0.." + std::to_string(v - 1) +
                         " defined";
        }
    }
    title += " [" + std::to_string(giPrefSteps) + (giPrefAdapt ? "+a" : "") + "]";
    return title;
}

std::string field_description(field *f) {
    if (!f || f->np <= 0 || !f->p) return "";
    pin *first = f->p[0];
    const int type = t_of_p(first);
    const bool packed = is_packed(f) == 1 && type != 't' && type != '<' && type != 'v';
    dynarray_t *array = f->np == 1 ? dynamic_array(first) : nullptr;
    const bool dynamic = array != nullptr;
    const int n = dynamic ? (array->ndims > 0 && array->dims ? array->dims[0] : 0) : dim_of(f);
    const bool out = is_out_f(f) == 1;
    const int index = field_index(f);
    char head[128];
    if (dynamic)
        std::snprintf(head, sizeof head, "%sput field %d, %d els:", out ? "Out" : "In", index, n);
    else
        std::snprintf(head, sizeof head, "%s %sput field %d, %d %s.", packed ? "packed" : "",
                      out ? "Out" : "In", index, packed ? dim_of_p(first) : f->np,
                      packed ? "els:" : "pins");
    std::string text = head;
    if (getFieldColor(f) == 7) {
        char *format = fmt_of_f(f);
        text += "Types: ";
        length_limited(text, format ? format : "", VYR_FIELD_TITLE_LIMIT);
        std::free(format);
    } else if (packed || dynamic || has_only_scalar_pins(f) == 1) {
        const int element = dynamic ? rux_is_dynarray_p(first, 0) : 0;
        const int pin_type = dynamic ? '<' : type;
        const int shown = std::min(4, n);
        for (int i = 0; i < shown; ++i) text += format_g(fPinVal(f, i, pin_type, element));
        if (n > 6) text += " ...";
        for (int i = std::max(n - 2, shown); i < n; ++i)
            text += format_g(fPinVal(f, i, pin_type, element));
        if (dynamic) text += " [dynamic]";
    } else if (f->np == 1 && type == 't') {
        const char *value = static_cast<const char *>(get_adr(first));
        const std::string s = value ? value : "";
        if (s.size() < 32)
            text += " Value: \"" + s + "\"";
        else
            text += " Value: \"" + s.substr(0, 30) + ".." + s.substr(s.size() - 10) + "\"";
    } else {
        char *format = rux_borrowed_fmt_of_f(f);
        text += "Types: ";
        length_limited(text, format ? format : "", VYR_FIELD_TITLE_LIMIT);
        std::free(format);
    }
    return text;
}

} // namespace vyr

extern "C" {

char *MakeCircuitWdwTitle(char *buffer, unitptr icon) {
    std::string title = vyr::circuit_window_title(icon);
    if (title.size() >= VYR_TITLE_MAX) /* keep the start and the innermost end */
        title = title.substr(0, VYR_TITLE_MAX - 1 - kTitleTail - 2) + ".." +
                title.substr(title.size() - kTitleTail);
    std::snprintf(buffer, VYR_TITLE_MAX, "%s", title.c_str());
    return buffer;
}

double fPinVal(field *f, int index, int type, int element_type) {
    if (!f || index < 0 || f->np <= 0 || !f->p) return 0;
    pin *p = f->p[0];
    if (type == '<') {
        dynarray_t *a = dynamic_array(p);
        if (!a || !a->data || !a->dims || a->ndims < 1 || index >= a->dims[0]) return 0;
        switch (element_type) {
        case 'f': return static_cast<const float *>(a->data)[index];
        case 'i': return static_cast<const int32_t *>(a->data)[index];
        case 'c': return static_cast<const unsigned char *>(a->data)[index];
        default: return 0;
        }
    }
    if (is_packed(f) == 1) {
        const void *data = get_adr(p);
        if (!data || index >= dim_of_p(p)) return 0;
        switch (type) {
        case 'f': return static_cast<const float *>(data)[index];
        case 'i': return static_cast<const int32_t *>(data)[index];
        case 'c': return static_cast<const unsigned char *>(data)[index];
        default: return 0;
        }
    }
    if (index >= f->np || t_of_p(f->p[index]) != 's') return 0;
    const float *value = static_cast<const float *>(get_adr(f->p[index]));
    return value ? *value : 0;
}

char *mkLengthLimitedDescription(char *text, const char *addition, int limit) {
    if (!text || !addition || limit <= 0) return text;
    std::string s = text;
    length_limited(s, addition, limit);
    std::snprintf(text, static_cast<size_t>(limit), "%s", s.c_str());
    return text;
}

void DescribeFieldInTitle(field *f) {
    VyrIconWdw_ *row = gpsCurrentIconWdw;
    if (!f || !row || row->window < 0) return;
    const std::string text = vyr::field_description(f);
    rux_winset(row->window);
    rux_color(1);
    rux_wintitle(text.c_str());
    rux_color(0);
}

int VyrExposeEventHandler(int window) {
    if (window < 0) return 0;
    for (VyrIconWdw_ &row : gasIconWdw) {
        if (row.window != window) continue;
        if (row.index == VYR_CIRCUIT_ROW || row.index == VYR_MODULE_ROW) {
            VyrRedrawIconWdw(&row);
            return 1;
        }
        if (row.index == VYR_WIRE_ROW) {
            VyrEditWire(row.icon, 1);
            return 1;
        }
    }
    return 0;
}

} // extern "C"
