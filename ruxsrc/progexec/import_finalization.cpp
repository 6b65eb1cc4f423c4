/* Finalizing the imports of a scripted unit: collected tables, short names, program constants, argument classes, derived classes and version checks.
 *
 * Class definitions are shared by every unit that imports their package, so
 * what is written into them here (parents, inherited definitions, bound
 * argument classes) is done once and stays for the life of the package. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/package_internal.h"

namespace {

/* Values of the collected constants; their names live in the unit's table. */
struct CollectedConstant {
    float value;
    // VK_INT makes define_program_constant store the value as an int word; with a different type
    // it is stored as a float. The value itself travels as a float in both cases.
    int type;
};

/* Values of the collected constants, index for index with the unit's names. */
std::vector<CollectedConstant> gConstants;

// Room for at least one element is requested even when n is zero or negative, so realloc is never
// asked for zero bytes. The old pointer may be dead afterwards, so callers store the result back
// at once.
template <typename T>
T *grown(T *array, int n) {
    return static_cast<T *>(std::realloc(array, sizeof(T) * static_cast<size_t>(n > 0 ? n : 1)));
}

/* The collected-table name of a definition name: the name itself. */
char *table_name(char *name) { return name ? name : const_cast<char *>(""); }

/* Appends the marked names of the unit's import slot to its collected tables. */
void collect_slot(prog_imports_t &im, int slot) {
    // The vector is cut or padded to the table's count first, so that entry i of gConstants still
    // belongs to constant_names[i] when new constants are appended.
    std::vector<CollectedConstant> &constants = gConstants;
    constants.resize(static_cast<size_t>(im.n_constants));
    const loadlib_t *lib = im.loadlibs[slot];
    // Entry 0 of the library holds the constants and functions that are collected one by one; the
    // entries from 1 on are collected whole, as classes. Only names marked '+' in the slot's use
    // strings are taken.
    if (const class_def_t *f = lib->defs[0]) {
        for (int i = 0; i < f->n_constants; ++i) {
            if (im.const_use[slot][i] != '+') continue;
            // The constant is pushed only after its name is stored, so the new count is the
            // present size plus one. With 2 constants collected, n is 3 and the name goes to index
            // 2.
            const int n = static_cast<int>(constants.size()) + 1;
            im.constant_names = grown(im.constant_names, n);
            im.constant_names[n - 1] = table_name(f->constant_names[i]);
            constants.push_back({f->constant_values[i], f->constant_types[i]});
        }
        for (int i = 0; i < f->n_functions; ++i) {
            if (im.function_use[slot][i] != '+') continue;
            const int n = ++im.n_functions;
            im.functions = grown(im.functions, n);
            im.function_names = grown(im.function_names, n);
            im.functions[n - 1] = f->functions[i];
            // The table borrows the definition's own string. process_names may later move this
            // pointer past the prefix, so a table entry must not be freed.
            im.function_names[n - 1] = table_name(f->functions[i]->name);
        }
    }
    for (int i = 1; i < lib->n_defs; ++i) {
        if (!lib->defs[i] || im.class_use[slot][i] != '+') continue;
        const int n = ++im.n_classes;
        im.classes = grown(im.classes, n);
        im.class_names = grown(im.class_names, n);
        im.classes[n - 1] = lib->defs[i];
        im.class_names[n - 1] = table_name(lib->defs[i]->name);
    }
    // The count is written back last because the constants are counted by the vector while the
    // loop runs, unlike functions and classes, whose counts rise with each append.
    im.n_constants = static_cast<int>(constants.size());
}

/* Collects every import slot from first on. */
void collect_from(prog_imports_t &im, int first) {
    for (int slot = first; slot < im.n_loadlibs; ++slot) collect_slot(im, slot);
}

