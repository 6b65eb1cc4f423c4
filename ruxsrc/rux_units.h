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
/* Microseconds until the task that a service call at level would run is
 * due: 0 when one is due now, -1 when there is none to run. */
RUX_API long rux_idle_task_due_in(int level);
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
/* Parametrised self-organising map                                      */
/* ===================================================================== */

/* Map axes: at most PSOM_MAX_MDIM of them; the active-knot set of an axis
 * is a 64-bit mask, so an axis holds at most PSOM_MAX_KNOTS knots. */
#define PSOM_MAX_MDIM    11        /* map dimension                              */
#define PSOM_MAX_KNOTS   63        /* knots per axis: bits of the active mask    */
#define PSOM_MAX_WEIGHTS (1 << 24) /* nodes * iXdim: 64 MB of weights     */

/* The workspace of one double-precision singular value decomposition; its
 * vectors and matrices are indexed from 1. */
typedef struct DsvdVars_t {
    int m;            /* rows of the matrix                             */
    int n;            /* columns                                        */
    double **a;       /* row view of the matrix, [1..m][1..n]           */
    double *w;        /* singular values, [1..n]                        */
    double **v;       /* right singular vectors V, [1..n][1..n]         */
    double *matrix;   /* the caller's flat m x n array (becomes U)      */
    double detAll;    /* product of all singular values                 */
    double detKept;   /* product of the kept singular values            */
    int nZeroed;      /* singular values set to 0                       */
    double wMax;      /* largest singular value                         */
    double threshold; /* relative threshold of the zeroing              */
} DsvdVars_t;

/* One map axis: its knots and the one-dimensional basis at the cached
 * coordinate. The axis array ends in a record whose name is NULL. */
typedef struct PsomAxis_t {
    int id;          /* number from a process-wide counter             */
    char *name;      /* "axis", then the map unit's name               */
    int n;           /* knot count, 1 .. PSOM_MAX_KNOTS                */
    double *pdVal;   /* knot values t_0 .. t_n-1, increasing           */
    double dSpacing; /* mean distance of neighbouring knots            */
    double dS;       /* coordinate the arrays were computed at (1e8)   */
    uint64_t onSet;  /* active knots, bit j for knot j (0 at first)    */
    int first;       /* first active knot                              */
    int end;         /* last active knot + 1                           */
    double *pdDenom; /* Lagrange denominators (0: inactive knot)       */
    double *pdL;     /* basis values                                   */
    double *pdDL;    /* first derivatives                              */
    double *pdD2L;   /* second derivatives                             */
    int nearest;     /* active knot nearest to the coordinate          */
    double *pdDiff;  /* differences s - t_j                            */
    float *pfS;      /* the coordinate: data of the map's out 1 pin    */
} PsomAxis_t;

/* The multi-start record of a map. */
typedef struct PsomRank_t {
    int n;           /* number of tries                                */
    float fW;        /* excursion weight                               */
    float fC;        /* acceptance cost                                */
    int *aiList;     /* candidate nodes, nearest first                 */
    int best;        /* best try                                       */
    float *afSbest;  /* its coordinates (iMdim)                        */
    float fBestDist; /* its distance term                              */
    float fBestExc;  /* its excursion term                             */
} PsomRank_t;

/* The record of one map unit. */
typedef struct PsomV_t {
    const char *name;       /* the unit's name                          */
    int iXdim;              /* input dimension                          */
    int iMdim;              /* map dimension                            */
    int iKnotTotNum;        /* node count                               */
    int *aiKnotMax;         /* knot count per axis                      */
    float *afDelta;         /* output minus input per component         */
    PsomAxis_t *axes;       /* the axis array                           */
    float **ppfWeight;      /* per node its iXdim weights in out 2      */
    DsvdVars_t *svd;        /* workspace over the Hessian work matrix   */
    double *pdSaved;        /* saved gradient (iMdim), saved Hessian    */
    double *pdWork;         /* gradient, step, Hessian work matrix      */
    int *aiHypo;            /* window size per axis, or NULL            */
    uint64_t *aulOnSet;     /* window mask per axis (with windows)      */
    uint64_t *aulOnSetSave; /* saved window masks                       */
    int maxShift;           /* window shifts per exec (2)               */
    int *aiShiftCnt;        /* shifts per axis in this exec             */
    int *aiShiftCntSave;    /* saved shift counters                     */
    float fRetract;         /* border retraction factor (0)             */
    int metricMode;         /* 1 Euclidean, 0 equal-strength axes       */
    char *tPinDef;          /* one of "iIoO" per component              */
    PsomRank_t *rank;       /* multi-start record, or NULL              */
    int operMode;           /* 1 full output, 2 rerun, 4 no pen modes   */
    float *afSlimLo;        /* lower coordinate limits, or NULL         */
    float *afSlimHi;        /* upper coordinate limits, or NULL         */
    int clipCnt;            /* coordinates clipped to the limits        */
    float fLimit;           /* limit value                              */
    float fSigma2;          /* Gaussian width squared; 0: Lagrange      */
} PsomV_t;

