/* Class variable declarations: "class" Name [<bindings>] variables, instance arrays, compile-time construction, and the records behind class variables.
 *
 * A class variable is a static whose data slot holds its class_var_t
 * record. A declaration with an argument list constructs the instance while
 * compiling: the constructor call is compiled into the instruction buffer,
 * run at once by the executor and then taken back, so that no instructions
 * remain and the unit starts with its instance in place. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "progcomp/class_internal.h"
#include "progexec/object_internal.h"

namespace {

// Names are cut to this length both when a variable is declared and when an unknown class is
// listed as unresolved.
constexpr int kNameChars = 99;
constexpr const char *kUndefinedVar = "$VAR_OF_UNDEFINED_CLASS";
constexpr int kUndefinedVarType = 0x1C800C;

/* Records made by the compiler: only these are released with their program
 * (holders of other owners may sit in class statics too). */
std::unordered_set<class_var_t *> gOwnedRecords;

/* Names of the template arguments of the class declaration being read. */
char *gapcTemplateArg[PROG_MAX_TEMPLATE_PARAMS];

// The slots are nulled as well as freed, so a second call does no harm and a null slot can stand
// for "no class bound here".
void free_template_args() {
    for (char *&name : gapcTemplateArg) {
        free(name);
        name = nullptr;
    }
}

bool is_struct_class(const class_def_t *c) { return c != nullptr && c->struct_def != nullptr; }

/* Whether the class saves instances (has SAVE_ or a parent). */
bool saves_instances(const class_def_t *c) { return c->save_fn != nullptr || c->parent != nullptr; }

/* The placeholder class, with its static made on first use. */
class_def_t *undefined_class() {
    // Without a placeholder class the result is null, which CompClassDef0 turns into "class name
    // expected!".
    if (gpUndefinedClass == nullptr) return nullptr;
    // The lookup by name keeps the static from being defined a second time when several unknown
    // classes are met.
    if (index_of_global_symbol(kUndefinedVar) == VAR_NOT_FOUND) {
        int error = 0;
        explicit_static_define(kUndefinedVar, 1, kUndefinedVarType | VAR_NOSAVE, &error, nullptr);
    }
    return gpUndefinedClass;
}

/* One template argument: a class name or "*"; copy_ok cleared when the
 * class has no copy function. 0 when the token is none. */
int CompTemplateArg(int k, int *copy_ok) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    // For "*" the slot stays null, as free_template_args left it; the argument still counts as
    // read.
    if (strcmp(token, "*") == 0) return 1;
    if (!isFuncVarIdent(token)) {
        unget_token();
        return 0;
    }
    const class_def_t *c = FindClassDefFromName(token);
    if (c == nullptr) {
        /* an unknown name is reported by the registry */
        gapcTemplateArg[k] = strdup(token);
        return 1;
    }
    if (c->n_template_params > 0)
        return CompError(
            "illegal template type parameter: type parameters are \ncurrently restricted to "
            "simple (not template) classes!");
    // The flag is only ever cleared here, so one argument class without a copy function decides
    // for the whole list, whatever follows it.
    if (c->copy_fn == nullptr) *copy_ok = 0;
    gapcTemplateArg[k] = strdup(token);
    return 1;
}

