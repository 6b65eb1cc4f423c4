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

#ifdef __cplusplus
}
#endif

#endif /* RUX_UNITS_H */
