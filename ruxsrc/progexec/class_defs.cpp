/* Class definitions of packages: a descriptor table read line by line into a class_def_t with its functions, members, constants and special methods.
 *
 * Every refusal is a warning naming the line or symbol, and the line is
 * skipped; the rest of the table is still read. Texts taken from a table
 * reach the messages only as arguments, never as formats, and names are
 * bounded before they are copied. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/package_internal.h"

namespace {

using uchar = unsigned char;

// clang-format off
/* The loader's messages, each whole. */
constexpr const char *kParentNameTooLong =
    "parent class name too long in \"%s\" [ignored]\n";
constexpr const char *kParentFileTooLong =
    "parent package file too long in \"%s\" [ignored]\n";
constexpr const char *kIllegalTemplate =
    "illegal definition of template: \"%s\" \n%s \n[definition ignored]\n";
constexpr const char *kConstantConflict =
    "ignored new #import of constant \"%s\": \n   a constant or function with this name is already defined!\n";
constexpr const char *kNoConstant =
    " Unable to find definition for constant \"%s\" [ignored] \n";
constexpr const char *kMemberBeforeConstructor =
    " illegal definition of member var \"%s\" \n before class constructor has been defined [ignored] \n";
constexpr const char *kNoDefinition =
    " Unable to find definition for \"%s\" [ignored] \n";
constexpr const char *kIllegalMemberType =
    " illegal type of member variable %s!\n";
constexpr const char *kNoMemberAccessor =
    " No function definition for member var \"%s\" [ignored] \n";
constexpr const char *kLoadAfterRestore =
    "ignored definition of method LOAD_%s()! \n[keeping previously defined RESTORE_%s() instead] ";
constexpr const char *kRestoreAfterLoad =
    "replaced previously defined method LOAD_%s() \nby definition for method RESTORE_%s()!\n";
constexpr const char *kIllegalReturnType =
    "illegal return type for function \"%s(..)\" [will assume \"float\"]\n";
constexpr const char *kClassConflict =
    "ignored new #import of class \"%s\": \n   a class with this name is already defined!\n";
constexpr const char *kNoFunction =
    " Unable to find function definition for \"%s\" [ignored] \n";
constexpr const char *kNotImported =
    " shared library \"%s\": did not #import \n function \"%s\" [implemented as %s()]: \n [a function with the same name and signature already exists] \n";
constexpr const char *kFunctionConflict =
    "ignored new #import of function \"%s\": \n   a function or constant with this name is already defined!\n";
constexpr const char *kIllegalDeclaration =
    "illegal function def: \"%s\" \n%s \n[definition ignored]\n";
constexpr const char *kIllegalDefinition =
    "illegal function def: \"%s\" [ignored]\n";
constexpr const char *kTooManyCountedArgs =
    "(\"func[nargs]\"-type defs must have narg<10)\n";
constexpr const char *kUnnamedClassArgument =
    "illegal function def: \"%s\" [ignored]\n(unnamed class cannot be function argument)\n";
constexpr const char *kPinTypeConflict =
    "conflicting definition of class \"%s\": \nthere is already a RUX pin data type of same name \nbut with different functions! New class will thus \nnot admit declaration of INP or OUT variables! \n";
constexpr const char *kNoConstructor =
    "no definition for class constructor!\n";
constexpr const char *kNonOpaqueForbidden =
    "class \"%s\" was defined to allow non-opaque use, but \nsome pointer element variables have no DYN_ function! \n[will forbid non-opaque use] \n";
// clang-format on

constexpr int kNoResultCode = -1;

/* Member type word of a member's result code, or -1 for an illegal one. */
int member_type_word(int code) {
    switch (code) {
        case '*':
            return PKG_T_FLOATS;
        case '$':
        case 0xC4:
            return PKG_T_TEXT;
        case '%':
            return PKG_T_BYTES;
        case '&':
            return PKG_T_INTS;
        case ';':
            return PKG_T_INT;
        case '.':
        case kNoResultCode:
            return PKG_T_FLOAT;
        case '@':
            return PKG_T_CLASS;
        case '`':
            return PKG_T_VOID;
        default:
            return -1;
    }
}

