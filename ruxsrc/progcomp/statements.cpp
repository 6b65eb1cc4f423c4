/* Statements: bodies and blocks, entry labels, assignments and expression statements, break, continue, return, resize, catch chains and printf.
 *
 * A statement reports what it leaves on the value stack (its type): 1 a
 * scalar, 2 nothing, 3 a vector, 5 a package call. The body that holds it
 * pops what is left behind the ";". */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"

namespace {

int iNestingLevel = 0; /* 1 while a catch body is compiled */

constexpr int kMaxResizeTargets = 50; /* variables of one resize statement  */
constexpr int kMaxPrintfArgs = 99;    /* arguments of one printf or sprintf */

int label_index(const char *token) {
    for (int i = 0; gppcLabel[i] != nullptr; ++i)
        if (compare_names(gppcLabel[i], token) == 0) return i;
    return -1;
}

/* The compound store of a family for "+=", "-=", "*=" and "/=", or -1. */
int compound_kind(const StoreFamily *f, const char *op) {
    if (f == nullptr) return -1;
    if (strcmp(op, "+=") == 0) return f->add;
    if (strcmp(op, "-=") == 0) return f->sub;
    if (strcmp(op, "*=") == 0) return f->mul;
    if (strcmp(op, "/=") == 0) return f->div;
    return -1;
}

bool is_assignment(const char *op) {
    for (const char *a : {"=", "+=", "-=", "*=", "/="})
        if (strcmp(op, a) == 0) return true;
    return false;
}

/* The statement after its lvalue, whose store record is kept aside. */
int compile_rest_of_lvalue(prog_instruction **pc, prog_instruction *start, prog_instruction kept,
                           int constant, int *type) {
    *type = 1;
    const bool scalar = kept.kind == OP_STOR || kept.kind == OP_STOR_INT;
    const StoreFamily *f = store_family_of(kept.kind);
    prog_instruction postfix{};
    int increment = 0;
    if (next_token_is("++") || next_token_is("--")) {
        increment = accept_token("++") ? 1 : (accept_token("--"), -1);
        if (constant != 0) return CompError("illegal attempt to modify const var!");
        if (scalar) {
            postfix = kept;
            postfix.kind = increment > 0 ? f->ld_inc : f->ld_dec;
        } else if (f != nullptr) {
            kept.kind = increment > 0 ? f->st_inc : f->st_dec;
        }
    }
    const char *token = get_token();
    if (token == nullptr) {
        if (increment != 0) return CompError("unexpected end!");
        return CompError("unexpected end of statement!");
    }
    const std::string op = token;
    if (op == ":" && next_token_is("=")) {
        unget_token();
        /* the statement leaves the stored value, as a scalar assignment does */
        const int compiled = CompVecToScalarAssignment(static_cast<int>(kept.b.i), pc);
        if (compiled == 2) { /* a plain scalar right side: stored as by "=" */
            kept.line = static_cast<uint16_t>(giCurrentProgLine & 0xffff);
            *(*pc)++ = kept;
            return giNoErrors;
        }
        if (compiled != 0) return giNoErrors;
        if (giNoErrors == 0) return 0;
        get_token();
    }
    if (!is_assignment(op.c_str())) {
        /* an expression that starts with the lvalue's value */
        unget_token();
        *(*pc)++ = kept;
        if (!CompRVal0(pc, constant)) return 0;
        if (postfix.kind != 0) *(*pc)++ = postfix;
        if (accept_token("^")) {
            if (!CompUnsignedNumeric(pc)) {
                if (giNoErrors == 0) return 0;
                return CompError("missing exponent after '^'!");
            }
            SetInstruction(pc, 1, OP_POW);
        }
        if (!CompRemainingFactorProduct(pc)) return 0;
        if (CompTerm(pc)) SetInstruction(pc, 1, OP_ADD);
        if (giNoErrors == 0) return 0;
        CompLogRhs(pc, 1);
        if (giNoErrors == 0) return 0;
        move_postfix_instructions(start, *pc, *pc);
        return 1;
    }
    if (constant != 0) return CompError("illegal attempt to modify const var!");
    if (increment != 0) return CompError("invalid lvalue!");
    if (op == "=") {
        int rhs_type = 0;
        if (!CompStatement(pc, &rhs_type)) {
            if (giNoErrors == 0) return 0;
            return CompError("missing or malformed  rhs of assignment!");
        }
        if (rhs_type != 1) return CompError("non-void scalar value expected!");
    } else {
        if (!CompDisj(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("missing or malformed  rhs of assignment!");
        }
        kept.kind = compound_kind(f, op.c_str());
    }
    kept.line = static_cast<uint16_t>(giCurrentProgLine & 0xffff);
    prog_instruction *store = emit_instruction(pc, kept.kind);
    if (giNoErrors == 0) return 0;
    *store = kept;
    move_postfix_instructions(start, *pc, *pc);
    return 1;
}

/* A text or scalar argument of printf; its signature character ('$' for
 * any array or text, '.' for any scalar), or 0. */
char printf_argument(int position, prog_instruction **pc) {
    int offset = 0, revision = 0, class_var = 0, reference = 0;
    const int code =
        CompFunctionArg(position, 0, 1, &offset, &revision, &class_var, &reference, pc);
    if (code == '.' || code == ';') return '.';
    if (code != 0 && strchr("*&%$", code) != nullptr) return '$';
    return 0;
}

} // namespace

void patch_loop_exits(int from, int to, int break_target, int cont_target) {
    for (int i = from; i < to; ++i) {
        prog_instruction &r = gInstructionStack[i];
        if (r.kind == OP_BREAK && break_target >= 0) {
            r.kind = OP_JMP;
            r.b.i = break_target;
        } else if (r.kind == OP_CONT && cont_target >= 0) {
            r.kind = OP_JMP;
            r.b.i = cont_target;
        }
    }
}

namespace {

/* Whether the next token is the first word of one of the rules a body tries
 * before a plain statement. Each of those rules starts with its own word and
 * does nothing when another one comes, and most statements start with none. */
bool next_is_rule_word() {
    static const char *const kRuleWords[] = {"for",    "while",  "do",       "if",
                                             "switch", "break",  "continue", "return",
                                             "#break", "resize", "catch"};
    const char *token = get_token();
    if (token == nullptr) return false;
    bool found = false;
    for (const char *word : kRuleWords) found = found || compare_names(token, word) == 0;
    unget_token();
    return found;
}

} // namespace

int is_call_of_void_function(const prog_instruction *record) {
    if (record->kind == OP_CALL) {
        const int i = static_cast<int>(record->b.i);
        function_t *f = gpProgData != nullptr && gpProgData->functions != nullptr && i >= 0 &&
                                i < gpProgData->n_functions
                            ? gpProgData->functions[i]
                            : nullptr;
        return f != nullptr && (f->kind == PROG_FUN_VOID || f->kind == PROG_FUN_PUBLIC);
    }
    if (record->kind >= OP_PACKAGE_CALL) {
        const auto *def = static_cast<const function_def_t *>(record->b.p);
        return def != nullptr && (def->result_type & PKG_T_VOID) != 0;
    }
    return 0;
}

int CompOptionalCase(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 1;
    bool had_case = false;
    if (strcmp(token, "case") == 0) {
        if (giSwitchNestingDepth > 0) {
            unget_token();
            return 1;
        }
        if (gpCurrentFunction != nullptr) return CompError("sorry, no 'case' inside functions!");
        had_case = true;
        token = get_token();
        if (token == nullptr) return CompError("unexpected end after 'case'");
    }
    const std::string name = token;
    const int label = label_index(token);
    if (label < 0) {
        if (had_case) return CompError("illegal label after 'case'!");
        unget_token();
        return 1;
    }
    if (!had_case && !next_token_is(":")) { /* a name that only looks like a label */
        unget_token();
        return 1;
    }
    if (gpCurrentFunction != nullptr) return CompError("no labels inside functions!");
    if (label != 0 && gInstructionStack[label + 1].b.i != 0) {
        const std::string message = "duplicate case label: " + name;
        return CompError(message.c_str());
    }
    emit_instruction(pc, OP_CASE, 0, label);
    gInstructionStack[label + 1].b.i = index_of(*pc);
    if (!accept_token(":")) return CompError("missing ':' after case!");
    return 1;
}

namespace {

int body_rules(prog_instruction **pc) {
    if (CompEnd()) return giNoErrors;
    if (!CompOptionalCase(pc)) return 0;
    if (CompEnd()) return giNoErrors;
    if (accept_token("{")) {
        if (accept_token("}")) return 1;
        if (!CompProgram0(pc)) return 0;
        return accept_token("}") ? 1 : 0;
    }
    if (next_is_rule_word()) {
        int (*const rules[])(prog_instruction **) = {CompForExpr,
                                                     CompWhileExpr,
                                                     CompDoWhileExpr,
                                                     CompIfExpr,
                                                     CompSwitch,
                                                     CompBreakAndSemiColon,
                                                     CompContinueAndSemiColon,
                                                     CompReturn,
                                                     CompBrkPoint,
                                                     CompResizeStatement,
                                                     CompCatchChain};
        for (auto rule : rules) {
            if (rule(pc)) return giNoErrors;
            if (giNoErrors == 0) return 0;
        }
    }
    prog_instruction *start = *pc;
    int type = 0;
    CompStatement(pc, &type);
    if (giNoErrors == 0) return 0;
    if (!accept_token(";")) {
        if (*pc == start) return 0;
        return CompError(type == 1 ? "improper continuation of statement!"
                                   : "scalar expression expected!");
    }
    if (*pc == start) return 1;
    if (type == 3) {
        emit_instruction(pc, OP_POP_VEC);
    } else if (type == 1 && !is_call_of_void_function(*pc - 1)) {
        emit_instruction(pc, OP_POP);
    }
    return giNoErrors;
}

} // namespace

/* A body that takes no token would be compiled again and again by the loops
 * over bodies: it ends the compilation with an error instead. */
int CompBody(prog_instruction **pc) {
    const long taken = prog_tokens_taken();
    const int compiled = body_rules(pc);
    if (compiled != 0 && giNoErrors != 0 && prog_tokens_taken() == taken && !CompEnd())
        return CompError("statement expected!");
    return compiled;
}

int CompStatement(prog_instruction **pc, int *type) {
    *type = 2;
    prog_instruction *start = *pc;
    if (CompClassAssignment(pc, type)) return giNoErrors;
    if (giNoErrors == 0) return 0;
    int index_flag = 0;
    if (CompPointerAssignment(pc, &index_flag)) {
        if (giNoErrors == 0) return 0;
        if (!next_token_is(";")) return CompError("';' expected!");
        return 1;
    }
    if (giNoErrors == 0) return 0;
    if (CompVectorAssignment(pc)) return giNoErrors;
    if (giNoErrors == 0) return 0;
    /* a function of a value is handed back: it is compiled as an expression */
    int context = 2;
    if (CompFunctionCall(pc, &context)) return giNoErrors;
    if (giNoErrors == 0) return 0;
    int requested = 5; /* a statement takes a void or an array result */
    if (CompOverloadedFunctionCall(pc, &requested)) {
        CompThrowInstruction(pc);
        /* an array result is a vector on the stack, a method's scalar a
         * value: the statement pops them */
        *type = requested == 3 ? 3 : requested == 1 ? 1 : 5;
        return giNoErrors;
    }
    if (giNoErrors == 0) return 0;

    *type = 1;
    int kind = 0, flag = 0, result = 0, lvalue = 0;
    char element[100];
    const char *first = get_token();
    const std::string name = first != nullptr ? first : "";
    if (first != nullptr) unget_token();
    if (!CompIndexedElement(pc, &kind, &flag, &result, &lvalue, element)) {
        if (giNoErrors == 0) return 0;
        if (!CompScalarLValue(&kind, &flag, pc)) {
            if (giNoErrors == 0) return 0;
            if (!CompDisj(pc)) return 0; /* an expression statement */
            move_postfix_instructions(start, *pc, *pc);
            return giNoErrors;
        }
    } else if (result == 1 || result == -1) {
        /* a method of an instance-array element: its value starts an expression */
        if (result == -1) {
            *type = 2;
            return giNoErrors;
        }
        if (!CompRemainingFactorProduct(pc)) return 0;
        if (CompTerm(pc)) SetInstruction(pc, 1, OP_ADD);
        if (giNoErrors == 0) return 0;
        CompLogRhs(pc, 1);
        return giNoErrors;
    } else if (result == -3) {
        const int v = index_of_symbol(name.c_str(), gpCurrentFunction);
        if (CompSubVectorAssignment(v, pc)) {
            *type = 2;
            return giNoErrors;
        }
        if (giNoErrors == 0) return 0;
        return CompError("illegal index expression!");
    }
    if (giNoErrors == 0) return 0;
    const prog_instruction kept = *--*pc; /* the store is taken back */
    return compile_rest_of_lvalue(pc, start, kept, kind, type);
}

int CompBreakAndSemiColon(prog_instruction **pc) {
    if (!accept_token("break")) return 0;
    if (!accept_token(";")) return CompError("missing ';' after 'break'");
    emit_instruction(pc, OP_BREAK);
    return 1;
}

int CompContinueAndSemiColon(prog_instruction **pc) {
    if (!accept_token("continue")) return 0;
    if (!accept_token(";")) return CompError("missing ';' after 'continue'");
    emit_instruction(pc, OP_CONT);
    return 1;
}

int CompReturn(prog_instruction **pc) {
    if (!accept_token("return")) return 0;
    if (!accept_token(";")) {
        if (!CompDisj(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("illegal expression!");
        }
        if (!accept_token(";")) return CompError("missing ';' after expression!");
    }
    emit_instruction(pc, OP_RET);
    return 1;
}

int CompBrkPoint(prog_instruction **pc) {
    if (!accept_token("#break")) return 0;
    if (giDebugMode != 0) emit_instruction(pc, OP_BRKPOINT, 0, giCurrentProgLine);
    return 1;
}

int CompResizeStatement(prog_instruction **pc) {
    if (!accept_token("resize")) return 0;
    const int line = giCurrentProgLine;
    std::vector<int> targets;
    for (;;) {
        const char *token = get_token();
        if (token == nullptr) return CompError("unexpected end");
        if (strcmp(token, "=") == 0) break;
        if (strcmp(token, ",") == 0) continue;
        const int v = index_of_symbol(token, gpCurrentFunction);
        if (v == VAR_NOT_FOUND) continue; /* no variable: passed over */
        if (!is_resizeable_variable(token)) return CompError("is not resizeable variable!");
        if ((var_type_of(v) & VAR_INP) != 0) return CompError("INP variable cannot be resized!");
        if (static_cast<int>(targets.size()) >= kMaxResizeTargets)
            return CompError("sorry, maximal nr of args exceeded!");
        targets.push_back(v);
    }
    if (!CompDisj(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError("malformed expression!");
    }
    if (!accept_token(";")) return CompError("';' expected!");
    for (size_t k = 0; k < targets.size(); ++k) {
        const int kind = k + 1 < targets.size() ? OP_RESIZE : OP_PRES;
        emit_instruction(pc, kind, 0, targets[k])->line = static_cast<uint16_t>(line & 0xffff);
    }
    return 1;
}

int CompCatchChain(prog_instruction **pc) {
    if (!next_token_is("catch")) return 0;
    const int chain_start = index_of(*pc);
    const bool at_main_start = gpCurrentFunction == nullptr && *pc == gpStartOfMain;
    std::vector<prog_instruction *> catches;
    while (accept_token("catch")) {
        if (iNestingLevel > 0) return CompError("sorry, no nesting of catch-blocks implemented!");
        int pattern = VAR_NOT_FOUND;
        if (accept_token("(")) {
            char *text = nullptr;
            if (!CompConstStr(&text, 1)) {
                if (giNoErrors == 0) return 0;
                return CompError("string constant expected!");
            }
            int n = 0;
            const int defined = definition_of_const_str(text, &pattern, &n);
            free(text);
            if (!defined) return CompError("illegal definition!");
            if (!accept_token(")")) return CompError("')' expected!");
        }
        /* c: the slots that the switches around the chain hold, which the
         * executor keeps when it enters the clause */
        prog_instruction *clause = emit_instruction(pc, OP_CATCH, pattern);
        if (giNoErrors == 0) return 0;
        clause->c.i = giSwitchStackSlots;
        catches.push_back(clause);
        iNestingLevel = 1;
        const int body = CompBody(pc);
        iNestingLevel = 0;
        if (!body) return 0;
    }
    const int end = index_of(*pc);
    for (prog_instruction *c : catches) c->b.i = end - 1;
    patch_loop_exits(chain_start, end, end, -1);
    if (at_main_start && CompEnd() && gpProgData != nullptr) gpProgData->is_exception_handler = 1;
    return 1;
}

int CompThrowInstruction(prog_instruction **pc) {
    const prog_instruction *last = *pc - 1;
    if (last->kind < OP_PACKAGE_CALL) return 0;
    const auto *def = static_cast<const function_def_t *>(last->b.p);
    if (def == nullptr || def->name == nullptr || strcmp(def->name, "throw") != 0) return 0;
    emit_instruction(pc, OP_THROW);
    return 1;
}

int CompPrintf(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const bool is_sprintf = strcmp(token, "sprintf") == 0;
    if (!is_sprintf && strcmp(token, "printf") != 0) {
        unget_token();
        return 0;
    }
    if (!accept_token("(")) return CompError("missing '(' after '(s)printf'");
    std::string signature;
    if (is_sprintf) {
        if (printf_argument(0, pc) != '$') {
            if (giNoErrors == 0) return 0;
            return CompError("array argument expected!");
        }
        signature += '*';
        if (!accept_token(",")) return CompError("',' or ')' expected!");
    }
    for (;;) {
        if (static_cast<int>(signature.size()) >= kMaxPrintfArgs) return 0;
        const char code = printf_argument(static_cast<int>(signature.size()), pc);
        if (giNoErrors == 0) return 0;
        if (code == 0) return CompError("illegal argument!");
        signature += code;
        if (accept_token(")")) break;
        if (!accept_token(",")) return CompError("',' or ')' expected!");
    }
    const size_t format = is_sprintf ? 1 : 0;
    if (signature.size() <= format || signature[format] != '$')
        return CompError("illegal or missing format arg of (s)printf()");
    prog_instruction *record = emit_instruction(pc, is_sprintf ? OP_SPRINTF : OP_PRINTF,
                                                static_cast<intptr_t>(signature.size()));
    if (giNoErrors == 0) return 0;
    record->b.p = owned_instruction_text(signature.c_str());
    return 1;
}
