/* rux_units.h: the standard units (control flow, thread boxes, units by name, routing,
 * arithmetic, arrays, variables) and the model units. */
#ifndef RUX_UNITS_H
#define RUX_UNITS_H

#include "rux_kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Idle tasks and the while_idle unit                                    */
/* ===================================================================== */

#define RUX_MAX_IDLE_TASKS 100 /* the task table has a fixed size          */

/* The n units after a while_idle unit form an idle task run every interval
 * milliseconds by service calls of levels 0..level (0 the editor's loop,
 * 1 dialog waits, 2 running loops); its control value switches it on and
 * off. With n = 0 the unit is no task: its exec services level 2. */
RUX_API unitptr while_idle(int n, float interval, int level, void *reserved, unitptr host);
RUX_API int rux_service_idle_tasks(int level); /* 1: a task was chosen    */
RUX_API int rux_has_idle_tasks(int level);     /* tasks serviceable there */
RUX_API int rux_enable_idle_tasks(int on);     /* the previous switch     */
/* Slots of while_idle units. */
RUX_API int exec_while_idle(unitptr u);    /* runs the task's operands   */
RUX_API int service_while_idle(unitptr u); /* exec without operands      */
RUX_API int remove_while_idle(unitptr u);

/* ===================================================================== */
/* Loops, switches, break, return and exit                               */
/* ===================================================================== */

#define RUX_MAX_CASE_LABEL 100 /* characters of a switch_op case label     */

/* Operators drive the units after them in their host's queue. no_op keeps
 * its abs(n) operands from running; break, return and exit units turn a
 * nonzero control value into -254, -255 and -253. */
RUX_API unitptr no_op(int n, unitptr host);
RUX_API unitptr break_unit(unitptr host);
RUX_API unitptr return_unit(unitptr host);
RUX_API unitptr exit_unit(unitptr host);
RUX_API int exec_no_op(unitptr u);
RUX_API int adapt_no_op(unitptr u);
RUX_API int exec_break_unit(unitptr u);
RUX_API int exec_return_unit(unitptr u);
RUX_API int exec_exit_unit(unitptr u);
RUX_API int rux_is_no_op(unitptr u);
RUX_API int rux_is_break_unit(unitptr u);
RUX_API int rux_is_return_unit(unitptr u);
RUX_API int rux_is_exit_unit(unitptr u);

/* Counting loops over abs(n) inner operands and, for virtual_for_op, abs(m)
 * units after the loop's host; the input is the count, the output the
 * counter. Options "%a": adapt each pass; "%A": an adapt slot that loops. */
RUX_API unitptr for_op(int n, float count, const char *options, unitptr host);
RUX_API unitptr virtual_for_op(int n, int m, float count, const char *options, unitptr host);
RUX_API unitptr for_op_1(int n, int m, float count, const char *options, unitptr host);
RUX_API int exec_for_op(unitptr u);
RUX_API int exec_for_op1(unitptr u);
RUX_API int adapt_for_op(unitptr u);
RUX_API int ctrl_for_op(int mode, unitptr u);
RUX_API int rux_is_virtual_for_op(unitptr u);

/* A switch over abs(n) case labels (numbers or texts, at most
 * RUX_MAX_CASE_LABEL characters) and, when n > 0, a default operand. */
RUX_API unitptr switch_op(int n, const char **labels, unitptr host);
RUX_API int exec_switch_op(unitptr u);
RUX_API int remove_switch_op(unitptr u);
RUX_API int rux_is_switch_op_unit(unitptr u);

/* ===================================================================== */
/* Thread boxes                                                          */
/* ===================================================================== */

/* A container whose subunits run once in a detached thread per exec; while
 * the thread runs its queue is empty and it cannot be removed or changed
 * back. Ctrl RUX_CTRL_CANCEL_THREADS cancels the thread and waits for it. */
