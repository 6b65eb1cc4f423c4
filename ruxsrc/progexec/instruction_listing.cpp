/* The listing of compiled instructions on standard output, one line per instruction.
 *
 * Jump targets are printed as the target's index and the address of that
 * record in the listed array, counted from the array's first record (the
 * current instruction base when the listed records lie in it), so that a
 * target's address is the same whichever record the listing starts at.
 * Indices count from the same record. */
#include <cstdio>
#include <cstdlib>

#include "progexec/exec_internal.h"

namespace {

/* The record with index t of the array that starts at base, as an address
 * to print; never dereferenced. */
const void *record_address(const prog_instruction *base, intptr_t t) {
    return reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(base) +
                                          static_cast<uintptr_t>(t) * sizeof(prog_instruction));
}

int op_int(prog_operand o) { return static_cast<int>(o.i); }

/* The pattern text of a catch: "*" for none, "?" when its variable is not
 * a static of the current program. */
std::string catch_pattern(intptr_t v) {
    if (v == VAR_NOT_FOUND) return "*";
    if (v >= 0 || gpStatic == nullptr || v < -gpStatic->n || gpppfStaticVar == nullptr) return "?";
    char *text = StrFromArrayVar(static_cast<int>(v), 0);
    std::string pattern = text != nullptr ? text : "?";
    free(text);
    return pattern;
}

/* The function that a call or header names, or null. */
const function_t *function_named(intptr_t index) {
    const prog_data *prog = gpProgData;
    if (prog == nullptr || prog->functions == nullptr || index < 0 || index >= prog->n_functions)
        return nullptr;
    return prog->functions[index];
}

/* The entry-label name of a case instruction. */
const char *label_name(intptr_t label) {
    static const char *const kLabels[] = {"", "EXEC", "ADAPT", "INIT", "RESET", "REMOVE", "CTRL"};
    return label >= 0 && label <= PROG_LABEL_CTRL ? kLabels[label] : "?";
}

