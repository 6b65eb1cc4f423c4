/* Statements on class variables: reference and copy assignment, NULL, resize, re-construction by constructor call, and method calls on elements of instance arrays. */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"

namespace {

// Compiles a statement whose target is a class variable, writing instructions at *pc.
// CompClassAssignment reads the target name and operator and passes the rest on: an element a[i]
// to the indexed rules, a whole instance array to resize(), a single instance to
// CompRhsOfClassAssignment. Both right-side rules try NULL, then a class variable as source, and
// leave anything else to CompExplicitConstructorCall. A result of 0 has two meanings: with
// giNoErrors still set the text belongs to another rule, otherwise an error has been reported.
// Code order matters, since index code is emitted before the instruction that uses it.
constexpr const char *kOutPins =
    "this class instance may not be re-assigned!\n(has element variable(s) that are OUT pins)\n";
constexpr const char *kOutArrays =
    "this class instance may not be re-assigned!\n(has element variable(s) that are OUT arrays)\n";

bool is_struct(const class_var_t *var) { return var->class_def->struct_def != nullptr; }

// A resizable array counts through open_dim even while its dim is 0.
bool is_array(const class_var_t *var) { return var->dim > 0 || var->open_dim != 0; }

/* A struct with an array element that is no pointer. */
bool struct_with_arrays(const class_var_t *var) {
    // For a class that is no struct, s is null, the loop does not start and the answer is false.
    const auto *s = static_cast<const struct_def *>(var->class_def->struct_def);
    for (int i = 0; s != nullptr && i < s->n; ++i)
        if ((s->types[i] & VAR_ARRAY) != 0 && (s->types[i] & VAR_RESIZABLE) == 0) return true;
    return false;
}

bool class_with_arrays(const class_var_t *var) { return var->class_def->n_plain_array_members > 0; }

// Returns 1 when NULL may be assigned, 0 after the error, so callers test it with "!". Both the
// indexed and the unindexed target use it.
int null_refusal(const class_var_t *var) {
    // Bit 2 of out_flags goes with the OUT pin message; it is tested first, whatever the kind of
    // class.
    if ((var->out_flags & 2) != 0) return CompError(kOutPins);
    if (is_struct(var) && struct_with_arrays(var))
        return CompError(" NULL assignment not allowed for struct \n  that has array members! ");
    if (!is_struct(var) && class_with_arrays(var))
        return CompError(
            " NULL assignment not allowed for class \n  object that has array members! ");
    return 1;
}

// Returns 1 when ":=" may be compiled. The class itself needs a copy function, and this variable's
// own copy_ok must be set as well, because a struct member or a template parameter may lack one
// although the class has it.
int copy_refusal(const class_var_t *var) {
    if (var->class_def->copy_fn == nullptr)
        return CompError("illegal operation! (class has no copy method)");
    if (var->copy_ok == 0) {
        if (is_struct(var))
            return CompError(
                "illegal operation! (copy method unavailable \nfor struct instance, "
                "since not all of its \nclass members permit copying!) \n");
        return CompError(
            "illegal operation! (copy method unavailable for \ntemplate class "
            "instance, since not all of its \ntemplate parameters have a copy method!) ");
    }
    return 1;
}

/* "[" index "]" of an instance array. */
int compile_index(prog_instruction **pc) {
    // Without a "[" this returns 0 and reports nothing, so a caller that has not looked ahead must
    // test giNoErrors to tell this from a bad index.
    if (!accept_token("[")) return 0;
    if (!CompDisj(pc)) {
        // A zero giNoErrors means the expression rule has already reported its error; a second
        // message would hide the first cause.
        if (giNoErrors == 0) return 0;
        return CompError("illegal index expression!");
    }
    if (!accept_token("]")) return CompError(" ']' expected!");
    return 1;
}

/* A struct with fixed arrays is copied, never shared. */
int reference_refusal(const class_var_t *var, bool copy) {
    // ":=" passes here at once; its own conditions are in copy_refusal.
    if (!copy && is_struct(var) && struct_with_arrays(var))
        return CompError(
            " reference assignment not allowed for struct that\n  has array members (use "
            "copy assignment ':=' instead!) ");
    return 1;
}

/* The class variable of the right side (its index in *w), or null with the
 * token put back; 0 in *ok after an error. */
class_var_t *source_variable(int *w, bool *ok) {
    *ok = true;
    const char *token = get_token();
    if (token == nullptr) {
        *ok = CompError("unexpected end!") != 0;
        return nullptr;
    }
    *w = index_of_symbol(token, gpCurrentFunction);
    class_var_t *src = class_var_of(*w);
    // The token goes back because CompExplicitConstructorCall reads the same name again as a
    // function name.
    if (src == nullptr) unget_token();
    return src;
}

/* The index of a source that is an instance array; false after an error. */
bool source_index(const class_var_t *src, prog_instruction **pc) {
    // A single instance needs no index, so nothing is read or emitted for it. For an array,
    // compile_index leaves the index code in front of the assignment instruction.
    if (!is_array(src) || compile_index(pc)) return true;
    // Still no error at this point means that the "[" itself was missing, the one case
    // compile_index does not report.
    if (giNoErrors != 0) CompError(" '[' expected!");
    return false;
}

enum class ElementForm { Unknown, Assignment, MethodStatement, Expression };

/* What follows an element "[...]" of an instance array, read ahead in the
 * text: an assignment, a method call that is a whole statement, or part of
 * an expression (left to the expression rules). */
ElementForm element_form() {
    // This looks at the text and takes no tokens, so the caller can still put the name back and
    // leave the statement to another rule.
    const std::string rest = rux_prog_text_after_token(4000);
    size_t i = rest.find_first_not_of(" \t\n\r");
    // Unknown is no refusal: the caller hands back Expression alone, so unfinished text goes on to
    // the token rules, which report what is missing.
    if (i == std::string::npos || rest[i] != '[') return ElementForm::Unknown;
    // Returns the position just after the bracket that matches the one at "at", or npos. For
    // "[b[1]]" from 0 the depth runs 1, 2, 1, 0 and the result is 6.
    auto close = [&rest](size_t at, char open, char shut) {
        int depth = 0;
        for (; at < rest.size(); ++at) {
            if (rest[at] == open) ++depth;
            if (rest[at] == shut && --depth == 0) return at + 1;
        }
        return std::string::npos;
    };
    i = close(i, '[', ']');
    if (i == std::string::npos) return ElementForm::Unknown;
    i = rest.find_first_not_of(" \t\n\r", i);
    if (i == std::string::npos) return ElementForm::Unknown;
    // "==" must be kept out, or the comparison "a[i] == b" would be taken for an assignment.
    if (rest.compare(i, 2, ":=") == 0 || (rest[i] == '=' && rest.compare(i, 2, "==") != 0))
        return ElementForm::Assignment;
    if (rest[i] != '.') return ElementForm::Expression;
    size_t j = i + 1;
    while (j < rest.size() && (isalnum(static_cast<unsigned char>(rest[j])) || rest[j] == '_')) ++j;
    j = rest.find_first_not_of(" \t\n\r", j);
    // A member without "(" is left to the expression rules even when a store follows: in "a[i].x =
    // 3;" the character after x is "=", so the form is Expression.
    if (j == std::string::npos || rest[j] != '(') return ElementForm::Expression;
    j = close(j, '(', ')');
    if (j == std::string::npos) return ElementForm::Unknown;
    j = rest.find_first_not_of(" \t\n\r", j);
    // The semicolon decides: "a[i].m(2);" is a statement of its own, "a[i].m(2) + 1;" is an
    // expression.
    return j != std::string::npos && rest[j] == ';' ? ElementForm::MethodStatement
                                                    : ElementForm::Expression;
}

/* "v = b.m(...)" with a method of instance b that yields an instance: one
 * whose result is a template parameter (bound by b to v's class; the
 * instance is shared with what the package keeps) or one whose result is
 * v's class (a new instance). */
int instance_method_result(int is_indexed, int v, class_var_t *var, class_var_t *instance,
                           const std::string &fname, prog_instruction **pc) {
    const char *method = fname.c_str() + fname.rfind('.') + 1;
    const function_def_t *def = FindClassFunctionDef(method, instance->class_def);
    if (def == nullptr) return CompError("unknown function!");
    const bool shared = def->template_result != 0;
    if (shared) {
        // Classes are compared by pointer. An unbound parameter gives null, which cannot equal the
        // class of var, and so ends in the same error.
        if (bound_class(instance, static_cast<unsigned char>(def->template_result)) !=
            var->class_def)
            return CompError("type mismatch in class assignment!");
    } else {
        // The result class may carry a namespace: "ns.Stack" fits a variable of class Stack
        // through the part after its last dot. A missing name becomes "" so that strcmp has a
        // string to read.
        const char *result = def->result_class != nullptr ? def->result_class : "";
        const char *dot = strrchr(result, '.');
        if (def->kind != PKG_OBJECT_METHOD ||
            (strcmp(result, plain_class_name(var->class_def)) != 0 &&
             (dot == nullptr || strcmp(dot + 1, plain_class_name(var->class_def)) != 0)))
            return CompError("mismatch between class types of return value and variable!");
    }
    // Kept so that a failure in the arguments can drop the instruction emitted below by setting
    // *pc back.
    prog_instruction *const start = *pc;
    // The first of a pair around the argument code; the second follows once the arguments are
    // compiled. The two must match in both choices, shared or new and indexed or not. The indexed
    // form carries dim - 1, so 4 for dim 5, and -1 when dim is 0.
    if (is_indexed)
        emit_instruction(pc, shared ? OP_KIND_304 : OP_KIND_281, var->dim > 0 ? var->dim - 1 : -1,
                         v);
    else
        emit_instruction(pc, shared ? OP_INS_TEMPLATE_FREE : OP_INS_CLASS_FREE0, 0, v);
    // Arguments may contain method calls that set this global for their own instance, so the outer
    // value is saved. It is restored before r is tested, so that the error path does not leave it
    // set either.
    class_var_t *const outer = gpClassVarToResolveTi;
    gpClassVarToResolveTi = instance;
    const int r = CompOverloadedFunctionArgs(fname.c_str(), pc, nullptr);
    gpClassVarToResolveTi = outer;
    if (r == 0) {
        *pc = start;
        return 0;
    }
    const int kind = shared ? (is_indexed ? OP_KIND_305 : OP_INS_TEMPLATE_NEW)
                            : (is_indexed ? OP_ASN4_CLASS : OP_INS_CLASS_NEW0);
    emit_instruction(pc, kind, v, v);
    return 1;
}

} // namespace