RUX_API unitptr thread_box(int n_in, const char **in_types, int n_out, const char **out_types,
                           unitptr host);
RUX_API int rux_enforce_thread_box_type(unitptr u); /* 1: made a box        */
RUX_API int rux_enforce_void_type(unitptr u);       /* 1: made a container  */
RUX_API int is_thread_box_unit(unitptr u);
RUX_API int is_active_thread_box_unit(unitptr u);
RUX_API int rux_has_active_threads(unitptr u); /* u or a unit below it */
RUX_API int exec_thread_box(unitptr u);
RUX_API int ctrl_thread_box(int mode, unitptr u);
RUX_API int remove_thread_box(unitptr u);

/* ===================================================================== */
/* Units by name and virtual units                                       */
/* ===================================================================== */

/* The unit named name, or reached by a path "a:b:c", searched in start and
 * then in up to depth enclosing containers (0: start only, -1: no limit);
 * the search ends at ROOT and never enters or passes a thread box. */
RUX_API unitptr find_unit_by_name(const char *name, unitptr start, int depth);

/* A unit that runs the unit found by name in place: its inputs are copied
 * into the target's fields given by the index lists (negative entries count
 * from the end), its outputs from the target's. Dimension lists as
 * primitive_unit1 takes them, index lists counted {count, entries...}. */
RUX_API unitptr use_named_unit(const char *name, int *in_dims, int *in_index, int *out_dims,
                               int *out_index, unitptr host);
/* The same with field type texts and index arrays without count. */
RUX_API unitptr use_named_unit1(const char *name, int n_in, const char **in_types, int *in_index,
                                int n_out, const char **out_types, int *out_index, unitptr host);
RUX_API int rux_is_use_named_unit(unitptr u);

/* A unit inside a container that runs the container's operand pos (at least
 * 1) in its own place with its own inputs and outputs. */
RUX_API unitptr virtual_unit(int pos, int *in_dims, int *in_index, int *out_dims, int *out_index,
                             unitptr host);
RUX_API unitptr virtual_unit1(int pos, int n_in, const char **in_types, int *in_index, int n_out,
                              const char **out_types, int *out_index, unitptr host);
RUX_API int rux_is_virtual_unit(unitptr u);
/* Operator queries over virtual units: any other unit is its own operand. */
RUX_API int getOperandPositionOfVirtualUnit(unitptr v);
RUX_API unitptr getOperandOf(unitptr u);
RUX_API unitptr getUltimateOperandOfVirtualUnit(unitptr u);
RUX_API void set_level_difference_of_virtual_unit(unitptr v, int d);
RUX_API int isOperator(unitptr u); /* has operands or a virtual subunit */
RUX_API int isOperand(unitptr u);  /* driven by an operator before it   */

/* ===================================================================== */
/* Unit references, method units and class containers                   */
/* ===================================================================== */

/* One reference of a method unit to the unit its path names. */
typedef struct ref_entry_t {
    unitptr referrer;         /* the method unit                       */
    unitptr target;           /* the unit the path resolves to, or NULL */
    char *path;               /* the reference path, owned             */
    struct ref_entry_t *next; /* next entry of the list                */
} ref_entry_t;

typedef int (*RuxMethodCheck)(unitptr candidate);              /* nonzero: acceptable  */
typedef void (*RuxMethodUpdate)(unitptr method, unitptr target); /* NULL target: unbound */

/* The private record of a method unit. */
typedef struct method_t {
    intptr_t klass;           /* a word for the caller, not interpreted   */
    char *path;               /* reference path without "|", owned        */
    unitptr target;           /* the bound unit, or NULL                  */
    ref_entry_t *ref;         /* the unit's reference entry               */
    int32_t iterator;         /* 1: the target is an iterator             */
    int32_t connected_inputs; /* 1: only connected inputs reach the target */
    int32_t copy_mode;        /* 0 outputs joined, 1 shared, 2 copied     */
    int32_t status;           /* 0 bound, 1 unresolved, 2 mismatch        */
    RuxMethodCheck check;     /* optional test of a candidate target      */
    RuxMethodUpdate update;   /* optional, told after binding, unbinding  */
} method_t;