/* Result type word of a function's result code, or -1 for an illegal one. */
int result_type_word(int code) {
    if (code >= 0xE6 && code <= 0xEF) return PKG_T_CLASS;
    switch (code) {
        case kNoResultCode:
        case '.':
            return PKG_T_FLOAT;
        case '&':
            return PKG_T_INTS;
        case 0xFC:
            return PKG_T_USHORT;
        case '$':
        case 0xC4:
            return PKG_T_TEXT;
        case '%':
            return PKG_T_BYTES;
        case ';':
            return PKG_T_INT;
        case '*':
            return PKG_T_FLOATS;
        case '`':
            return PKG_T_VOID;
        case '@':
            return PKG_T_CLASS;
        case '|':
            return PKG_T_DOUBLE;
        case 0xDF:
            return PKG_T_BYTE;
        case 0xB0:
            return PKG_T_SHORT;
        case 0xE4:
            return PKG_T_CHAR;
        default:
            return -1;
    }
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/* Codes that may stand in an argument list; 0xD6 has no conversion when
 * called and is refused here. */
bool is_argument_code(uchar c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (c >= 0xE6 && c <= 0xEF) return true;
    return std::strchr("-=+|.;/*$&%#\"@:!^", c) != nullptr || c == 0xB0 || c == 0xDF || c == 0xE4 ||
           c == 0xC4 || c == 0xF6 || c == 0xFC || c == 0xB5 || c == 0xDC || c == 0xA7;
}
bool is_variadic_code(uchar c) {
    return std::strchr("+-=:!#\"", c) != nullptr || (c >= 'A' && c <= 'Z');
}
bool is_array_code(uchar c) {
    return std::strchr("/*&%$", c) != nullptr || c == 0xB5 || c == 0xDC || c == 0xD6;
}
bool is_class_code(uchar c) { return c == '@' || c == 0xA7 || (c >= 'a' && c <= 'z'); }

/* The argument part of a short definition, checked: the code string and the
 * argument count; false when it is refused. */
enum class ArgCheck { Ok, Illegal, TooManyDigits, UnnamedClass };
ArgCheck check_arguments(const std::string &part, bool functions_table, int &n_args) {
    if (!part.empty() && part[0] >= '0' && part[0] <= '9') {
        if (part.size() > 1) {
            for (char c : part)
                if (c < '0' || c > '9') return ArgCheck::Illegal;
            return ArgCheck::TooManyDigits;
        }
        n_args = part[0] - '0';
        return ArgCheck::Ok;
    }
    if (part == "?") {
        n_args = 1;
        return ArgCheck::Ok;
    }
    if (part.size() > PROG_MAX_PACKAGE_ARGS) return ArgCheck::Illegal;
    for (size_t i = 0; i < part.size(); ++i) {
        const uchar c = static_cast<uchar>(part[i]);
        if (!is_argument_code(c)) return ArgCheck::Illegal;
        if (is_variadic_code(c) && i + 1 != part.size()) return ArgCheck::Illegal;
    }
    if (functions_table && part.find_first_of("#@") != std::string::npos)
        return ArgCheck::UnnamedClass;
    n_args = static_cast<int>(part.size());
    return ArgCheck::Ok;
}

char *dup(const std::string &s) { return rux_strdup(s.c_str()); }

template <typename T>
T *array_of(const std::vector<T> &v) {
    if (v.empty()) return nullptr;
    auto *out = static_cast<T *>(std::calloc(v.size(), sizeof(T)));
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
    return out;
}

/* The special methods of a class, in the order of their slots. */
enum Special {
    kFree,
    kSave,
    kLoad,
    kRestore,
    kCopy,
    kCtrl,
    kCompatible,
    kCompare,
    kDescribe,
    kUpdate,
    kResize,
    kSpecials
};
constexpr const char *kSpecialNames[kSpecials] = {"FREE_",     "SAVE_",   "LOAD_",       "RESTORE_",
                                                  "COPY_",     "CTRL_",   "COMPATIBLE_", "COMPARE_",
                                                  "DESCRIBE_", "UPDATE_", "RESIZE_"};

/* The reader of one table. */
struct TableReader {
    void *handle = nullptr;
    const char *ns_prefix = "";
    const char *package = "";
    char **class_names = nullptr;
    char **version = nullptr;
    void **init = nullptr;
    int *n_init = nullptr;
    void **fini = nullptr;
    int *n_fini = nullptr;
    bool class_table = false;

    class_def_t *c = nullptr;
    std::string symbol_prefix;
    std::string parent, parent_file;
    bool struct_requested = false;
    bool constructor_seen = false;
    std::string class_name;
    std::vector<function_def_t *> functions;
    std::vector<char *> constant_names;
    std::vector<float> constant_values;
    std::vector<int> constant_types;
    std::vector<pkg_accessor_t> accessors;
    std::vector<pkg_location_accessor_t> locations;
    std::vector<unsigned char> kinds;
    std::vector<arg_info_t> args = std::vector<arg_info_t>(PROG_MAX_PACKAGE_ARGS + 1);

    ~TableReader() {
        for (auto &a : args) free_arg_info(&a);
    }

    /* A symbol of the package; silent: it exists only in another object. */
    void *symbol(const std::string &name, bool &silent) {
        int elsewhere = 0;
        void *s = prog_package_symbol(handle, name.c_str(), &elsewhere);
        silent = elsewhere != 0;
        return s;
    }

    void read_parent(const char *line) {
        const char *p = line + 8;
        std::string name;
        while (is_name_char(*p) || *p == '.') name += *p++;
        if (name.size() > PROG_PACKAGE_NAME_MAX) {
            rux_warning(kParentNameTooLong, line);
            return;
        }
        std::string file;
        if (std::strncmp(p, " FROM ", 6) == 0) {
            for (p += 6; *p && *p != ' ' && *p != '\t'; ++p) file += *p;
            if (file.size() > PROG_PACKAGE_FILE_MAX) {
                rux_warning(kParentFileTooLong, line);
                return;
            }
        }
        parent = name;
        parent_file = file;
    }

    void read_template(const char *line, const char *message) {
        if (*message) {
            rux_warning(kIllegalTemplate, line, message);
            return;
        }
        for (int i = 0; i < c->n_template_params; ++i) free_arg_info(&c->template_args[i]);
        std::free(c->template_args);
        c->n_template_params = static_cast<int>(std::strlen(c->template_codes));
        c->template_args = static_cast<arg_info_t *>(
            std::calloc(static_cast<size_t>(c->n_template_params ? c->n_template_params : 1),
                        sizeof(arg_info_t)));
    }

    void read_constant(const std::string &name, int result) {
        char *stored = strdup_with_extra_bytes(name.c_str(), ns_prefix);
        if (name_conflict_for_function(stored, nullptr, nullptr, ns_prefix)) {
            rux_warning(kConstantConflict, name.c_str());
            std::free(stored);
            return;
        }
        const std::string sym = symbol_prefix + name;
        bool silent = false;
        void *p = symbol(sym, silent);
        if (!p) {
            if (!silent) rux_warning(kNoConstant, sym.c_str());
            std::free(stored);
            return;
        }
        float value = 0.0f;
        if (result == ';') {
            int32_t v;
            std::memcpy(&v, p, sizeof v);
            value = static_cast<float>(v);
        } else {
            std::memcpy(&value, p, sizeof value);
        }
        constant_names.push_back(stored);
        constant_values.push_back(value);
        constant_types.push_back(result == ';' ? PKG_T_INT : PKG_T_FLOAT);
    }

    void read_member(const std::string &name, int result, const char *qualifier) {
        if (!constructor_seen) {
            rux_warning(kMemberBeforeConstructor, name.c_str());
            return;
        }
        bool silent = false;
        if (name == "RESIZE_" + class_name) {
            const std::string sym = symbol_prefix + name;
            void *p = symbol(sym, silent);
            if (p)
                c->resize_var = static_cast<int *>(p);
            else if (!silent)
                rux_warning(kNoDefinition, sym.c_str());
            return;
        }
        int type = member_type_word(result);
        if (type < 0) {
            rux_error(kIllegalMemberType, name.c_str());
            return;
        }
        if (std::strcmp(qualifier, "[]") == 0) type += PKG_T_MEMBER_ARR;
        std::string sym = symbol_prefix + name;
        void *plain = symbol(sym, silent);
        void *location = nullptr;
        if (!plain && !silent && (type & VAR_ARRAY)) {
            sym = symbol_prefix + "DYN_" + name;
            location = symbol(sym, silent);
        }
        if (!plain && !location) {
            if (!silent) rux_warning(kNoMemberAccessor, sym.c_str());
            return;
        }
        auto *f = static_cast<function_def_t *>(std::calloc(1, sizeof(function_def_t)));
        f->name = strdup_with_extra_bytes(name.c_str(), ns_prefix);
        f->owner = c;
        f->result_type = type + PKG_T_MEMBER;
        f->args = progexec::copy_arg_infos(&args[0], 1);
        const char mark = args[0].direction;
        if (location) {
            f->location_accessor = reinterpret_cast<pkg_location_accessor_t>(location);
            locations.push_back(f->location_accessor);
            if (mark == '~') f->result_type += PKG_T_DYN;
        } else {
            f->accessor = reinterpret_cast<pkg_accessor_t>(plain);
            accessors.push_back(f->accessor);
            if (mark == '=') f->result_type += PKG_T_READONLY;
            if (type & VAR_ARRAY) ++c->n_plain_array_members;
        }
        kinds.push_back(type == PKG_T_CLASS ? 2 : location ? 1 : 0);
        functions.push_back(f);
    }

    /* Stores the entry of a special method; true when name is one. */
    bool read_special(const std::string &name, void *entry) {
        int which = -1;
        for (int s = 0; s < kSpecials; ++s)
            if (name == kSpecialNames[s] + class_name) which = s;
        if (which < 0) return false;
        switch (which) {
            case kFree:
                c->free_fn = reinterpret_cast<void (*)(void *)>(entry);
                break;
            case kSave:
                c->save_fn = entry;
                break;
            case kLoad:
                if (c->restore_fn) {
                    rux_warning(kLoadAfterRestore, class_name.c_str(), class_name.c_str());
                    break;
                }
                c->load_fn = entry;
                break;
            case kRestore:
                if (c->load_fn) {
                    rux_warning(kRestoreAfterLoad, class_name.c_str(), class_name.c_str());
                    c->load_fn = nullptr;
                }
                c->restore_fn = entry;
                break;
            case kCopy:
                c->copy_fn = reinterpret_cast<void *(*)(void *, void *)>(entry);
                break;
            case kCtrl:
                c->ctrl_fn = entry;
                break;
            case kCompatible:
                c->compatible_fn = reinterpret_cast<int (*)(void *, void *)>(entry);
                break;
            case kCompare:
                c->compare_fn = entry;
                break;
            case kDescribe:
                c->describe_fn = reinterpret_cast<char *(*)(void *)>(entry);
                break;
            case kUpdate:
                c->update_var = static_cast<void **>(entry);
                *c->update_var = reinterpret_cast<void *>(gpfnProgUpdateClassVariables);
                break;
            case kResize:
                c->resize_var = static_cast<int *>(entry);
                break;
            default:
                break;
        }
        return true;
    }

    void read_function(const char *line, const std::string &name, int result,
                       const std::string &codes, int n_args, const char *qualifier, char oneway) {
        int type = result_type_word(result);
        int template_result =
            result >= 0xE6 && result <= 0xEF ? static_cast<signed char>(result) : 0;
        if (type < 0) {
            rux_warning(kIllegalReturnType, name.c_str());
            type = PKG_T_FLOAT;
        }
        const bool class_result = type == PKG_T_CLASS && template_result == 0;
        int kind = PKG_FREE_FUNCTION;
        char *stored_class_name = nullptr;
        if (class_table) {
            if (!constructor_seen) {
                stored_class_name = strdup_with_extra_bytes(name.c_str(), ns_prefix);
                if (name_conflict_for_class(stored_class_name, ns_prefix)) {
                    rux_warning(kClassConflict, name.c_str());
                    std::free(stored_class_name);
                    return;
                }
                kind = PKG_CONSTRUCTOR;
            } else if (name == class_name) {
                kind = PKG_CONSTRUCTOR;
            } else {
                kind = class_result ? PKG_OBJECT_METHOD : PKG_METHOD;
            }
        } else {
            if ((name == "_init" || name == "_fini") && n_args <= 1) {
                bool silent = false;
                void *entry = symbol(symbol_prefix + name, silent);
                if (!entry) {
                    if (!silent) rux_warning(kNoFunction, (symbol_prefix + name).c_str());
                    return;
                }
                void **hook = name == "_init" ? init : fini;
                int *count = name == "_init" ? n_init : n_fini;
                if (hook) *hook = entry;
                if (count) *count = n_args;
                return;
            }
            kind = class_result ? PKG_OBJECT_FUNCTION : PKG_FREE_FUNCTION;
        }
        const char *codes_c = codes.c_str();
        if (function_def_t *same = local_name_conflict_for_function(
                name.c_str(), codes_c, args.data(), functions.data(),
                static_cast<int>(functions.size()))) {
            rux_warning(kNotImported, package,
                        progexec::readable_definition(same, name.c_str()).c_str(),
                        (symbol_prefix + name).c_str());
            std::free(stored_class_name);
            return;
        }
        char *stored = nullptr;
        if (kind == PKG_FREE_FUNCTION || kind == PKG_OBJECT_FUNCTION) {
            stored = strdup_with_extra_bytes(name.c_str(), ns_prefix);
            if (name_conflict_for_function(stored, codes_c, args.data(), ns_prefix)) {
                rux_warning(kFunctionConflict, name.c_str());
                std::free(stored);
                return;
            }
        }
        const std::string sym = symbol_prefix + name;
        bool silent = false;
        void *entry = symbol(sym, silent);
        if (!entry) {
            if (!silent) rux_warning(kNoFunction, sym.c_str());
            std::free(stored);
            std::free(stored_class_name);
            return;
        }
        if (stored_class_name) {
            /* the constructor names the class */
            constructor_seen = true;
            class_name = name;
            std::free(c->name);
            c->name = stored_class_name;
            for (int i = 0; i < n_args; ++i) {
                const uchar code = static_cast<uchar>(args[i].code);
                if ((code >= 0xE6 && code <= 0xEF) ||
                    (code == '^' && args[i].n_prototype_templates > 0))
                    c->template_constructor = 1;
            }
        } else if (class_table && kind != PKG_CONSTRUCTOR && read_special(name, entry)) {
            std::free(stored);
            return;
        }
        (void)line;
        auto *f = static_cast<function_def_t *>(std::calloc(1, sizeof(function_def_t)));
        f->entry = entry;
        f->n_args = n_args;
        f->oneway = oneway;
        f->kind = kind;
        f->result_type = type;
        f->template_result = template_result;
        if (qualifier[0] && is_name_char(qualifier[0]) &&
            !(qualifier[0] >= '0' && qualifier[0] <= '9'))
            f->result_class = rux_strdup(qualifier);
        f->owner = c;
        f->name = stored ? stored : rux_strdup(name.c_str());
        f->symbol = dup(sym);
        f->codes = dup(codes);
        std::string marked;
        const bool counted = !codes.empty() && codes[0] >= '0' && codes[0] <= '9';
        for (int i = 0; i < n_args; ++i) {
            const uchar code = counted ? '.' : static_cast<uchar>(codes[static_cast<size_t>(i)]);
            if (is_array_code(code)) ++f->n_array_args;
            if (is_class_code(code)) {
                ++f->n_class_args;
                if (!args[i].class_def) args[i].class_def = c;
            }
            if (args[i].direction == '<') marked += '<';
            if (args[i].direction == '>') marked += '>';
            if (!counted) marked += static_cast<char>(code);
        }
        f->marked_codes = dup(counted ? codes : marked);
        f->args = progexec::copy_arg_infos(args.data(), n_args);
        functions.push_back(f);
    }

    void read_line(const char *line) {
        if (class_table && std::strncmp(line, "EXTENDS ", 8) == 0 && is_name_char(line[8])) {
            read_parent(line);
            return;
        }
        if (std::strncmp(line, "STRUCT", 6) == 0) {
            struct_requested = true;
            return;
        }
        /* a short definition may carry the code "=" in its "<...>", a
         * version line never */
        if (std::strchr(line, '=') && !std::strpbrk(line, "()<")) {
            if (class_table && version) {
                if (*version) *version = append_str(*version, " ");
                *version = append_str(*version, line);
            }
            return;
        }
        char codes[PROG_MAX_TEMPLATE_PARAMS + 1] = "";
        if (const char *message = template_parameters(line, codes)) {
            if (!*message) std::memcpy(c->template_codes, codes, sizeof codes);
            read_template(line, message);
            return;
        }
        for (auto &a : args) free_arg_info(&a);
        const char oneway =
            std::strncmp(line, "oneway ", 7) == 0 && std::strchr(line, '(') ? '^' : 0;
        std::vector<char> short_def(std::strlen(line) + 16);
        char qualifier[2 * PROG_PACKAGE_NAME_MAX] = "";
        const char *message = explicit_to_short_definition(qualifier, short_def.data(), args.data(),
                                                           line, ns_prefix, class_names);
        if (message && *message) {
            rux_warning(kIllegalDeclaration, line, message);
            return;
        }
        const char *p = short_def.data();
        int result = kNoResultCode;
        if (*p && !is_name_char(*p) && *p != '<' && *p != ':') result = static_cast<uchar>(*p++);
        std::string name;
        while (is_name_char(*p)) name += *p++;
        if (*p == ':' && p[1] == '\0') {
            symbol_prefix = name;
            return;
        }
        if (name.empty() || name.size() > PROG_PACKAGE_NAME_MAX) {
            rux_warning(kIllegalDefinition, line);
            return;
        }
        if (*p == '\0') {
            if (class_table)
                read_member(name, result, qualifier);
            else
                read_constant(name, result);
            return;
        }
        const char *close = *p == '<' ? std::strchr(p, '>') : nullptr;
        if (!close || close[1] != '\0') {
            rux_warning(kIllegalDefinition, line);
            return;
        }
        const std::string part(p + 1, close);
        int n_args = 0;
        switch (check_arguments(part, !class_table, n_args)) {
            case ArgCheck::Ok:
                break;
            case ArgCheck::TooManyDigits:
                rux_warning(kIllegalDefinition, line);
                rux_warning(kTooManyCountedArgs);
                return;
            case ArgCheck::UnnamedClass:
                rux_warning(kUnnamedClassArgument, line);
                return;
            case ArgCheck::Illegal:
                rux_warning(kIllegalDefinition, line);
                return;
        }
        read_function(line, name, result, part, n_args, qualifier, oneway);
    }

    /* Moves what was collected into the definition. */
    void finish() {
        c->n_functions = static_cast<int>(functions.size());
        c->functions = array_of(functions);
        c->n_constants = static_cast<int>(constant_names.size());
        c->constant_names = array_of(constant_names);
        c->constant_values = array_of(constant_values);
        c->constant_types = array_of(constant_types);
        c->n_accessors = static_cast<int>(accessors.size());
        c->accessors = array_of(accessors);
        c->n_location_accessors = static_cast<int>(locations.size());
        c->location_accessors = array_of(locations);
        c->n_members = static_cast<int>(kinds.size());
        c->member_kinds = array_of(kinds);
    }

    /* The registered type of the parent: a parent named without its
     * package is taken from this package when that has a type of the
     * name, as the type of this class is registered qualified too. */
    std::string base_type_name() const {
        const std::string name = c->parent_name;
        if (name.find('.') != std::string::npos || !*ns_prefix) return name;
        const std::string own = std::string(ns_prefix) + name;
        return rux_typedescr_of(own.c_str()) != nullptr ? own : name;
    }

    void register_pin_data_type() {
        const char *qualified = QualifiedClassName(c, ns_prefix);
        RuxTypeCheckFn check = nullptr;
        RuxTypeCopyFn copy = nullptr;
        RuxTypeFreeFn free_fn = nullptr;
        const bool exists =
            rux_functions_of_type(qualified, &check, &copy, &free_fn) && (check || copy || free_fn);
        if (!exists) {
            rux_typedef(qualified, c->compatible_fn, c->copy_fn, c->free_fn);
            if (c->describe_fn) rux_typedef_description(qualified, c->describe_fn);
            if (c->parent_name) rux_typedef_basetype(qualified, base_type_name().c_str());
            c->pin_data_type = 1;
        } else if (check == c->compatible_fn && copy == c->copy_fn && free_fn == c->free_fn) {
            c->pin_data_type = 1;
        } else {
            rux_warning(kPinTypeConflict, qualified);
        }
    }

    class_def_t *finish_class() {
        if (!parent.empty() && parent != class_name) {
            c->parent_name = dup(parent);
            c->parent_file = parent_file.empty() ? nullptr : dup(parent_file);
        }
        if (!constructor_seen) {
            rux_warning(kNoConstructor);
            free_class_def(c);
            return nullptr;
        }
        if (!c->free_fn && !c->parent_name) c->free_fn = std::free;
        if (c->n_plain_array_members > 0) {
            if (struct_requested) rux_warning(kNonOpaqueForbidden, class_name.c_str());
            c->non_opaque = -1;
        } else {
            c->non_opaque = struct_requested ? 1 : 0;
        }
        if (c->copy_fn) register_pin_data_type();
        return c;
    }
};

} // namespace