/* The arguments after "<"; their number, -1 after an error. */
int CompTemplateArgList(const class_def_t *c, int *copy_ok) {
    // A class with a template constructor needs a real type for each parameter: "*" and short
    // lists are refused. For other classes trailing arguments may be left out: with three
    // parameters, "<A>" returns 1 and slots 1 and 2 stay null.
    const bool all = c->template_constructor != 0;
    int n = 0;
    for (;;) {
        // Tested before the next argument is read, so that n is a valid index of gapcTemplateArg
        // when CompTemplateArg writes there. With two parameters, "<A,B,C>" fails here with n at
        // 2, after the second comma.
        if (n >= PROG_MAX_TEMPLATE_PARAMS || n >= c->n_template_params) {
            CompError("too many template parameters!");
            return -1;
        }
        const char *token = get_token();
        if (token == nullptr) {
            CompError("missing or illegal template parameter!");
            return -1;
        }
        const bool placeholder = strcmp(token, "*") == 0;
        unget_token();
        if (placeholder && all) {
            CompError(
                "no type placeholder allowed: \nthis class requires spec of all its type "
                "parameters! ");
            return -1;
        }
        const int r = CompTemplateArg(n, copy_ok);
        // CompTemplateArg gives 0 both after an error and when the token is no argument;
        // giNoErrors tells the two apart.
        if (giNoErrors == 0) return -1;
        if (r == 0) {
            CompError(all ? "missing or illegal template parameter!"
                          : "missing template parameters!");
            return -1;
        }
        ++n;
        if (accept_token(">")) break;
        if (!accept_token(",")) {
            CompError("no matching '>' !");
            return -1;
        }
    }
    if (all && n < c->n_template_params) {
        CompError(
            "too few template type parameters! \n(this class requires spec of all its "
            "type parameters!) ");
        return -1;
    }
    return n;
}

/* Skips a parenthesised argument list of a constructor of the placeholder class. */
int skip_argument_list() {
    // The caller has already taken the opening "(", so the depth starts at 1. For "(a,(b))" it
    // goes 1, 2, 1, 0 and the last ")" is consumed too.
    int depth = 1;
    while (depth > 0) {
        const char *token = get_token();
        if (token == nullptr) return CompError("unexpected end!");
        if (strcmp(token, "(") == 0) ++depth;
        if (strcmp(token, ")") == 0) --depth;
    }
    return 1;
}

/* The constructor call at a declaration, run at once and taken back. */
int construct_at_declaration(const char *name, int v, class_def_t *c, prog_instruction **pc) {
    // The records from here up to the cursor are the temporary program; the cursor returns to this
    // place once it has run.
    prog_instruction *const start = *pc;
    if (c == gpUndefinedClass) return skip_argument_list();
    // The "(" must still be the last token read when this is reached, since only that token can be
    // put back.
    unget_token(); /* the "(" belongs to the call */
    emit_instruction(pc, OP_CLASS_FREE, 0, v);
    // The constructor is looked up as a method of the variable named like its class: variable "x"
    // of class "Foo" gives "x.Foo". The variable must therefore be defined before this call is
    // compiled.
    const std::string call = std::string(name) + "." + plain_class_name(c);
    int has_result = 0;
    giInitializerArgs = 1;
    const int r = CompOverloadedFunctionArgs(call.c_str(), pc, &has_result);
    // Reset before the result is looked at, so that a failed argument list does not leave the
    // switch on for later calls.
    giInitializerArgs = 0;
    if (r == 0 || giNoErrors == 0) {
        *pc = start;
        if (giNoErrors != 0) CompError("unknown function!");
        return 0;
    }
    emit_instruction(pc, OP_CLASS_NEW, v, v);
    emit_instruction(pc, OP_END);
    if (giNoErrors == 0) return 0;
    // Cleared before the run, so that the test for RUX_RC_THROWN below sees only what this
    // constructor did.
    gpProgData->status = 0;
    ExecuteInstructions0(0, gInstructionStack, index_of(start), 0, gpProgData);
    set_static_var_pointers(gpProgData);
    /* nothing of the call stays in the program */
    for (prog_instruction *p = start; p < *pc; ++p) {
        // Records of these kinds own the block at c.p. It has to be released before the record is
        // zeroed, which loses the pointer.
        if (p->kind >= OP_PACKAGE_CALL) free(p->c.p);
        *p = prog_instruction{};
    }
    *pc = start;
    if (gpProgData->status == RUX_RC_THROWN || giException != 0) {
        // An exception of the constructor becomes a compile error. Status and giException are
        // reset so that the exception does not stay pending once it has been reported; snprintf
        // cuts a long text to the size of the error buffer.
        const char *type = rux_prog_errtype();
        const char *text = rux_prog_errtext();
        gpProgData->status = 0;
        giException = 0;
        char message[kCompErrorBytes];
        snprintf(message, sizeof message, "could not initialize instance %s of class %s:\n%s %s",
                 name, plain_class_name(c), type != nullptr ? type : "",
                 text != nullptr ? text : "");
        return CompError(message);
    }
    return 1;
}

