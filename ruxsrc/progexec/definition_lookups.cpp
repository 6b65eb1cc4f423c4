/* Lookups of imported classes and functions by name for the compiler, class distances, and readable forms of definitions.
 *
 * The lookups read the collected tables of the program being compiled or
 * run; they report nothing and return null (or 0) when nothing matches. */
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"
#include "progexec/package_internal.h"

namespace {

// Matches past the hundredth are dropped without notice, so a full list may be incomplete.
constexpr int kMaxFound = 100; /* entries of an "all" lookup */

// The result is never null, so callers may dereference it to test for an empty prefix. A package
// prefix wins over "struct.", which is used only when the package gives none.
const char *namespace_prefix(const class_def_t *c) {
    if (c->package && c->package->prefix) return c->package->prefix;
    return c->struct_def ? "struct." : "";
}

// The name in the import table takes precedence over the one in the definition. The caller must
// have checked that im.classes is set and that i is below n_classes; an entry without a name gives
// "", not null.
const char *collected_class_name(const prog_imports_t &im, int i) {
    if (im.class_names && im.class_names[i]) return im.class_names[i];
    return im.classes[i] && im.classes[i]->name ? im.classes[i]->name : "";
}

// The list is a single calloc block that the caller frees; the definitions it points to stay with
// their tables. The one extra zeroed entry is the terminator, so three matches take four slots. No
// matches, or a failed allocation, give null rather than an empty list.
template <typename T>
T **null_ended(const std::vector<T *> &found) {
    if (found.empty()) return nullptr;
    auto **out = static_cast<T **>(std::calloc(found.size() + 1, sizeof(T *)));
    if (out) std::memcpy(out, found.data(), found.size() * sizeof(T *));
    return out;
}

// The parameter has to be unsigned: held in a signed char these ten codes are negative and would
// fail both comparisons.
bool is_template_code(unsigned char c) { return c >= 0xE6 && c <= 0xEF; }

} // namespace

