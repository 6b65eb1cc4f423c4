/* Dialog variables in force and their substitution: the owner state, scanning "@" and "$" references, values of variables, the text reader behind TVAL, the input filter and the variable finder of the syntax colouring.
 *
 * A reference of kind "@" names a variable of the container whose
 * definition window is current; one of kind "$" a variable of the global
 * owner, the root icon of the current circuit. Every routine that makes
 * another owner current puts the previous one back before it returns.
 * Results are written into growable buffers, so no text is ever cut. */
#include "dialog_variables/dialog_variables.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"

extern "C" {

unitptr guCurrentDefWdw = nullptr;
int giArrayIndexSubstitutionEnabled = 1;

} // extern "C"

namespace {

unitptr g_global_var_icon = nullptr;
unitptr g_designated_host_icon = nullptr;

/* Values of variables may refer to other variables; a chain this deep
 * can only be a variable that refers to itself. */
constexpr int kMaxValueDepth = 64;
int g_value_depth = 0;

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool escaped(const char *text, const char *at) { return at > text && at[-1] == '\\'; }

/* The owner of kind "$": the global owner, or the current circuit's root. */
unitptr global_owner() { return g_global_var_icon ? g_global_var_icon : guRootIcon; }

unitptr definition_window_of(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r ? r->use_window : nullptr;
}

void restore(unitptr def_wdw, unitptr var_icon) {
    guCurrentDefWdw = def_wdw;
    guCurrentVarIcon = var_icon;
}

/* Appends n characters to a buffer, doubling it as often as needed. */
bool append(VyrStrBuf *out, const char *text, size_t n) {
    const size_t used = std::strlen(out->text);
    while (used + n + 1 > out->capacity)
        if (!VyrDoubleStrBufSize(out)) return false;
    std::memcpy(out->text + used, text, n);
    out->text[used + n] = '\0';
    return true;
}
bool append(VyrStrBuf *out, const std::string &text) { return append(out, text.data(), text.size()); }

struct StrBufDeleter {
    void operator()(VyrStrBuf *b) const { VyrFreeStrBuf(b); }
};
using StrBufPtr = std::unique_ptr<VyrStrBuf, StrBufDeleter>;

struct FreeDeleter {
    void operator()(char *p) const { std::free(p); }
};
using HeapText = std::unique_ptr<char, FreeDeleter>;

char *heap_copy(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

/* Whether a value put behind "+" or "-" needs parentheses: x-@0 with the
 * value -3 must read x-(-3). */
bool needs_parentheses(const char *written, const char *value) {
    const size_t n = std::strlen(written);
    return n > 0 && (written[n - 1] == '+' || written[n - 1] == '-') && isFloatNum(value);
}

} // namespace

namespace vyr {

OwnerScope::OwnerScope()
    : def_wdw(guCurrentDefWdw), var_icon(guCurrentVarIcon),
      derived(var_icon && def_wdw == definition_window_of(var_icon)) {}
OwnerScope::~OwnerScope() { restore(derived ? definition_window_of(var_icon) : def_wdw, var_icon); }

void store_text_field(unitptr wdw, int t, const char *text) {
    if (!wdw || t < 1) return;
    if (!rux_input_wdw_strcpy(wdw, t, text ? text : "")) set_text_of_field(wdw, t, text ? text : "");
}

std::string substitute(const char *kinds, const char *text, unitptr indexWdw, unitptr localWdw) {
    StrBufPtr buf(VyrCreateStrBuf(8192));
    if (!buf) return {};
    SubstituteVariables(kinds, buf.get(), text, indexWdw, localWdw);
    return buf->text;
}

} // namespace vyr

extern "C" {

/* ------------------------------------------------------------------ */
/* Buffers and lists                                                    */
/* ------------------------------------------------------------------ */

VyrStrBuf *VyrCreateStrBuf(size_t size) {
    VyrStrBuf *buf = static_cast<VyrStrBuf *>(std::malloc(sizeof(VyrStrBuf)));
    if (!buf) return nullptr;
    buf->capacity = size + 1;
    buf->text = static_cast<char *>(std::calloc(buf->capacity, 1));
    if (!buf->text) {
        std::free(buf);
        return nullptr;
    }
    return buf;
}

char *VyrDoubleStrBufSize(VyrStrBuf *buf) {
    if (!buf) return nullptr;
    const size_t grown = buf->capacity * 2;
    char *text = static_cast<char *>(std::realloc(buf->text, grown));
    if (!text) return nullptr;
    std::memset(text + buf->capacity, 0, grown - buf->capacity);
    buf->text = text;
    buf->capacity = grown;
    return text;
}

void VyrFreeStrBuf(VyrStrBuf *buf) {
    if (!buf) return;
    std::free(buf->text);
    std::free(buf);
}

char **CopyOfStringList(int n, char **list) {
    if (n <= 0 || !list) return nullptr;
    char **copy = static_cast<char **>(std::calloc(static_cast<size_t>(n), sizeof(char *)));
    if (!copy) return nullptr;
    for (int i = 0; i < n; ++i) copy[i] = list[i] ? rux_strdup(list[i]) : nullptr;
    return copy;
}

void FreeStringList(int n, char **list) {
    if (!list) return;
    for (int i = 0; i < n; ++i) std::free(list[i]);
    std::free(list);
}

/* ------------------------------------------------------------------ */
/* Owner state                                                          */
/* ------------------------------------------------------------------ */

int VyrResolveVarsWithSlotsOf(unitptr icon) {
    if (icon == ROOT) icon = g_designated_host_icon;
    if (icon && isIconUnit(icon)) {
        guCurrentDefWdw = definition_window_of(icon);
        guCurrentVarIcon = icon;
    } else {
        guCurrentDefWdw = nullptr;
        guCurrentVarIcon = nullptr;
    }
    return 0;
}

unitptr VyrGlobalVarIcon(unitptr icon) {
    if (icon) g_global_var_icon = icon;
    return global_owner();
}

unitptr GlobalVarWdw(void) { return definition_window_of(global_owner()); }

void VyrSetDesignatedHostIcon(unitptr icon) { g_designated_host_icon = icon; }
unitptr VyrDesignatedHostIcon(void) { return g_designated_host_icon; }

void VyrForgetVariableOwner(unitptr icon) {
    if (!icon) return;
    if (g_global_var_icon == icon) g_global_var_icon = nullptr;
    if (g_designated_host_icon == icon) g_designated_host_icon = nullptr;
    if (guCurrentVarIcon == icon) guCurrentVarIcon = nullptr;
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (r && r->use_window && guCurrentDefWdw == r->use_window) guCurrentDefWdw = nullptr;
}

void VyrEnableArrayIndexSubstitution(void) { giArrayIndexSubstitutionEnabled = 1; }
void VyrDisableArrayIndexSubstitution(void) { giArrayIndexSubstitutionEnabled = 0; }

/* ------------------------------------------------------------------ */
/* Scanning and values                                                  */
/* ------------------------------------------------------------------ */

int GetVarNum(char **p, const char **name, int *len) {
    if (name) *name = nullptr;
    if (len) *len = 10;
    if (!p || !*p || !**p) return -1;
    const char *s = *p + 1;
    if (std::isdigit(static_cast<unsigned char>(*s))) {
        long n = 0;
        for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
            if (n < 100000000L) n = n * 10 + (*s - '0'); /* names no entry anyway */
        *p = const_cast<char *>(s);
        return static_cast<int>(n);
    }
    const char *start = s, *end = nullptr, *after = nullptr;
    if (*s == '{') {
        start = s + 1;
        end = std::strchr(start, '}');
        if (!end) return -1;
        after = end + 1;
    } else {
        end = s;
        while (is_name_char(*end)) ++end;
        after = end;
    }
    const size_t n = static_cast<size_t>(end - start);
    if (n == 0) return -1;
    const VyrIcon_ *r = VyrIconRecord(guCurrentVarIcon);
    for (int i = 0; r && i < r->n_varnames; ++i) {
        const char *stored = r->varnames[i];
        if (stored && std::strlen(stored) == n && std::strncmp(stored, start, n) == 0) {
            if (name) *name = stored;
            if (len) *len = static_cast<int>(n);
            *p = const_cast<char *>(after);
            return i;
        }
    }
    return -1;
}

char *ValStr(int n, unitptr wdw) {
    int t = 0, v = -1;
    const int letter = n >= 0 && wdw ? find_input_win_item_at(n, wdw, &t, &v) : 0;
    std::string text;
    if (!letter) {
        rux_error("illegal variable @%d or $%d!\n", n, n);
        return nullptr;
    }
    if (t <= 0) {
        const float *cell = v >= 0 && v <= vyr::value_count(wdw) - 3 ? vyr::value_cell(wdw, 0, v) : nullptr;
        if (!cell) {
            rux_error("illegal variable @%d or $%d!\n", n, n);
            return nullptr;
        }
        char number[64];
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(*cell));
        text = number;
    } else {
        const char *field = vyr::text_of_field(wdw, t);
        text = field ? field : "";
    }
    if (g_value_depth >= kMaxValueDepth) {
        rux_error("variable @%d or $%d refers to itself!\n", n, n);
        return nullptr;
    }
    ++g_value_depth;
    char *value = VyrTranslateStr(text.c_str(), static_cast<char>(letter), wdw, nullptr);
    --g_value_depth;
    return value;
}

char *VyrTranslateStr(const char *text, char type, unitptr wdw, unitptr icon) {
    if (!text) return nullptr;
    if (!guCurrentDefWdw && !GlobalVarWdw() && !icon) return rux_strdup(text);
    std::string result = text;
    for (const char *c = text; *c; ++c) {
        if (*c != '$' && *c != '@') continue;
        vyr::OwnerScope previous;
        if (*c == '@') {
            unitptr owner = icon;
            if (!owner && guCurrentVarIcon && isIconUnit(guCurrentVarIcon->host))
                owner = guCurrentVarIcon->host;
            VyrResolveVarsWithSlotsOf(owner);
        } else {
            VyrResolveVarsWithSlotsOf(global_owner());
        }
        char *p = const_cast<char *>(c);
        if (!escaped(text, c) && GetVarNum(&p, nullptr, nullptr) >= 0) {
            result = vyr::substitute("@$", text, wdw, guCurrentDefWdw);
            break;
        }
    }
    if (type && std::strchr("IijJfFgGbBdD", type) && !isBlankField(result.c_str())) {
        float value = 0;
        if (!rux_eval_expr(result.c_str(), &value)) return nullptr;
        char number[64];
        if (std::strchr("IiJj", type))
            std::snprintf(number, sizeof number, "%d", static_cast<int>(std::trunc(value)));
        else
            std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
        result = number;
    }
    return heap_copy(result);
}

int SubstituteVariables(const char *kinds, VyrStrBuf *out, const char *text, unitptr indexWdw,
                        unitptr localWdw) {
    if (!out) return 1;
    out->text[0] = '\0';
    if (!text) return 1;
    if (!kinds) kinds = "";
    unitptr gw = GlobalVarWdw();
    const bool index_on = indexWdw && giArrayIndexSubstitutionEnabled;
    for (const char *c = text; *c;) {
        if (c[0] == '$' && c[1] == '#' && index_on) {
            HeapText index(VyrSubstituteArrayIndexToken(indexWdw));
            append(out, index ? index.get() : "$#");
            c += 2;
            continue;
        }
        if (!std::strchr(kinds, *c)) {
            append(out, c, 1);
            ++c;
            continue;
        }
        char *p = const_cast<char *>(c);
        int n = -1;
        {
            vyr::OwnerScope remembered;
            if (*c == '$') VyrResolveVarsWithSlotsOf(global_owner());
            if (!escaped(text, c)) n = GetVarNum(&p, nullptr, nullptr);
        }
        if (n < 0) {
            append(out, c, 1);
            ++c;
            continue;
        }
        unitptr wdw = *c == '$' ? gw : localWdw;
        if (!wdw) { /* no window to take the value from: the reference stays as
                     * written, braces included, or "@{speed}x" would name nothing */
            append(out, c, static_cast<size_t>(p - c));
            c = p;
            continue;
        }
        HeapText value(ValStr(n, wdw));
        if (!value) {
            append(out, c, 1);
            append(out, std::to_string(n));
            c = p;
            continue;
        }
        std::string v = value.get();
        if (*c == '@' && index_on && v.find("$#") != std::string::npos) {
            HeapText index(VyrSubstituteArrayIndexToken(localWdw));
            const std::string token = index ? index.get() : "$#";
            for (size_t at = v.find("$#"); at != std::string::npos; at = v.find("$#", at + token.size()))
                v.replace(at, 2, token);
        }
        if (needs_parentheses(out->text, v.c_str()))
            append(out, "(" + v + ")");
        else
            append(out, v);
        c = p;
    }
    return 1;
}

char *VyrSubstituteVariables(const char *kinds, const char *src, unitptr localWdw) {
    if (!src) return nullptr;
    return heap_copy(vyr::substitute(kinds, src, nullptr, localWdw));
}

/* ------------------------------------------------------------------ */
/* Hooks in the library                                                 */
/* ------------------------------------------------------------------ */

namespace {

constexpr int kRingSize = 10;
VyrStrBuf *g_ring[kRingSize] = {};
int g_ring_next = 0;
VyrStrBuf *g_filter_buf = nullptr;

} // namespace

char *pcTVAL_internal(unitptr wdw, int i) {
    const char *text = vyr::text_of_field(wdw, i + 1);
    if (!text) return nullptr;
    if (!guCurrentDefWdw && !GlobalVarWdw() && !std::strstr(text, "$#")) return const_cast<char *>(text);
    VyrStrBuf *&buf = g_ring[g_ring_next];
    if (!buf) buf = VyrCreateStrBuf(1024);
    if (!buf) return const_cast<char *>(text);
    g_ring_next = (g_ring_next + 1) % kRingSize;
    SubstituteVariables("@$", buf, text, wdw, guCurrentDefWdw);
    return buf->text;
}

void VyrSetTVALPointer(void) { pcTVAL = pcTVAL_internal; }

int vyr_input_filter(const char *text, int letter, float *value) {
    unitptr gw = GlobalVarWdw();
    if (!guCurrentDefWdw && !gw) return rux_default_filter(text, letter, value);
    std::string kinds;
    if (guCurrentDefWdw) kinds += '@';
    if (gw) kinds += '$';
    if (!g_filter_buf) g_filter_buf = VyrCreateStrBuf(8192);
    if (!g_filter_buf) return 0;
    SubstituteVariables(kinds.c_str(), g_filter_buf, text ? text : "", nullptr, guCurrentDefWdw);
    const char *result = g_filter_buf->text;
    const bool blank = isBlankField(result) != 0;
    float v = 0;
    switch (letter) {
        case 'g':
            if (blank) {
                if (value) *value = RUX_BLANK_ENTRY;
                return 1;
            }
            if (!rux_eval_expr(result, &v)) return 0;
            if (value) *value = v;
            return 1;
        case 'f':
            if (blank || !rux_eval_expr(result, &v)) return 0;
            if (value) *value = v;
            return 1;
        case 'j':
            if (blank) {
                if (value) *value = RUX_BLANK_ENTRY;
                return 1;
            }
            [[fallthrough]];
        case 'i':
            if (blank || !rux_eval_expr(result, &v)) return 0;
            if (v != static_cast<float>(static_cast<long long>(v))) return 0;
            if (value) *value = v;
            return 1;
        default:
            return 1;
    }
}

int VyrFindVariable(const char *text, const char **start, const char **end) {
    if (!text) return 0;
    for (const char *c = std::strpbrk(text, "$@"); c; c = std::strpbrk(c + 1, "$@")) {
        if (start) *start = c;
        char *p = const_cast<char *>(c);
        int n = -1;
        {
            vyr::OwnerScope previous;
            if (*c == '$') VyrResolveVarsWithSlotsOf(global_owner());
            if (!escaped(text, c)) n = GetVarNum(&p, nullptr, nullptr);
        }
        if (n >= 0) {
            if (end) *end = p;
            return 1;
        }
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Re-translation                                                       */
/* ------------------------------------------------------------------ */

int VyrRetranslateVariablesOfWindow(unitptr wdw) {
    if (!wdw) return 1;
    const int k = vyr::value_count(wdw);
    std::vector<std::pair<int, float>> values;
    for (int e = 0;; ++e) {
        int t = 0, v = -1;
        const int letter = find_input_win_item_at(e, wdw, &t, &v);
        if (!letter) break;
        if (!std::strchr("IiJjfFgG", letter) || t <= 0 || v < 0 || v >= k) continue;
        float value = NAN;
        const char *text = vyr::text_of_field(wdw, t);
        if (!vyr_input_filter(text ? text : "", std::tolower(letter), &value)) {
            rux_warning("illegal value (%g) for \"%s\" \nwhen trying substitution in slot %d of \n"
                        "dialog window [substitutions cancelled]!\n",
                        static_cast<double>(value), text ? text : "", e);
            return 0;
        }
        values.emplace_back(v, value);
    }
    for (const auto &[v, value] : values)
        if (float *cell = vyr::value_cell(wdw, 0, v)) *cell = value;
    return 1;
}

int VyrRetranslateVariables(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 1;
    if (!VyrRetranslateVariablesOfWindow(r->creation_dialog)) return 0;
    return VyrRetranslateVariablesOfWindow(r->config_dialog);
}

} // extern "C"