/* 1: map errors end the process (construction 3, axes and image maps 1). */
RUX_API extern int PSOM_EXIT_ON_ERROR;
/* Odd windows of three knots: 0 off, 1 want up, 2 want down, 3 no care. */
RUX_API extern int giPsomHypoAxisCenteredBehave;
RUX_API extern int giFirstXdim; /* first component the search visits     */
RUX_API extern int giEndXdim;   /* one past the last                     */

/* The map unit, its slots and the current map */
RUX_API unitptr psom2(int iXdim, int iMdim, const int *aiKnotMax, float **pafKnotVal, int *hypo,
                      const char *ctrl, unitptr host);
RUX_API int exec_psom2(unitptr u);
RUX_API int exec_psom2_rank(unitptr u);
RUX_API int ctrl_psom2(int mode, unitptr u);
RUX_API int adapt_psom2(unitptr u);
RUX_API int remove_psom2(unitptr u);
RUX_API int load_psom2(FILE *fp, unitptr u);
RUX_API int save_psom2(FILE *fp, unitptr u);
RUX_API void setCurrPsom(unitptr u);
RUX_API int setCurrPsom_test(unitptr u); /* 0, -1 no map, -2 NULL          */
RUX_API int iXdimGetCurrPsom(void);
RUX_API int iMdimGetCurrPsom(void);
RUX_API int iKnotTotNumGetCurrPsom(void);
RUX_API int *aiKnotsGetCurrPsom(void);
RUX_API float *afDeltaGetCurrPsom(void);
RUX_API PsomV_t *psomGetV(void);
RUX_API int *aiKnotCnt_by_a(int node); /* knot indices of a node         */
RUX_API void boundXdim(void);
RUX_API void unboundXdim(void);
RUX_API int psomConvStr2Z(unitptr u, const char *text, const char *alphabet);
RUX_API char *psomConvZ2Str(unitptr u, char *buffer, const char *alphabet);
RUX_API int psomSetInByStr(const char *text);
RUX_API void psomUpdateStrByIn(void);
RUX_API float psomMapCoordExcursionMax(void);
RUX_API float psomMapCoordExcursionNorm(void);
RUX_API void setCurrentTracePsomFP(FILE *fp);
RUX_API FILE *getCurrentTracePsomFP(void);
RUX_API void setTracePsomFP(FILE *fp, unitptr u);
RUX_API FILE *getTracePsomFP(unitptr u);

/* Map axes and basis functions */
RUX_API PsomAxis_t *asPsomAxisArrayNew(int iMdim, const int *knots, float **values);
RUX_API PsomAxis_t *asPsomAxisArrayByCurrPsom(void);
RUX_API void setCurrPsomAxisArray(PsomAxis_t *array);
RUX_API PsomAxis_t *psPsomAxisFill(PsomAxis_t *axis, int n, const float *values);
RUX_API void psomAxisEmptyStruct(PsomAxis_t *axis);
RUX_API void psomAxisFreeArray(PsomAxis_t *array);
RUX_API void psomAxisSetKnotVal(int mode, float **values);
RUX_API double dPsomAxisModSet(PsomAxis_t *axis, uint64_t mask, int flags);
RUX_API int iPsomAxisCompLagrange(PsomAxis_t *axis, uint64_t mask, int flags);
RUX_API int iPsomAxisCompGauss(PsomAxis_t *axis, uint64_t mask, int flags);
RUX_API int iPsomAxisComp(PsomAxis_t *axis, uint64_t mask, int flags);
RUX_API int iKnotIsOn(const int *a);
RUX_API int iPsomAxisArrComp_BD2_fast(float *ba, float *dBa, float *d2Ba, const int *a);
RUX_API int iPsomAxisArrComp_BD2(float *ba, float *dBa, float *d2Ba, const int *a,
                                 const uint64_t *masks, int flags);