extern "C" {

// An entry matches by its whole name, or by the part after the first dot when the qualifier also
// fits. For "struct.foo", an entry "foo" that has a struct_def and no package prefix gets the
// prefix "struct.", whose 7 characters open the name, so it is returned. The first match in table
// order wins.
class_def_t *FindClassDefFromName(const char *name) {
    if (!name || !gpProgData) return nullptr;
    const prog_imports_t &im = gpProgData->imports;
    const char *dot = std::strchr(name, '.');
    const char *short_name = dot ? dot + 1 : name;
    for (int i = 0; i < im.n_classes && im.classes; ++i) {
        class_def_t *c = im.classes[i];
        if (!c) continue;
        const char *cname = collected_class_name(im, i);
        if (std::strcmp(cname, name) == 0) return c;
        if (std::strcmp(cname, short_name) != 0) continue;
        if (!dot) return c;
        const char *prefix = namespace_prefix(c);
        // The test for an empty prefix is needed because strncmp over 0 characters reports
        // equality, which would accept every qualifier.
        if (*prefix && std::strncmp(name, prefix, std::strlen(prefix)) == 0) return c;
    }
    return nullptr;
}

class_def_t *FindClassDefFromClassId(const arg_info_t *record) {
    return record ? record->class_def : nullptr;
}

// The result is a distance counted from 1, not a plain yes or no: 1 for the same class, 2 for the
// direct parent, 3 for the grandparent, and 0 when b is not on the parent chain of a.
int IsSubClassOf(const arg_info_t *a, const arg_info_t *b) {
    // This comes before the null checks so that the undefined class matches whatever b is, even
    // null.
    if (a && a->class_def && a->class_def == gpUndefinedClass) return 1;
    if (!a || !b || !a->class_def || !b->class_def) return 0;
    int steps = 1;
    /* a parent chain is finite once finalized; the bound guards a corrupted one */
    for (const class_def_t *c = a->class_def; c && steps < 10000; c = c->parent, ++steps)
        if (c == b->class_def) return steps;
    return 0;
}

// Only the class's own table is searched, not its parents, and the first overload in table order
// is returned. A null name or class ends the loop before its first pass.
function_def_t *FindClassFunctionDef(const char *name, const class_def_t *c) {
    for (int i = 0; name && c && i < c->n_functions; ++i)
        if (c->functions[i] && c->functions[i]->name &&
            std::strcmp(c->functions[i]->name, name) == 0)
            return c->functions[i];
    return nullptr;
}

// Collects the overloads in table order. Free the returned array, but not the definitions in it.
function_def_t **FindAllClassFunctionDef(const char *name, const class_def_t *c) {
    std::vector<function_def_t *> found;
    for (int i = 0; name && c && i < c->n_functions && found.size() < kMaxFound; ++i)
        if (c->functions[i] && c->functions[i]->name &&
            std::strcmp(c->functions[i]->name, name) == 0)
            found.push_back(c->functions[i]);
    return null_ended(found);
}

function_def_t **FindAllLoadedFunctionDef(const char *name) {
    std::vector<function_def_t *> found;
    if (!name || !gpProgData) return nullptr;
    const prog_imports_t &im = gpProgData->imports;
    const char *dot = std::strchr(name, '.');
    for (int i = 0; i < im.n_functions && im.function_names && found.size() < kMaxFound; ++i) {
        const char *entry = im.function_names[i];
        if (!entry) continue;
        // The qualifier itself is not compared here: "pkg.f" matches an entry "pkg.f" as well as a
        // plain "f". The index is shared by both tables, so function_names and functions must stay
        // parallel.
        if (std::strcmp(entry, name) == 0 || (dot && std::strcmp(entry, dot + 1) == 0))
            found.push_back(im.functions[i]);
    }
    return null_ended(found);
}

function_def_t *FindLoadedFunctionDef(const char *name) {
    /* the first of FindAllLoadedFunctionDef's matches, without collecting them:
     * the compiler asks this for most names it reads */
    if (!name || !gpProgData) return nullptr;
    const prog_imports_t &im = gpProgData->imports;
    if (!im.function_names) return nullptr;
    const char *dot = std::strchr(name, '.');
    for (int i = 0; i < im.n_functions; ++i) {
        const char *entry = im.function_names[i];
        if (entry &&
            (compare_names(entry, name) == 0 || (dot && compare_names(entry, dot + 1) == 0)))
            return im.functions[i];
    }
    return nullptr;
}

// The name is split at its last dot, so "a.b.f" asks for the variable "a.b" and its function "f".
// If that variable is a class instance, only its class is searched; otherwise the whole name goes
// to the loaded functions.
function_def_t *FindFunctionDefAndInstance(const char *name, int *place) {
    // Set first, so that each return without a class instance reports VAR_NOT_FOUND. A null result
    // with a valid place means that the instance was found but no function for it.
    if (place) *place = VAR_NOT_FOUND;
    if (!name) return nullptr;
    const char *dot = std::strrchr(name, '.');
    if (dot) {
        const std::string instance(name, static_cast<size_t>(dot - name));
        const int v = index_of_symbol(instance.c_str(), gpCurrentFunction);
        if (v != VAR_NOT_FOUND && (progexec::var_type(v) & VK_CLASS) != 0) {
            if (place) *place = v;
            if (v >= 0) return nullptr;
            const class_var_t *holder = progexec::class_var(v);
            return holder ? FindClassFunctionDef(dot + 1, holder->class_def) : nullptr;
        }
    }
    return FindLoadedFunctionDef(name);
}

// A valid place tells the caller that the list holds functions of that instance's class; otherwise
// it holds loaded functions. Either way the array is the caller's to free.
function_def_t **FindAllFunctionDefsAndInstance(const char *name, int *place) {
    if (place) *place = VAR_NOT_FOUND;
    if (!name) return nullptr;
    const char *dot = std::strchr(name, '.');
    if (dot) {
        const std::string instance(name, static_cast<size_t>(dot - name));
        const int v = index_of_symbol(instance.c_str(), gpCurrentFunction);
        if (v != VAR_NOT_FOUND && (progexec::var_type(v) & VK_CLASS) != 0) {
            if (place) *place = v;
            const class_var_t *holder = progexec::class_var(v);
            return holder ? FindAllClassFunctionDef(dot + 1, holder->class_def) : nullptr;
        }
    }
    return FindAllLoadedFunctionDef(name);
}

// Counting starts at the second code, and each occurrence counts: a code that stands there twice
// adds 2.
int NumTemplateArgsIn(const char *codes) {
    if (!codes || !*codes) return 0;
    int n = 0;
    for (const char *c = codes + 1; *c; ++c) n += is_template_code(static_cast<unsigned char>(*c));
    return n;
}

// Returns a static buffer that the next call overwrites. Only the low byte of code is used, so a
// negative value from a signed char works too: -24 is 0xE8 and gives "T2". The highest code gives
// "T9", so one digit is enough.
const char *PrintNameOfGenericTemplateArg(int code) {
    static char name[3];
    const unsigned char c = static_cast<unsigned char>(code);
    if (!is_template_code(c)) return "?";
    name[0] = 'T';
    name[1] = static_cast<char>('0' + (c - 0xE6));
    name[2] = '\0';
    return name;
}

// The first code selects the return type and the rest are arguments: ".*;" becomes
// "float(*)(float*,int)". The text lives in a static string, so the pointer holds only until the
// next call.
const char *ExpandTypeOfFunctionArg(const arg_info_t *record) {
    static std::string text;
    text.clear();
    const char *proto = record ? record->prototype : nullptr;
    if (!proto || !*proto) return "?\?\?(*)()";
    switch (*proto) {
        case '.':
            text = "float(*)(";
            break;
        case ';':
            text = "int(*)(";
            break;
        case '`':
            text = "void(*)(";
            break;
        default:
            text = "?\?\?(*)(";
            break;
    }
    int next_class = 0;
    for (const char *p = proto + 1; *p; ++p) {
        if (p != proto + 1) text += ",";
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '&':
                text += "int*";
                break;
            case '$':
                text += "char*";
                break;
            case '%':
                text += "byte*";
                break;
            case 0xC4:
                text += "char*";
                break;
            case ';':
                text += "int";
                break;
            case '*':
                text += "float*";
                break;
            case '.':
                text += "float";
                break;
            case '@':
                text += "class";
                break;
            default:
                if (c >= 'a' && c <= 'z' && record->prototype_class_names) {
                    const char *cname = record->prototype_class_names[next_class];
                    const class_def_t *cls =
                        record->prototype_classes ? record->prototype_classes[next_class] : nullptr;
                    if (cname) ++next_class;
                    text += cls && cls->struct_def ? "struct " : "class ";
                    text += cname ? cname : "???";
                } else if (is_template_code(c)) {
                    text += PrintNameOfGenericTemplateArg(c);
                } else {
                    text += "???";
                }
        }
    }
    return (text += ")").c_str();
}

