/* The dialog formats of the misc folder's icons: grid loops, interleaving mergers and splitters, counters, arrays, remake and the small tools. */
#ifndef VYR_MISC_FORMATS_H
#define VYR_MISC_FORMATS_H

/* These strings describe dialogs as label text mixed with % directives, %n ending a dialog line.
   The two macros hold the parts that several dialogs share and are pasted in by literal
   concatenation, so a change to one reaches every string that uses it. They are undefined at the
   end because the finished constants no longer need them. Changing the order or number of
   directives changes the fields a dialog offers, so the code that goes with a format has to change
   along with it. */
#define VYR_MISC_BUTTONS "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "
/* Seventeen rows, in_0 to in_16, used by both merge_multi and split_multi. Adding a row adds a
   field to both dialogs. */
#define VYR_MISC_ROWS                                                                      \
    "in_0 : %j  %n in_1 : %j  %n in_2 : %j  %n in_3 : %j  %n in_4 : %j  %n in_5 : %j  %n " \
    "in_6 : %j  %n in_7 : %j  %n in_8 : %j  %n in_9 : %j  %n in_10: %j  %n in_11: %j  %n " \
    "in_12: %j  %n in_13: %j  %n in_14: %j  %n in_15: %j  %n in_16: %j  %n "

inline constexpr char kOneOpCreate[] =
    " one_op -- exec/adapt operands once: %n nr of operand units:  %1i %n " VYR_MISC_BUTTONS;
inline constexpr char kResetConfig[] = " %d%lReset  " VYR_MISC_BUTTONS;

inline constexpr char kSleepUnitCreate[] =
    " unit sleep_unit - wait for a given number of seconds  %n"
    "                            & flush graphics pipeline %n " VYR_MISC_BUTTONS;
/* The time field carries no lower bound because a negative value is meaningful: it leaves out the
   graphics flush. */
inline constexpr char kSleepUnitConfig[] =
    " unit sleep_unit - wait for a given number of seconds %n"
    "                            & flush graphics pipeline %n"
    " time (in secs) to wait:    %1f %n"
    " [to omit graphics flush, specify negative time value] %n " VYR_MISC_BUTTONS;

inline constexpr char kCounterCreate[] =
    " Counter: %n count limit (0 for none):  %i %n " VYR_MISC_BUTTONS;
inline constexpr char kCounterConfig[] = " count increment: %1f %n %d%lReset %n " VYR_MISC_BUTTONS;

inline constexpr char kTrf3dTo2dCreate[] =
    " trf3d_to_2d - transform 3d to 2d pixel coord %n window name: %40t %n " VYR_MISC_BUTTONS;

/* A doubled %% shows one percent sign, so %%W appears as the option text %W and is not read as a
   directive. */
inline constexpr char kVoronoiOpCreate[] =
    " voronoi_op - compute 2D-Voronoi tesselation %n nr of operands :  %1i %n"
    " nr of centers  :  %10i %n further options:  %40t %n"
    " %%W - weighted Voronoi tesselation %n %%D - allow double visits of points %n"
    "       for cyclical neighbor order %n " VYR_MISC_BUTTONS;
inline constexpr char kVoronoiOpConfig[] = " %0:0d%l[unused]  " VYR_MISC_BUTTONS;

inline constexpr char kMyPathCreate[] =
    " unit my_path - provide path for unit %n max nr of path elements:  %0i (0 = no limit) %n"
    " optional name to append:  %25t %n " VYR_MISC_BUTTONS;

inline constexpr char kCastUnitCreate[] =
    " cast special pin from %n source type:      %40t to %n destination type: %40t %n"
    " remember to specify the libname if needed (libname.typename) %n %n"
    " ----------------------- W A R N I N G ---------------------- %n"
    " Always ensure that source pin has correct type! %n%n " VYR_MISC_BUTTONS;

/* The text between %{ and %} is the start content of the field behind it, here the filter *.c. */
inline constexpr char kAwidCreate[] =
    " awid test  %n %66:6:2:1A %n filter with %{*.c%}%51t%n selected    %51t%n%n " VYR_MISC_BUTTONS;

inline constexpr char kMergeMultiCreate[] =
    " merge_multi - generalized merge of vectors %n nr of records per vector: %1i %n"
    " dimensions of a record in each vector: %n " VYR_MISC_ROWS VYR_MISC_BUTTONS;
inline constexpr char kSplitMultiCreate[] =
    " split_multi - generalized split of vector %n nr of records per result vector: %1i %n"
    " record dimensions for each result vector: %n " VYR_MISC_ROWS VYR_MISC_BUTTONS;

/* For m = 2, exec+adapt runs e(1) e(2) a(2) a(1) in an iteration, while the adapt pass of adapt2
   runs e(2) a(2) e(1) a(1), so that a successor is executed again just before it is adapted. The
   mode buttons share one %[ %] group, and no_adapt starts active. */
inline constexpr char kMultiForOpCreate[] =
    " multi_for_op - iterate successors units over index grid: %n"
    "   # of successors to iterate:     m = %1i %n"
    "   index dim 0:  %1j steps from %0g to %1g %n"
    "         dim 1:  %1j steps from %0g to %1g %n"
    "         dim 2:  %j steps from %g to %g %n"
    "         dim 3:  %j steps from %g to %g %n"
    "         dim 4:  %j steps from %g to %g %n"
    "         dim 5:  %j steps from %g to %g %n"
    " Mode choice:     single exec_unit():  single adapt_unit(): %n"
    "                   nr iterations of:    nr iterations of: %n"
    " %[%0:1:1:12b      %lno_adapt     e(1)..e(m);           -- %n"
    " %b%lexec+adapt      e(1)..e(m)a(m)..a(1);      -- %n"
    " %0:0b%ladapt1           e(1)..e(m);       a(m)..a(1); %n"
    " %0:0b%ladapt2           e(1)..e(m);   e(m)a(m)..e(1)a(1); %n%]"
    " e(i),a(i) = exec_unit,adapt_unit(successor_i) %n"
    " Further options: %40t %n " VYR_MISC_BUTTONS;

inline constexpr char kArrayOfCreate[] =
    " array_of - make array of operand: %n   array dim #0: %j %n   array dim #1: %j %n"
    "   array dim #2: %j %n   array dim #3: %j %n   array dim #4: %j %n"
    " Further options:     %40t %n " VYR_MISC_BUTTONS;
inline constexpr char kArrayOfConfig[] = " %d%lRemake %d%l[] %n " VYR_MISC_BUTTONS;

/* An entry %3=1.5 sets the third entry to 1.5, and %3='abc' sets it to a text; the type has to
   match the entry being replaced. */
inline constexpr char kRemakeUnitCreate[] =
    " remake_unit - remake successor unit %n"
    " Specify to-be-changed entries of successor unit:: %n  %4h%61:15:0:40t %2^ %n"
    " - to change k-th entry to value v, specify %%k=v %n"
    " - v may be numeric or text (enclose text by apostrophes). %n"
    " - type of v (numeric or text) must match type of existing entry %n"
    " - for each v, the remake_unit unit offers an input field at which %n"
    " -     the specified value v may be changed dynamically %n"
    " - all other text can be used as comment %n " VYR_MISC_BUTTONS;

inline constexpr char kVyrrpcCreate[] =
    " vyrrpc: %n arg1 = %20t %n arg2 = %20t %n   " VYR_MISC_BUTTONS;
inline constexpr char kVyrrpcConfig[] = " val0: %f %n val1: %f %n  " VYR_MISC_BUTTONS;

#undef VYR_MISC_ROWS
#undef VYR_MISC_BUTTONS

#endif
