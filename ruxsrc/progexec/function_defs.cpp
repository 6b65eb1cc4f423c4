/* Function definitions of packages: namespaced names, signature equality, name conflicts, copies and release.
 *
 * Names of free functions, constants and classes are kept plain as long as
 * no other imported package uses them; a clash between packages of
 * different namespaces qualifies both names in place (each name was
 * allocated with room for its namespace prefix), a clash within one
 * namespace refuses the newcomer. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"
#include "progexec/package_internal.h"

void (*gpfnProgUpdateClassVariables)(void) = rux_prog_update_class_variables;

namespace {

using uchar = unsigned char;

// The ten codes stand for T0 to T9, so 0xE8 prints as T2. The parameter must be unsigned, since
// these values would be negative in a signed char.
bool is_template_code(uchar c) { return c >= 0xE6 && c <= 0xEF; }

/* A code string with a leading digit n reads as n float codes. */
std::string expanded_codes(const char *codes) {
    if (!codes) return {};
    if (*codes >= '0' && *codes <= '9') return std::string(static_cast<size_t>(*codes - '0'), '.');
    return codes;
}

// The first character of a prototype is its result code, so with ignore_first ".;$" and "`;$" are
// the same. Null matches only null, and the test for empty strings keeps a + 1 and b + 1 from
// passing the end.
bool same_prototype(int ignore_first, const char *a, const char *b) {
    if (!a || !b) return a == b;
    if (ignore_first) {
        if (!*a || !*b) return *a == *b;
        return std::strcmp(a + 1, b + 1) == 0;
    }
    return std::strcmp(a, b) == 0;
}

/* Puts prefix in front of name unless it carries a namespace already. */
void qualify(char *name, const char *prefix) {
    // The dot test makes a second call harmless: a name that was qualified in an earlier clash is
    // left as it is. The name's buffer must have room for the prefix.
    if (name && prefix && *prefix && !std::strchr(name, '.')) prepend_namespace(name, prefix);
}

char *dup_or_null(const char *s) { return s ? rux_strdup(s) : nullptr; }

/* The one-line text of one argument. */
std::string argument_text(const arg_info_t &a, const function_def_t *def) {
    // Several codes lie above 0x7F, such as 0xC4, and would not match their case labels if char
    // were signed.
    const uchar c = static_cast<uchar>(a.code);
    // NaN marks an argument without a default, and isnan is needed because NaN compares unequal
    // even to itself. Values show their default, as in "int=3", while pointers show only "=0" when
    // one exists.
    const bool has_default = !std::isnan(a.default_value);
    char number[48];
    std::snprintf(number, sizeof number, "=%g", static_cast<double>(a.default_value));
    const std::string value_default = has_default ? number : "";
    const std::string zero_default = has_default ? "=0" : "";
    // The resolved class takes precedence, and the recorded class name serves while no class is
    // attached.
    const char *cls = a.class_def && a.class_def->name ? a.class_def->name
                      : a.class_name                   ? a.class_name
                                                       : nullptr;
    switch (c) {
        case '^': {
            std::string s;
            const char *proto = a.prototype ? a.prototype : "";
            s = proto[0] == '.'   ? "float(*)("
                : proto[0] == ';' ? "int(*)("
                : proto[0] == '`' ? "void(*)("
                                  : "?\?\?(*)(";
            // An empty prototype has no result character to skip. Starting at its end stops the
            // loop at once instead of reading past the string.
            for (const char *p = proto[0] ? proto + 1 : proto; *p; ++p) {
                if (p != proto + 1) s += ",";
                switch (static_cast<uchar>(*p)) {
                    case '&':
                        s += "int*";
                        break;
                    case '$':
                        s += "char*";
                        break;
                    case '%':
                        s += "byte*";
                        break;
                    case 0xC4:
                        s += "char*";
                        break;
                    case ';':
                        s += "int";
                        break;
                    case '*':
                        s += "float*";
                        break;
                    case '.':
                        s += "float";
                        break;
                    default:
                        s += "class";
                        break;
                }
            }
            return s + ")";
        }
        case '?':
            return "float ...";
        case 0xE4:
            return "char" + value_default;
        case 0xDF:
            return "byte" + value_default;
        case 0xB0:
            return "short" + value_default;
        case 0xFC:
            return "ushort" + value_default;
        case '|':
            return "double" + value_default;
        case '.':
            return "float" + value_default;
        case ';':
            return "int" + value_default;
        case 0xB5:
            return "short*" + zero_default;
        case 0xDC:
            return "ushort*" + zero_default;
        case '/':
            return "double*" + zero_default;
        case '*':
            return "float*" + zero_default;
        case '+':
            return "float* ... ";
        case '-':
            return "(const char* | float) ... ";
        case '=':
            return "int ... ";
        case '&':
            return "int*" + zero_default;
        case '!':
            return "int* ... ";
        case '%':
            return "char*" + zero_default;
        case ':':
            return "char* ... ";
        case '$':
        case 0xC4:
            return "const char*" + zero_default;
        case '@':
        case 0xA7:
            return std::string("class ") + (cls ? cls : "(unresolved)");
        case '#':
            return std::string("class ") +
                   (def && def->owner && def->owner->name ? def->owner->name : "???") + " ... ";
        default:
            break;
    }
    if (is_template_code(c)) return "T" + std::to_string(c - 0xE6) + zero_default;
    if (c == '"' || (c >= 'A' && c <= 'Z'))
        return std::string("class ") + (cls ? cls : "???") + " ... ";
    if (c >= 'a' && c <= 'z') return std::string("class ") + (cls ? cls : "???");
    return "float";
}

} // namespace

