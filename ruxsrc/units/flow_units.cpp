/* The no_op operator and the break, return and exit units that turn a control value into a flow code.
 *
 * A no_op takes its operands out of every run; the three flow units return
 * 0 while their control value is 0.0 and their code otherwise. Their
 * control value starts at 1.0, so an unconnected one always fires. */
#include "rux_units.h"
#include "units_internal.h"

namespace {

/* A unit of one control input and no output, with its exec and adapt. */
unitptr make_flow_unit(const char *kind, int (*slot)(unitptr), unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, kind, 1, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(1, 1, 0, host);
    if (u == nullptr) {
        error_msg(30, kind, 1, nullptr);
        return nullptr;
    }
    u->exec = slot;
    u->adapt = slot;
    u->flags |= UNIT_THREAD_SAFE;
    rux_init_ctlpin(u, -1, 0);
    label(u, kind);
    return u;
}

int fire(unitptr u, int code) { return rux::control_value(u) == 0.0f ? 0 : code; }

bool has_exec(unitptr u, int (*slot)(unitptr)) { return rux::is_unit(u) && u->exec == slot; }

} // namespace

extern "C" {

int exec_no_op(unitptr u) {
    rux::set_operand_flags(u->succ, u->nops, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    return 0;
}

int adapt_no_op(unitptr u) {
    rux::set_operand_flags(u->succ, u->nops, UNIT_SKIP_ADAPT);
    return 0;
}

int exec_break_unit(unitptr u) { return fire(u, RUX_RC_BREAK); }
int exec_return_unit(unitptr u) { return fire(u, RUX_RC_STOP_OK); }
int exec_exit_unit(unitptr u) { return fire(u, RUX_RC_STOP); }

unitptr no_op(int n, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "no_op", 1, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(0, 0, host);
    if (u == nullptr) {
        error_msg(30, "no_op", 1, nullptr);
        return nullptr;
    }
    u->nops = rux::operand_count(n);
    u->exec = exec_no_op;
    u->adapt = adapt_no_op;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "no_op");
    return u;
}

unitptr break_unit(unitptr host) { return make_flow_unit("break_unit", exec_break_unit, host); }
unitptr return_unit(unitptr host) { return make_flow_unit("return_unit", exec_return_unit, host); }
unitptr exit_unit(unitptr host) { return make_flow_unit("exit_unit", exec_exit_unit, host); }

int rux_is_no_op(unitptr u) { return has_exec(u, exec_no_op) ? 1 : 0; }
int rux_is_break_unit(unitptr u) { return has_exec(u, exec_break_unit) ? 1 : 0; }
int rux_is_return_unit(unitptr u) { return has_exec(u, exec_return_unit) ? 1 : 0; }
int rux_is_exit_unit(unitptr u) { return has_exec(u, exec_exit_unit) ? 1 : 0; }

} // extern "C"
