/* Writing instructions: constant folding, fused loads and the peephole optimiser.
 *
 * The compiler writes through a cursor at the next free record. SetInstruction
 * folds an operator applied to two constants into one constant and fuses a
 * load followed by an operator into one record. The optimiser runs once over
 * a finished list and never changes its length, so jump targets stay valid. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "progcomp/comp_internal.h"

int giNoIntRounding = 0;

namespace {

/* The kinds whose operand b is a jump target, and where the jump goes. */
constexpr struct {
    int kind;
    JumpTarget target;
} kJumpKinds[] = {
    {OP_JMP, JumpTarget::At},        /* always                                 */
    {OP_JZ, JumpTarget::At},         /* popped value 0                         */
    {OP_JNZ, JumpTarget::At},        /* popped value not 0                     */
    {OP_JNE, JumpTarget::At},        /* switch value differs from a            */
    {OP_JEQ, JumpTarget::At},        /* switch value equals a                  */
    {OP_JNES, JumpTarget::At},       /* switch text differs from text a        */
    {OP_JEQS, JumpTarget::At},       /* switch text equals text a              */
    {OP_LJZ, JumpTarget::Past},      /* logical and: value 0 stays             */
    {OP_LJNZ, JumpTarget::Past},     /* logical or: value becomes 1            */
    {OP_JILT, JumpTarget::Past},     /* counting loops, back to the body       */
    {OP_JILE, JumpTarget::Past},     /*                                        */
    {OP_JDGT, JumpTarget::Past},     /*                                        */
    {OP_JDGE, JumpTarget::Past},     /*                                        */
    {OP_JILT_INT, JumpTarget::Past}, /* the same on int counters               */
    {OP_JILE_INT, JumpTarget::Past}, /*                                        */
    {OP_JDGT_INT, JumpTarget::Past}, /*                                        */
    {OP_JDGE_INT, JumpTarget::Past}, /*                                        */
    {OP_CATCH, JumpTarget::Past},    /* normal flow: behind the chain's last   */
};

} // namespace

JumpTarget jump_target_of(int kind) {
    for (const auto &row : kJumpKinds)
        if (row.kind == kind) return row.target;
    return JumpTarget::None;
}

namespace {

bool is_constant(const prog_instruction &ins) {
    return ins.kind == OP_CONST_FLOAT || ins.kind == OP_CONST_INT;
}

uint16_t current_line() { return static_cast<uint16_t>(giCurrentProgLine & 0xffff); }

void set_constant(prog_instruction &ins, int kind, double value) {
    ins.kind = kind;
    ins.b.i = 0;
    ins.b.f = static_cast<float>(value);
    ins.line = current_line();
}

/* Truncation toward zero in 64 bits, saturated. */
int64_t trunc64(float x) {
    if (x != x) return 0;
    if (x >= 9.2e18f) return INT64_MAX;
    if (x <= -9.2e18f) return INT64_MIN;
    return static_cast<int64_t>(x);
}

/* The record a load turns into before the operator kind. */
int fused_kind(int kind, int sign) {
    switch (kind) {
        case OP_ADD:
            return OP_LADD;
        case OP_MUL:
            return sign < 0 ? OP_LMUL_NEG : OP_LMUL;
        case OP_POW:
            return OP_LPOW;
        case OP_DIV1:
            return sign < 0 ? OP_LDIV1_NEG : OP_LDIV1;
        case OP_MOD:
            return sign < 0 ? OP_LMOD_NEG : OP_LMOD;
        default:
            return -1;
    }
}

void write_with_sign(prog_instruction **cursor, int sign, int kind) {
    emit_instruction(cursor, kind);
    if (sign < 0) emit_instruction(cursor, OP_NEG);
}

/* Folds the constants Q (below) and P (last) under kind; false when not folded. */
bool fold(prog_instruction &q, const prog_instruction &p, int sign, int kind) {
    const int type = result_type_of_const_pair(q.kind, p.kind);
    const double qv = q.b.f, pv = p.b.f;
    switch (kind) {
        case OP_ADD:
            set_constant(q, type, qv + pv);
            return true;
        case OP_MUL:
            set_constant(q, type, sign * pv * qv);
            return true;
        case OP_DIV1:
            if (pv == 0) return false;
            if (type == OP_CONST_FLOAT) {
                set_constant(q, OP_CONST_FLOAT, qv / (sign * pv));
            } else {
                const int64_t d = trunc64(p.b.f) * sign;
                if (d == 0) return false;
                set_constant(q, OP_CONST_INT, static_cast<double>(trunc64(q.b.f) / d));
            }
            return true;
        case OP_MOD: {
            const int64_t d = trunc64(p.b.f);
            if (d == 0) return false;
            set_constant(q, OP_CONST_INT, static_cast<double>(trunc64(q.b.f) % (sign * d)));
            return true;
        }
        default:
            return false;
    }
}

} // namespace