/* Two class codes at the same place agree when their records hold the same class. */
bool is_class_code(unsigned char c) {
    return c == '"' || c == '#' || c == '@' || c == 0xA7 || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// Decides whether a class already has a parent's definition: same name, same number of codes and
// agreeing codes. An unnamed definition matches nothing. Classes are compared by pointer, so
// argument classes have to be bound by finalize_arg_info beforehand.
bool same_definition(const function_def_t *a, const function_def_t *b) {
    if (!a->name || !b->name || std::strcmp(a->name, b->name) != 0) return false;
    const char *ca = a->codes ? a->codes : "";
    const char *cb = b->codes ? b->codes : "";
    if (std::strlen(ca) != std::strlen(cb)) return false;
    for (size_t i = 0; ca[i]; ++i) {
        const unsigned char x = static_cast<unsigned char>(ca[i]);
        const unsigned char y = static_cast<unsigned char>(cb[i]);
        if (is_class_code(x) && is_class_code(y)) {
            // The position in the code string is also the index into args. For codes "xa" and
            // "xb", place 0 must be the same class, and so must place 1; the letters themselves
            // may differ. Without args the class counts as null, and two nulls agree.
            const class_def_t *cx = a->args ? a->args[i].class_def : nullptr;
            const class_def_t *cy = b->args ? b->args[i].class_def : nullptr;
            if (cx != cy) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// Appends a byte copy of the elements, so a pointer inside an element is shared with the source.
// The caller raises its own count afterwards, since the old count is the offset to write at. With
// nothing to append, the array is left as it is, even when null.
template <typename T>
void append_array(T *&to, int n_to, const T *from, int n_from) {
    if (n_from <= 0) return;
    to = grown(to, n_to + n_from);
    std::memcpy(to + n_to, from, sizeof(T) * static_cast<size_t>(n_from));
}

/* Takes over the parent's definitions, accessors and constants. */
void inherit(class_def_t *c, const class_def_t *parent) {
    // A class with its own destructor keeps it. One that takes the parent's must also have its pin
    // data type updated, or that type would go on using the destructor registered before.
    if (!c->free_fn && parent->free_fn) {
        c->free_fn = parent->free_fn;
        if (c->pin_data_type) {
            const char *qualified = QualifiedClassName(c, c->package ? c->package->prefix : "");
            RuxTypeCheckFn check = nullptr;
            RuxTypeCopyFn copy = nullptr;
            RuxTypeFreeFn old_free = nullptr;
            // The registered check and copy functions are fetched so that the redefinition can
            // hand them back unchanged and replace only the destructor.
            rux_functions_of_type(qualified, &check, &copy, &old_free);
            if (!rux_type_redef(qualified, check, copy, c->free_fn))
                rux_warning(
                    "when finalizing derived class \"%s\": \ncould not update pin data "
                    "destructor! [ignored]\n",
                    c->name);
        }
    }
    for (int i = 0; i < parent->n_functions; ++i) {
        const function_def_t *def = parent->functions[i];
        // Constructors are not inherited, so a derived class has just those it defines itself.
        if (!def || def->kind == PKG_CONSTRUCTOR) continue;
        bool present = false;
        // The class's own matching definition wins, which is how a derived class overrides its
        // parent. The count grows as definitions are added, so a definition that occurs twice in
        // the parent is taken only once.
        for (int k = 0; k < c->n_functions && !present; ++k)
            present = c->functions[k] && same_definition(c->functions[k], def);
        if (present) continue;
        c->functions = grown(c->functions, c->n_functions + 1);
        // The class gets a copy made for it instead of the parent's pointer, so the two function
        // lists do not share an entry.
        c->functions[c->n_functions++] = copy_of_function_def(def, c);
    }
    append_array(c->accessors, c->n_accessors, parent->accessors, parent->n_accessors);
    c->n_accessors += parent->n_accessors;
    append_array(c->location_accessors, c->n_location_accessors, parent->location_accessors,
                 parent->n_location_accessors);
    c->n_location_accessors += parent->n_location_accessors;
    append_array(c->member_kinds, c->n_members, parent->member_kinds, parent->n_members);
    c->n_members += parent->n_members;
    if (parent->n_constants > 0) {
        // Names, values and types are three arrays under one count, so n_constants changes only
        // after all three have grown. With 2 own and 3 inherited constants, the parent's go to
        // indexes 2 to 4 and the count becomes 5. The names are duplicated, not shared.
        const int n = c->n_constants + parent->n_constants;
        c->constant_names = grown(c->constant_names, n);
        for (int i = 0; i < parent->n_constants; ++i)
            c->constant_names[c->n_constants + i] = rux_strdup(parent->constant_names[i]);
        append_array(c->constant_values, c->n_constants, parent->constant_values,
                     parent->n_constants);
        append_array(c->constant_types, c->n_constants, parent->constant_types,
                     parent->n_constants);
        c->n_constants = n;
    }
}

/* Completes c from its parent; 0 when the parent cannot be found. */
int complete_class(class_def_t *c, int depth) {
    // A class without a parent needs nothing. The complete flag keeps a second call, perhaps from
    // another unit sharing the definition, from appending the parent's accessors and constants
    // again.
    if (c->complete || !c->parent_name) return 1;
    if (depth > 1000) return 0; /* a cycle, reported before completion */
    class_def_t *parent = FindClassDefFromName(c->parent_name);
    // A parent that is not loaded yet is looked for in the file named by the class, which is
    // imported into the running unit. The lookup by name is then repeated.
    if (!parent && c->parent_file) {
        prog_imports_t &im = gpProgData->imports;
        const int first = im.n_loadlibs;
        /* the import counts its marks; the collected tables count themselves */
        const int n_functions = im.n_functions, n_classes = im.n_classes;
        const int n_constants = im.n_constants;
        // The file name is read up to PROG_PACKAGE_NAME_MAX characters, so a field filled to its
        // end without a terminating null is still read within bounds.
        std::string file(c->parent_file, strnlen(c->parent_file, PROG_PACKAGE_NAME_MAX));
        const int imported = rux_prog_loadlib((file + ".so").c_str());
        // The saved counts are put back before collecting, because collect_slot appends at the
        // count. Left raised by the import, they would leave unfilled entries in the tables.
        im.n_functions = n_functions, im.n_classes = n_classes, im.n_constants = n_constants;
        if (imported) collect_from(im, first);
        parent = FindClassDefFromName(c->parent_name);
    }
    if (!parent) {
        rux_warning(
            "could not find parent class \"%s\" for derived class \"%s\":\nwill make class "
            "\"%s\" unavailable for any use!\n",
            c->parent_name, c->name, c->name);
        return 0;
    }
    // The parent is completed first, so that inherit sees everything the parent itself took over.
    // If C derives from B and B from A, B receives A's definitions and C then gets both from B
    // alone.
    if (!complete_class(parent, depth + 1)) return 0;
    c->parent = parent;
    inherit(c, parent);
    // Set only after inheriting; a class whose parent was missing stays incomplete and can be
    // tried again.
    c->complete = 1;
    // Counts each derived class once for the parent's package, and only when the class comes from
    // a different package.
    if (parent->package && parent->package != c->package) ++parent->package->n_dependants;
    return 1;
}

bool reserved_or_function(const char *name) {
    return is_reserved_word(name) || FindLoadedFunctionDef(name) || isDeclaredFunction(name);
}

} // namespace

extern "C" {

// Drops the prefix up to the first "." where the rest is unambiguous. From "a.f", "b.f" and "a.g"
// only the last becomes "g"; the other two are rivals and stay qualified. A rest that is a
// reserved word also stays qualified. The pointer is moved within the same string, with nothing
// allocated.
void process_names(char **names, int count) {
    // The short forms are taken before any entry is changed, so the comparisons do not depend on
    // how far the second loop has come.
    std::vector<std::string> shorts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char *dot = names[i] ? std::strchr(names[i], '.') : nullptr;
        if (dot) shorts[static_cast<size_t>(i)] = dot + 1;
    }
    for (int i = 0; i < count; ++i) {
        const std::string &s = shorts[static_cast<size_t>(i)];
        if (!names[i] || !std::strchr(names[i], '.')) continue;
        bool rival = false;
        for (int k = 0; k < count && !rival; ++k)
            rival = k != i && names[k] && std::strchr(names[k], '.') &&
                    shorts[static_cast<size_t>(k)] == s;
        if (!rival && !is_reserved_word(s.c_str())) names[i] = std::strchr(names[i], '.') + 1;
    }
}

} // extern "C"

namespace progexec {

/* The value of a program constant: an int constant holds an int word, as
 * the compiler reads and writes them. */
float constant_value(int v) {
    // Constants live at negative addresses, which index the static tables directly; a non-negative
    // address is no constant and gives 0.
    if (v >= 0) return 0.0f;
    const float *data = *gpppfStaticVar[v];
    if ((gpiStaticType[v] & VK_CONST_INT) == 0) return data[0];
    int32_t i;
    // The word is copied as bits and then converted. Read directly as a float, an int 1 would
    // appear as about 1.4e-45. The returned float is exact for ints up to 16777216 in magnitude.
    std::memcpy(&i, data, sizeof i);
    return static_cast<float>(i);
}

// Returns 1 when the constant exists with the wanted value afterwards, 0 when it was refused. A
// conflicting definition leaves the old value in place, so the first import to define a name wins.
int define_program_constant(const char *name, float value, int type) {
    int v = 0;
    if (adr_of_const_variable(name, &v) >= 0) {
        const float old = constant_value(v);
        if (type == VK_INT) {
            // Both sides are cut to ints before comparing, as the value is on storing: 3.7 for an
            // int constant agrees with an existing 3.
            const int a = static_cast<int>(old), b = static_cast<int>(value);
            if (a != b) {
                rux_warning(
                    " Conflicting definition for int constant \"%s\" (old value = %d, new "
                    "value = %d) skipped.\n",
                    name, a, b);
                return 0;
            }
        } else if (old != value) {
            rux_warning(
                " Conflicting definition for float constant \"%s\" (old value = %g, new "
                "value = %g) skipped.\n",
                name, static_cast<double>(old), static_cast<double>(value));
            return 0;
        }
    }
    // Tested even if the constant already exists with the same value, so a name that is also a
    // reserved word or a function is refused in either case.
    if (reserved_or_function(name)) {
        rux_warning(" unable to define constant \"%s\": this name is already in use!\n", name);
        return 0;
    }
    if (adr_of_const_variable(name, &v) >= 0) return 1; /* the same value exists */
    int error = 0;
    float *data =
        explicit_static_define(name, 1, type == VK_INT ? 0x2000080 : 0x2000040, &error, nullptr);
    if (!data) return 0;
    if (type == VK_INT) {
        // Stored as an int word, the form constant_value expects for a constant flagged as int.
        const int32_t i = static_cast<int32_t>(value);
        std::memcpy(data, &i, sizeof i);
    } else {
        data[0] = value;
    }
    return 1;
}

// Adds one line to the collected text, with the heading before the first. The caller prints the
// whole text as a single warning. A line longer than the buffer is cut short.
std::string *arg_messages_line(std::string *messages, const char *cls, const char *owner,
                               const char *function) {
    if (messages->empty()) *messages = "found the following unresolved classes: \n";
    char line[512];
    if (owner)
        std::snprintf(line, sizeof line, "  \"%s\" in %s:%s \n", cls, owner, function);
    else
        std::snprintf(line, sizeof line, "  \"%s\" in %s \n", cls, function);
    *messages += line;
    return messages;
}

/* Whether the part of name before its "." names a package the unit imports. */
bool names_imported_namespace(const char *name) {
    const char *dot = std::strchr(name, '.');
    if (!dot) return true;
    // The length includes the ".", as the stored prefixes do: for "img.picture" n is 4, which the
    // prefix "img." matches and "im." does not. A name without a "." always counts as imported.
    const size_t n = static_cast<size_t>(dot - name) + 1;
    const prog_imports_t &im = gpProgData->imports;
    for (int i = 0; i < im.n_loadlibs; ++i)
        if (im.loadlibs[i]->prefix && std::strlen(im.loadlibs[i]->prefix) == n &&
            std::strncmp(im.loadlibs[i]->prefix, name, n) == 0)
            return true;
    return false;
}

// Binds the argument classes of one definition. Definitions whose codes begin with a digit are
// left alone.
void finalize_arg_info(function_def_t *def, std::string &messages) {
    if (!def || (def->codes && def->codes[0] >= '0' && def->codes[0] <= '9')) return;
    for (int i = 0; def->args && i < def->n_args; ++i) {
        arg_info_t &a = def->args[i];
        if (!a.class_name) continue;
        a.class_def = FindClassDefFromName(a.class_name);
        // An unresolved class is reported only if its package is imported here, or in verbose
        // mode; otherwise it silently stays null.
        if (!a.class_def && (names_imported_namespace(a.class_name) || giProgLoaderVerbose))
            arg_messages_line(&messages, a.class_name,
                              def->owner && def->owner->name ? def->owner->name : nullptr,
                              def->name ? def->name : "");
        // The name is given up whether or not the class was found. A later call therefore skips
        // this argument, which makes the binding and its report happen once for a shared
        // definition.
        std::free(a.class_name);
        a.class_name = nullptr;
    }
}

} // namespace progexec

extern "C" {

int FinalizeDerivedClass(class_def_t *c) {
    if (!c) return 0;
    /* walk the parent chain by name; coming back to c is a cycle */
    const class_def_t *at = c;
    // The step limit ends the walk when the chain runs into a cycle that does not contain c, such
    // as c to A to B to A. complete_class then gives up at its depth limit. A parent not found
    // also ends the walk and is left to complete_class to import.
    for (int steps = 0; at && at->parent_name && steps <= gpProgData->imports.n_classes; ++steps) {
        class_def_t *parent = FindClassDefFromName(at->parent_name);
        const_cast<class_def_t *>(at)->parent = parent;
        // For two classes a and b that name each other, starting at a: the first step reaches b,
        // the second comes back to a and is refused.
        if (parent == c) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "illegal cyclic definition of parent classes for base class \"%s\"!\n",
                          c->name);
            CompError(text);
            return 0;
        }
        at = parent;
    }
    return complete_class(c, 0);
}

} // extern "C"

