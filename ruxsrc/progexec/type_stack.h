/* The expression type stack: whether each value-stack entry of an instruction sequence is an int or a float. */
#ifndef RUX_PROGEXEC_TYPE_STACK_H
#define RUX_PROGEXEC_TYPE_STACK_H

#include "rux_prog.h"

namespace progexec {

/* Entries of the type stack. */
constexpr int kTypeUnknown = 0;
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;

/* Starts a walk: one unknown entry as the base; returns its index (0). */
int type_stack_reset();
/* Applies the effect of one instruction to the stack whose top is at index
 * top; returns the new top. */
int update_type_stack(int top, const prog_instruction *instruction);
/* The entry at index i; unknown below the base or above what was written. */
int type_stack_entry(int i);

} // namespace progexec

#endif