namespace progexec {

std::string readable_argument(const arg_info_t &arg, const function_def_t *def) {
    return argument_text(arg, def);
}

// The result points into the given name and is not a copy, so it goes stale when the name is
// shifted to make room for a prefix. "ns.f" yields "f", and null yields an empty string.
const char *plain_name(const char *name) {
    if (!name) return "";
    const char *dot = std::strchr(name, '.');
    return dot ? dot + 1 : name;
}

std::string readable_definition(const function_def_t *def, const char *name) {
    std::string s = std::string(name ? name : "") + "(";
    const char *codes = def->codes;
    // With a digit or no codes there need not be a record for each argument, so the records are
    // not consulted: codes "2" with two arguments reads "f(float,float)".
    const bool plain_floats =
        !codes || !*codes ||
        (static_cast<uchar>(*codes) >= '0' && static_cast<uchar>(*codes) <= '9');
    for (int i = 0; i < def->n_args; ++i) {
        if (i) s += ",";
        s += plain_floats || !def->args ? "float" : argument_text(def->args[i], def);
    }
    return s + ")";
}

// The texts and arrays are duplicated so that copy and source can be freed independently, but the
// class definitions they point to remain shared.
arg_info_t *copy_arg_infos(const arg_info_t *args, int count) {
    if (!args || count <= 0) return nullptr;
    auto *out =
        static_cast<arg_info_t *>(std::calloc(static_cast<size_t>(count), sizeof(arg_info_t)));
    for (int i = 0; i < count; ++i) {
        const arg_info_t &a = args[i];
        arg_info_t &b = out[i];
        b = a;
        b.prototype = dup_or_null(a.prototype);
        b.class_name = dup_or_null(a.class_name);
        b.name = dup_or_null(a.name);
        // The assignment above copied the source's pointers. They are cleared so that a source
        // without class names does not leave the copy sharing its arrays.
        b.prototype_classes = nullptr;
        b.prototype_class_names = nullptr;
        if (a.prototype_class_names) {
            // The names end with a null pointer, and their count is also the length of the class
            // array, which has no other length here. The extra zeroed element keeps that end in
            // the copy.
            size_t n = 0;
            while (a.prototype_class_names[n]) ++n;
            b.prototype_class_names = static_cast<char **>(std::calloc(n + 1, sizeof(char *)));
            for (size_t k = 0; k < n; ++k)
                b.prototype_class_names[k] = rux_strdup(a.prototype_class_names[k]);
            if (a.prototype_classes) {
                b.prototype_classes =
                    static_cast<class_def_t **>(std::calloc(n + 1, sizeof(class_def_t *)));
                std::memcpy(b.prototype_classes, a.prototype_classes, n * sizeof(class_def_t *));
            }
        }
    }
    return out;
}

} // namespace progexec

