/* Instruction kinds that run the scripted unit's operand units through its operand service.
 *
 * The operand units may run other scripted units, so the executor's own
 * state (stack base, instruction base, tables, current function, context,
 * statics and function-pointer access) is saved around the call and put
 * back afterwards. */
#include <cstdlib>

#include "progexec/object_internal.h"

using namespace progexec;

namespace {

using Result = ProgKindResult;

/* Service number and name of kinds 115..123, as the recursion message gives them. */
struct OperandKind {
    // Passed as the first argument of the operand service.
    int service;
    const char *name;
    // Whether an operand number or name lies on the stack. Kinds without one leave the stack alone
    // and pass position 1.
    bool takes_operand;
};
// Indexed by kind minus OP_EXEC_OPND, so the rows must stay in the order of the kinds and cover
// the whole range that kInstalled registers.
constexpr OperandKind kOperandKinds[] = {
    {0, "exec_opnd", true},           /* 115 */
    {1, "adapt_opnd", true},          /* 116 */
    {2, "reset_opnd", true},          /* 117 */
    {3, "init_opnd", true},           /* 118 */
    {4, "ctrl_opnd", true},           /* 119 */
    {5, "exec_opnds", false},         /* 120 */
    {6, "virtual_opnds", false},      /* 121 */
    {7, "adapt_opnds", false},        /* 122 */
    {8, "adapt_virtual_opnds", true}, /* 123 */
};

// The member initialisers read the globals at the moment an object is declared, so the declaration
// itself takes the snapshot and its place in the code matters.
struct ExecutorState {
    float *stack_base = gpfVarStack;
    prog_instruction *instruction_base = gpInstructionBase;
    int *index_shift = gpiCurrentIndexShift;
    function_t *function = gpCurrentFunction;
    prog_context_t *context = gpCurrentContext;
    prog_data *prog = gpProgData;
    int debug_mode = giDebugMode;

    void restore() const {
        gpfVarStack = stack_base;
        gpInstructionBase = instruction_base;
        gpiCurrentIndexShift = index_shift;
        set_current_function(function);
        gpCurrentContext = context;
        // The automatic variables are not saved themselves; their table is derived again from the
        // saved context, as the static tables are from the saved program.
        gppfAutoVar = context != nullptr ? context->vars : nullptr;
        set_static_var_pointers(prog);
        giDebugMode = debug_mode;
    }
};

int method_index(int mode) {
    // Outside a public function, or for a mode of 0 or below, the service gets 0.
    const bool public_function =
        gpCurrentFunction != nullptr && gpCurrentFunction->kind == PROG_FUN_PUBLIC;
    return public_function && mode > 0 ? mode : 0;
}

Result operand(prog_instruction **ip, float **sp, int mode) {
    prog_instruction *at = *ip;
    if (gpRuxInstruction == nullptr) {
        RuntimeError(at, "(RUX instruction omitted - no RUX unit attached)\n");
        ++*ip;
        return Result::Next;
    }
    const OperandKind &k = kOperandKinds[at->kind - OP_EXEC_OPND];
    int position = 1, ctrl_mode = 0;
    char *name = nullptr;
    if (k.takes_operand) {
        // The operand is given by name: the top slot holds a text variable's index and is popped,
        // and the slot below becomes the value of the instruction. The string is owned here and
        // freed after the call.
        if (at->a.i == 1) {
            name = StrFromArrayVar(trunc_int(*(*sp)--), 0);
            **sp = 0;
            position = 0;
        } else {
            position = trunc_int(**sp);
            // Position 0 without a name is refused, before any state is saved or replaced.
            if (position == 0) {
                RuntimeException(at, "badop", "illegal recursion: \"%s(0)\"\n", k.name);
                return Result::Exception;
            }
        }
        if (at->kind == OP_CTRL_OPND) {
            // The control mode lies one slot below the operand number; its slot stays as the new
            // top.
            --*sp;
            ctrl_mode = trunc_int(**sp);
        }
    }
    const ExecutorState saved;
    float *top = *sp;
    ++top; /* protects the top slot during the call */
    pfStack = top;
    const int rc =
        gpRuxInstruction(k.service, ctrl_mode, position, name, method_index(mode), saved.prog);
    // Comes before the result is looked at, so that the status and any exception below are set
    // with this program's own state in place.
    saved.restore();
    free(name);
    if (rc == RUX_RC_STOP_OK) {
        if (gpProgData != nullptr) gpProgData->status = RUX_RC_STOP_OK;
        return Result::End;
    }
    if (rc == RUX_RC_THROWN) {
        const char *type = rux_errtype(), *text = rux_errtext();
        RuntimeException(at, type != nullptr ? type : "",
                         "Exception reported from operand unit:\n   %s\n",
                         text != nullptr ? text : "");
        return Result::Exception;
    }
    // Every other return code counts as done, and execution goes on with the next instruction.
    ++*ip;
    return Result::Next;
}

Result sync_ports(prog_instruction **ip, float **sp, int mode) {
    if (gpRuxInstruction == nullptr) {
        RuntimeError(*ip, "(RUX sync_ports() omitted - no RUX unit attached)\n");
    } else {
        const ExecutorState saved;
        // The nested unit's stack starts one slot above the present top, so the values already
        // there are kept.
        pfStack = *sp + 1;
        gpRuxInstruction(-1, 0, 0, nullptr, method_index(mode), saved.prog);
        saved.restore();
        *++*sp = 0;
    }
    ++*ip;
    return Result::Next;
}

[[maybe_unused]] const bool kInstalled = [] {
    for (int kind = OP_EXEC_OPND; kind <= OP_ADAPT_CONTAINER_OPNDS; ++kind)
        gaKindHandler[kind] = operand;
    gaKindHandler[OP_SYNC_PORTS] = sync_ports;
    return true;
}();

} // namespace