int prog_no_int_rounding() {
    const char *all_float = getenv("PROG_UNIT_ALL_FLOAT");
    return all_float != nullptr && strcmp(all_float, "1") == 0;
}

prog_instruction *emit_instruction(prog_instruction **cursor, int kind, intptr_t a, intptr_t b) {
    /* The last record of the shared buffer is kept for the end marker: a
     * program that needs more is refused and nothing is written past it. */
    const auto at = reinterpret_cast<uintptr_t>(*cursor);
    const auto last = reinterpret_cast<uintptr_t>(&gInstructionStack[kInstructionCapacity - 1]);
    if (at >= last && at <= last + sizeof(prog_instruction)) {
        CompError("program too large: more than 5000 instructions!");
        static prog_instruction scratch;
        scratch = prog_instruction{};
        return &scratch;
    }
    prog_instruction *ins = (*cursor)++;
    *ins = prog_instruction{};
    ins->kind = kind;
    ins->a.i = a;
    ins->b.i = b;
    ins->line = current_line();
    return ins;
}

prog_instruction *emit_constant(prog_instruction **cursor, int kind, float value) {
    prog_instruction *ins = emit_instruction(cursor, kind);
    ins->b.f = value;
    return ins;
}

int result_type_of_const_pair(int kind1, int kind2) {
    if (giNoIntRounding != 0) return OP_CONST_FLOAT;
    return kind1 == OP_CONST_INT && kind2 == OP_CONST_INT ? OP_CONST_INT : OP_CONST_FLOAT;
}

void SetInstruction(prog_instruction **cursor, int sign, int kind) {
    prog_instruction &p = (*cursor)[-1];
    prog_instruction &q = (*cursor)[-2];
    if (is_constant(p)) {
        if (is_constant(q) && fold(q, p, sign, kind)) {
            --*cursor; /* P is folded away */
            return;
        }
        write_with_sign(cursor, sign, kind);
        return;
    }
    const int fused = p.kind == OP_LOAD ? fused_kind(kind, sign) : -1;
    if (fused >= 0) {
        p.kind = fused;
        p.line = current_line();
        return;
    }
    write_with_sign(cursor, sign, kind);
}

void optimize_instructions(int n, prog_instruction *list) {
    for (int i = 0; i < n; ++i) {
        prog_instruction &ins = list[i];
        prog_instruction *prev = i > 0 ? &list[i - 1] : nullptr;
        prog_instruction &next = list[i + 1];
        switch (ins.kind) {
            case OP_STOR:
                if (next.kind == OP_POP && prev != nullptr &&
                    (prev->kind == OP_LOADS || prev->kind == OP_LOADA)) {
                    prev->kind = prev->kind == OP_LOADS ? OP_MOVES : OP_MOVEA;
                    prev->a.i = ins.b.i;
                    ins.kind = OP_NOP;
                    next.kind = OP_NOP;
                }
                break;
            case OP_STORI:
                if (next.kind == OP_POP && prev != nullptr && prev->kind == OP_LOADI) {
                    prev->kind = OP_MOVEI;
                    ins.kind = OP_NOP;
                    next.kind = OP_NOP;
                }
                break;
            case OP_LOAD:
                ins.kind = ins.b.i < 0 ? OP_LOADS : OP_LOADA;
                break;
            case OP_INC_POSTFIX:
                ins.kind = OP_INC;
                break;
            case OP_DEC_POSTFIX:
                ins.kind = OP_DEC;
                break;
            case OP_INC_INT_POSTFIX:
                ins.kind = OP_INC_INT;
                break;
            case OP_DEC_INT_POSTFIX:
                ins.kind = OP_DEC_INT;
                break;
            default:
                break;
        }
    }
}