// Without codes, or with codes that begin with a digit, each argument is written as float: two
// arguments of f give "f(float,float)". A null def leaves just "name()".
void ExpandTypeOfArgStr(char *buffer, size_t size, const char *name, const function_def_t *def) {
    if (!buffer || size == 0) return;
    std::string s = std::string(name ? name : "") + "(";
    const char *codes = def ? def->codes : nullptr;
    const bool plain_floats = !codes || !*codes || (*codes >= '0' && *codes <= '9');
    for (int i = 0; def && i < def->n_args; ++i) {
        if (i) s += plain_floats ? "," : ", ";
        if (plain_floats || !def->args)
            s += "float";
        else if (def->args[i].code == '^')
            s += ExpandTypeOfFunctionArg(&def->args[i]);
        else
            s += progexec::readable_argument(def->args[i], def);
    }
    s += ")";
    // Leaves room for the terminator: with size 8, "f(float,float)" is cut to the 7 characters
    // "f(float".
    const size_t n = s.size() < size ? s.size() : size - 1;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

// dladdr finds the loaded object that contains the address. With an empty file name the answer is
// 1 for an address in any loaded object, otherwise the object's path has to equal file.
int BelongsToSharedLibrary(const void *address, const char *file) {
    if (!address || !file) return 0;
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname) return 0;
    if (!*file) return 1;
    return rux_paths_are_equal(info.dli_fname, file) ? 1 : 0;
}

// A missing symbol only causes a warning, so the caller must still handle null. The message
// substitutes "" for a null symbol because %s must not be given a null pointer.
void *find_function_ptr(const char *symbol, void *handle) {
    void *address = prog_package_symbol(handle, symbol, nullptr);
    if (!address)
        rux_warning(" Unable to find function definition for \"%s\" [ignored] \n",
                    symbol ? symbol : "");
    return address;
}

} // extern "C"
