/* The operand calls of scripts: exec_opnd, adapt_opnd, reset_opnd, init_opnd and ctrl_opnd, each naming one operand by position or by name. */
#include <cstdlib>
#include <cstring>

#include "progcomp/comp_internal.h"
#include "rux_units.h"

namespace {

/* The five calls and their instruction kinds. */
const struct {
    const char *name;
    int kind;
} kOperandCalls[] = {
    {"exec_opnd", OP_EXEC_OPND},   /* exec of one operand             */
    {"adapt_opnd", OP_ADAPT_OPND}, /* adapt of one operand            */
    {"init_opnd", OP_INIT_OPND},   /* ctrl INIT of one operand        */
    {"reset_opnd", OP_RESET_OPND}, /* ctrl RESET of one operand       */
    {"ctrl_opnd", OP_CTRL_OPND},   /* ctrl with a mode of one operand */
};

/* The ctrl mode before the operand of ctrl_opnd: ["-"] name or number ",". */
int ctrl_mode_argument(prog_instruction **pc) {
    const bool negated = accept_token("-");
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    const int code = RuxCtrlModeStrToNum(token);
    emit_constant(pc, OP_CONST_INT, static_cast<float>(negated ? -code : code));
    if (!accept_token(",")) return CompError("',' expected!");
    return 1;
}

} // namespace

int CompRuxFunction(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    int kind = -1;
    for (const auto &call : kOperandCalls)
        if (strcmp(token, call.name) == 0) kind = call.kind;
    if (kind < 0) {
        unget_token();
        return 0;
    }
    if (giAllowOnlyConstExpr != 0) return CompError("const value required!");
    if (!accept_token("(")) return CompError("'(' expected!");
    if (kind == OP_CTRL_OPND && !ctrl_mode_argument(pc)) return 0;
    int offset = 0, revision = 0, class_var = 0, reference = 0;
    const int code = CompFunctionArg(0, 0, 1, &offset, &revision, &class_var, &reference, pc);
    if (giNoErrors == 0) return 0;
    int by_name = 0;
    if (code == '.' || code == ';')
        by_name = 0;
    else if (code != 0 && strchr("*&%$/\xB5\xDC\xD6", code) != nullptr)
        by_name = 1;
    else
        return CompError("malformed function argument!");
    if (!accept_token(")")) return CompError("')' expected!");
    emit_instruction(pc, kind, by_name);
    return 1;
}