/* Naming: a legal name (no "#"), cut to 19 characters, after which the
 * references are examined again and u gets ctrl RUX_CTRL_RENAMED. */
RUX_API int rux_name_unit(const char *name, unitptr u);
RUX_API int rux_unname_unit(const char *label_text, unitptr u);
RUX_API int rux_unname_unit_and_subunits(unitptr u);

/* References. */
RUX_API extern unitptr guRefSearchRoot; /* lookups of paths end after it  */
RUX_API unitptr rux_find_referenced_unit(const char *path, unitptr u);
RUX_API unitptr rux_root_for_ref_search(void); /* the previous root       */
RUX_API int rux_add_ref(const char *path, unitptr u);
RUX_API int rux_del_ref(const char *path, unitptr u);
RUX_API unitptr rux_unresolved_reference(unitptr u);
RUX_API void rux_update_refs_of(unitptr u);
RUX_API void rux_update_refs_after_move(unitptr u);

/* Method units: run, adapt and control their target with their own inputs
 * and show its results. Options "%C" connected inputs only, "%o" the target
 * writes into the unit's outputs, "%O" outputs copied, "%f" interface from
 * the template, "%F" accepted. */
RUX_API unitptr use_method(const char *path, int n_in, const char **in_types, int n_out,
                           const char **out_types, const char *options, unitptr host);
RUX_API unitptr method_baseunit(const char *path, unitptr template_unit, int n_in,
                                const char **in_types, int n_out, const char **out_types,
                                RuxMethodCheck check, RuxMethodUpdate update, const char *options,
                                unitptr host);
RUX_API unitptr virtual_method(const char *path, unitptr template_unit, RuxMethodCheck check,
                               RuxMethodUpdate update, const char *options, unitptr host);
RUX_API int exec_use_method(unitptr u);
RUX_API int adapt_use_method(unitptr u);
RUX_API int ctrl_use_method(int mode, unitptr u);
RUX_API int remove_method_baseunit(unitptr u);
RUX_API int rux_is_method_baseunit(unitptr u);
RUX_API int rux_is_use_method(unitptr u);
RUX_API int rux_is_virtual_method(unitptr u);
/* Queries; 0 for a unit that is no method unit. */
RUX_API unitptr rux_ref_of_method(unitptr u);
RUX_API int rux_method_is_bound(unitptr u);
RUX_API int rux_virtual_method_is_bound(unitptr u);
RUX_API const char *rux_get_name_of_method_baseunit(unitptr u);
RUX_API const char *rux_get_name_of_virtual_method(unitptr u);
RUX_API intptr_t rux_get_class_of(unitptr u);
RUX_API void rux_set_class_of(unitptr u, intptr_t klass);
/* Binding and paths. */
RUX_API int rux_update_method(unitptr u);
RUX_API int rux_set_name_of_method_baseunit(const char *name, unitptr u);
RUX_API int rux_set_name_of_virtual_method(const char *name, unitptr u);
RUX_API int rux_reconnect_use_method(unitptr u); /* the new status */
/* The method unit whose target runs on this thread, or NULL. */
RUX_API unitptr rux_caller_of_method(void);
RUX_API void rux_omit_next_copy_for_method(void);
RUX_API void rux_ctrl_use_method_warnings(int on);

/* The bindings of a class container's virtual methods as definition lines
 * "{ name IS path }"; 0, or -1 for a bad container or a format error. */
RUX_API int rux_save_defs_for_class_container(FILE *file, unitptr c);
RUX_API int rux_load_defs_for_class_container(FILE *file, unitptr c);

#ifdef __cplusplus
}
#endif

#endif /* RUX_UNITS_H */
