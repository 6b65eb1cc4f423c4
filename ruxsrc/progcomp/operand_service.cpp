/* The operand service of scripted units: a running program executes, adapts, resets, initialises and controls the units that follow it.
 *
 * The program's binding ends and the scripted-unit mutex is released while
 * the operands run, so that operands see what the program wrote, prog units
 * among them can run, and the program sees what they produced when its
 * binding begins again. */
#include "progcomp/prog_unit_internal.h"
#include "rux_units.h"

using namespace progunit;

namespace {

/* Listing names of the modes, as the reports give them. */
const char *const kModeNames[] = {
    "exec_opnd",             /* 0: exec of one operand             */
    "adapt_opnd",            /* 1: adapt of one operand            */
    "reset_opnd",            /* 2: ctrl RESET of one operand       */
    "init_opnd",             /* 3: ctrl INIT of one operand        */
    "ctrl_opnd",             /* 4: ctrl with a mode of one operand */
    "exec_opnds",            /* 5: exec of all operands            */
    "exec_container_opnds",  /* 6: exec of the container operands  */
    "adapt_opnds",           /* 7: adapt of all operands, backward */
    "adapt_container_opnds", /* 8: the same for container operands */
};

const char *mode_name(int mode) { return mode >= 0 && mode <= 8 ? kModeNames[mode] : "???"; }

/* Runs one operand with the skip flag of its kind cleared for the call. */
int run_one(unitptr o, int mode, int ctrl) {
    const uint32_t flags = o->flags;
    int r = 0;
    switch (mode) {
        case 0:
            o->flags &= ~UNIT_SKIP_EXEC;
            r = exec_unit(o);
            o->flags = (o->flags & ~UNIT_SKIP_EXEC) | (flags & UNIT_SKIP_EXEC);
            break;
        case 1:
            o->flags &= ~UNIT_SKIP_ADAPT;
            r = adapt_unit(o);
            o->flags = (o->flags & ~UNIT_SKIP_ADAPT) | (flags & UNIT_SKIP_ADAPT);
            break;
        case 2:
            r = ctrl_unit(RESET, o);
            break;
        case 3:
            r = ctrl_unit(INIT, o);
            break;
        default:
            r = ctrl_unit(ctrl, o);
            break;
    }
    return r;
}

/* Runs count operands from first on: forward for exec, backward for adapt.
 * Each that ran gets its skip flag back; at the first negative result the
 * ones not run get it too. */
int run_all(unitptr first, int count, bool adapt) {
    const uint32_t skip = adapt ? UNIT_SKIP_ADAPT : UNIT_SKIP_EXEC;
    unitptr last = first;
    int n = 0;
    for (unitptr o = first; o != nullptr && n < count; o = o->succ, ++n) {
        o->flags &= ~skip;
        last = o;
    }
    int status = 0;
    unitptr o = adapt ? last : first;
    for (int k = 0; k < n; ++k, o = adapt ? o->pred : o->succ) {
        status = adapt ? adapt_unit(o) : exec_unit(o);
        o->flags |= skip;
        if (status < 0) {
            unitptr rest = adapt ? o->pred : o->succ;
            for (int j = k + 1; j < n && rest != nullptr;
                 ++j, rest = adapt ? rest->pred : rest->succ)
                rest->flags |= skip;
            break;
        }
    }
    return status;
}

int count_of(int n) { return n < 0 ? -n : n; }

} // namespace

namespace progunit {

int rux_instruction(int mode, int ctrl, int position, const char *name, int method,
                    prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    if (m == nullptr || m->unit == nullptr) return 0;
    prog->status = 0;
    unitptr u = m->unit;
    if (mode < 0) { /* sync_ports */
        rux_do_all_output_type_conversions(u);
        rux_end_prog(method, prog);
        rux_begin_prog(method, prog);
        rux_do_all_input_type_conversions(u);
        return 0;
    }
    const bool container = mode == 6 || mode == 8;
    unitptr owner = u, first = nullptr;
    int count = 0;
    if (container) {
        owner = u->host;
        rux_do_all_output_type_conversions(u);
        first = owner != nullptr ? owner->succ : nullptr;
        count = u->nops2;
    } else {
        first = name != nullptr ? find_unit_by_name(name, u, -1) : nth_successor_of(u, position);
        count = count_of(u->nops);
    }
    if (first == nullptr) {
        if (name != nullptr)
            rux_warning("prog_unit (%s): cannot find operand with name \"%s\"!\n", mode_name(mode),
                        name);
        else
            rux_warning("prog_unit (%s): no operand at position %d!\n", mode_name(mode), position);
        return prog->status;
    }
    if (first == u || (container && first == u->host)) {
        rux_warning("%S: illegal attempt of self-recursive call! [ignored]\n", "prog_unit");
        return 0;
    }
    rux_end_prog(method, prog);
    unlock_runs();
    rux_do_all_output_type_conversions(owner);
    int status = 0;
    if (mode <= 4)
        status = run_one(first, mode, ctrl);
    else
        status = run_all(first, count, mode == 7 || mode == 8);
    rux_do_all_input_type_conversions(owner);
    if (container) rux_do_all_input_type_conversions(u);
    m->unit = u;
    lock_runs();
    rux_begin_prog(method, prog);
    prog->status = status;
    return status;
}

} // namespace progunit