/* The line of one instruction, after its index and address. */
void print_kind_line(const prog_instruction *ins, const prog_instruction *base) {
    const int kind = ins->kind;
    const int a = op_int(ins->a), b = op_int(ins->b);
    const char *name = kind >= 0 && kind < OP_KIND_COUNT ? gapcKindName[kind] : nullptr;
    switch (kind) {
        case OP_JMP:
        case OP_JZ:
        case OP_JNZ:
            printf("%s %d (%p)\n", name, b, record_address(base, ins->b.i));
            return;
        case OP_LJZ:
        case OP_LJNZ:
        case OP_JILT:
        case OP_JILE:
        case OP_JDGT:
        case OP_JDGE:
        case OP_JILT_INT:
        case OP_JILE_INT:
        case OP_JDGT_INT:
        case OP_JDGE_INT:
            printf("%s %d (%p)\n", name, b + 1, record_address(base, ins->b.i + 1));
            return;
        case OP_JNE:
        case OP_JNES:
        case OP_JEQ:
        case OP_JEQS:
            printf("%s (%d) %d (%p)\n", name, a, b, record_address(base, ins->b.i));
            return;
        case OP_CATCH:
            printf("catch %s %d (%p)\n", catch_pattern(ins->a.i).c_str(), b,
                   record_address(base, ins->b.i));
            return;
        case OP_CASE:
            printf("case %s\n", label_name(ins->b.i));
            return;
        case OP_CALL:
        case OP_FUN: {
            const function_t *f = function_named(ins->b.i);
            printf(kind == OP_CALL ? "call #%d @%d (%s)\n" : "fun  #%d @%d (%s)\n", b,
                   f != nullptr ? f->entry : -1,
                   f != nullptr && f->name != nullptr ? f->name : "?");
            return;
        }
        case OP_CONST_FLOAT:
            printf("const float: %f\n", static_cast<double>(ins->b.f));
            return;
        case OP_CONST_INT:
            printf("const int: %f\n", static_cast<double>(ins->b.f));
            return;
        case OP_ADD_VEC:
        case OP_MULT_ADD_VEC:
        case OP_LDIV_ADD_VEC:
        case OP_RDIV_ADD_VEC:
            printf("%s sign=%g\n", name, static_cast<double>(ins->b.f));
            return;
        case OP_ADD_SCALAR:
            printf("add_scalar %g\n", static_cast<double>(ins->b.f));
            return;
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_LOADS:
        case OP_LOADA:
        case OP_STOR:
        case OP_LOADI:
        case OP_STORI:
        case OP_LOAD:
        case OP_LOAD_INT:
        case OP_STOR_INT:
        case OP_INC:
        case OP_DEC:
        case OP_INC_INT:
        case OP_DEC_INT:
        case OP_LADD:
        case OP_LSUB:
        case OP_LMUL:
        case OP_LDIV1:
        case OP_LMOD:
        case OP_LPOW:
        case OP_INS_VECTOR:
        case OP_ABS_VEC:
        case OP_LOAD_VEC:
        case OP_LOAD_COL:
        case OP_LOAD_ROW:
        case OP_BGN_STOR_VEC:
        case OP_END_STOR_VEC:
        case OP_BGN_STOR_ROW:
        case OP_BGN_STOR_COL:
        case OP_BGN_STOR_RECT:
        case OP_END_STOR_RECT:
        case OP_BGN_VEC_TO_SCALAR0:
        case OP_BGN_VEC_TO_SCALAR:
        case OP_END_VEC_TO_SCALAR:
        case OP_APPLY_FUNCTION:
        case OP_SRC_FUNC0:
        case OP_SRC_FUNC1:
        case OP_CLASS_FREE:
        case OP_CLASS_NEW:
        case OP_ASN1_CLASS:
        case OP_ASN2_CLASS:
        case OP_ASN3_CLASS:
            printf("%s #%d\n", name, b);
            return;
        case OP_PASS_FUN:
            printf("pass fun #%d @%d\n", b, a);
            return;
        case OP_P2A:
        case OP_PASN:
        case OP_BGN_STR_SUM:
        case OP_ADD_STR:
        case OP_END_STR_SUM:
        case OP_ADD_STR_FUN:
            printf("%s @%d\n", name, b);
            return;
        case OP_ASN_CLASS:
        case OP_ASN0_CLASS:
            printf("%s #%d <- #%d\n", name, b, a);
            return;
        case OP_ASN4_CLASS:
            printf("asn4_class \n");
            return;
        case OP_USE_OBJ:
            printf("use_obj #%d\n", a);
            return;
        case OP_CHECK:
            printf("check %d\n", b);
            return;
        case OP_ARRAY:
            printf("array @%d %d els\n", b, a + 1);
            return;
        case OP_BACKSTO:
        case OP_BACKSTO_INT:
            printf("%s #%d\n", name, a);
            return;
        case OP_COMMENT:
            printf("comment: %s\n", ins->b.s != nullptr ? ins->b.s : "");
            return;
        case OP_CTRL_OPND:
        case OP_EXEC_CONTAINER_OPNDS:
        case OP_ADAPT_CONTAINER_OPNDS:
            printf("ins#%d\n", kind);
            return;
        default:
            break;
    }
    if (kind >= OP_PACKAGE_CALL)
        printf("loaded function (%d args)\n", kind - OP_PACKAGE_CALL);
    else if (name != nullptr)
        printf("%s\n", name);
    else
        printf("ins#%d\n", kind);
}

} // namespace

void print_instructions(int n, prog_instruction *first) {
    const prog_instruction *base =
        gpInstructionBase != nullptr && first >= gpInstructionBase ? gpInstructionBase : first;
    int listed = 0;
    for (prog_instruction *ins = first; ins != nullptr; ++ins) {
        const uintptr_t offset =
            reinterpret_cast<uintptr_t>(ins) - reinterpret_cast<uintptr_t>(base);
        printf("%6i (%p): ", static_cast<int>(offset / sizeof(prog_instruction)),
               static_cast<void *>(ins));
        print_kind_line(ins, base);
        if (ins->kind == OP_END || ins->kind == OP_THROW) break;
        if (n != 0 && ++listed >= n) break;
    }
    fflush(stdout);
}
