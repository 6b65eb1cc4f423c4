/* Call plans of compiled programs: which source functions take the plain call, found from their records once. */
#include "progexec/call_plans.h"

#include <bitset>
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
constexpr prog_kind kPlainKinds[] = {
    OP_END,         OP_RET,          OP_NOP,         OP_CASE,        OP_COMMENT,   OP_BACKSTO,
    OP_BACKSTO_INT, OP_BACKSTO_BYTE, OP_JMP,         OP_JZ,          OP_JNZ,       OP_LJZ,
    OP_LJNZ,        OP_JILT,         OP_JILE,        OP_JDGT,        OP_JDGE,      OP_JILT_INT,
    OP_JILE_INT,    OP_JDGT_INT,     OP_JDGE_INT,    OP_JNE,         OP_JEQ,       OP_CATCH,
    OP_THROW,       OP_CALL,         OP_CONST_FLOAT, OP_CONST_INT,   OP_LOAD,      OP_LOADS,
    OP_LOADA,       OP_LOAD_INT,     OP_STOR,        OP_STOR_INT,    OP_POP,       OP_DUP,
    OP_MOVEA,       OP_MOVES,        OP_MOVEI,       OP_INC,         OP_DEC,       OP_INC_INT,
    OP_DEC_INT,     OP_ADD,          OP_SUB,         OP_MUL,         OP_DIV,       OP_DIV1,
    OP_DIV1_INT,    OP_MOD,          OP_POW,         OP_NEG,         OP_RECIP,     OP_LADD,
    OP_LSUB,        OP_LMUL,         OP_LMUL_NEG,    OP_LDIV1,       OP_LDIV1_NEG, OP_LMOD,
    OP_LMOD_NEG,    OP_LPOW,         OP_ADDE,        OP_SUBE,        OP_MULE,      OP_DIVE,
    OP_ADDE_INT,    OP_SUBE_INT,     OP_MULE_INT,    OP_DIVE_INT,    OP_LT,        OP_GT,
    OP_LE,          OP_GE,           OP_EQ,          OP_NE,          OP_NOT,       OP_AND,
    OP_OR,          OP_ABS,          OP_SQRT,        OP_STEP,        OP_NONEG,     OP_ERF,
    OP_ERFC,        OP_SGN,          OP_EXP,         OP_LOG,         OP_LOG10,     OP_RINT,
    OP_FLOOR,       OP_CEIL,         OP_ISNAN,       OP_SIN,         OP_COS,       OP_TAN,
    OP_ASIN,        OP_ACOS,         OP_ATAN,        OP_SINH,        OP_COSH,      OP_TANH,
    OP_ASINH,       OP_ACOSH,        OP_ATANH,       OP_FERMI,       OP_LOADI,     OP_STORI,
    OP_LOADI_INT,   OP_STORI_INT,    OP_LOADI_BYTE,  OP_STORI_BYTE,  OP_LOADI1,    OP_STORI1,
    OP_LOADI1_INT,  OP_STORI1_INT,   OP_LOADI1_BYTE, OP_STORI1_BYTE,
};

bool plain_kind(int kind) {
    static const std::bitset<OP_KIND_COUNT> plain = [] {
        std::bitset<OP_KIND_COUNT> set;
        for (const prog_kind k : kPlainKinds) set.set(static_cast<size_t>(k));
        return set;
    }();
    return kind >= 0 && kind < OP_KIND_COUNT && plain.test(static_cast<size_t>(kind));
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
    if (n <= 0 || n > kPlainCallVars || np > kPlainCallParams || np != f->n_auto_params || np > n ||
        (f->n_struct_params | f->n_array_params | f->n_text_params) != 0)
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
    /* locals live in the local block: a plain call binds them only when it takes one */
    if (n > np && f->storage_used <= 0) return plan;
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