RUX_API double dPsomAxisArrComp_B(const int *a, const uint64_t *masks, int flags);
RUX_API int psomAxisArrComp_BaVect(float *out, const uint64_t *masks, int flags);
RUX_API int psom_orthogonalize_gaussians(unitptr u);
RUX_API void psomSetHypo(unitptr u, int *sizes);
RUX_API void psomGetOnSetByBestMatch(int node);
RUX_API int axisCheckSetCentered(PsomAxis_t *axis, int first, int width);
RUX_API int axisShiftAllSetsCentered(void);
RUX_API int axisPercentSetExceed(PsomAxis_t *axis);
RUX_API int iArrOffsetFd(const double *values, double s, int n, int width, int mode);
RUX_API void psomSetSlimitsAbs(float v);
RUX_API void psomSetSlimitsByFraction(float f);
RUX_API char *onSet2str(PsomAxis_t *axis, uint64_t mask);

/* Best-match search, completion and multi-start */
RUX_API float psomUniScale(void);
RUX_API int psomFindBestVector(float *dist, int *list, int n);
RUX_API int psomKnotNum2s_Retr(float *s, float factor, int node);
RUX_API void psomS2Y(const float *s);
RUX_API int psomY0ByBa(int from, int to);
RUX_API void psomY0DiffByBa(void);
RUX_API int psomXoutByYout(void);
RUX_API int psomXoutByYin(void);
RUX_API int psomExecComplete(void);
RUX_API int psomExecIter1(void);
RUX_API void psomMultiSetup(int n, float w, float c);
RUX_API PsomRank_t *psomNewRank(int n);
RUX_API void psomFreeRank(PsomRank_t *rank);
RUX_API float psomRankWeightExcursion(void);

/* Control strings, definition strings, description blocks, training data */
RUX_API int tCtrlPsom2(unitptr u, const char *ctrl);
RUX_API unitptr uPsomFromStr(int nWeights, const char *text, int *status, unitptr host);
RUX_API int savePsomBlock(FILE *fp, unitptr u, int nData, const float *data, const char *tag,
                          int weightsOnly);
RUX_API int writeCurrPsomDesc(const char *path, const char *tag);
RUX_API int loadPsomBlock(FILE *fp, unitptr u, int *nData, float **data, int headerRead,
                          char *buffer, int size);
RUX_API unitptr uPsomFromBlock(FILE *fp, int nWeights, int *nData, float **data, char *buffer,
                               int size, int *status, unitptr host);
RUX_API int psomLoadData(FILE *fp);
RUX_API int iPsomFixKnotsArray(int n, const int *counts, int *out, int *nodes, int verbose);
RUX_API int fprintCurrPsomDesc(FILE *fp, const float *data, int n, const char *header);

/* Meta maps: a map over the weights of a task map and context values */
RUX_API int setupMetaPsom(unitptr meta, unitptr task, int nLast);
RUX_API int trainMetaPsom(unitptr meta, unitptr task, const float *context);
RUX_API int recallMetaPsom(unitptr meta, unitptr task, const float *context);
RUX_API int cpMetaPsom2Tpsom(FILE *fp, unitptr task, unitptr meta);
RUX_API int checkMetaPsom2Tpsom(char *text, unitptr task, unitptr meta);

/* Trace printers of the current map */
RUX_API char *tprintPsom(char *buffer, unitptr u);
RUX_API void dumpPsom(void);
RUX_API void psomPrintBa(int mode);
RUX_API float fprintPsomKnotWeights(FILE *fp, const char *header);

/* The image map unit: chosen components of a map as its own pins */
RUX_API unitptr image_psom(const char *definition, unitptr map, unitptr host);
RUX_API int exec_image_psom(unitptr u);