namespace progexec {

// Compares the versions a library expects of foreign classes with those listed by the other
// imported libraries. Each differing pair adds a line to messages, and the number of pairs is
// returned; the heading goes only with the first.
int CheckVersionsForClassImports(std::string *messages, const loadlib_t *lib,
                                 const prog_data *prog) {
    int found = 0;
    for (int i = 0; i < lib->n_versions; ++i) {
        if (!lib->version_foreign[i]) continue;
        for (int k = 0; k < prog->imports.n_loadlibs; ++k) {
            const loadlib_t *other = prog->imports.loadlibs[k];
            if (other == lib) continue;
            for (int j = 0; j < other->n_versions; ++j) {
                if (std::strcmp(other->version_names[j], lib->version_names[i]) != 0 ||
                    std::strcmp(other->version_texts[j], lib->version_texts[i]) == 0)
                    continue;
                char line[1024];
                if (found++ == 0)
                    std::snprintf(line, sizeof line,
                                  "classes referenced in library \"%s\":\n   class \"%s\" (from "
                                  "library \"%s\"): expected version %s differs from actual: %s \n",
                                  lib->name, lib->version_names[i], lib->name,
                                  lib->version_texts[i], other->version_texts[j]);
                else
                    std::snprintf(line, sizeof line,
                                  "   class \"%s\" (from library \"%s\"): expected version %s "
                                  "differs from actual: %s \n",
                                  lib->version_names[i], lib->name, lib->version_texts[i],
                                  other->version_texts[j]);
                *messages += line;
            }
        }
    }
    return found;
}

} // namespace progexec

