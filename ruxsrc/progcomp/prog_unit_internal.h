/* Scripted-unit internals: the unit's record, its process-wide pointers, the run mutex and the slots its modules share.
 *
 * One program runs at a time in the process: exec, adapt, ctrl, public
 * method calls and the compilation of a new unit hold the scripted-unit
 * mutex. The mutex is not recursive, so each thread remembers whether it
 * holds it; a behaviour called on a thread that already holds it is refused
 * instead of waiting for itself. */
#ifndef RUX_PROGCOMP_PROG_UNIT_INTERNAL_H
#define RUX_PROGCOMP_PROG_UNIT_INTERNAL_H

#include <cstdio>

#include "rux_prog.h"

namespace progunit {

constexpr int kMaxMethodSlots = 26;   /* exec slots of method subunits, 0 unused  */
constexpr int kInstalledMethods = 19; /* of them installed: methods 1..19          */

/* The record in a prog unit's (and its method subunits') vqueue head slot. */
inline prog_unit_rec *record_of(unitptr u) {
    return u != nullptr && u->self == u ? reinterpret_cast<prog_unit_rec *>(u->vq) : nullptr;
}
inline prog_data *prog_of(unitptr u) {
    prog_unit_rec *r = record_of(u);
    return r != nullptr ? r->prog : nullptr;
}
inline prog_method_t *method_of(prog_data *prog, int i) {
    return prog != nullptr && prog->methods != nullptr && i >= 0 && i < prog->n_methods
               ? prog->methods[i]
               : nullptr;
}

/* ---- the scripted-unit mutex ---- */

void lock_runs();        /* takes sThreadProgAccess and marks this thread */
void unlock_runs();      /* the reverse                                    */
bool this_thread_runs(); /* this thread holds the mutex              */
/* Cancellation cleanup of exec and public calls: ends method 0's binding
 * and releases the mutex. */
void cleanup_prog(void *prog);

/* ---- process-wide unit pointers ---- */

extern unitptr guCurrentlyCreatedProgUnit;
extern unitptr guCurrentProgHost;
extern unitptr guCurrentProgMethod;
extern int giProgErrors;

/* ---- binding (pin_binding.cpp) ---- */

void create_input_buffers(prog_data *prog);
void protect_operands_of(prog_method_t *m);
/* The pin of a method's input or output entry k in its current unit. */
pin *pin_of_entry(prog_method_t *m, bool input, int k);

/* ---- behaviours (prog_unit_runs.cpp) ---- */

using ExecSlot = int (*)(unitptr);
extern ExecSlot apExecFunction[kMaxMethodSlots];
extern ExecSlot apExecIterator[kMaxMethodSlots];

/* ---- the operand service (operand_service.cpp) ---- */

int rux_instruction(int mode, int ctrl, int position, const char *name, int method,
                    prog_data *prog);

/* ---- persistence and removal (prog_unit_storage.cpp) ---- */

void withdraw_extern_references(prog_data *prog);
int protect_shared_references(unitptr u);
/* Remove slot of a unit whose program did not translate: frees its record. */
int remove_untranslated_prog_unit(unitptr u);
unitptr make_unit_for_method(int i, prog_data *prog, unitptr host);
void protect_pindata_from_free(pin *p);

} // namespace progunit

#endif
