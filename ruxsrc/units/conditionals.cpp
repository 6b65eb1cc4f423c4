/* The if_op conditional: a boolean expression over its inputs, and its operands run only while it holds.
 *
 * The expression is compiled once at creation; exec and adapt evaluate it
 * with x0, x1, ... read from the input pins as they are at that moment. The
 * outputs are the value, its truth and the truth's complement. Whatever
 * ends a run, the operands are left marked as done for the host's walk. */
#include <pthread.h>

#include <cstdlib>
#include <string>

#include "rux_units.h"
#include "units_internal.h"

namespace {

const char *const kSyntaxError = "%S:\n   \"%s%s\"\n    %s^--- syntax error!\n";

/* The conditional's private block. */
struct IfOp {
    rux_instruc *code; /* the compiled expression            */
    float *stack;      /* an evaluation stack deep enough for it */
};

IfOp *record_of(unitptr u) {
    if (!rux::is_unit(u)) return nullptr;
    u->vcur = u->vq;
    auto *slot = static_cast<IfOp **>(vp_get(u));
    return slot != nullptr ? *slot : nullptr;
}

void free_record(IfOp *op) {
    if (op == nullptr) return;
    std::free(op->code);
    std::free(op->stack);
    delete op;
}

float *output_of(unitptr u, int k) {
    if (k >= u->nout || u->out[k]->np < 1) return nullptr;
    return static_cast<float *>(u->out[k]->p[0]->adr);
}

void put(unitptr u, int k, float v) {
    if (float *o = output_of(u, k)) *o = v;
}

/* Evaluates the expression over the input pins and writes the three
 * outputs; true when the value is not 0.0. */
bool evaluate(unitptr u, const IfOp &op) {
    static float zero = 0.0f;
    float *vars[RUX_EXPR_NVARS];
    const field *in = u->ninp > 0 ? u->inp[0] : nullptr;
    for (int i = 0; i < RUX_EXPR_NVARS; ++i) {
        float *p = in != nullptr && i < in->np ? static_cast<float *>(in->p[i]->adr) : nullptr;
        vars[i] = p != nullptr ? p : &zero;
    }
    const float value = rux_interprete(op.code, vars, op.stack);
    const bool holds = value != 0.0f;
    put(u, 0, value);
    put(u, 1, holds ? 1.0f : 0.0f);
    put(u, 2, holds ? 0.0f : 1.0f);
    return holds;
}

void convert_outputs(unitptr u) {
    for (int k = 0; k < u->nout && k < 3; ++k)
        if (u->out[k]->np > 0) do_type_conversions(u->out[k]->p[0], "*");
}

} // namespace

extern "C" {

int exec_if_op(unitptr u) {
    const IfOp *op = record_of(u);
    if (op == nullptr) return 0;
    const int n = u->nops;
    rux::OperandMarks marks(u->succ, n, UNIT_SKIP_EXEC);
    if (!evaluate(u, *op) || n <= 0) return 0;
    convert_outputs(u);
    int k = 0;
    for (unitptr s = u->succ; s != nullptr && k < n; s = s->succ, ++k) {
        pthread_testcancel();
        s->flags &= ~UNIT_SKIP_EXEC;
        const int r = exec_unit(s);
        s->flags |= UNIT_SKIP_EXEC;
        if (r < 0) return r;
    }
    return 0;
}

int adapt_if_op(unitptr u) {
    const IfOp *op = record_of(u);
    if (op == nullptr) return 0;
    const int n = u->nops;
    if (!evaluate(u, *op)) {
        rux::set_operand_flags(u->succ, n, UNIT_SKIP_ADAPT);
        return 0;
    }
    rux::clear_operand_flags(u->succ, n, UNIT_SKIP_ADAPT);
    unitptr last = nullptr;
    rux::for_each_operand(u->succ, n, [&last](unitptr s) { last = s; });
    for (unitptr s = last; s != nullptr && s != u; s = s->pred) {
        adapt_unit(s);
        s->flags |= UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
    }
    return 0;
}

int ctrl_if_op(int, unitptr) { return 0; }

int remove_if_op(unitptr u) {
    free_record(record_of(u));
    return DELETE_DEFAULT(u);
}

unitptr if_op(int n, const char *expression, unitptr host) {
    if (expression == nullptr) {
        error_msg(2, "if_op", 2, nullptr);
        return nullptr;
    }
    if (is_not_unit(host)) {
        error_msg(30, "if_op", 1, nullptr);
        return nullptr;
    }
    rux_instruc *code = rux_compile_bool(expression);
    if (code == nullptr) {
        const char *parsed = rux_get_parsed();
        const char *rest = rux_get_unparsed();
        parsed = parsed != nullptr ? parsed : "";
        const std::string blanks(std::string(parsed).size(), ' ');
        rux_error(kSyntaxError, "if_op", parsed, rest != nullptr ? rest : "", blanks.c_str());
        return nullptr;
    }
    auto *op = new IfOp{code, rux_create_stack_for(code)};
    unitptr u = primitive_unit(1, rux_numvar_of_code(code), 3, 1, 1, 1, host);
    if (u == nullptr || op->stack == nullptr || v_put(u, sizeof op, &op) == nullptr) {
        if (u != nullptr) remove_unit(u);
        free_record(op);
        error_msg(30, "if_op", 1, nullptr);
        return nullptr;
    }
    u->nops = rux::operand_count(n);
    u->exec = exec_if_op;
    u->adapt = adapt_if_op;
    u->ctrl = ctrl_if_op;
    u->remove = remove_if_op;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "if_op");
    return u;
}

} // extern "C"
