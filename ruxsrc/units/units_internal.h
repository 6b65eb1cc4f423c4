/* Helpers shared by the standard units: operand ranges, their skip flags and control values.
 *
 * An operator drives the first n successors of a unit in its host's queue
 * (fewer where the queue ends). Before running an operand it clears the
 * operand's skip flags; when it is done it sets them, so that the host's own
 * walk passes over the operands once. OperandMarks does the setting on
 * every way out of an operator: a normal end, an error, a break and the
 * forced unwinding of a cancelled thread. */
#ifndef RUX_UNITS_INTERNAL_H
#define RUX_UNITS_INTERNAL_H

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "rux_units.h"

namespace rux {

inline bool is_unit(unitptr u) { return u != nullptr && u->self == u; }

/* The n units from first on, fewer where the queue ends. */
template <typename Fn>
void for_each_operand(unitptr first, int n, Fn fn) {
    for (unitptr s = first; s != nullptr && n > 0; s = s->succ, --n) fn(s);
}

inline void clear_operand_flags(unitptr first, int n, uint32_t bits) {
    for_each_operand(first, n, [bits](unitptr s) { s->flags &= ~bits; });
}

inline void set_operand_flags(unitptr first, int n, uint32_t bits) {
    for_each_operand(first, n, [bits](unitptr s) { s->flags |= bits; });
}

/* Sets the skip flags (both unless told) on two operand ranges when the
 * scope ends, however it ends, unless dismissed. */
class OperandMarks {
public:
    explicit OperandMarks(unitptr inner, int n, uint32_t bits = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT)
        : inner_(inner), outer_(nullptr), n_(n), m_(0), bits_(bits) {}
    ~OperandMarks() {
        if (!armed_) return;
        set_operand_flags(inner_, n_, bits_);
        set_operand_flags(outer_, m_, bits_);
    }
    void set_outer(unitptr outer, int m) {
        outer_ = outer;
        m_ = m;
    }
    void dismiss() { armed_ = false; }
    OperandMarks(const OperandMarks &) = delete;
    OperandMarks &operator=(const OperandMarks &) = delete;

private:
    unitptr inner_, outer_;
    int n_, m_;
    uint32_t bits_;
    bool armed_ = true;
};

/* The unit's control value: the current cell of its control pin, which
 * follows the joins of that pin; 0.0 when the unit has none. */
inline float control_value(unitptr u) { return u->ctl != nullptr ? *u->ctl : 0.0f; }

/* An operand count as the units take it: its absolute value, within int. */
inline int operand_count(int n) { return n == INT32_MIN ? INT32_MAX : (n < 0 ? -n : n); }

/* "no successor to iterate" of a loop that finds no operand after it. */
void warn_no_successor(const char *routine);

/* Per level 0..2: the idle tasks serviceable there. */
extern std::atomic<int> gaiNumIdleTasks[3];

/* Idle-task service of the running loops (level 2): one call when any
 * task may run there. */
inline void service_loop_idle_tasks() {
    if (gaiNumIdleTasks[2].load(std::memory_order_relaxed) != 0) rux_service_idle_tasks(2);
}

/* The result of the last run of a thread box's thread. */
int thread_box_result(unitptr u);

/* ---- Units by name, virtual units and method units ---- */

/* How a named, virtual or method unit passes a call on to the unit it
 * stands for. */
enum class Relay { kExec, kAdapt, kCtrl };

/* Copies fields between a unit u and the unit t it stands for, field i of u
 * with field index[i] of t (negative: counted from t's end). Inputs go from
 * u to t, outputs from t to u; a field without counterpart or with pins
 * that do not match is reported under routine and passed over. */
void copy_mapped_fields(const char *routine, unitptr u, unitptr t, const int *index, bool inputs);

/* Field index lists of named and virtual units: entry i of entries (i
 * itself past the available ones), or of a counted list {count, entries}. */
std::vector<int> index_list(int fields, const int *entries, int available);
std::vector<int> counted_index_list(int fields, const int *counted);

/* A name or path without its "|" characters. */
std::string without_bars(const char *text);

/* find_unit_by_name without depth limit that also ends after searching
 * stop (when given). */
unitptr find_unit_stopping_at(const char *name, unitptr start, unitptr stop);
/* A reference whose target is one of the referrer's own containers would
 * run itself without end: true after an error naming both units. */
bool refuses_container_target(unitptr referrer, unitptr target, const char *routine);

/* A unit whose host exports methods and that has operands: its exec slot
 * follows the iterator protocol (state word in, next state out). */
bool is_iterator(unitptr u);
int call_iterator(unitptr u, int state);

/* The relays of named and virtual units, used by operators that forward
 * ctrl modes to them. */
int relay_named_unit(unitptr u, Relay how, int mode);
int relay_virtual_unit(unitptr v, Relay how, int mode);

/* References of method units (one process-wide list, used by the main
 * thread): the count of entries without target, the referrer's own entry,
 * and the binding of a method unit to a target (null: unbinding). */
int unresolved_refs();
ref_entry_t *ref_entry_of(unitptr referrer);
void bind_method(unitptr m, unitptr target);
/* The method record of a method unit, or null. */
method_t *method_of(unitptr u);

/* Scripted units, installed by their layer: is u a scripted unit, and
 * point a scripted unit's variables at its pins again after a method call
 * exchanged its output fields. Null: no unit is a scripted unit. */
extern int (*is_prog_unit_hook)(unitptr u);
extern void (*finish_prog_hook)(unitptr u);

/* The window queue's exchange of its references to three units, as array
 * units exchange their contents (a takes b's, b takes c's, c takes a's);
 * installed by the window layer, null until then. */
extern void (*cyclic_swap_wdw_queue_hook)(unitptr a, unitptr b, unitptr c);

} // namespace rux

#endif