/* The dimension of an instance array after "["; -1 after an error. */
int array_dimension(prog_instruction **pc, int *open) {
    *open = 0;
    // "[]" gives dimension 0 with *open set. Zero is thus a valid result, and callers must test
    // for a negative one to find errors.
    if (accept_token("]")) {
        *open = 1;
        return 0;
    }
    int kind = 0;
    float x = 0;
    if (!CompConstExpr(pc, &kind, &x)) {
        if (giNoErrors != 0) CompError(" constant or ']' expected!");
        return -1;
    }
    // Constants arrive as float: 3.0 is accepted and 2.5 refused. An infinite value equals its own
    // floor and passes here, to be stopped by the upper limit below; all these tests must precede
    // the cast to int.
    if (x != std::floor(x)) {
        CompError("non-integral dimension!");
        return -1;
    }
    if (x <= 0) {
        CompError("dimension not positive!");
        return -1;
    }
    if (!(x <= RUX_MAX_PIN_ELEMENTS)) { /* what no block holds and no int counts */
        CompError("dimension too large!");
        return -1;
    }
    if (!accept_token("]")) {
        CompError(" constant or ']' expected!");
        return -1;
    }
    return static_cast<int>(x);
}

} // namespace

int giInitializerArgs = 0;

// Static variables have the indices -1 down to -gpStatic->n. With n at 5, -5 is the last one that
// can be a class variable and -6 is refused.
bool is_class_var(int v) {
    return v != VAR_NOT_FOUND && v < 0 && (var_type_of(v) & VK_MASK) == VK_CLASS &&
           gpStatic != nullptr && -v <= gpStatic->n;
}

class_var_t *class_var_of(int v) { return is_class_var(v) ? progexec::class_var(v) : nullptr; }

// Defines a static of one word and stores the pointer to a new zeroed record in its data slot.
// Returns null after recording an error; the index goes to *index_out only on success.
class_var_t *CreateClassVar(const char *name, int dim, int type, int open, class_def_t *c,
                            int *index_out) {
    int error = 0;
    const int v = index_for_new_static_var();
    // The kind bits and the local flag of the declaration are replaced by the class kind, while
    // the other flags, such as INP and OUT, stay. An open array has dim 0 and so needs its own
    // test to be marked as an array.
    type = (type & ~(VK_MASK | VAR_LOCAL)) | VK_CLASS;
    if (dim > 0 || open != 0) type |= VAR_ARRAY;
    explicit_static_define(name, 1, type, &error, gpCurrentFunction);
    // The index was asked for before the definition, so the table must have grown to exactly that
    // entry. If -5 was expected, n must now be 5; any other count means that no new entry was made
    // for this name.
    if (error != 0 || gpStatic == nullptr || gpStatic->n != -v) {
        CompError(" illegal redefinition of variable!");
        return nullptr;
    }
    auto *var = static_cast<class_var_t *>(calloc(1, sizeof(class_var_t)));
    var->class_def = c;
    var->dim = dim;
    var->open_dim = open;
    var->copy_ok = 1;
    gOwnedRecords.insert(var);
    if (dim > 0)
        var->elements = static_cast<class_array_el_t *>(
            calloc(static_cast<size_t>(dim), sizeof(class_array_el_t)));
    *gpStatic->adr_loc[v] = reinterpret_cast<float *>(var);
    if (index_out != nullptr) *index_out = v;
    return var;
}

