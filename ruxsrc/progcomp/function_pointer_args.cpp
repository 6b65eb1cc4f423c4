/* Function names passed as arguments of package calls: the optional parameter type list, the lookup of the function and its function-pointer slot.
 *
 * A name is taken as a function pointer only when it names a source
 * function, a built-in scalar function or a package function and stands
 * alone as the argument (or before a parameter type list); anything else
 * is put back for the ordinary argument compiler. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/package_call_internal.h"

namespace {

using uchar = unsigned char;

// Compiles a function name given as a package call argument into a function-pointer slot and an
// OP_PASS_FUN record. CompFunctionParameter decides from the following tokens whether the name
// means the function itself, then reads an optional type list through CompFunctionArgTypeList and
// CompArgType, which build a string of one code per type. The name and that string are matched
// against source, built-in and package functions, in this order. The first match takes the slot,
// and set_prototype stores its result and parameter codes in the argument record.
constexpr int kMaxFunctionName = 100; /* characters of a function name as argument */

// The conversions have to match the snprintf call in CompFunctionParameter: line, called function,
// argument name, position counted from 1, and the name again.
const char *kAmbiguousArg =
    "line #%d: function call \"%s()\":  \n   function argument \"%s\" at pos #%d is ambiguous: "
    "\n   \"%s\" denotes an overloaded function and needs to be \n   followed by a parameter "
    "type list to be properly resolved!";

bool is_type_word(const char *t) {
    return t != nullptr &&
           (strcmp(t, "void") == 0 || strcmp(t, "int") == 0 || strcmp(t, "float") == 0 ||
            strcmp(t, "char") == 0 || strcmp(t, "byte") == 0 || strcmp(t, "class") == 0);
}

/* Takes a function-pointer slot for the name and emits "pass fun". */
int take_slot(const char *name, int function_id, int object, prog_instruction **pc) {
    // function_id tells the groups apart: a package function has -(index + 1), so index 0 becomes
    // -1, a built-in has its own index and a source function has index + 30. Built-in indexes
    // therefore have to stay below 30.
    const int slot = new_fun_ptr_id(name, function_id, object);
    if (slot < 0) return CompError("too many function pointers in use!");
    emit_instruction(pc, OP_PASS_FUN, object, slot);
    return 1;
}

char result_char_of_source(const function_t *f) {
    if (f->kind == PROG_FUN_FLOAT) return '.';
    if (f->kind == PROG_FUN_INT) return ';';
    return '`';
}

// The prototype is the result code followed by the parameter codes. The class list is taken by
// value because a closing null pointer is appended; without classes prototype_classes is left
// untouched.
void set_prototype(arg_info_t *record, const std::string &signature,
                   std::vector<class_def_t *> classes) {
    record->prototype = rux_strdup(signature.c_str());
    if (classes.empty()) return;
    classes.push_back(nullptr);
    record->prototype_classes =
        static_cast<class_def_t **>(calloc(classes.size(), sizeof(class_def_t *)));
    if (record->prototype_classes != nullptr)
        memcpy(record->prototype_classes, classes.data(), classes.size() * sizeof(class_def_t *));
}

// The name "pkg.f" also matches an entry "f", as the part up to the first dot is dropped. The
// reverse fails: "f" does not match an entry "pkg.f".
bool same_name(const char *entry, const char *name) {
    if (strcmp(entry, name) == 0) return true;
    const char *dot = strchr(name, '.');
    return dot != nullptr && strcmp(entry, dot + 1) == 0;
}

} // namespace

int CompArgType(std::string &types, std::vector<class_def_t *> &classes) {
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    const std::string word = token;
    if (word == "void") {
        types += '`';
    } else if (word == "int") {
        // A star selects the pointer code, so "int, float*" gives ";*".
        types += accept_token("*") ? '&' : ';';
    } else if (word == "float") {
        types += accept_token("*") ? '*' : '.';
    } else if (word == "char" || word == "byte") {
        if (!accept_token("*")) return CompError("no char or byte argument type!");
        types += word == "char" ? '$' : '%';
    } else if (word == "class") {
        const char *name = get_token();
        if (name == nullptr) return CompError("unexpected end!");
        class_def_t *c = FindClassDefFromName(name);
        if (c == nullptr) return CompError("unknown class name!");
        types += '@';
        // The code '@' does not tell which class is meant, so the definition is kept beside it in
        // parameter order.
        classes.push_back(c);
    } else {
        return CompError("argument type expected!");
    }
    return 1;
}

int CompFunctionArgTypeList(std::string &types, std::vector<class_def_t *> &classes) {
    // A lone "void" leaves types empty, which matches a signature without parameters.
    if (accept_token("void")) {
        if (!next_token_is(")")) return CompError("missing ')'");
        return 1;
    }
    for (;;) {
        if (!CompArgType(types, classes)) return 0;
        if (static_cast<int>(types.size()) > kMaxSignature)
            return CompError("parameter type list too long!");
        if (!accept_token(",")) return 1;
    }
}

// The letters a to z in a source signature stand for class parameters. Their definitions are
// returned in signature order; a null signature gives an empty list.
std::vector<class_def_t *> FunctionClassArgDefForSrcFunction(const char *signature) {
    std::vector<class_def_t *> classes;
    for (const char *c = signature; c != nullptr && *c != '\0'; ++c)
        if (*c >= 'a' && *c <= 'z') classes.push_back(FindClassDefFromArgChar(*c));
    return classes;
}