extern "C" {

// Only the room for the prefix is added, not the prefix itself. "f" with prefix "ns." gets 1 + 3 +
// 1 = 5 bytes, while "ns.f" already starts with it and gets no extra. This room is what allows
// prepend_namespace to work in place.
char *strdup_with_extra_bytes(const char *name, const char *prefix) {
    if (!name) return nullptr;
    const size_t n = std::strlen(name);
    const size_t extra =
        prefix && std::strncmp(name, prefix, std::strlen(prefix)) != 0 ? std::strlen(prefix) : 0;
    auto *copy = static_cast<char *>(std::malloc(n + extra + 1));
    std::memcpy(copy, name, n + 1);
    return copy;
}

char *prepend_namespace(char *name, const char *prefix) {
    if (!name || !prefix) return name;
    const size_t n = std::strlen(name), k = std::strlen(prefix);
    // Source and target overlap, so memmove is required, and n + 1 takes the closing zero along.
    // For "f" and "ns." two bytes move to offset 3 before the prefix fills the gap. No dot is
    // added, so the prefix must bring its own.
    std::memmove(name + k, name, n + 1);
    std::memcpy(name, prefix, k);
    return name;
}

// The function's own result type and the classes in the argument records are not compared; only
// the codes and the prototypes of function pointer arguments count.
int equal_signatures(int ignore_first, const char *codes, const arg_info_t *args,
                     const function_def_t *def) {
    if (!def) return 0;
    const std::string a = expanded_codes(codes), b = expanded_codes(def->codes);
    if (a != b) return 0;
    // Position i in the codes is also record i of the arguments. Codes given as a digit expand to
    // dots only, so the records are never indexed for them.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] == '^' && !same_prototype(ignore_first, args ? args[i].prototype : nullptr,
                                           def->args ? def->args[i].prototype : nullptr))
            return 0;
    return 1;
}

// Namespaces are ignored, but prototypes must agree including their result code. Empty entries and
// definitions without codes are passed over.
function_def_t *local_name_conflict_for_function(const char *name, const char *codes,
                                                 const arg_info_t *args, function_def_t **defs,
                                                 int n) {
    for (int i = 0; i < n; ++i)
        if (defs[i] && defs[i]->codes &&
            std::strcmp(progexec::plain_name(defs[i]->name), progexec::plain_name(name)) == 0 &&
            equal_signatures(0, codes, args, defs[i]))
            return defs[i];
    return nullptr;
}

// Returns 1 if the newcomer must be refused, and 0 if it may be added, possibly under a changed
// name. If "f" arrives with prefix "b." and a package with prefix "a." has an equal "f", the two
// become "b.f" and "a.f". The name must come from a buffer with room for the prefix.
int name_conflict_for_function(char *name, const char *codes, const arg_info_t *args,
                               const char *prefix) {
    const char *plain = progexec::plain_name(name);
    const prog_imports_t *im = gpProgData ? &gpProgData->imports : nullptr;
    for (int i = 0; im && i < im->n_loadlibs; ++i) {
        const loadlib_t *lib = im->loadlibs[i];
        // Element 0 of a package's definitions holds its free functions and constants; the classes
        // follow from element 1.
        class_def_t *fdef = lib && lib->n_defs > 0 ? lib->defs[0] : nullptr;
        if (!fdef) continue;
        const bool same_space = lib->prefix && prefix && std::strcmp(lib->prefix, prefix) == 0;
        for (int k = 0; k < fdef->n_functions; ++k) {
            function_def_t *f = fdef->functions[k];
            if (std::strcmp(progexec::plain_name(f->name), plain) != 0) continue;
            // Without codes, as for a name that has no signature, the name alone decides. The
            // first prototype character is ignored, so functions that differ only in a callback's
            // result still clash.
            if (codes && !equal_signatures(1, codes, args, f)) continue;
            if (same_space) return 1;
            // The test keeps the prefix from being added again when the name clashed with an
            // earlier package or arrived already qualified.
            if (!prefix || std::strncmp(name, prefix, std::strlen(prefix)) != 0)
                prepend_namespace(name, prefix);
            qualify(f->name, lib->prefix);
        }
        for (int k = 0; k < fdef->n_constants; ++k) {
            if (std::strcmp(progexec::plain_name(fdef->constant_names[k]), plain) != 0) continue;
            if (same_space) return 1;
            if (!prefix || std::strncmp(name, prefix, std::strlen(prefix)) != 0)
                prepend_namespace(name, prefix);
            qualify(fdef->constant_names[k], lib->prefix);
        }
        // Prepending shifts the text inside the same buffer, so the old pointer would now start at
        // the namespace. It is taken afresh before the next package is compared.
        plain = progexec::plain_name(name);
    }
    // A reserved word needs its namespace even when no package uses the same name. If a clash has
    // already qualified it, the dot test in qualify leaves it alone.
    if (is_reserved_word(name)) qualify(name, prefix);
    return 0;
}