void swap_instructions(prog_instruction *start, prog_instruction *middle, prog_instruction *end) {
    // Moves [start, middle) behind [middle, end) and keeps the order inside both: I U | A B
    // becomes A B I U. The instruction at end stays where it is.
    std::rotate(start, middle, end);
}

int FindClassValuedFunction(const char *name, const class_def_t *c, function_def_t **def_out) {
    function_def_t *def = FindLoadedFunctionDef(name);
    // No error is reported here, so the caller can give its own message; the class mismatch below
    // does report one.
    if (def == nullptr || def->kind != PKG_OBJECT_FUNCTION) return 0;
    const char *result = def->result_class != nullptr ? def->result_class : "";
    const char *dot = strrchr(result, '.');
    if (strcmp(result, plain_class_name(c)) != 0 &&
        (dot == nullptr || strcmp(dot + 1, plain_class_name(c)) != 0))
        return CompError("mismatch between class types of return value and variable!");
    *def_out = def;
    return 1;
}

// The right side is a call that yields an instance for variable v, or for its element when
// is_indexed is set. The name is tried as a constructor of v's class, then as a method of another
// instance, then as a loaded function.
int CompExplicitConstructorCall(int is_indexed, const char *name, int v, prog_instruction **pc) {
    class_var_t *var = class_var_of(v);
    if ((var_type_of(v) & VAR_INP) != 0)
        return CompError("INP class variable cannot be re-instantiated!");
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    if (!isFuncVarIdent(token)) return CompError("illegal function name!");
    std::string fname = token;
    const std::string cname = plain_class_name(var->class_def);
    const size_t dot = fname.rfind('.');
    // A plain name equal to the class name is enough. With a prefix, as in "ns.Stack", the full
    // name must also lead to the very same class, since two namespaces may each have a Stack.
    const bool constructor =
        fname == cname || (dot != std::string::npos && fname.substr(dot + 1) == cname &&
                           FindClassDefFromName(fname.c_str()) == var->class_def);
    // With the placeholder class there is nothing to match a constructor against. The name is put
    // back because CompAnyFunctionCall reads it itself.
    if (var->class_def == gpUndefinedClass) {
        unget_token();
        return CompAnyFunctionCall(pc);
    }
    // Comes after the placeholder case and before all other forms, so it also stops functions and
    // methods that return an instance.
    if (giRequestCompilation != 0)
        return CompError("inside compiled function: no class constructor call permitted!\n");
    prog_instruction *const start = *pc;
    const int dim_bound = var->dim > 0 ? var->dim - 1 : -1;
    if (constructor) {
        if (is_indexed)
            emit_instruction(pc, OP_KIND_262, dim_bound, v);
        else
            emit_instruction(pc, OP_CLASS_FREE, 0, v);
        // The constructor is looked up as a method of the target: for variable s of class Stack
        // the call name is "s.Stack", also when s is an array and one element is built.
        const std::string call = std::string(name) + "." + cname;
        // The arguments are compiled between the two instructions; if they fail, the first one is
        // taken back.
        if (CompOverloadedFunctionArgs(call.c_str(), pc, nullptr) == 0) {
            *pc = start;
            return 0;
        }
        if (is_indexed)
            emit_instruction(pc, OP_ASN3_CLASS, VAR_NOT_FOUND, v);
        else
            emit_instruction(pc, OP_CLASS_NEW, v, v);
        return 1;
    }
    if (!constructor && dot != std::string::npos) {
        // For "b.m" this looks up "b". When that is no class variable, the prefix is taken as part
        // of a function name and the search below goes on with the full name.
        class_var_t *instance =
            class_var_of(index_of_symbol(fname.substr(0, dot).c_str(), gpCurrentFunction));
        if (instance != nullptr)
            return instance_method_result(is_indexed, v, var, instance, fname, pc);
    }
    function_def_t *def = nullptr;
    if (!FindClassValuedFunction(fname.c_str(), var->class_def, &def)) {
        // FindClassValuedFunction has already reported a class mismatch; the message below is for
        // a name that was not found.
        if (giNoErrors == 0) return 0;
        return CompError("unknown function!");
    }
    // The same instruction pair as for a method that returns a new instance, see
    // instance_method_result.
    if (is_indexed)
        emit_instruction(pc, OP_KIND_281, dim_bound, v);
    else
        emit_instruction(pc, OP_INS_CLASS_FREE0, 0, v);
    if (CompOverloadedFunctionArgs(fname.c_str(), pc, nullptr) == 0) {
        *pc = start;
        return 0;
    }
    emit_instruction(pc, is_indexed ? OP_ASN4_CLASS : OP_INS_CLASS_NEW0, v, v);
    return 1;
}