/* Singular value decomposition in double precision, 1-based arrays */
RUX_API DsvdVars_t *newDsvdVarsStruct(double *matrix, int m, int n);
RUX_API void freeDsvdVarsStruct(DsvdVars_t *ws);
RUX_API int dsvdcmpByStruct(DsvdVars_t *ws, double threshold);
RUX_API int dsvdZeroWbyStruct(DsvdVars_t *ws, double threshold);
RUX_API void dsvbksbByStruct(DsvdVars_t *ws, double *x, const double *b);
RUX_API int checkDsvdVarsStruct(DsvdVars_t *ws, const double *matrix);
RUX_API int solve_linsys0_dsvd(double *x, int m, int n, double *a, const double *b,
                               double threshold);
RUX_API void dsvdcmp(double **a, int m, int n, double *w, double **v);
RUX_API void dsvbksb(double **u, const double *w, double **v, int m, int n, const double *b,
                     double *x);
RUX_API int dsvdZeroW(double *w, double threshold, int n);
RUX_API double dpythag(double a, double b);
RUX_API double **convert_dmatrix(double *a, int nrl, int nrh, int ncl, int nch);
RUX_API void free_convert_dmatrix(double **b, int nrl, int nrh, int ncl, int nch);

/* Print helpers: a bit mask as binary text, a unit's vqueue blocks */
RUX_API char *tLong2Str(char *buffer, uint32_t bits, int width);
RUX_API int fprintQueue(FILE *fp, unitptr u);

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
 * primitive_unit1 takes them, index lists counted {count, entries...};
 * a count of 0 or less gives one entry for every field. */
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

typedef int (*RuxMethodCheck)(unitptr candidate);                /* nonzero: acceptable  */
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

/* ===================================================================== */
/* Splitters, mergers, switches, ctrl operators and conditionals         */
/* ===================================================================== */

#define RUX_MAX_SUBFIELDS     250 /* the many fields of a splitter or merger   */
#define RUX_MAX_SWITCH_BLOCKS 252 /* a switch's block count stays below this   */

/* A splitter cuts one field of n values (n < 0: packed) into fields of
 * dimensions d1, d2, ... (then the host); a merger joins such fields into
 * one. The counted forms take {count, d1, ...}, a negative count for a
 * packed single field. */
RUX_API unitptr splitter(int n, ...);
RUX_API unitptr merger(int n, ...);
RUX_API unitptr splitter1(int *desc, unitptr host);
RUX_API unitptr merger1(int *desc, unitptr host);
RUX_API int exec_splitter(unitptr u);
RUX_API int exec_merger(unitptr u);

/* Switches over n blocks of dimension d (n < 0: one field of -n blocks);
 * inputs end with the index and the control value. */
RUX_API unitptr switch_input(int d, int n, unitptr host);
RUX_API unitptr switch_output(int d, int n, unitptr host);
RUX_API int exec_switch_input(unitptr u);
RUX_API int exec_switch_output(unitptr u);

/* The ctrl operator: on a trigger mode it applies the response modes
 * (counted lists) to n units from pos places after (pos < 0: before) it. */
RUX_API unitptr ctrl_op(int pos, int n, int *triggers, const int *responses, unitptr host);
RUX_API int exec_ctrl_op(unitptr u);
RUX_API int adapt_ctrl_op(unitptr u);
RUX_API int ctrl_ctrl_op(int mode, unitptr u);
RUX_API int remove_ctrl_op(unitptr u);
RUX_API int rux_is_ctrl_op_unit(unitptr u);
/* Ctrl-mode names ("exec", "RUX_W_REDRAW", "-21") to codes; 0: unknown.
 * The array is new, {count, codes...}, and the caller frees it. */
RUX_API int RuxCtrlModeStrToNum(const char *text);
RUX_API int *piMakeModeArray(const char *text);

/* The conditional: runs its abs(n) operands while the boolean expression
 * over x0 .. x9 (its input pins) holds; outputs value, truth, complement. */
RUX_API unitptr if_op(int n, const char *expression, unitptr host);
RUX_API int exec_if_op(unitptr u);
RUX_API int adapt_if_op(unitptr u);
RUX_API int ctrl_if_op(int mode, unitptr u);
RUX_API int remove_if_op(unitptr u);