// Classes have no signature, so equal plain names are enough for a clash. The result and the
// renaming in place follow name_conflict_for_function.
int name_conflict_for_class(char *name, const char *prefix) {
    const char *plain = progexec::plain_name(name);
    const prog_imports_t *im = gpProgData ? &gpProgData->imports : nullptr;
    for (int i = 0; im && i < im->n_loadlibs; ++i) {
        const loadlib_t *lib = im->loadlibs[i];
        if (!lib) continue;
        const bool same_space = lib->prefix && prefix && std::strcmp(lib->prefix, prefix) == 0;
        // Element 0 is skipped because it collects the free functions rather than a class.
        for (int k = 1; k < lib->n_defs; ++k) {
            class_def_t *c = lib->defs[k];
            if (!c || !c->name || std::strcmp(progexec::plain_name(c->name), plain) != 0) continue;
            if (same_space) return 1;
            if (!prefix || std::strncmp(name, prefix, std::strlen(prefix)) != 0)
                prepend_namespace(name, prefix);
            qualify(c->name, lib->prefix);
        }
        plain = progexec::plain_name(name);
    }
    if (is_reserved_word(name)) qualify(name, prefix);
    return 0;
}

// The copy belongs to class c. Its texts and argument records are its own, as free_function_def
// will release them, while the plain assignment carries over the remaining fields, such as the
// entry address.
function_def_t *copy_of_function_def(const function_def_t *def, class_def_t *c) {
    if (!def) return nullptr;
    auto *copy = static_cast<function_def_t *>(std::calloc(1, sizeof(function_def_t)));
    *copy = *def;
    const char *own_prefix = c && c->package ? c->package->prefix : nullptr;
    // Room is reserved for the prefix of the new owner's package, not the source's, since a later
    // clash would qualify the copy with that one.
    copy->name = strdup_with_extra_bytes(def->name, own_prefix ? own_prefix : "");
    copy->symbol = dup_or_null(def->symbol);
    copy->owner = c;
    copy->codes = dup_or_null(def->codes);
    copy->marked_codes = dup_or_null(def->marked_codes);
    copy->result_class = dup_or_null(def->result_class);
    // Without codes there is at most one argument record, whatever n_args says. free_function_def
    // counts by the same rule, and the two must stay in step or records would leak or be read out
    // of bounds.
    const int n_records = def->codes ? def->n_args : (def->args ? 1 : 0);
    copy->args = progexec::copy_arg_infos(def->args, n_records);
    /* class letters name classes only within their own package */
    auto resolved = [](char code) {
        if (code >= 'a' && code <= 'z') return static_cast<char>(0xA7);
        if (code >= 'A' && code <= 'Z') return '"';
        return code;
    };
    // Small letters become 0xA7 and capitals become the quote character, which refer to a class
    // through the argument record instead of a letter. So ".aB" turns into a dot, 0xA7 and a
    // quote.
    for (char *p = copy->codes; p && *p; ++p) *p = resolved(*p);
    for (char *p = copy->marked_codes; p && *p; ++p)
        if (*p != '<' && *p != '>') *p = resolved(*p);
    // The code in each record is changed in the same way, so that it still agrees with its
    // position in the code string.
    for (int i = 0; copy->args && i < n_records; ++i)
        copy->args[i].code =
            static_cast<signed char>(resolved(static_cast<char>(copy->args[i].code)));
    return copy;
}

// Every text must be heap memory owned by this definition alone. The records' contents go before
// the array that holds them, and the owner class is left untouched.
void free_function_def(function_def_t *def) {
    if (!def) return;
    const int n_records = def->codes ? def->n_args : (def->args ? 1 : 0);
    for (int i = 0; def->args && i < n_records; ++i) free_arg_info(&def->args[i]);
    std::free(def->args);
    std::free(def->name);
    std::free(def->symbol);
    std::free(def->codes);
    std::free(def->marked_codes);
    std::free(def->result_class);
    std::free(def);
}

} // extern "C"
