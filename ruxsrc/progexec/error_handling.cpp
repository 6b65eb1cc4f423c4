/* The built-in packages "error_handling" and "std_extensions", the placeholder class for undefined classes and the user object of package calls.
 *
 * The tables below are read by the package loader among the program's own
 * symbols, like those of any package; the implementing functions follow the
 * calling shape of package functions (element counts, argument pointers). */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "progexec/object_internal.h"
#include "progexec/package_internal.h"
#include "rux_windows.h"

// Supplies the symbol tables of two built-in packages together with the C functions they announce,
// and keeps the user object with its release function in two globals. The throw variants record an
// error through rux_set_prog_error, while errmatch and alert_box read the current one back through
// rux_prog_errtype. The placeholder class yields null objects, and isInstanceOfUndefinedClass
// recognises static variables whose class is gpUndefinedClass.
class_def_t *gpUndefinedClass = nullptr;
void *gpUserObjAdr = nullptr;
void (*gpFreeUserObj)(void *object) = nullptr;

namespace {

/* "%" doubled, so that outside text shows as itself in a dialog format. */
std::string escaped(const char *text) {
    // Null counts as empty text; "50%" comes out as "50%%".
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '%') out += '%';
    }
    return out;
}

} // namespace

extern "C" {

const char *NAMESPACE_error_handling = "std";
// An entry ending in a colon sets the C name prefix for the entries after it: "_2_:" leads to
// _2_throw, which lets three throw signatures coexist. Order therefore matters, and the null ends
// the list.
const char *FUNCTIONS_error_handling[] = {
    "__:",
    "int errmatch(char*)",
    "void alert_box(char *text=NULL)",
    "_1_:",
    "void throw(void)",
    "_2_:",
    "void throw(char*)",
    "_3_:",
    "void throw(char*,char*,...)",
    nullptr,
};
static const char *undefined_class_table[] = {
    "__:",
    "__UNDEFINED_CLASS__(void)",
    "COPY___UNDEFINED_CLASS__()",
    "DESCRIBE___UNDEFINED_CLASS__()",
    nullptr,
};
const char **CLASSES_error_handling[] = {undefined_class_table, nullptr};

const char *NAMESPACE_std_extensions = "std";
const char *FUNCTIONS_std_extensions[] = {"___:", "void sleep(float x)", nullptr};

/* ---- the user object of package calls ---- */

void *rux_prog_userobj(void) { return gpUserObjAdr; }

// Replaces the pair without releasing the previous object, and keeps a null free_function as null,
// in contrast to rux_prog_def_userobj.
void rux_internal_set_userobj(void *object, void (*free_function)(void *object)) {
    gpUserObjAdr = object;
    gpFreeUserObj = free_function;
}

void *rux_prog_def_userobj(void *object, void (*free_function)(void *object)) {
    // The old object must go before the globals are overwritten, as its own release function is
    // still stored there.
    if (gpFreeUserObj && gpUserObjAdr) gpFreeUserObj(gpUserObjAdr);
    gpUserObjAdr = object;
    // Without a release function the object must come from malloc, since std::free will get it.
    gpFreeUserObj = free_function ? free_function : std::free;
    return object;
}

int isInstanceOfUndefinedClass(int v) {
    // Only static variables qualify: v = -3 needs at least 3 of them. This has to precede the type
    // lookup, which indexes by v.
    if (v >= 0 || !gpUndefinedClass || !gpStatic || -v > gpStatic->n) return 0;
    if ((gpiStaticType[v] & VK_MASK) != VK_CLASS) return 0;
    const class_var_t *holder = progexec::class_var(v);
    return holder && holder->class_def == gpUndefinedClass ? 1 : 0;
}

/* ---- error_handling ---- */

int __errmatch(int *dims, void **args) {
    (void)dims;
    const char *pattern = args ? static_cast<const char *>(args[0]) : nullptr;
    const char *type = rux_prog_errtype();
    if (!pattern || !type || !*type) return 0;
    // Compares only the pattern's length, so "file" matches a type "file_open", and an empty
    // pattern matches any non-empty type.
    return std::strncmp(type, pattern, std::strlen(pattern)) == 0 ? 1 : 0;
}

void __alert_box(int *dims, void **args) {
    constexpr size_t kAlertBytes = 1000; /* the composed text is cut here */
    std::string shown;
    if (args && args[0] && dims && dims[0] > 0) {
        const char *text = static_cast<const char *>(args[0]);
        // dims[0] bounds the scan, so the text need not end in a zero.
        shown.assign(text, strnlen(text, static_cast<size_t>(dims[0])));
    } else {
        const char *type = rux_prog_errtype();
        if (!type || !*type) return;
        unitptr unit = rux_current_method_unit();
        char composed[kAlertBytes];
        // The type, unit name and error text are escaped because the result serves as a dialog
        // format; a caller's own text above is passed on with its "%" intact.
        std::snprintf(composed, sizeof composed,
                      "**** RUNTIME ERROR [RUX exception %s]:\n (from unit \"%s\")\n %s\n%%0.5>",
                      escaped(type).c_str(), escaped(unit ? unit->name : "").c_str(),
                      escaped(rux_prog_errtext()).c_str());
        shown = composed;
    }
    // Line breaks become "%n" in a newly allocated string, which is freed after the dialog.
    char *format = rux_str_subst(0, static_cast<int>(shown.size()), shown.c_str(), "\n", "%n");
    if (!format) return;
    rux_alert_box(format);
    std::free(format);
}

// Leaves the current error type and text as they are.
void _1_throw(int *dims, void **args) { (void)dims, (void)args; }

void _2_throw(int *dims, void **args) {
    (void)dims;
    if (args)
        rux_set_prog_error(static_cast<const char *>(args[0]), "--- no error message set ---");
}

void _3_throw(int n, int *dims, void **args) {
    if (!args || n < 1) return;
    std::string message(PROG_SPRINTF_MAX, '\0');
    // args[0] is the error type and args[1] the format, so the counts and pointers shift by one: a
    // type, a format and one value make n = 3, and 2 are passed on. With n = 1 the message stays
    // empty.
    if (n >= 2) prog_sprintf(message.data(), n - 1, dims + 1, args + 1);
    message.resize(std::strlen(message.c_str()));
    rux_set_prog_error(static_cast<const char *>(args[0]), message.c_str());
}

void *____UNDEFINED_CLASS__(int *dims, void **args) {
    (void)dims, (void)args;
    return nullptr;
}

void *__COPY___UNDEFINED_CLASS__(void *old, void *src) {
    (void)old, (void)src;
    return nullptr;
}

char *__DESCRIBE___UNDEFINED_CLASS__(void *data) {
    (void)data;
    // Static storage keeps the returned pointer valid after the call; it is not heap memory.
    static char text[] = "\n dummy instance of\n undefined class ";
    return text;
}

/* ---- std_extensions ---- */

void ___sleep(int *dims, void **args) {
    (void)dims;
    if (!args || !args[0]) return;
    float seconds = *static_cast<const float *>(args[0]);
    // Written as a negation so that NaN returns too, along with zero and negative times.
    if (!(seconds > 0)) return;
    if (seconds > 1e8f) seconds = 1e8f; /* keeps the whole seconds inside time_t */
    timespec t;
    t.tv_sec = static_cast<time_t>(std::floor(seconds));
    // The fraction is below 1, which keeps the nanoseconds in the range nanosleep accepts: 2.25
    // gives 2 s and 250000000 ns.
    t.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    // A signal can end the sleep early; nanosleep then writes the remaining time into t, and the
    // loop sleeps for that rest.
    while (nanosleep(&t, &t) != 0) {
    }
}

} // extern "C"