/* ===================================================================== */
/* Array units                                                           */
/* ===================================================================== */

/* The ctrl mode that completes an array unit and selects the element of
 * its index inputs. */
#define RUX_ARRAY_UPDATE (-1234567)

/* The record of an array_of unit, held through its first vqueue block. */
typedef struct array_of_t {
    unitptr *apUnits;       /* element slots, one per element, owned      */
    unitptr *apCallerUnits; /* the constructor's element table (not owned) */
    unitptr pMapped;        /* operand the current exchange was made for  */
    int iCompleted;         /* 1 once the slots are complete              */
    int iNdims;             /* number of index dimensions                 */
    int iNelements;         /* element count: product of the sizes        */
    int *aiDims;            /* size of each dimension                     */
    int *aiCurrent;         /* per-dimension indices of the selection     */
    int iSelected;          /* linear index of the selected element       */
    unitptr pFirst;         /* first subunit taken out of the unit's queue */
    unitptr pLast;          /* last subunit taken out of the unit's queue */
} array_of_t;

/* The unit after an array_of unit behaves as one of the elements, chosen
 * by the index inputs (field 0, one pin per dimension, the first varying
 * fastest). Sizes must be positive; elements may be NULL and is read again
 * when the array completes. NULL after a report. */
RUX_API unitptr array_of(int ndims, int *dims, unitptr *elements, unitptr host);
RUX_API int exec_array_of(unitptr u);
RUX_API int ctrl_array_of(int mode, unitptr u);
RUX_API int remove_array_of(unitptr u);
RUX_API int load_array_of(FILE *fp, unitptr u);
RUX_API int save_array_of(FILE *fp, unitptr u);
/* Queries and the index of the selection. */
RUX_API int rux_is_array_unit(unitptr u);
RUX_API int rux_dim_of_array_unit(unitptr u);    /* index dimensions       */
RUX_API int *rux_current_array_index(unitptr u); /* NULL: no array unit    */
RUX_API void rux_set_array_index(int index, array_of_t *record);
/* The operand (through virtual units), NULL after a report when missing
 * (report: also warn and drop the elements) or an operator. */
RUX_API unitptr find_operand_for_array_of(int report, const char *routine, unitptr array);
/* Element copies: a void unit of the same interface at the end of host,
 * and the copy of unjoined input values between units of one interface. */
RUX_API unitptr mk_void_copy_of(unitptr unit, unitptr host);
RUX_API void copy_input_values(unitptr from, unitptr to);

/* ===================================================================== */
/* Remake units                                                          */
/* ===================================================================== */

#define RUX_REMAKE_MAX_ENTRIES  250 /* value entries: fields end at 251     */
#define RUX_REMAKE_MAX_PRESERVE 251 /* names of PRESERVE directives          */
#define RUX_REMAKE_MAX_TEXT     999 /* characters of a text entry's value    */

/* One slot of a packed argument list: a double, an int or a text address.
 * Slot 0 holds the signature; its slots are pointer-sized. */
typedef union rux_arg_slot {
    double d;  /* "f" arguments                                        */
    int32_t i; /* "i" arguments                                        */
    char *t;   /* "t" arguments, and the signature in slot 0           */
} rux_arg_slot;

/* A cursor over the arguments of a list; rux_var_arg(list, int),
 * rux_var_arg(list, double) and rux_var_arg(list, string) read the slot at
 * the cursor as that type and move it on by one slot. */
typedef rux_arg_slot *rux_var_list;
static inline int rux_var_arg_int(rux_var_list *list) { return (*list)++->i; }
static inline double rux_var_arg_double(rux_var_list *list) { return (*list)++->d; }
static inline char *rux_var_arg_string(rux_var_list *list) { return (*list)++->t; }
#define rux_var_arg(list, type) rux_var_arg_##type(&(list))

/* The constructor a remake unit calls with itself to make a new operand. */
typedef unitptr (*RuxRemakeFn)(unitptr remake);