extern "C" {

class_def_t *CreateClassDef(void *handle, const char *prefix, const char *package,
                            const char **table, char **class_names, char **version, void **init,
                            int *n_init_args, void **fini, int *n_fini_args) {
    const bool class_table = table != nullptr;
    if (!table)
        table = static_cast<const char **>(
            progexec::package_table(handle, prog_functions_symbol(), "FUNCTIONS"));
    if (!table || !table[0]) return nullptr;
    TableReader r;
    r.handle = handle;
    r.ns_prefix = prefix ? prefix : "";
    r.package = package ? package : "";
    r.class_names = class_names;
    r.version = version;
    r.init = init;
    r.n_init = n_init_args;
    r.fini = fini;
    r.n_fini = n_fini_args;
    r.class_table = class_table;
    r.c = static_cast<class_def_t *>(std::calloc(1, sizeof(class_def_t)));
    for (const char **line = table; *line; ++line) r.read_line(*line);
    r.finish();
    if (class_table) return r.finish_class();
    if (r.c->n_functions == 0 && r.c->n_constants == 0) {
        free_class_def(r.c);
        return nullptr;
    }
    return r.c;
}

char *FindClassName(const char *prefix, const char **table) {
    for (const char **line = table; line && *line; ++line) {
        if (std::strncmp(*line, "TEMPLATE<", 9) == 0) continue;
        const char *p = *line;
        while (*p == ' ' || *p == '\t') ++p;
        std::string name;
        while (is_name_char(*p)) name += *p++;
        while (*p == ' ' || *p == '\t') ++p;
        if (!name.empty() && (*p == '<' || *p == '(') && name.size() <= PROG_PACKAGE_NAME_MAX)
            return dup(std::string(prefix ? prefix : "") + name);
    }
    return nullptr;
}

const char *QualifiedClassName(const class_def_t *c, const char *prefix) {
    static thread_local std::string buffer;
    if (!c || !c->name) return "";
    if (std::strchr(c->name, '.')) return c->name;
    buffer = std::string(prefix ? prefix : "") + c->name;
    return buffer.c_str();
}

void free_class_def(class_def_t *c) {
    if (!c) return;
    for (int i = 0; i < c->n_functions; ++i) free_function_def(c->functions[i]);
    std::free(c->functions);
    for (int i = 0; i < c->n_constants; ++i) std::free(c->constant_names[i]);
    std::free(c->constant_names);
    std::free(c->constant_values);
    std::free(c->constant_types);
    std::free(c->accessors);
    std::free(c->location_accessors);
    std::free(c->member_kinds);
    for (int i = 0; c->template_args && i < c->n_template_params; ++i)
        free_arg_info(&c->template_args[i]);
    std::free(c->template_args);
    std::free(c->name);
    std::free(c->parent_name);
    std::free(c->parent_file);
    std::free(c);
}

} // extern "C"
