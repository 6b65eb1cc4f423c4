/* Control statements: if, while, do, for (general and fused forms) and switch on numbers and texts.
 *
 * Jumps are written as placeholders and filled in once their targets are
 * known; break and cont records inside a construct become jumps when the
 * construct is complete, so the innermost one takes them. */
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/exec_internal.h"

namespace {

/* A condition: a statement of type 1. */
int compile_condition(prog_instruction **pc, const char *malformed) {
    int type = 0;
    if (!CompStatement(pc, &type)) {
        if (giNoErrors == 0) return 0;
        return CompError(malformed);
    }
    if (type != 1) return CompError("non-void scalar expression expected!");
    return 1;
}

/* Copies of records [from, to) of the buffer. */
std::vector<prog_instruction> copy_records(const prog_instruction *from,
                                           const prog_instruction *to) {
    return std::vector<prog_instruction>(from, to);
}

/* Writes records copied from index origin at the cursor; jumps among them
 * move with them. */
void emit_copies(prog_instruction **pc, const std::vector<prog_instruction> &records, int origin) {
    const int shift = index_of(*pc) - origin;
    const auto n = static_cast<intptr_t>(records.size());
    for (const prog_instruction &r : records) {
        prog_instruction *copy = emit_instruction(pc, r.kind);
        if (giNoErrors == 0) return;
        *copy = r;
        if (has_jump_target(r.kind) && r.b.i >= origin && r.b.i < origin + n)
            copy->b.i = r.b.i + shift;
    }
}

/* The fused loop record of a comparison for a float or an int variable. */
int fused_kind(int comparison, bool is_int) {
    switch (comparison) {
        case OP_LT:
            return is_int ? OP_JILT_INT : OP_JILT;
        case OP_LE:
            return is_int ? OP_JILE_INT : OP_JILE;
        case OP_GT:
            return is_int ? OP_JDGT_INT : OP_JDGT;
        default:
            return is_int ? OP_JDGE_INT : OP_JDGE;
    }
}

bool is_increment(int kind) {
    return kind == OP_INC || kind == OP_INC_INT || kind == OP_INC_POSTFIX ||
           kind == OP_INC_INT_POSTFIX;
}
bool is_decrement(int kind) {
    return kind == OP_DEC || kind == OP_DEC_INT || kind == OP_DEC_POSTFIX ||
           kind == OP_DEC_INT_POSTFIX;
}

/* Whether the step of a loop fits the fused form for v and the comparison. */
bool step_fits(const std::vector<prog_instruction> &step, intptr_t v, int comparison) {
    if (step.size() != 3) return false;
    if (step[0].kind != OP_LOAD && step[0].kind != OP_LOAD_INT) return false;
    if (step[2].kind != OP_POP || step[1].b.i != v) return false;
    const bool up = comparison == OP_LT || comparison == OP_LE;
    const bool down = comparison == OP_GT || comparison == OP_GE;
    return (up && is_increment(step[1].kind)) || (down && is_decrement(step[1].kind));
}

/* A statement part of a for head, with its pop; 0 after an error. */
int for_part(prog_instruction **pc, const char *malformed) {
    prog_instruction *start = *pc;
    int type = 0;
    if (!CompStatement(pc, &type)) {
        if (giNoErrors == 0) return 0;
        return CompError(malformed);
    }
    if (*pc != start && type == 1) emit_instruction(pc, OP_POP);
    if (*pc != start && type == 3) emit_instruction(pc, OP_POP_VEC);
    return giNoErrors;
}

/* The argument of a switch: a text pushed as offset and variable, or a
 * scalar; 1 for a text, 0 for a scalar, -1 when there is none. */
int switch_argument(prog_instruction **pc) {
    int offset = 0, revision = 0, class_var = 0, reference = 0;
    const int code = CompFunctionArg(0, 0, 1, &offset, &revision, &class_var, &reference, pc);
    if (giNoErrors == 0) return -1;
    if (code == '.' || code == ';') return 0;
    if (code != 0) {
        prog_instruction *text = *pc - 1; /* the record that pushes the text */
        const intptr_t operand = text->b.i;
        *text = prog_instruction{};
        text->kind = OP_CONST_INT;
        text->b.f = static_cast<float>(operand);
        text->line = static_cast<uint16_t>(giCurrentProgLine & 0xffff);
        return 1;
    }
    return -1;
}

} // namespace