/* The record of a remake_unit, held through its first vqueue block. */
typedef struct remake_data {
    int iEntries;          /* value entries: input fields but the control */
    int iNumeric;          /* numeric entries                             */
    int iTexts;            /* text entries                                */
    int iPreserve;         /* PRESERVE names                              */
    char *pcUseUnit;       /* USEUNIT reference, or NULL                  */
    char *pcNewName;       /* NEWNAME, or NULL                            */
    char **ppcPreserve;    /* PRESERVE names, or NULL                     */
    char *pcTypes;         /* pin type per input field: 's' or 't'        */
    char **ppcLastTexts;   /* per text entry the text of the last rebuild */
    float *pfLastNumbers;  /* per numeric entry its comparison value      */
    float *pfPassed;       /* per input field the number last passed on   */
    int *piCodes;          /* per input field 2 * entry number + flag     */
    unitptr pMade;         /* unit made by the last rebuild, or NULL      */
    RuxRemakeFn construct; /* the constructor, or NULL                    */
    rux_arg_slot *pArgs;   /* the packed argument list, owned             */
} remake_data;

/* A unit that rebuilds its operand with constructor whenever one of the
 * values declared by format ("%k=v" entries, NEWNAME, USEUNIT, PRESERVE,
 * SAVE) changes; it owns args. NULL after a report. */
RUX_API unitptr remake_unit(const char *format, RuxRemakeFn constructor, rux_arg_slot *args,
                            unitptr host);
RUX_API unitptr remake_unit_internal(const char *format, RuxRemakeFn constructor, int flag,
                                     rux_arg_slot *args, unitptr host);
RUX_API int exec_remake_unit(unitptr u);
RUX_API int remove_remake_unit(unitptr u);
RUX_API int load_remake_unit(FILE *fp, unitptr u);
RUX_API int save_remake_unit(FILE *fp, unitptr u);
/* Argument lists: a new list of the values after signature ("i", "f" or
 * "t", each with the input field that refreshes it), and the cursor of a
 * remake unit's list. */
RUX_API rux_arg_slot *rux_wrap_args_of(const char *signature, ...);
RUX_API rux_var_list rux_remake_args_of(unitptr u);
/* The operand that reference names from the remake unit ("" its successor,
 * ">" one further, "^" from the host, ":" into a subunit, then a path). */
RUX_API unitptr rux_find_remake_operand(const char *reference, unitptr remake);
/* A unit's host, for generated code. */
RUX_API unitptr rux_host_of(unitptr u);

/* ===================================================================== */
/* Variable units                                                        */
/* ===================================================================== */

#define RUX_VAR_MAX_SLOTS (1 << 25) /* slots of one variable's element tree: */
                                    /* no index from a pin or file sizes more */

/* A var_def unit holds a named multi-dimensional array (a dimension 0
 * grows on writing) of records shaped like the given data fields; spec is
 * the name and the options "%S" (saved as text) or "%B" (saved binary).
 * var_set writes its data fields into the element its index field selects,
 * var_get reads one into its outputs (|ndim| index values, or one linear
 * index for ndim 0; a control value 0 makes them do nothing). var_info
 * shows the extents, or with ndim 0 or "%?" whether the variable exists
 * and its format. Users find the var_def by name or path "a:b" among the
 * units of their hosts, going upward, and again after ctrl
 * RUX_CTRL_BEFORE_RUN. */
RUX_API unitptr var_def(const char *spec, int ndim, const int *dims, int nfields,
                        const char **field_types, unitptr host);
RUX_API unitptr var_set(const char *name, int ndim, int nfields, const char **field_types,
                        unitptr host);
RUX_API unitptr var_get(const char *name, int ndim, int nout, const char **out_types, unitptr host);
RUX_API unitptr var_info(const char *name, int ndim, const char *options, unitptr host);
RUX_API int rux_is_var_def(unitptr u);
/* Name searches end after this unit's level (NULL: at ROOT). */
RUX_API extern unitptr guVarRoot;
RUX_API void rux_set_var_root(unitptr u);
RUX_API extern int giAllow_var_info_warnings; /* 1: var_info reports misses */
RUX_API extern int giTotalAllocatedArrayEls;  /* slots added by growing     */
/* Normalized formats: field formats joined by ":" with the digits after
 * every "t" dropped (new texts, freed by the caller); side 0 inputs, 1
 * outputs, the first n fields. */