// Makes the holder for a struct parameter of a function. It is marked as borrowed because the
// instance it points at belongs to a caller, and free_all_class_vars relies on that mark not to
// drop a reference.
int CreateStructArg(const char *name, char letter) {
    class_def_t *c = FindClassDefFromArgChar(letter);
    if (c == nullptr || c->struct_def == nullptr) return CompError("not a struct type!");
    int v = VAR_NOT_FOUND;
    const int type = static_cast<int>(VAR_BORROWED) | VAR_NOSAVE | VK_CLASS;
    class_var_t *var = CreateClassVar(name, 0, type, 0, c, &v);
    if (var == nullptr) return 0;
    var->copy_ok = static_cast<const struct_def *>(c->struct_def)->copy_ok;
    const int first = RegisterElementVarNames(name, c);
    // When no members were registered first_member keeps its zero from calloc; real members have
    // negative indices, which is what free_all_class_vars tests for.
    if (first != VAR_NOT_FOUND) var->first_member = first;
    return 1;
}

// Releases a record with what it holds: the template bindings, then either each element of an
// array or one reference to a single instance. A variable without an instance has no positive
// count, so nothing is dropped for it. The caller must clear slots that still point at the record.
void free_class_var_t(class_var_t *var) {
    if (var == nullptr) return;
    gOwnedRecords.erase(var);
    FreeTypeInfo(static_cast<type_info_t *>(var->template_info));
    var->template_info = nullptr;
    if (var->elements != nullptr) {
        for (int i = 0; i < var->dim; ++i) set_array_obj_null(var, i);
        free(var->elements);
        var->elements = nullptr;
        var->dim = 0;
        var->data = nullptr;
        var->refs = nullptr;
    } else if (var->refs != nullptr && *var->refs >= 1) {
        dec_obj_refs(var);
    }
    free(var);
}

// Works in three passes: collect the owned records and clear their slots, detach the member
// variables from the instances, then release the records. Releasing any earlier would leave later
// steps reading slots in freed instances.
void free_all_class_vars(static_var_t *s) {
    /* the records are collected first: member slots may lie in instances
     * that releasing a record frees */
    std::vector<std::pair<class_var_t *, bool>> owned;
    for (int v = -1; s != nullptr && v >= -s->n; --v) {
        const int type = s->type[v];
        // A slot redirected away from the table's own storage is passed over, as it may lie inside
        // an instance.
        if ((type & VK_MASK) != VK_CLASS || s->adr_loc[v] != &s->adr[v]) continue;
        auto *var = reinterpret_cast<class_var_t *>(s->adr[v]);
        // The pointer is only looked up, not followed, so a holder of another owner is left
        // untouched.
        if (gOwnedRecords.count(var) == 0) continue;
        owned.emplace_back(var, (static_cast<unsigned>(type) & VAR_BORROWED) != 0);
        s->adr[v] = nullptr;
    }
    /* the member variables are given their own slots back: those in the
     * instances go with them, and later passes over the statics (extern
     * references) must not write there */
    for (auto &entry : owned) {
        const class_var_t *var = entry.first;
        const int n = var->class_def != nullptr && var->first_member < 0
                          ? NumAllVarDefsOfClass(var->class_def)
                          : 0;
        for (int j = 0; j < n; ++j) {
            // Members have consecutive indices running downwards: with first_member -7 and three
            // variables they are -7, -8 and -9.
            const int m = var->first_member - j;
            if (-m > s->n) break;
            if ((s->type[m] & VK_MASK) == VK_CLASS) continue;
            s->adr_loc[m] = &s->adr[m];
            s->adr[m] = nullptr;
            s->dim_loc[m] = &s->dim[m];
            s->dim[m] = 0;
        }
    }
    for (auto &[var, borrowed] : owned) {
        // With refs null, free_class_var_t finds no count to lower, and the caller's instance
        // keeps its references.
        if (borrowed) { /* a borrowed holder points at its last caller's instance */
            var->data = nullptr;
            var->refs = nullptr;
        }
        free_class_var_t(var);
    }
}

