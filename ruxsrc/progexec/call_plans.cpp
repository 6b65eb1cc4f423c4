/* Call plans of compiled programs: which source functions take the plain call, found from their records once. */
#include "progexec/call_plans.h"

#include <unordered_map>
#include <vector>

#include "progexec/prog_kinds.h"

using namespace progexec;

const int progexec::gaPlainCallShifts[kPlainCallVars] = {};
float *progexec::gaPlainCallVars[PROG_STATIC_CONTEXTS][kPlainCallVars];

namespace {

std::unordered_map<const prog_data *, std::vector<CallPlan>> gPlans;
/* the program last asked for: each run asks once */
const prog_data *gLastProg = nullptr;
const CallPlan *gLastPlans = nullptr;

/* Kinds that the interpreter runs itself and that change no variable's
 * dimension or type word: loads, stores, arithmetic, comparisons, jumps,
 * catches, element accesses, built-in math and calls of other functions. */
bool plain_kind(int kind) {
    switch (kind) {
        case OP_END: case OP_RET: case OP_NOP: case OP_CASE: case OP_COMMENT:
        case OP_BACKSTO: case OP_BACKSTO_INT: case OP_BACKSTO_BYTE:
        case OP_JMP: case OP_JZ: case OP_JNZ: case OP_LJZ: case OP_LJNZ:
        case OP_JILT: case OP_JILE: case OP_JDGT: case OP_JDGE:
        case OP_JILT_INT: case OP_JILE_INT: case OP_JDGT_INT: case OP_JDGE_INT:
        case OP_JNE: case OP_JEQ: case OP_CATCH: case OP_THROW: case OP_CALL:
        case OP_CONST_FLOAT: case OP_CONST_INT: case OP_LOAD: case OP_LOADS: case OP_LOADA:
        case OP_LOAD_INT: case OP_STOR: case OP_STOR_INT: case OP_POP: case OP_DUP:
        case OP_MOVEA: case OP_MOVES: case OP_MOVEI:
        case OP_INC: case OP_DEC: case OP_INC_INT: case OP_DEC_INT:
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_DIV1: case OP_DIV1_INT:
        case OP_MOD: case OP_POW: case OP_NEG: case OP_RECIP:
        case OP_LADD: case OP_LSUB: case OP_LMUL: case OP_LMUL_NEG: case OP_LDIV1:
        case OP_LDIV1_NEG: case OP_LMOD: case OP_LMOD_NEG: case OP_LPOW:
        case OP_ADDE: case OP_SUBE: case OP_MULE: case OP_DIVE:
        case OP_ADDE_INT: case OP_SUBE_INT: case OP_MULE_INT: case OP_DIVE_INT:
        case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_EQ: case OP_NE:
        case OP_NOT: case OP_AND: case OP_OR:
        case OP_ABS: case OP_SQRT: case OP_STEP: case OP_NONEG: case OP_ERF: case OP_ERFC:
        case OP_SGN: case OP_EXP: case OP_LOG: case OP_LOG10: case OP_RINT: case OP_FLOOR:
        case OP_CEIL: case OP_ISNAN: case OP_SIN: case OP_COS: case OP_TAN: case OP_ASIN:
        case OP_ACOS: case OP_ATAN: case OP_SINH: case OP_COSH: case OP_TANH: case OP_ASINH:
        case OP_ACOSH: case OP_ATANH: case OP_FERMI:
        case OP_LOADI: case OP_STORI: case OP_LOADI_INT: case OP_STORI_INT:
        case OP_LOADI_BYTE: case OP_STORI_BYTE: case OP_LOADI1: case OP_STORI1:
        case OP_LOADI1_INT: case OP_STORI1_INT: case OP_LOADI1_BYTE: case OP_STORI1_BYTE:
            return true;
        default:
            return false;
    }
}

int instruction_count(const prog_data *prog) {
    int n = 1;
    while (prog->instructions[n].kind != OP_END) ++n;
    return n;
}

CallPlan plan_of(const function_t *f, const prog_instruction *list, int count) {
    CallPlan plan{0, false, false};
    if (f == nullptr || f->signature == nullptr) return plan;
    if (f->kind != PROG_FUN_FLOAT && f->kind != PROG_FUN_INT && f->kind != PROG_FUN_VOID)
        return plan;
    const int n = f->n_vars, np = f->n_params;
    if (n <= 0 || n > kPlainCallVars || np > kPlainCallParams || np != f->n_auto_params ||
        np > n || (f->n_struct_params | f->n_array_params | f->n_text_params) != 0)
        return plan;
    if (f->dims == nullptr || f->types == nullptr) return plan;
    int v = 0;
    for (const char *t = f->signature; *t != '\0'; ++t, ++v) {
        if (v >= np || (*t != '.' && *t != ';') || f->dims[v] != 1) return plan;
        if (*t == ';') plan.int_params |= uint32_t{1} << v;
    }
    if (v != np) return plan;
    for (v = np; v < n; ++v)
        if ((f->types[v] & (VAR_RESIZABLE | VAR_OWNS_DATA)) != 0) return plan;
    if (f->storage_used > 0 && (f->storage == nullptr || f->offsets == nullptr)) return plan;
    if (f->entry <= 0 || f->end <= f->entry || f->end > count) return plan;
    for (int i = f->entry; i < f->end; ++i)
        if (!plain_kind(list[i].kind)) return plan;
    plan.value = f->kind != PROG_FUN_VOID;
    plan.plain = true;
    return plan;
}

} // namespace

const CallPlan *progexec::call_plans_of(const prog_data *prog) {
    if (prog == gLastProg) return gLastPlans;
    const auto it = gPlans.find(prog);
    gLastProg = prog;
    gLastPlans = it != gPlans.end() && !it->second.empty() ? it->second.data() : nullptr;
    return gLastPlans;
}

void register_call_plans(prog_data *prog) {
    forget_call_plans(prog);
    if (prog == nullptr || prog->instructions == nullptr || prog->functions == nullptr ||
        prog->n_functions <= 0)
        return;
    const int count = instruction_count(prog);
    std::vector<CallPlan> plans(static_cast<size_t>(prog->n_functions));
    for (int i = 0; i < prog->n_functions; ++i)
        plans[static_cast<size_t>(i)] = plan_of(prog->functions[i], prog->instructions, count);
    gPlans[prog] = std::move(plans);
}

void forget_call_plans(const prog_data *prog) {
    gPlans.erase(prog);
    gLastProg = nullptr;
    gLastPlans = nullptr;
}