RUX_API char *rux_normalized_strcpy(const char *text);
RUX_API char *NormalizedFormatOf(unitptr u, int side, int n);
/* Attaches a user unit: 1, or the best failure (-1 dimension, -2 type,
 * -3 interface mismatch, -4 no variable of the name, -5 none at all). */
RUX_API int find_var_def_unit(unitptr u);
RUX_API const char *get_array_errmsg(void); /* last index error of the thread */
/* The array in binary form, whatever the unit saves. */
RUX_API int write_var_array(FILE *stream, unitptr var_def_unit);
/* Slots of variable units. */
RUX_API int exec_var_set(unitptr u);
RUX_API int exec_var_get(unitptr u);
RUX_API int exec_var_info(unitptr u);
RUX_API int ctrl_var_def(int mode, unitptr u);
RUX_API int remove_var_def(unitptr u);
RUX_API int load_var_def(FILE *fp, unitptr u);
RUX_API int save_var_def(FILE *fp, unitptr u);
RUX_API int load_var_info(FILE *fp, unitptr u);

/* ===================================================================== */
/* Vector arithmetic and small utility units                             */
/* ===================================================================== */

/* Element-wise vector units over fields of dimension d (d < 0: packed);
 * d = 0 is refused. sup_vec sums m vectors weighted by its first field's
 * m scalars (1/m at start); const_vec outputs its own copy of values. */
RUX_API unitptr sum_vec(int d, unitptr host);
RUX_API unitptr dif_vec(int d, unitptr host);
RUX_API unitptr mul_vec(int d, unitptr host);
RUX_API unitptr sup_vec(int d, int m, unitptr host);
RUX_API unitptr const_vec(int d, const float *values, unitptr host);
RUX_API int exec_sum_vec(unitptr u);
RUX_API int exec_dif_vec(unitptr u);
RUX_API int exec_mul_vec(unitptr u);
RUX_API int exec_sup_vec(unitptr u);
RUX_API int exec_const_vec(unitptr u);

/* A counter adding its input to its output, back to 0 past the modulus
 * (0: none); a one-shot operator running its abs(n) operands once until
 * RESET or INIT (reserved: NULL); a sleep of abs(input) seconds. */
RUX_API unitptr counter(int modulus, unitptr host);
RUX_API unitptr one_op(int n, void *reserved, unitptr host);
RUX_API unitptr sleep_unit(float seconds, unitptr host);
RUX_API int exec_counter(unitptr u);
RUX_API int ctrl_counter(int mode, unitptr u);
RUX_API int exec_one_op(unitptr u);
RUX_API int ctrl_one_op(int mode, unitptr u);
RUX_API int exec_sleep_unit(unitptr u);

/* Interleaved records: abs(m) records, each holding a piece of dims[i]
 * elements (1 when dims is NULL) of each of the k fields, in order; the
 * interleaved field is packed when m < 0. */
RUX_API unitptr split_multi(int k, int m, const int *dims, unitptr host);
RUX_API unitptr merge_multi(int k, int m, const int *dims, unitptr host);
RUX_API int exec_split_multi(unitptr u);
RUX_API int exec_merge_multi(unitptr u);

/* The names of up to levels hosts (0: all named ones) before the prefix,
 * joined by ":", as the unit's output text. */
RUX_API unitptr my_path(int levels, const char *prefix, unitptr host);
RUX_API int exec_my_path(unitptr u);

/* A loop over a grid: inputs steps, start and end values per dimension,
 * outputs the counters and values, the last dimension running fastest.
 * Options "%a" adapt the operands after each pass, "%A" an adapt slot. */
RUX_API unitptr multi_for_op(int n, int d, const float *steps, const float *start,
                             const float *end, const char *options, unitptr host);
RUX_API int exec_multi_for_op(unitptr u);
RUX_API int exec_multi_for_op_adapt(unitptr u);
RUX_API int adapt_multi_for_op(unitptr u);
RUX_API int ctrl_multi_for_op(int mode, unitptr u);

/* A counting loop with a stop input (field 0) and its limit (field 1, the
 * control pin); n < 0 marks a negative count. Options "%o" once until INIT,
 * "%a" adapt after each pass, "%p" exec and adapt in the adapt slot, "%A"
 * the adapt slot, "%v" the units after the loop's host as operands. */