// Compiles one declarator: "x", "x[3]", "x[]" or "x(args)", with an optional "#" before it and "=
// {}" behind it. The refusals that depend on the form come before the record is made, except for
// the one on opaque connectors. Returns 0 on failure, in some cases with no message recorded,
// which CompClassDef then supplies.
int CompClassVarDef(int type, int copy_ok, class_def_t *c, int n_bound, int *index_out,
                    prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    std::string name = token;
    bool pins = false;
    // The "#" may be a token of its own or the first character of the name, so both "# x" and "#x"
    // are taken.
    if (name == "#") {
        token = get_token();
        name = token != nullptr ? token : "";
        pins = true;
    } else if (name[0] == '#') {
        name.erase(0, 1);
        pins = true;
    }
    const int io = type & (VAR_INP | VAR_OUT);
    if (pins && io == 0) return CompError("'#' only before INP or OUT class variable!");
    name = name.substr(0, kNameChars);
    if (!CompNewVariableName(name.c_str())) return 0;
    const bool element = (type & VAR_STRUCT_ELEMENT) != 0;
    const bool saved = (type & VAR_NOSAVE) == 0;
    // Such a class writes its instances but cannot read them back. Saved variables of it are
    // accepted only with a constructor call, which gives them an instance at the declaration.
    const bool no_restore = saves_instances(c) && c->restore_fn == nullptr;
    type_info_t *ti = nullptr;
    if (c->n_template_params > 0) {
        char *names[PROG_MAX_TEMPLATE_PARAMS] = {};
        // Slots beyond n_bound stay null, the same as for "*".
        for (int k = 0; k < n_bound && k < PROG_MAX_TEMPLATE_PARAMS; ++k)
            names[k] = gapcTemplateArg[k];
        ti = CreateActualTemplateArgInfo(c, names);
        if (giNoErrors == 0) return 0;
    }
    int v = VAR_NOT_FOUND;
    class_var_t *var = nullptr;
    /* a refusal gives the bindings up; a record takes them over */
    auto refuse = [&ti](const char *message) {
        FreeTypeInfo(ti);
        return CompError(message);
    };
    auto make = [&](int dim, int open) {
        var = CreateClassVar(name.c_str(), dim, type, open, c, &v);
        if (var == nullptr) {
            FreeTypeInfo(ti);
            return false;
        }
        // From here the record owns the bindings and frees them in free_class_var_t. Later errors
        // therefore go through CompError directly; calling refuse would free them twice.
        var->template_info = ti;
        var->copy_ok = copy_ok;
        if (element) gOwnedRecords.erase(var); /* the struct definition holds it */
        return true;
    };
    if (accept_token("[")) {
        if (pins) return refuse("no '#' before object array!");
        if (io != 0) return refuse("no class arrays permitted for INP or OUT variables!");
        if (saved && no_restore)
            return refuse(
                "class does not permit static array variables! \n[omit \"static\" "
                "keyword or implement a RESTORE() method for the class!] ");
        int open = 0;
        const int dim = array_dimension(pc, &open);
        if (dim < 0) return refuse(nullptr);
        if (!make(dim, open)) return 0;
        if (!element) var->first_member = RegisterElementVarNames(name.c_str(), c);
    } else if (!next_token_is("(")) {
        if (io != 0 && !is_struct_class(c))
            return refuse(
                "parameter list expected!\n(INP or OUT class variables must not "
                "remain uninstantiated!)");
        if (saved && no_restore)
            return refuse(
                "class does not permit uninstantiated static variables! \n[omit "
                "\"static\" keyword or implement a RESTORE() method for the class!] ");
        if (!make(0, 0)) return 0;
        if (!element) {
            const int first = RegisterElementVarNames(name.c_str(), c);
            if (first != VAR_NOT_FOUND) var->first_member = first;
        }
    } else {
        if (element)
            return refuse(
                "class-valued member variables of a struct must be defined as uninstantiated!");
        // The record and its members must exist before the arguments are compiled, since the
        // constructor call names the variable and its instance is stored under v.
        if (!make(0, 0)) return 0;
        if (pins && c->non_opaque < 0)
            return CompError(
                "class only permits opaque connectors! \n[omit '#' before INP/OUT "
                "instances!] ");
        var->connector = pins ? 1 : 0; /* the members are bound as pins */
        get_token();                   /* "(" */
        const int first = RegisterElementVarNames(name.c_str(), c);
        if (first != VAR_NOT_FOUND) var->first_member = first;
        if (!construct_at_declaration(name.c_str(), v, c, pc)) return 0;
        RegisterElementVarsFor(nullptr, (type & VAR_INP) != 0, v);
    }
    var->connector = pins ? 1 : 0;
    if (accept_token("=")) {
        // Only empty braces are accepted. They mark the variable as not saved, but after the
        // checks above, which used the flags as declared; "= {}" does not lift a refusal for a
        // missing RESTORE.
        if (!accept_token("{") || !accept_token("}")) return CompError("illegal initializer!");
        gpStatic->type[v] |= VAR_NOSAVE;
    }
    // Pins are installed last, when the variable is complete. Struct instances and struct members
    // get none here.
    if (io != 0 && !element && !is_struct_class(c)) Install_IO_Pin_for(v, type);
    if (index_out != nullptr) *index_out = v;
    return 1;
}