extern "C" {

int FinalizeImportedLibraries(void) {
    prog_data *prog = gpProgData;
    if (!prog) return 0;
    prog_imports_t &im = prog->imports;
    // Collecting starts from zero, since the import has used these counts for its marks. The
    // arrays are kept and regrown from the front.
    im.n_functions = im.n_classes = im.n_constants = 0;
    gConstants.clear();
    collect_from(im, 0);

    // Each table is shortened on its own, so a function and a class with the same short name are
    // not rivals. This comes before the constants are defined, because they are defined under the
    // resulting names.
    process_names(im.constant_names, im.n_constants);
    process_names(im.function_names, im.n_functions);
    process_names(im.class_names, im.n_classes);

    for (int i = 0; i < im.n_constants; ++i)
        progexec::define_program_constant(im.constant_names[i],
                                          gConstants[static_cast<size_t>(i)].value,
                                          gConstants[static_cast<size_t>(i)].type);

    std::string messages;
    // Argument classes are bound before any class inherits, because same_definition compares the
    // bound pointers to tell overrides from new definitions.
    for (int i = 0; i < im.n_classes; ++i)
        for (int k = 0; im.classes[i] && k < im.classes[i]->n_functions; ++k)
            progexec::finalize_arg_info(im.classes[i]->functions[k], messages);
    for (int i = 0; i < im.n_functions; ++i) progexec::finalize_arg_info(im.functions[i], messages);
    if (!messages.empty()) rux_warning("%s", messages.c_str());

    /* a " FROM " import appends classes while this runs */
    for (int i = 0; i < im.n_classes; ++i) FinalizeDerivedClass(im.classes[i]);

    messages.clear();
    // All version entries are read before the first comparison, because each library is checked
    // against every other one, including those later in the list.
    for (int i = 0; i < im.n_loadlibs; ++i) {
        loadlib_t *lib = im.loadlibs[i];
        if (lib->version_text && lib->n_versions == 0) prog_read_version_entries(lib);
    }
    for (int i = 0; i < im.n_loadlibs; ++i)
        progexec::CheckVersionsForClassImports(&messages, im.loadlibs[i], prog);
    if (!messages.empty()) rux_warning("%s", messages.c_str());

    if (giProgLoaderVerbose)
        for (int i = 0; i < im.n_loadlibs; ++i) DescribeLoadlib(i);
    im.finalized = 1;
    return 1;
}

} // extern "C"
