/* Call plans: what each source function of a compiled program needs at a call, derived once at the end of compilation. */
#ifndef RUX_PROGEXEC_CALL_PLANS_H
#define RUX_PROGEXEC_CALL_PLANS_H

#include <cstdint>

#include "rux_prog.h"

namespace progexec {

/* The most variables and int parameters a plain call handles. */
constexpr int kPlainCallVars = 16;
constexpr int kPlainCallParams = 16;

/* A function is plain when its parameters are float and int scalars whose
 * dimension rests at 1, its locals have fixed blocks, and its body holds
 * only kinds that never change a variable's dimension or type word nor run
 * outside code while it is current: its call then has nothing of its
 * tables to save and restore, and its index shifts are all 0. */
struct CallPlan {
    uint32_t int_params; /* bit v: parameter v is an int, converted in its slot */
    bool plain;
    bool value; /* the function returns a float or an int */
};

/* The index shifts of a plain call's variables: zeros that nothing writes. */
extern const int gaPlainCallShifts[kPlainCallVars];

/* The variable tables of plain calls, one per static context: a plain
 * call takes no arena block for its table. */
extern float *gaPlainCallVars[PROG_STATIC_CONTEXTS][kPlainCallVars];

/* Whether ctx was entered by a plain call: it saved nothing and its
 * variable table is its level's own. */
inline bool plain_context(const prog_context_t *ctx) {
    return ctx->saved_dim_type == nullptr && ctx->vars != nullptr;
}

/* The plans of prog's functions, indexed like prog->functions, or null
 * when prog has none (a program not made by the compiler). */
const CallPlan *call_plans_of(const prog_data *prog);

} // namespace progexec

/* Derives the plans of a program that has just been compiled; drops the
 * plans of a program whose functions are being freed. */
void register_call_plans(prog_data *prog);
void forget_call_plans(const prog_data *prog);

#endif