int CompIfExpr(prog_instruction **pc) {
    if (!accept_token("if")) return 0;
    if (!accept_token("(")) return CompError("'(' expected after 'if'!");
    if (!compile_condition(pc, "malformed if-condition!")) return 0;
    if (!accept_token(")")) return CompError("no ')' for 'if' condition!");
    prog_instruction *test = emit_instruction(pc, OP_NOP);
    if (!CompBody(pc)) return CompError("error in 'if'-body");
    if (!CompEnd() && accept_token("else")) {
        prog_instruction *skip = emit_instruction(pc, OP_NOP);
        test->kind = OP_JZ;
        test->b.i = index_of(*pc);
        if (!CompBody(pc)) return CompError("empty else-part!");
        skip->kind = OP_JMP;
        skip->b.i = index_of(*pc);
        return giNoErrors;
    }
    test->kind = OP_JZ;
    test->b.i = index_of(*pc);
    return giNoErrors;
}

int CompWhileExpr(prog_instruction **pc) {
    if (!accept_token("while")) return 0;
    if (!accept_token("(")) return CompError("expected '(' after 'while'!");
    const int condition = index_of(*pc);
    if (!compile_condition(pc, "malformed while-condition!")) return 0;
    if (!accept_token(")")) return CompError("no ')' for 'while' condition!");
    prog_instruction *test = emit_instruction(pc, OP_NOP);
    if (!CompBody(pc)) return CompError("error in 'while'-body!");
    emit_instruction(pc, OP_JMP, 0, condition);
    const int end = index_of(*pc);
    test->kind = OP_JZ;
    test->b.i = end;
    patch_loop_exits(condition, end, end, condition);
    return giNoErrors;
}

int CompDoWhileExpr(prog_instruction **pc) {
    if (!accept_token("do")) return 0;
    const int body = index_of(*pc);
    if (!CompBody(pc)) return CompError("error in 'do'-body!");
    if (!accept_token("while")) return CompError("'while' expected after 'do'!");
    if (!accept_token("(")) return CompError("expected '(' after 'while'!");
    const int condition = index_of(*pc);
    if (!compile_condition(pc, "malformed do-while-condition!")) return 0;
    if (!accept_token(")")) return CompError("no ')' for 'while' condition!");
    emit_instruction(pc, OP_JNZ, 0, body);
    patch_loop_exits(body, condition, index_of(*pc), condition);
    return giNoErrors;
}

int CompForExpr(prog_instruction **pc) {
    if (!accept_token("for")) return 0;
    if (!accept_token("(")) return CompError("'(' expected after 'for'!");
    if (!next_token_is(";") && !for_part(pc, "malformed for-condition (init part)!")) return 0;
    if (!accept_token(";")) return CompError("malformed for-condition (missing left ';')!");

    /* the test, and the right side R of a test "v < R" that the fused form repeats */
    const int condition = index_of(*pc);
    std::vector<prog_instruction> rhs;
    int rhs_origin = 0, comparison = 0;
    intptr_t v = 0;
    bool v_is_int = false;
    if (accept_token(";")) {
        emit_constant(pc, OP_CONST_INT, 1.0f);
    } else {
        gpRhsOfLastLogOp = nullptr;
        if (!compile_condition(pc, "malformed for-condition (middle part)!")) return 0;
        if (!accept_token(";")) return CompError("malformed for-condition (missing right ';')!");
        const prog_instruction &first = gInstructionStack[condition];
        const int last = (*pc)[-1].kind;
        if ((first.kind == OP_LOAD || first.kind == OP_LOAD_INT) &&
            gpRhsOfLastLogOp == &gInstructionStack[condition + 1] &&
            (last == OP_LT || last == OP_LE || last == OP_GT || last == OP_GE)) {
            rhs = copy_records(gpRhsOfLastLogOp, *pc - 1);
            rhs_origin = condition + 1;
            comparison = last;
            v = first.b.i;
            v_is_int = first.kind == OP_LOAD_INT;
        }
    }

    /* the step is compiled here, kept aside and written behind the body */
    prog_instruction *step_start = *pc;
    if (!next_token_is(")") && !for_part(pc, "malformed for-condition (right part)!")) return 0;
    const std::vector<prog_instruction> step = copy_records(step_start, *pc);
    const int step_origin = index_of(step_start);
    const bool fused = !rhs.empty() && step_fits(step, v, comparison);
    *pc = step_start;
    prog_instruction *test = emit_instruction(pc, OP_NOP);
    if (!accept_token(")")) return CompError("no ')' for 'for' condition!");
    const int body = index_of(*pc);
    if (!CompBody(pc)) return CompError("error in 'for'-body!");

    const int behind_body = index_of(*pc);
    if (fused) {
        emit_copies(pc, rhs, rhs_origin);
        emit_instruction(pc, fused_kind(comparison, v_is_int), v, index_of(test));
    } else {
        emit_copies(pc, step, step_origin);
        emit_instruction(pc, OP_JMP, 0, condition);
    }
    if (giNoErrors == 0) return 0;
    const int end = index_of(*pc);
    test->kind = OP_JZ;
    test->b.i = end;
    patch_loop_exits(body, end, end, behind_body);
    return 1;
}