RUX_API unitptr for_loop(int n, float count, const char *options, unitptr host);
RUX_API int exec_for_loop(unitptr u);
RUX_API int adapt_for_loop(unitptr u);
RUX_API int ctrl_for_loop(int mode, unitptr u);

/* The built-in script package "stdr": its function table and function. */
RUX_API extern const char *FUNCTIONS_stdr[];
RUX_API float __hello(int *dims, void **args); /* prints its text; 0 */

/* ===================================================================== */
/* Ascii input and output units                                          */
/* ===================================================================== */

/* A terminal dialogue reading n values (with a correction loop from two
 * on); printers of n input values with labels, a leading text, or a line
 * format with at most one int conversion for the line number (file NULL:
 * standard output). The units copy the texts they are given. */
RUX_API unitptr input_ascii(int n, const char **labels, unitptr host);
RUX_API unitptr output_ascii(int n, const char **labels, unitptr host);
RUX_API unitptr print_field(int n, const char *text, unitptr host);
RUX_API unitptr print_field_fp(int n, const char *format, FILE *file, unitptr host);
RUX_API int exec_input_ascii(unitptr u);
RUX_API int exec_output_ascii(unitptr u);
RUX_API int exec_print_field(unitptr u);
RUX_API int exec_print_field_fp(unitptr u);

/* Remote units and the host liveness check                              */
/* ===================================================================== */

/* An ONC RPC client handle (CLIENT of the RPC library). */
typedef struct __rpc_client rux_rpc_client;

#define RPC_EXIT_ON_ERROR       16          /* debug bit: a failed request ends the process */
#define RUX_RPC_DEFAULT_PROGRAM 0x2000009F  /* program number of unit servers    */
#define RUX_RPC_REQUEST_FAILED  (-23472356) /* result of a request without reply */
#define RUX_PULSE_PROGRAM       0x200000AA  /* program number of the liveness daemon */
#define RUX_PULSE_UNREACHABLE   99          /* notAliveOnHost: no daemon answers  */

/* Program number (returns the previous one) and debug level. */
RUX_API long rpc_portnum(long number);
RUX_API void setRpcDbx(int level);
RUX_API int getRpcDbx(void);
/* Connections, one per host and program, counted by their users: each
 * successful init gives the caller one reference, which the first proxy
 * made on it takes over; detach gives one back, and the last one closes. */
RUX_API rux_rpc_client *rpc_clnt_init(const char *host);
RUX_API rux_rpc_client *rpc_clnt_init_byNum(const char *host, long program);
RUX_API int rpc_clnt_attach(rux_rpc_client *client); /* previous count, 0 unknown */
RUX_API void rpc_clnt_detach(rux_rpc_client *client);
/* A proxy of a unit made by the server inside host, or NULL. */
RUX_API unitptr rpc_unit(rux_rpc_client *client, int type, int argc, char **argv, unitptr host);
RUX_API int rux_is_rpc_unit(unitptr u);
RUX_API int remote_id_of(unitptr u);
RUX_API int iOpndOfVirtualRpcUnit(unitptr u);
RUX_API int isRpcOperator(unitptr u);
/* The data section of a proxy: its marks and the server's text. */
RUX_API void header_of_rpcunit_save(FILE *stream, unitptr u);
RUX_API int datasection_of_rpcunit(FILE *stream);
RUX_API char *read_data_body(FILE *stream); /* NULL after a report; free()   */
/* merger1 and splitter1 with one packed float pin as the first dimension. */
RUX_API unitptr merger2(int *dims, unitptr host);
RUX_API unitptr splitter2(int *dims, unitptr host);
RUX_API void print_puma(unitptr u);

/* The liveness daemon: the path it is started from (no default; NULL
 * clears it), a client of it, and the test of a process id on this
 * machine (0 alive, -1 not). assurePulsed starts the daemon when it does
 * not answer and returns the new process id, -1 when it could not. */
RUX_API void rux_set_pulse_daemon(const char *path);
RUX_API rux_rpc_client *pulse_init(const char *host);
RUX_API int notAliveOnHost(int pid, const char *host);
RUX_API int assurePulsed(void);
RUX_API int notalive_1(int pid);

#ifdef __cplusplus
}
#endif

#endif /* RUX_UNITS_H */