// Reads the class name and its optional bindings, leaving the argument names in gapcTemplateArg
// for the declarators. An unknown class is no immediate error: it is listed as unresolved and the
// placeholder class stands in, so that the rest of the declaration can still be read.
int CompClassDef0(int *copy_ok, class_def_t **c_out, int *n_bound) {
    *copy_ok = 1;
    *n_bound = 0;
    free_template_args();
    const char *token = get_token();
    if (token == nullptr || !isFuncVarIdent(token)) return CompError("class name expected!");
    const std::string name = token;
    class_def_t *c = FindClassDefFromName(name.c_str());
    if (c != nullptr && is_struct_class(c))
        return CompError("name belongs to type 'struct' (not 'class')!");
    if (c == nullptr) {
        const std::string entry = " class " + name.substr(0, kNameChars) + ",";
        AddUnresolvedEntry(entry.c_str());
        c = undefined_class();
        if (c == nullptr) return CompError("class name expected!");
        if (accept_token("<")) { /* the bindings of an unknown class are skipped */
            while (!accept_token(">"))
                if (get_token() == nullptr) return CompError("no matching '>' !");
        }
        *c_out = c;
        return 1;
    }
    if (c->n_template_params > 0) {
        if (!accept_token("<")) {
            // Without "<" n_bound stays 0, which leaves all parameters unbound; a class with a
            // template constructor does not allow that.
            if (c->template_constructor != 0)
                return CompError(
                    "missing template type parameters! \n(this class requires spec "
                    "of all its type parameters!) ");
        } else {
            const int n = CompTemplateArgList(c, copy_ok);
            if (n < 0) return 0;
            *n_bound = n;
        }
    } else if (next_token_is("<")) {
        return CompError("too many template parameters!");
    }
    *c_out = c;
    return 1;
}

// One set of bindings serves the whole list: in "Foo<A> x, y(1);" both variables read the same
// argument names, so these are released only after the last declarator or on an error in one.
int CompClassDef(int type, prog_instruction **pc) {
    int copy_ok = 1, n_bound = 0;
    class_def_t *c = nullptr;
    if (!CompClassDef0(&copy_ok, &c, &n_bound)) return 0;
    do {
        if (!CompClassVarDef(type, copy_ok, c, n_bound, nullptr, pc)) {
            free_template_args();
            // Supplies a message for a declarator that failed without recording one.
            if (giNoErrors != 0) CompError("definition of class variable expected!");
            return 0;
        }
    } while (accept_token(","));
    free_template_args();
    if (!accept_token(";")) return CompError(" ';' expected!");
    return 1;
}