int CompCaseLabel(prog_instruction **pc, int *value, int text) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    if (strcmp(token, "default") == 0) {
        if (!accept_token(":")) return CompError("':' expected!");
        return 2;
    }
    if (strcmp(token, "case") != 0) {
        unget_token();
        return 0;
    }
    if (text != 0) {
        char *s = nullptr;
        if (!CompConstStr(&s, 1)) {
            if (giNoErrors == 0) return 0;
            return CompError("const string expected!");
        }
        int n = 0;
        const int defined = definition_of_const_str(s, value, &n);
        free(s);
        if (!defined) return CompError("illegal definition!");
    } else {
        prog_instruction *start = *pc;
        if (!CompConst(pc) || *pc != start + 1) {
            if (giNoErrors == 0) return 0;
            return CompError("const value expected!");
        }
        if (start->kind != OP_CONST_INT) return CompError("const int value expected!");
        *value = progexec::trunc_int(start->b.f); /* saturated, as int values are converted */
        *pc = start; /* the constant record is removed */
    }
    if (!accept_token(":")) return CompError("':' expected!");
    return 1;
}

int CompSwitchCase(prog_instruction **pc, int text, int later) {
    prog_instruction *fall = later != 0 ? emit_instruction(pc, OP_NOP) : nullptr;
    std::vector<prog_instruction *> tests;
    bool labelled = false;
    for (;;) {
        int value = 0;
        const int label = CompCaseLabel(pc, &value, text);
        if (giNoErrors == 0) return 0;
        if (label == 0) break;
        labelled = true;
        if (label == 1) tests.push_back(emit_instruction(pc, text != 0 ? OP_JEQS : OP_JEQ, value));
    }
    if (!labelled) {
        if (fall != nullptr) *pc = fall; /* no further case: the placeholder goes */
        return 0;
    }
    const int bodies = index_of(*pc);
    if (fall != nullptr) {
        fall->kind = OP_JMP;
        fall->b.i = bodies;
    }
    for (prog_instruction *t : tests) t->b.i = bodies;
    while (!CompEnd() && !next_token_is("case") && !next_token_is("default") && !next_token_is("}"))
        if (!CompBody(pc)) return 0;
    if (!tests.empty()) {
        prog_instruction *last = tests.back();
        last->kind = text != 0 ? OP_JNES : OP_JNE;
        /* the next case's tests, behind its placeholder; the switch's end for the last case */
        last->b.i = index_of(*pc) + (next_token_is("}") || CompEnd() ? 0 : 1);
    }
    return 1;
}

int CompSwitch(prog_instruction **pc) {
    if (!accept_token("switch")) return 0;
    if (!accept_token("(")) return CompError("'(' expected after 'switch'!");
    const int text = switch_argument(pc);
    if (giNoErrors == 0) return 0;
    if (text < 0) return CompError("malformed switch arg!");
    if (!accept_token(")")) return CompError("missing ')'!");
    if (!accept_token("{")) return CompError("missing '{'!");
    /* the tested value (a text's offset and variable) stays on the stack
     * while the case bodies run */
    const int slots = text != 0 ? 2 : 1;
    ++giSwitchNestingDepth;
    giSwitchStackSlots += slots;
    const int start = index_of(*pc);
    for (int later = 0;; later = 1) {
        const int compiled = CompSwitchCase(pc, text, later);
        if (giNoErrors == 0) {
            --giSwitchNestingDepth;
            giSwitchStackSlots -= slots;
            return CompError("error in switch case!");
        }
        if (!compiled) break;
    }
    --giSwitchNestingDepth;
    giSwitchStackSlots -= slots;
    if (!accept_token("}")) return CompError("missing '}'!");
    const int end = index_of(*pc);
    emit_instruction(pc, OP_POP);
    if (text != 0) emit_instruction(pc, OP_POP);
    patch_loop_exits(start, end, end, -1);
    return giNoErrors;
}