/* The right side of "=" or ":=" for an unindexed target. */
int CompRhsOfClassAssignment(const char *name, int v, class_var_t *var, bool copy,
                             prog_instruction **pc) {
    // NULL is accepted after "=" alone. After ":=" it goes on as an ordinary name, and unless a
    // class variable has that name it ends in the copy error.
    if (!copy && accept_token("NULL")) {
        if (!null_refusal(var)) return 0;
        emit_instruction(pc, OP_KIND_307, 0, v);
        return 1;
    }
    if ((var_type_of(v) & VAR_INP) != 0)
        return CompError(" cannot re-assign object that is INP variable!");
    if ((static_cast<unsigned>(var_type_of(v)) & VAR_BORROWED) != 0)
        return CompError("not allowed for struct that is function parameter!");
    if (!reference_refusal(var, copy)) return 0;
    int w = VAR_NOT_FOUND;
    bool ok = true;
    class_var_t *src = source_variable(&w, &ok);
    if (!ok) return 0;
    if (src == nullptr) {
        // A copy needs an existing variable as its source; the result of a call can be taken with
        // "=" but not with ":=".
        if (copy) return CompError("illegal operation! (copy needs a class variable)");
        return CompExplicitConstructorCall(0, name, v, pc);
    }
    // A source with OUT pins may be copied but not shared by reference.
    if ((src->out_flags & 2) != 0 && !copy) return CompError(kOutPins);
    const bool indexed = is_array(src);
    // Must precede the assignment instruction, as it emits the index code of the source. The class
    // is compared afterwards, when the brackets have been read.
    if (!source_index(src, pc)) return 0;
    if (src->class_def != var->class_def) return CompError("assignment to incompatible class!");
    if (copy) {
        if (!copy_refusal(var)) return 0;
        emit_instruction(pc, indexed ? OP_KIND_271 : OP_KIND_270, w, v);
        return 1;
    }
    const class_def_t *c = var->class_def;
    // A class that saves its state or has a parent needs a restore function before a second
    // variable may refer to its instance.
    if ((c->save_fn != nullptr || c->parent != nullptr) && c->restore_fn == nullptr)
        return CompError(
            " reference assignment not permitted, since class \n has no definition for "
            "RESTORE() method!");
    // The opcode depends on the source: OP_ASN0_CLASS when it is an array element, OP_ASN_CLASS
    // when it is a single instance. Operand w is the source, v the target.
    emit_instruction(pc, indexed ? OP_ASN0_CLASS : OP_ASN_CLASS, w, v);
    return 1;
}

