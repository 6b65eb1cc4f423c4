/* Methods of class instances: "object.method(...)" calls, the type characters of instance arguments, and template parameters resolved by an instance's bindings. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"

// Compiles method calls on instances and replaces the template parameters of a method by the
// classes its instance binds. CompOverloadedFunctionCall1 finds the instance and its overloads,
// then sets this variable while the arguments are compiled. As long as it is set, ResolvedArgInfo
// returns argument records with the bound classes, built by template_signature_of from
// bound_class. Whoever sets it must save the old value and restore it, since calls may be nested
// in arguments.
class_var_t *gpClassVarToResolveTi = nullptr;

namespace {

using uchar = unsigned char;

// The unsigned type matters: where plain char is signed, 0xE6 would be negative and fail the test.
bool is_template_char(uchar c) { return c >= 0xE6 && c <= 0xEF; }

} // namespace

class_def_t *bound_class(const class_var_t *instance, uchar t) {
    if (instance == nullptr || instance->class_def == nullptr) return nullptr;
    const auto *ti = static_cast<const type_info_t *>(instance->template_info);
    if (ti == nullptr) return nullptr;
    const char *codes = instance->class_def->template_codes;
    // Parameter p has its code at codes[p] and its class at bound[p]. With codes E6 E7, a search
    // for E7 gives bound[1], which may itself be null.
    for (int p = 0; p < ti->n_params && codes[p] != '\0'; ++p)
        if (static_cast<uchar>(codes[p]) == t) return ti->bound[p];
    return nullptr;
}

namespace {

// One buffer for all calls: a result of ResolvedArgInfo lasts until the next call that resolves a
// signature.
arg_info_t gaResolved[PROG_MAX_PACKAGE_ARGS + 1]; /* ResolvedArgInfo's copy */

} // namespace

char *template_signature_of(const function_def_t *def, const class_var_t *instance,
                            arg_info_t *records) {
    // An unbound result type makes the method unusable for this instance, even if its arguments
    // could be resolved.
    if (def->template_result != 0 &&
        bound_class(instance, static_cast<uchar>(def->template_result)) == nullptr)
        return nullptr;
    const char *codes = def->codes != nullptr ? def->codes : "";
    std::string out;
    for (int i = 0; codes[i] != '\0'; ++i) {
        const uchar c = static_cast<uchar>(codes[i]);
        // The record is copied first and then, for a template parameter, overwritten in code and
        // class, so its other fields keep the declared values.
        if (records != nullptr && def->args != nullptr && i < def->n_args)
            records[i] = def->args[i];
        if (!is_template_char(c)) {
            out += static_cast<char>(c);
            continue;
        }
        class_def_t *b = bound_class(instance, c);
        // Records already written stay changed, so a caller must not use them after a null result.
        if (b == nullptr) return nullptr;
        out += static_cast<char>(0xA7);
        if (records != nullptr && i < PROG_MAX_PACKAGE_ARGS) {
            records[i].code = 0xA7;
            records[i].class_def = b;
        }
    }
    // Allocated with strdup; the caller frees it.
    return strdup(out.c_str());
}

const arg_info_t *ResolvedArgInfo(const function_def_t *def) {
    if (gpClassVarToResolveTi == nullptr || !has_template_parameters(def) ||
        def->n_args > PROG_MAX_PACKAGE_ARGS)
        return def->args;
    // Called for the records it fills in; the signature string is not needed and is freed at once.
    // A null result falls back to the declared arguments.
    char *codes = template_signature_of(def, gpClassVarToResolveTi, gaResolved);
    if (codes == nullptr) return def->args;
    free(codes);
    return gaResolved;
}

int find_class_char_of_arg(const class_def_t *c) {
    if (c == nullptr) return 0;
    if (c->struct_def != nullptr) return static_cast<const struct_def *>(c->struct_def)->letter;
    const loadlib_t *lib = c->package;
    // Counting starts at defs[1], which gets 'a', and defs[26] gets 'z'. Classes beyond that, or
    // without a package, get the general code 0xA7.
    for (int i = 1; lib != nullptr && i < lib->n_defs && i <= 26; ++i)
        if (lib->defs[i] == c) return 'a' + (i - 1);
    return 0xA7;
}

/* After a method call was compiled into [start, end): *requested becomes
 * the result kind of the overload chosen (not of the first of its name).
 * 1 when the context asked admits it (a statement also takes a scalar, which
 * it pops), else 0 after an error. */
static int fits_resolved_result(prog_instruction *start, prog_instruction *end, int asked,
                                int *requested) {
    const prog_instruction *call = end - 1;
    while (call >= start && call->kind < OP_PACKAGE_CALL) --call;
    // Without a call instruction or its definition there is nothing to compare, so the result is
    // accepted and *requested keeps its value.
    if (call < start || call->b.p == nullptr) return 1;
    *requested = asked;
    if (IsRequestedReturnType(static_cast<const function_def_t *>(call->b.p), requested)) return 1;
    if (asked == 5 && *requested == 1) return 1;
    if (*requested == 2) return CompError("void function on right hand side!");
    return CompError("illegal value: scalar expected!");
}

int CompOverloadedFunctionCall1(const char *name, prog_instruction **pc, int *requested) {
    const char *dot = strrchr(name, '.');
    if (dot == nullptr) return 0;
    const std::string instance(name, static_cast<size_t>(dot - name));
    const int v = index_of_symbol(instance.c_str(), gpCurrentFunction);
    class_var_t *var = class_var_of(v);
    if (var == nullptr) return 0;
    if (var->class_def == gpUndefinedClass) {
        /* a call on the placeholder is collected as unresolved */
        unget_token();
        return CompAnyFunctionCall(pc);
    }
    function_def_t **defs = FindAllClassFunctionDef(dot + 1, var->class_def);
    function_def_t *first = defs != nullptr ? defs[0] : nullptr;
    // Accessors are not compiled as calls here; 0 without an error leaves the name to other rules.
    if (first == nullptr || first->accessor != nullptr || first->location_accessor != nullptr) {
        free(defs);
        return 0;
    }
    /* the overloads may differ in their results: the context must admit one */
    const int asked = requested != nullptr ? *requested : 0;
    // One fitting overload is enough at this stage. Which one is chosen shows after the arguments,
    // hence the second check in fits_resolved_result.
    bool admitted = requested == nullptr;
    for (int k = 0; !admitted && defs[k] != nullptr; ++k) {
        // A fresh copy for each overload, because IsRequestedReturnType may change the value it is
        // given.
        int probe = asked;
        admitted = IsRequestedReturnType(defs[k], &probe) != 0;
    }
    free(defs);
    if (!admitted) {
        // Leaves the result kind of the first overload in *requested, so the caller can tell why
        // nothing was compiled.
        IsRequestedReturnType(first, requested);
        return 0;
    }
    prog_instruction *const start = *pc;
    class_var_t *const outer = gpClassVarToResolveTi;
    gpClassVarToResolveTi = var;
    const int r = CompOverloadedFunctionArgs(name, pc, nullptr);
    gpClassVarToResolveTi = outer;
    if (r == 0 || requested == nullptr) return r;
    return fits_resolved_result(start, *pc, asked, requested);
}
