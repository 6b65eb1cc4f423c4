/* Listings of imported packages for verbose compilation: hooks, constants, functions and classes with their special methods. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"
#include "progexec/package_internal.h"

// Prints a readable listing of a loadlib to stderr: hooks, then imported constants, functions and
// classes. DescribeLoadlibInitialization needs just the loadlib, so it can run before the unit's
// import tables are filled, while DescribeLoadlib walks those tables in gpProgData and hands
// functions and class members to DescribeFunction. That one joins result_text and argument_text
// into a declaration, or uses member_line for a data member. The pointer below remembers the
// loadlib last described, so that its heading isn't repeated.
const loadlib_t *gpCurrentlyDescribedLoadlib = nullptr;

namespace {

// The text goes in as an argument of "%s", so a percent sign inside a name or path is printed as
// it stands and isn't read as a format.
void put(const std::string &text) { rux_fprintf(stderr, "%s", text.c_str()); }

// The attribute lets the compiler check the arguments against the format; it sits on a separate
// declaration because GCC doesn't accept it in this place on a definition.
std::string printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result longer than 1023 characters is cut. Long lines are
// therefore built by appending to a std::string, with this helper used for the pieces.
std::string printed(const char *format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return text;
}

std::string base_name(const char *file) {
    char base[PROG_PACKAGE_FILE_MAX + 1];
    return prog_package_base_name(base, sizeof base, file) ? base : "";
}

// A null or empty file marks a package compiled into the main program; RequestLoadlib stores ""
// for those.
bool is_builtin(const loadlib_t *lib) { return !lib->file || !*lib->file; }

// Prefers the name in the resolved class definition to the one noted in the argument record. The
// result can be null, which argument_text checks before it prints a class.
const char *class_name_of(const arg_info_t &a) {
    if (a.class_def && a.class_def->name) return a.class_def->name;
    return a.class_name;
}

// The tests run from special to general: oneway and template results are settled before
// result_type is looked at, and a kind that no test matches is shown as float. The array flag
// changes the text for int and float.
std::string result_text(const function_def_t *def) {
    if (def->oneway) return " oneway";
    if (def->template_result)
        return printed("   %s ", PrintNameOfGenericTemplateArg(def->template_result));
    const int t = def->result_type;
    if (t & PKG_T_VOID) return " void ";
    const int kind = t & VK_MASK;
    const bool array = (t & VAR_ARRAY) != 0;
    if (kind == VK_INT) return array ? "  int*" : "  int ";
    // The PKG_T_ constants are masked too, so bits they may carry outside VK_MASK can't make the
    // comparison fail.
    if (kind == (PKG_T_DOUBLE & VK_MASK)) return " double";
    if (kind == (PKG_T_SHORT & VK_MASK)) return " short";
    if (kind == (PKG_T_USHORT & VK_MASK)) return " ushort";
    if (kind == VK_CHAR) return " char*";
    if (kind == VK_BYTE) return " byte*";
    if (kind == VK_CLASS) {
        rux_printf("aux5 ret=%s\n", def->result_class ? def->result_class : "");
        return def->result_class ? printed(" class %s", def->result_class) : " class";
    }
    return array ? "float*" : "float ";
}

std::string argument_text(const arg_info_t &a) {
    // The name carries a leading blank for the "float x" forms. The pointer forms drop it with
    // substr(1), and use substr(0) for an empty name because position 1 would then be out of range
    // and throw.
    const std::string name = a.name ? std::string(" ") + a.name : "";
    // NaN stands for "no default", and NaN is the one value that differs from itself. A default of
    // 2.5 gives "=2.5", a NaN gives no suffix.
    const bool has_default = !(a.default_value != a.default_value);
    const std::string value =
        has_default ? printed("=%g", static_cast<double>(a.default_value)) : "";
    // Pointer arguments with a default show "=0", whatever number is stored.
    const std::string zero = has_default ? "=0" : "";
    std::string text = a.direction == '>'   ? "in "
                       : a.direction == '<' ? "out "
                       : a.direction == '-' ? "inout "
                                            : "";
    // Codes above 0x7F would be negative where char is signed: 0xDF would become -33 and miss its
    // case label below.
    const unsigned char c = static_cast<unsigned char>(a.code);
    const char *cls = class_name_of(a);
    switch (c) {
        case '.':
            return text + "float" + name + value;
        case '|':
            return text + "double" + name + value;
        case 0xDF:
            return text + "byte" + name + value;
        case 0xE4:
            return text + "char" + name + value;
        case 0xB0:
            return text + "short" + name + value;
        case 0xFC:
            return text + "ushort" + name + value;
        case ';':
            return text + "int" + name + value;
        case '/':
            return text + "double *" + name.substr(name.empty() ? 0 : 1) + zero;
        case 0xB5:
            return text + "short *" + name.substr(name.empty() ? 0 : 1) + zero;
        case 0xDC:
            return text + "ushort *" + name.substr(name.empty() ? 0 : 1) + zero;
        case '*':
            return text + "float *" + name.substr(name.empty() ? 0 : 1) + zero;
        case '&':
            return text + "int *" + name.substr(name.empty() ? 0 : 1) + zero;
        case '%':
            return text + "char *" + name.substr(name.empty() ? 0 : 1) + zero;
        case '$':
        case 0xC4:
            return text + "const char *" + name.substr(name.empty() ? 0 : 1) + zero;
        // This code and the next four stand for repeated arguments, so they end in " ... " and
        // show no default.
        case '+':
            return text + "float *" + name.substr(name.empty() ? 0 : 1) + " ... ";
        case '-':
            return text + "(const char* | float)" + name + " ... ";
        case '=':
            return text + "int" + name + " ... ";
        case '!':
            return text + "int *" + name.substr(name.empty() ? 0 : 1) + " ... ";
        case ':':
            return text + "char *" + name.substr(name.empty() ? 0 : 1) + " ... ";
        case '^':
            return text + ExpandTypeOfFunctionArg(&a);
        default:
            break;
    }
    // Ten codes, 0xE6 to 0xEF, name template parameters. 0xE4 lies just outside the range and was
    // taken as char above.
    if (c >= 0xE6 && c <= 0xEF) return text + PrintNameOfGenericTemplateArg(c) + name + zero;
    if (!cls) return text + "???";
    // Codes for a single class object, among them the letters that RequestLoadlib hands out from
    // 'a' upward. A remaining code with a class name is shown as a repeated argument.
    if (c == '@' || c == 0xA7 || (c >= 'a' && c <= 'z')) return text + "class " + cls + name;
    return text + "class " + cls + name + " ... ";
}

// Describes a class member reached through an accessor. The array test comes first, since an
// array's kind bits alone would also match the plain variable lines below.
std::string member_line(const function_def_t *def, int number) {
    const int t = def->result_type;
    const int kind = t & VK_MASK;
    const char *n = def->name ? def->name : "";
    if ((t & PKG_T_MEMBER_ARR) || (t & VAR_ARRAY)) {
        if (kind == VK_INT)
            return printed("%s array     int   %s[] (#%d)\n", "   element", n, number);
        if (kind == VK_BYTE || kind == VK_CHAR)
            return printed("%s array     byte  %s[] (#%d)\n", "   element", n, number);
        return printed("%s array     float %s[]  (#%d)\n", "   element", n, number);
    }
    if (kind == VK_INT) return printed("%s variable  int    %s   (#%d)\n", "   element", n, number);
    if (kind == VK_CHAR) return printed("%s variable  char *%s   (#%d)\n", "   element", n, number);
    if (kind == VK_CLASS)
        return printed("%s variable  class  %s   (#%d)\n", "   element", n, number);
    return printed("%s variable  float  %s   (#%d)\n", "   element", n, number);
}

} // namespace

extern "C" {

// Class members are passed with a null name and take the one in their definition. The number is
// the caller's table index: the import table for free functions, the class's own table for
// members.
void DescribeFunction(int number, const char *name, const function_def_t *def) {
    if (!def) return;
    if (!name) name = def->name ? def->name : "";
    const char *k1 = "oops:   ", *k2 = "???";
    switch (def->kind) {
        case PKG_FREE_FUNCTION:
        case PKG_OBJECT_FUNCTION:
            k1 = "imported ", k2 = "function";
            break;
        case PKG_CONSTRUCTOR:
            k1 = "   ", k2 = "class constructor";
            break;
        case PKG_METHOD:
        case PKG_OBJECT_METHOD:
            k1 = "   ", k2 = "element function ";
            break;
        default:
            break;
    }
    // Accessors are shown as data members, without an argument list.
    if (def->accessor || def->location_accessor) {
        put(member_line(def, number));
        return;
    }
    const std::string result = result_text(def);
    // The code string "?" means the arguments aren't described, so the line ends without a list.
    if (def->codes && std::strcmp(def->codes, "?") == 0) {
        put(printed("   variadic %s %s %s [#%d]\n", (std::string(k1) + k2).c_str(), result.c_str(),
                    name, number));
        return;
    }
    std::string line = printed("%s%s %s %s(", k1, k2, result.c_str(), name);
    // Without codes, or with codes that start with a digit, just the number of arguments is known
    // and they are shown as floats: "2" with n_args 2 gives "float,float".
    const bool counted = !def->codes || (def->codes[0] >= '0' && def->codes[0] <= '9');
    if (def->n_args == 0) line += "void";
    for (int i = 0; i < def->n_args; ++i) {
        if (counted || !def->args) {
            line += i ? ",float" : "float";
            continue;
        }
        if (i) {
            line += ", ";
            // Breaks when more than 60 characters have gathered since the last newline. The test
            // runs before the next argument is added, so a line can pass 60 by the length of that
            // argument.
            if (line.size() - (line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n')) > 60)
                line += "\n      ";
        }
        line += argument_text(def->args[i]);
    }
    put(line + printed(")  [#%d]\n", number));
}

// ImportLoadlib calls this in verbose mode when a unit first imports the package, ahead of the
// _init() call.
void DescribeLoadlibInitialization(const loadlib_t *lib) {
    if (!lib) return;
    gpCurrentlyDescribedLoadlib = lib;
    if (!lib->init && !lib->fini) return;
    if (is_builtin(lib))
        put(printed("\nfrom loadlib \"%s\", namespace \"%s\" [compiled in main]:\n",
                    base_name(lib->name).c_str(), lib->prefix));
    else
        put(printed("\nfrom loadlib \"%s\", namespace \"%s\" [file %s]:\n", lib->name, lib->prefix,
                    lib->file));
    if (lib->init) put("loadlib has _init() function\n");
    if (lib->fini) put("loadlib has _fini() function\n");
}

// The index is a slot of the current unit's import list; without a unit or outside the list
// nothing is printed.
void DescribeLoadlib(int index) {
    if (!gpProgData || index < 0 || index >= gpProgData->imports.n_loadlibs) return;
    const prog_imports_t &im = gpProgData->imports;
    const loadlib_t *lib = im.loadlibs[index];
    if (lib != gpCurrentlyDescribedLoadlib) {
        gpCurrentlyDescribedLoadlib = lib;
        if (is_builtin(lib))
            put(printed("\nfrom loadlib \"%s\", name space \"%s*\" [compiled in main]:\n",
                        base_name(lib->name).c_str(), lib->prefix));
        else
            put(printed("\nfrom loadlib \"%s\", name space \"%s*\":\n[file %s]:\n", lib->name,
                        lib->prefix, lib->file));
    }
    if (const class_def_t *f = lib->defs[0]) {
        for (int i = 0; i < im.n_constants; ++i) {
            const char *name = im.constant_names[i];
            for (int k = 0; k < f->n_constants; ++k) {
                const char *own = f->constant_names[k];
                // Ownership is decided by address, not by text: name must point into own, up to
                // its terminator. With own = "ns.PI" at address 1000, the range is 1000 to 1005,
                // and a name that starts after the namespace, at 1003, is accepted.
                if (name < own || name > own + std::strlen(own)) continue;
                if (adr_of_const_variable(name, nullptr) < 0) continue;
                put(printed(f->constant_types[k] == VK_INT ? "imported constant   int  %s = %g\n"
                                                           : "imported constant float  %s = %g\n",
                            name, static_cast<double>(f->constant_values[k])));
            }
        }
        for (int i = 0; i < im.n_functions; ++i)
            if (im.functions[i] && im.functions[i]->owner == f)
                DescribeFunction(i, im.function_names[i], im.functions[i]);
    }
    for (int i = 0; i < im.n_classes; ++i) {
        const class_def_t *c = im.classes[i];
        if (!c || c->package != lib) continue;
        const char *cname = c->name ? c->name : "";
        std::string head;
        if (c->n_template_params > 0) {
            head = printed("imported template class %s", im.class_names[i]);
            // The first parameter opens the bracket and later ones add a comma, so two parameters
            // give "<A,B> ".
            for (int t = 0; t < c->n_template_params; ++t)
                head += printed(t ? ",%s" : "<%s",
                                PrintNameOfGenericTemplateArg(
                                    static_cast<unsigned char>(c->template_codes[t])));
            head += "> ";
        } else {
            head = printed("imported class %s", im.class_names[i]);
        }
        head +=
            c->parent_name ? printed(" (extends class %s):\n", c->parent_name) : std::string(":\n");
        put(head);
        if (!c->free_fn)
            put(printed(
                "WARNING: class has no data free method free_%s()!\n   [will use free() instead]\n",
                cname));
        if (c->copy_fn)
            put(printed("class is RUX pin data type with copy method \"COPY_%s()\"\n", cname));
        if (c->compatible_fn)
            put(printed("   and pin compatibility test function   \"COMPATIBLE_%s()\"\n", cname));
        if (c->compare_fn) put(printed("   and comparisone function   \"COMPARE_%s()\"\n", cname));
        if (c->describe_fn)
            put(printed("   and description function       \"DESCRIBE_%s()\"\n", cname));
        if (c->save_fn) put(printed("class has data save method \"SAVE_%s()\"\n", cname));
        if (c->load_fn) put(printed("class has data load method \"LOAD_%s()\"\n", cname));
        if (c->ctrl_fn) put(printed("class has ctrl method \"CTRL_%s()\"\n", cname));
        if (c->restore_fn) put(printed("class has data restore method \"RESTORE_%s()\"\n", cname));
        if (c->free_fn) put(printed("class has data free method \"FREE_%s()\"\n", cname));
        if (c->update_var) put("class is prepared for dynamic array variables\n");
        // Two passes put constructors ahead of the other members while k keeps the number that
        // each has in the class table.
        for (int k = 0; k < c->n_functions; ++k)
            if (c->functions[k] && c->functions[k]->kind == PKG_CONSTRUCTOR)
                DescribeFunction(k, nullptr, c->functions[k]);
        for (int k = 0; k < c->n_functions; ++k)
            if (c->functions[k] && c->functions[k]->kind != PKG_CONSTRUCTOR)
                DescribeFunction(k, nullptr, c->functions[k]);
    }
    put("\n");
}

} // extern "C"