/* "= resize(n)" of an instance array. */
int CompResizeOfClassArray(int v, class_var_t *var, prog_instruction **pc) {
    if (!accept_token("resize")) return CompError("resize() expected!");
    if (var->open_dim == 0)
        return CompError(
            " this is not a resizeable class array! \n [declare with void dimension "
            "\"[]\" for resizeability]");
    if ((static_cast<unsigned>(var_type_of(v)) & VAR_BORROWED) != 0)
        return CompError("not allowed for struct that is function parameter!");
    if (!accept_token("(")) return CompError("resize() expected!");
    // The new size is compiled first, so its code runs before the resize instruction.
    if (!CompDisj(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError("resize() expected!");
    }
    if (!accept_token(")")) return CompError("')' expected!");
    emit_instruction(pc, OP_KIND_276, 0, v);
    // Drops the value that resize leaves, as the statement has no use for it.
    emit_instruction(pc, OP_POP);
    return 1;
}

/* The target a[i] with its index compiled: "=" or ":=" and the right side. */
int CompIndexedClassAssignment(const char *name, int v, class_var_t *var, bool copy,
                               prog_instruction **pc) {
    // The caller has already emitted the target's index, so this needs its own opcode, different
    // from the one for a single instance.
    if (!copy && accept_token("NULL")) {
        if (!null_refusal(var)) return 0;
        emit_instruction(pc, OP_KIND_308, 0, v);
        return 1;
    }
    if (!reference_refusal(var, copy)) return 0;
    int w = VAR_NOT_FOUND;
    bool ok = true;
    class_var_t *src = source_variable(&w, &ok);
    if (!ok) return 0;
    if (src == nullptr) {
        if (copy) return CompError("illegal attempt to copy from incompatible class!");
        return CompExplicitConstructorCall(1, name, v, pc);
    }
    const bool indexed = is_array(src);
    if (!source_index(src, pc)) return 0;
    /* the member of an element is not reached from here: a member's
     * instance would need its element variables pointed at that element */
    if (indexed) {
        // A look ahead only: the token is put back whatever it is, and a null token is not put
        // back.
        const char *next = get_token();
        if (next != nullptr) unget_token();
        if (next != nullptr && next[0] == '.')
            return CompError(
                "sorry, this type of assignment is not yet implemented!\n[use an unindexed "
                "auxiliary variable instead]");
    }
    if (src->class_def != var->class_def)
        return CompError(copy ? "illegal attempt to copy from incompatible class!"
                              : "assignment to incompatible class!");
    if (copy) {
        if (!copy_refusal(var)) return 0;
        // Target and source choose among four opcodes per kind. For copies, 270 and 271 serve a
        // single target, 272 and 273 an element, the higher of each pair being for an element as
        // source. References follow the same scheme with OP_ASN, OP_ASN0, OP_ASN1 and OP_ASN2.
        emit_instruction(pc, indexed ? OP_KIND_273 : OP_KIND_272, w, v);
    } else {
        emit_instruction(pc, indexed ? OP_ASN2_CLASS : OP_ASN1_CLASS, w, v);
    }
    return 1;
}

/* a[i].method(...): the index and use_obj run right before the call. */
int CompIndexedClassFunction(const char *name, int v, prog_instruction *start, int *type,
                             prog_instruction **pc) {
    // Closes the block [start, middle), which holds the index code and use_obj. The call is
    // compiled behind it, and the block is moved afterwards.
    emit_instruction(pc, OP_USE_OBJ, 0, v);
    prog_instruction *const middle = *pc;
    int requested = 0;
    const int r = CompOverloadedFunctionCall1(name, pc, &requested);
    if (r == 0) {
        if (giNoErrors == 0) return 0;
        return CompError("unknown class member!");
    }
    // Walks back from the end to the call itself, since other instructions may follow it.
    prog_instruction *call = *pc - 1;
    while (call > middle && call->kind < OP_PACKAGE_CALL) --call;
    bool jumps = false;
    // A rotation shifts instructions to new positions, which would upset jumps inside the range.
    // One jump anywhere from start on therefore leaves the order as it was compiled.
    for (prog_instruction *p = start; p < *pc; ++p) jumps = jumps || has_jump_target(p->kind);
    // With index I, use_obj U, arguments A and B and call C, the order I U A B C becomes A B I U
    // C. An argument that uses another element can then no longer come between use_obj and the
    // call. Without arguments call equals middle and nothing moves.
    if (!jumps && call > middle) swap_instructions(start, middle, call);
    if (type != nullptr) *type = requested == 2 ? 2 : 1;
    return 1;
}

int CompCheckClass(const char *name, prog_instruction **pc) {
    const char *dot = name != nullptr ? strrchr(name, '.') : nullptr;
    if (dot == nullptr) return 0;
    // Split at the last dot, so a name such as "ns.obj.x" gives the instance "ns.obj".
    const std::string instance(name, static_cast<size_t>(dot - name));
    const int v = index_of_symbol(instance.c_str(), gpCurrentFunction);
    const class_var_t *var = class_var_of(v);
    if (var == nullptr || is_array(var)) return 0;
    emit_instruction(pc, OP_CHECK, 0, v);
    return 1;
}

int CompMemberOfClassArrayEl(prog_instruction **pc, int *result_out, int *lvalue_out) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    const int v = index_of_symbol(name.c_str(), gpCurrentFunction);
    class_var_t *var = class_var_of(v);
    // Put back and left to other rules when the name is not an instance array or no "[" follows;
    // from here on, a failure is an error.
    if (var == nullptr || !is_array(var) || !next_token_is("[")) {
        unget_token();
        return 0;
    }
    prog_instruction *const start = *pc;
    if (!compile_index(pc)) return 0;
    const char *next = get_token();
    // The tokenizer delivers the dot and the member as one token, ".x", so name + next gives
    // "a.x", the name under which the element variable is known.
    if (next == nullptr || next[0] != '.' || next[1] == '\0')
        return CompError("class member expected!");
    const std::string member = name + next;
    if (next_token_is("(")) {
        int type = 1;
        if (!CompIndexedClassFunction(member.c_str(), v, start, &type, pc)) return 0;
        *result_out = type == 2 ? -1 : 1;
        return 1;
    }
    const int m = index_of_symbol(member.c_str(), gpCurrentFunction);
    // Element variables have negative indices, so zero or a positive index cannot be a member.
    if (m == VAR_NOT_FOUND || m >= 0) return CompError("unknown class member!");
    emit_instruction(pc, OP_USE_OBJ, m, v);
    const int type = var_type_of(m);
    // An array or pointer member needs an index of its own before the store; any other member gets
    // the store for its type directly.
    if ((type & (VAR_ARRAY | VAR_RESIZABLE)) != 0) {
        if (!accept_token("[")) return CompError("illegal argument!");
        if (!CompDisj(pc)) return giNoErrors != 0 ? CompError("illegal index expression!") : 0;
        if (!accept_token("]")) return CompError(" ']' expected!");
        CompScalarArrayLValue(member.c_str(), m, 0, pc);
    } else {
        emit_instruction(pc, (type & VK_MASK) == VK_INT ? OP_STOR_INT : OP_STOR, 0, m);
    }
    *result_out = 0;
    *lvalue_out = 1;
    return 1;
}