function_def_t *find_index_of_imported_function0(const char *name, const char *signature,
                                                 int *index_out, int *object_out,
                                                 int *overloaded_out) {
    *index_out = -1;
    *object_out = 0;
    *overloaded_out = 0;
    if (gpProgData == nullptr) return nullptr;
    const prog_imports_t &im = gpProgData->imports;
    function_def_t *found = nullptr;
    int matches = 0;
    for (int i = 0; i < im.n_functions && im.function_names != nullptr; ++i) {
        const char *entry = im.function_names[i];
        function_def_t *def = im.functions[i];
        if (entry == nullptr || def == nullptr || !same_name(entry, name)) continue;
        if (def->accessor != nullptr || def->location_accessor != nullptr) continue;
        // Counting comes before the signature test and goes on after a hit, so overloaded_out
        // depends on the name alone. The first entry that fits is returned.
        ++matches;
        if (found != nullptr) continue;
        if (signature != nullptr && strcmp(def->codes != nullptr ? def->codes : "", signature) != 0)
            continue;
        found = def;
        *index_out = i;
    }
    *overloaded_out = matches > 1 ? 1 : 0;
    return found;
}

int CompFunctionParameter(const char *called, int position, arg_info_t *record,
                          prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    const bool alone = next_token_is(",") || next_token_is(")");
    if (!isFuncVarIdent(name.c_str()) || static_cast<int>(name.size()) > kMaxFunctionName ||
        (!alone && !next_token_is("("))) {
        unget_token();
        return 0;
    }
    const bool is_function = find_index_of_source_function(name.c_str()) >= 0 ||
                             find_index_of_builtin_function(name.c_str()) >= 0 ||
                             FindLoadedFunctionDef(name.c_str()) != nullptr;
    // A variable of the same name takes precedence over the function.
    if (!is_function || index_of_symbol(name.c_str(), gpCurrentFunction) != VAR_NOT_FOUND) {
        unget_token();
        return 0;
    }
    /* a call of the function as the argument is no function pointer */
    bool has_list = false;
    std::string list;
    std::vector<class_def_t *> list_classes;
    if (!alone) {
        accept_token("(");
        const char *next = get_token();
        const bool typed = is_type_word(next);
        if (next != nullptr) unget_token();
        if (!typed) {
            // Both tokens go back, so that "f(x)" is compiled as a call whose value is the
            // argument, whereas "f(float)" names the function.
            unget_token(); /* "(" */
            unget_token(); /* the name */
            return 0;
        }
        has_list = true;
        if (!CompFunctionArgTypeList(list, list_classes)) return 0;
        if (!accept_token(")")) return CompError("')' expected!");
    }

    const int source = find_index_of_source_function(name.c_str());
    if (source >= 0) {
        const function_t *f = gpProgData->functions[source];
        const char *sig = f->signature != nullptr ? f->signature : "";
        // When the list differs from the signature, the search goes on with the built-in and
        // package functions of that name.
        if (!has_list || list == sig) {
            if (!take_slot(name.c_str(), source + 30, 0, pc)) return 0;
            set_prototype(record, std::string(1, result_char_of_source(f)) + sig,
                          FunctionClassArgDefForSrcFunction(sig));
            return 1;
        }
    }
    const int builtin = find_index_of_builtin_function(name.c_str());
    // A built-in takes one float and returns one, so a list has to be "(float)", coded ".", and
    // the prototype is "..".
    if (builtin >= 0 && (!has_list || list == ".")) {
        if (!take_slot(name.c_str(), builtin, 0, pc)) return 0;
        set_prototype(record, "..", {});
        return 1;
    }
    int index = -1, object = 0, overloaded = 0;
    const function_def_t *def = find_index_of_imported_function0(
        name.c_str(), has_list ? list.c_str() : nullptr, &index, &object, &overloaded);
    if (def != nullptr) {
        if (!take_slot(name.c_str(), -(index + 1), object, pc)) return 0;
        const char result = (def->result_type & PKG_T_VOID) != 0 ? '`' : '.';
        std::vector<class_def_t *> classes;
        for (int i = 0; def->args != nullptr && i < def->n_args; ++i)
            if (def->args[i].class_def != nullptr) classes.push_back(def->args[i].class_def);
        set_prototype(record, std::string(1, result) + (def->codes != nullptr ? def->codes : ""),
                      classes);
        // The slot already holds the first fitting entry. The message is postponed and a copy
        // replaces the one kept in gpcAmbiguousFunctionArg, whose old text is freed first.
        if (overloaded != 0 && !has_list) {
            char text[1024];
            snprintf(text, sizeof text, kAmbiguousArg, giCurrentProgLine, called, name.c_str(),
                     position + 1, name.c_str());
            CompPostponedError(text);
            free(gpcAmbiguousFunctionArg);
            gpcAmbiguousFunctionArg = rux_strdup(text);
        }
        return 1;
    }
    // A type list cannot belong to an ordinary argument, so a failed lookup is an error; a lone
    // name is put back.
    if (has_list) return CompError("no function of that parameter type list!");
    unget_token();
    return 0;
}