int CompClassAssignment(prog_instruction **pc, int *type) {
    if (giNoErrors == 0) return 0;
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    const int v = index_of_symbol(name.c_str(), gpCurrentFunction);
    class_var_t *var = class_var_of(v);
    if (var == nullptr || var->class_def == nullptr) {
        unget_token();
        return 0;
    }
    // Taken before the index is compiled, because CompIndexedClassFunction later moves everything
    // from here up to its use_obj.
    prog_instruction *const start = *pc;
    if (is_array(var) && element_form() == ElementForm::Expression) {
        unget_token();
        return 0;
    }
    if (is_array(var) && next_token_is("[")) {
        if (!compile_index(pc)) return 0;
        const char *next = get_token();
        if (next == nullptr) return CompError("unexpected end!");
        const std::string op = next;
        if (op[0] == '.' && op.size() > 1) {
            const std::string member = name + op;
            if (!next_token_is("(")) {
                /* a member of the element: use_obj points its element variable there */
                const int m = index_of_symbol(member.c_str(), gpCurrentFunction);
                if (m == VAR_NOT_FOUND) return CompError("unknown class member!");
                emit_instruction(pc, OP_USE_OBJ, m, v);
                if (!accept_token("=")) return CompError(" '=' expected!");
                if (!CompDisj(pc)) return giNoErrors != 0 ? CompError("expression expected!") : 0;
                const bool is_int = (var_type_of(m) & VK_MASK) == VK_INT;
                emit_instruction(pc, is_int ? OP_STOR_INT : OP_STOR, 0, m);
                emit_instruction(pc, OP_POP);
                return 1;
            }
            return CompIndexedClassFunction(member.c_str(), v, start, type, pc);
        }
        bool copy = op == ":=";
        // The operator may arrive as one token ":=" or as ":" followed by "="; both mean a copy.
        if (op == ":" && accept_token("=")) copy = true;
        if (!copy && op != "=") return CompError(" '=' expected!");
        return CompIndexedClassAssignment(name.c_str(), v, var, copy, pc);
    }
    // Concerns the variable as a whole; statements on an element "a[i]" have already returned
    // above.
    if (var->out_flags & 4) return CompError(kOutArrays);
    const char *next = get_token();
    if (next == nullptr) {
        unget_token();
        return 0;
    }
    const std::string op = next;
    bool copy = op == ":=";
    if (op == ":" && next_token_is("=")) {
        get_token();
        copy = true;
    } else if (!copy && op != "=") {
        // Two tokens were read, the name and this one. Both go back so that the next rule starts
        // where this one did.
        unget_token();
        unget_token();
        return 0;
    }
    // Without an index the sole assignment to an instance array is "= resize(n)"; there is no copy
    // of a whole array.
    if (is_array(var)) {
        if (copy) return CompError("resize() expected!");
        return CompResizeOfClassArray(v, var, pc);
    }
    return CompRhsOfClassAssignment(name.c_str(), v, var, copy, pc);
}
