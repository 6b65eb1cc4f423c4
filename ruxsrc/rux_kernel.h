/* rux_kernel.h: diagnostics, base utilities, units, pins, joins, walks, data files,
 * parsers, numerics and the other calls of the simulation kernel. */
#ifndef RUX_KERNEL_H
#define RUX_KERNEL_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include "rux_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Settings and counters                                                 */
/* ===================================================================== */

RUX_API extern const char *FFMT;       /* float format of data sections " % 15.8e" */
RUX_API extern const char *NFMT;       /* int format " %d "                        */
RUX_API extern int COMPRESS_ON;        /* write data files compressed (1)          */
RUX_API extern int TRACE_ON;           /* trace creation, execution, entry (0)     */
RUX_API extern float RND_LIMIT1;       /* lower limit of uniform init (-1.0)       */
RUX_API extern float RND_LIMIT2;       /* upper limit of uniform init (1.0)        */
RUX_API extern float RND_PROB;         /* probability of binary init (0.5)         */
RUX_API extern int ERROR_LINE;         /* source line that messages cite (0)       */
RUX_API extern const char *ERROR_FILE; /* source file that messages cite ("---")   */
RUX_API extern int ERRORS_FOUND;       /* -1 until initialisation, then a count    */
RUX_API extern int WARNINGS_FOUND;     /* count of warnings                        */
RUX_API extern int RUX_TRACE;          /* current trace level (0)                  */
RUX_API extern float gfRuxNaN;         /* the library's NaN value                  */
RUX_API extern int giRuxHideWindows;   /* windows of units are not opened (0)      */
RUX_API extern int giRuxBatchMode;     /* batch mode (0)                           */
RUX_API extern int RUX_VAR;            /* image pin type of draw_pix (RUX_FLOAT)   */
/* set by the window layer, read by the window-position records */
RUX_API extern int giRuxScreenDx;    /* screen width (1280 until the display opens) */
RUX_API extern int giRuxCurrentFont; /* current font entry, -1 until selected       */

/* ===================================================================== */
/* Diagnostics and the error channel                                     */
/* ===================================================================== */

typedef void (*RuxErrorPrinter)(const char *text);
typedef void (*RuxErrorHandler)(int warnings, int errors);
typedef void (*RuxUserHook)(int kind, unitptr u);

RUX_API extern RuxErrorPrinter RUX_ERROR_PRINTER; /* NULL: standard error          */
RUX_API extern RuxErrorHandler RUX_ERROR_HANDLER; /* NULL: print counts, end       */
RUX_API extern void *gpErrorMutex;                /* the pthread_mutex_t of diags  */

RUX_API int error_msg(int n, const char *routine, int argument, const char *extra);
RUX_API void rux_error(const char *format, ...);
RUX_API void rux_warning(const char *format, ...);
RUX_API int rux_message(int level, const char *format, ...);
RUX_API int rux_eprintf(FILE *stream, const char *format, ...);
RUX_API int rux_veprintf(FILE *stream, const char *format, va_list ap);
RUX_API int rux_wprintf(FILE *stream, const char *format, ...);
RUX_API int rux_vwprintf(FILE *stream, const char *format, va_list ap);
RUX_API void rux_diagnostics(int kind, const char *format, va_list ap);
RUX_API int rux_diagnostics_type(void);
RUX_API void set_rux_errorhandler(RuxErrorPrinter printer, RuxErrorHandler handler);
RUX_API RuxUserHook rux_set_user_hook(RuxUserHook hook);
RUX_API int error_report(void);
RUX_API int error_checking(unitptr u, int kind);
RUX_API unitptr rux_current_unit(void);
RUX_API void rux_no_current_unit(void);
RUX_API int rux_trace(int level, unitptr u);
RUX_API int rux_trace_level_of(unitptr u);
RUX_API void traceline(void);
RUX_API int describe_unit(unitptr u, int level);
RUX_API void describe_queue(unitptr u);
RUX_API void describe_pin(pin *p);
RUX_API void print_pin(pin *p);
RUX_API char *pcTranslatePinTypeChar(pin *p);
RUX_API int joinerrarg(unitptr u, fielddesc fd, int pin_index, int argument);

/* ===================================================================== */
/* Base utilities: random values, argument registry, terminal, strings   */
/* ===================================================================== */

struct termios;

RUX_API extern void *gpCheckAdr; /* RuxFree reports freeing this address (NULL)    */

/* A random value for a random-initialisation ctrl mode: I_RND and I_NOR
 * uniform in [RND_LIMIT1, RND_LIMIT2); I_BINARY and I_SIGN RND_LIMIT2 with
 * probability RND_PROB, else RND_LIMIT1; I_GAUSS and I_GAUSS_NOR normal with
 * mean (L1 + L2) / 2 and deviation (L2 - L1) / 2; other modes uniform in
 * [0, 1). */
RUX_API float rux_drand48(int mode);

/* The program's command line (the caller's array, not copied). */
RUX_API void rux_register_argv(int argc, char **argv);
RUX_API int rux_get_argc(void);
RUX_API char **rux_get_argv(void);

RUX_API int rux_set_batchmode(int mode); /* also hides windows while mode != 0   */
RUX_API int rux_batchmode(void);
RUX_API void rux_hide_windows(void);
RUX_API long rux_ftell(void); /* reserved: 0                           */

/* Raw, non-blocking standard input; restored by rux_normal_stdin and at
 * process exit. Without a terminal on standard input nothing changes. */
RUX_API int rux_noblock_stdin(void);
RUX_API int rux_normal_stdin(void);
RUX_API int rux_keystroke(void); /* next byte as signed char, 0: none     */
RUX_API void rux_cfmakeraw(struct termios *attributes);
RUX_API int rux_isprint(int character); /* printable ASCII and a few Latin-1     */

/* Strings: every result is a new heap text that the caller frees. */
RUX_API char *RuxStrDup(const char *text); /* sized as a growable text            */
RUX_API char *rux_strdup(const char *text);
RUX_API char *rux_filtered_str(const char *text, const char *set);
RUX_API int rux_strcmp(const char *a, const char *b, char optional);
RUX_API char *rux_str_subst(int start, int length, const char *text, const char *old_text,
                            const char *new_text);
RUX_API char *rux_str_from_args(const char *format, ...);
/* 2 for a date (value: days from 1 January 1970), 1 for a time of day
 * (value: seconds after midnight), 0 when invalid (value untouched); order
 * 1 day first, -1 month first. */
RUX_API int rux_is_time(const char *text, int order, double *value);
RUX_API void RuxFree(void *pointer, const char *file, int line);
/* Streams as text: strfile reads the rest of a stream into a new text (all
 * for n = 0, at most n characters for n > 0, at most -n lines for n < 0);
 * fstrstr moves a stream past the next occurrence of text and returns the
 * characters read, or restores the position (when it can) and returns 0. */
RUX_API char *strfile(FILE *stream, int n);
RUX_API long fstrstr(FILE *stream, const char *text);

/* ===================================================================== */
/* Output redirection and vector text I/O                                */
/* ===================================================================== */

/* Print hooks: a vprintf-like function for standard output and
 * vfprintf-like functions for other streams and for standard error. */
typedef int (*RuxVPrintfFn)(const char *format, va_list ap);
typedef int (*RuxVFPrintfFn)(FILE *stream, const char *format, va_list ap);

#define RUX_LINE_LEN 256                    /* 255 characters and a terminator          */
RUX_API extern char RUX_LINE[RUX_LINE_LEN]; /* trace lines, printed by printline    */

RUX_API int rux_printf(const char *format, ...);
RUX_API int rux_fprintf(FILE *stream, const char *format, ...);
RUX_API int rux_dbg_printf(const char *format, ...);
RUX_API RuxVPrintfFn rux_set_vprintf(RuxVPrintfFn fn); /* NULL: default */
RUX_API RuxVFPrintfFn rux_set_vfprintf(RuxVFPrintfFn fn);
RUX_API RuxVFPrintfFn rux_set_vfprintf_for_stderr(RuxVFPrintfFn fn);
RUX_API int rux_set_verbose(int flag);
RUX_API int rux_verbose(void);
RUX_API int rux_noprintf(const char *format, ...);
RUX_API int rux_nofprintf(FILE *stream, const char *format, ...);
RUX_API int rux_noprintf0(void);
RUX_API int rux_nofprintf0(void);
RUX_API void printline(void);

/* Plain values of data sections: floats " % 15.8e" five a line, ints and
 * shorts " %7d" ten a line, bytes "%02x" forty a line, texts
 * "%u {\"%s\"}\n". Writers return the characters written, negative when
 * the stream failed; readers return the count of values read. */
#define RUX_MAX_TEXT_VALUE_LEN (256 * 1024 * 1024) /* longer: corrupt length */

RUX_API int rux_fprintf_str(FILE *stream, const char *text);
/* Reads one text value into buffer, which must hold the text and its
 * terminator; NULL buffer: a new growable text. NULL after a report. */
RUX_API char *rux_fscanf_str(FILE *stream, char *buffer);
RUX_API int rux_fprintf_flt(FILE *stream, int n, ...); /* n doubles (promoted) */
RUX_API int rux_fprintf_fltvec(FILE *stream, int n, const float *v);
RUX_API int rux_fprintf_int(FILE *stream, int n, ...); /* n ints               */
RUX_API int rux_fprintf_intvec(FILE *stream, int n, const int32_t *v);
RUX_API int rux_fprintf_shtvec(FILE *stream, int n, const int16_t *v);
RUX_API int rux_fprintf_bytevec(FILE *stream, int n, const unsigned char *v);
RUX_API int rux_fscanf_fltvec(FILE *stream, int n, float *v);
RUX_API int rux_fscanf_intvec(FILE *stream, int n, int32_t *v);
RUX_API int rux_fscanf_shtvec(FILE *stream, int n, int16_t *v);
RUX_API int rux_fscanf_bytevec(FILE *stream, int n, unsigned char *v);
RUX_API int rux_fscanf_flt(FILE *stream, int n, ...); /* n float pointers     */
RUX_API int fscanf_f(FILE *stream, float *value);
RUX_API int fscanf_i(FILE *stream, int *value);
RUX_API int fscanf_l(FILE *stream, long *value);

/* ===================================================================== */
/* Transfer functions, index-offset vectors and matrices, sleeps         */
/* ===================================================================== */

/* One-argument transfer functions, interchangeable as function pointers. */
RUX_API float FUN_GAUSS1(float x); /* exp(-x^2)                                   */
RUX_API float FUN_GAUSS(float x);  /* exp(-x^2 / 2)                               */
RUX_API float FUN_NORMAL(float x); /* standard normal density                     */
RUX_API float FUN_FERMI(float x);  /* logistic function                           */
RUX_API float FUN_DFERMI(float x); /* its derivative f (1 - f)                    */
RUX_API float FUN_TANH(float x);   /* hyperbolic tangent                          */
RUX_API float FUN_DTANH(float x);  /* its derivative 1 - t^2                      */
RUX_API float FUN_EXP(float x);    /* exp(x)                                      */
RUX_API float FUN_EXPM(float x);   /* exp(-x)                                     */
RUX_API float FUN_IDENT(float x);  /* x                                           */
RUX_API float FUN_ONE(float x);    /* 1                                           */
RUX_API float FUN_SGN(float x);    /* sign; 0 for 0 and NaN                       */
RUX_API float FUN_CLIP0(float x);  /* x above 0, else 0                           */
RUX_API float FUN_STEP(float x);   /* 1 above 0, else 0                           */
RUX_API float FUN_HAT(float x);    /* 1 for |x| <= 1, else 0                      */
RUX_API float FUN_SIN(float x);
RUX_API float FUN_COS(float x);
RUX_API float FUN_SQR(float x);  /* x^2                                         */
RUX_API float FUN_SQRT(float x); /* NaN for negative x                          */
RUX_API float FUN_ABS(float x);

/* Vectors valid from v[low] to v[high] and matrices valid from
 * m[row_low][col_low] to m[row_high][col_high]; free them with the same
 * bounds. rux_vector, rux_dvector and rux_matrix are zeroed. NULL after a
 * report. */
RUX_API float *rux_vector(int low, int high);
RUX_API double *rux_dvector(int low, int high);
RUX_API int *rux_ivector(int low, int high);
RUX_API float **rux_matrix(int row_low, int row_high, int col_low, int col_high);
RUX_API double **rux_dmatrix(int row_low, int row_high, int col_low, int col_high);
RUX_API int **rux_imatrix(int row_low, int row_high, int col_low, int col_high);
/* Views sharing the elements: only the row array is new. */
RUX_API float **rux_submatrix(float **matrix, int old_row_low, int old_row_high, int old_col_low,
                              int old_col_high, int new_row_low, int new_col_low);
RUX_API float **rux_convert_matrix(float *array, int row_low, int row_high, int col_low,
                                   int col_high);
RUX_API void rux_free_vector(float *v, int low);
RUX_API void rux_free_dvector(double *v, int low);
RUX_API void rux_free_ivector(int *v, int low);
RUX_API void rux_free_matrix(float **m, int row_low, int row_high, int col_low);
RUX_API void rux_free_dmatrix(double **m, int row_low, int row_high, int col_low);
RUX_API void rux_free_imatrix(int **m, int row_low, int row_high, int col_low);
RUX_API void rux_free_submatrix(float **m, int row_low);
RUX_API void rux_free_convert_matrix(float **m, int row_low);

/* Waits without signals; zero, negative or NaN return at once. */
RUX_API int rux_sleep(float seconds);     /* the result of select                 */
RUX_API int rux_usleep(int microseconds); /* 0                                    */

/* ===================================================================== */
/* Growable texts and printf format analysis                             */
/* ===================================================================== */

/* A growable text of length L lives in a heap buffer of
 * 20 * (L / 20 + 1) bytes; every routine returns the (possibly moved)
 * buffer, which the caller frees with free(). A NULL text counts as empty.
 * RuxStrDup (with the string helpers) makes a new one. */
#define RUX_TEXT_STEP 20 /* growth step of growable texts            */

RUX_API char *RuxStrCpy(char *text, const char *source);
RUX_API char *RuxStrCpy1(char *text, const char *source, int n);
RUX_API char *RuxStrCat(char *text, const char *source);
RUX_API char *RuxStrCat1(char *text, const char *source, int n);
RUX_API char *RuxSprintf(char *text, const char *format, ...);
RUX_API char *RuxVSprintf(char *text, const char *format, va_list ap);
RUX_API int analyze_printf_fmt(int text_width, const char *format, char **copy, char **types,
                               char **letters, int *length, int *estimate, int have_arguments,
                               va_list arguments);

/* Small text transformations; the copies are new texts owned by the caller. */
RUX_API char *strdup_without_verts(const char *text);
RUX_API char *RemoveSpaces(const char *text);
RUX_API char *restore_newlines(char *text); /* in place */
RUX_API char *rux_explicit_newlines(const char *text);
RUX_API int rux_str_has_unquoted_special_chars(const char *text);
RUX_API char *rux_process_quoted_chars_of(char *text); /* in place */

/* ===================================================================== */
/* Units, fields and pins                                                */
/* ===================================================================== */

/* Field descriptors, filled by rux_init: in_k {k, 0}, out_k {k, 1}, X/Y/Z
 * the fields 0, 1, 2, CTL_in the last input field, EPS_in the one before. */
RUX_API extern fielddesc in_0, in_1, in_2, in_3, in_4, in_5, in_6, in_7, in_8, in_9;
RUX_API extern fielddesc out_0, out_1, out_2, out_3, out_4, out_5, out_6, out_7, out_8, out_9;
RUX_API extern fielddesc X_in, Y_in, Z_in, X_out, Y_out, Z_out;
RUX_API extern fielddesc in_[RUX_MAX_FIELDS];  /* element k is {k, 0}               */
RUX_API extern fielddesc out_[RUX_MAX_FIELDS]; /* element k is {k, 1}               */
RUX_API extern fielddesc CTL_in;               /* {-1, -2}                          */
RUX_API extern fielddesc EPS_in;               /* {-1, -3}                          */

RUX_API extern pin VPIN;           /* writer of pins bound to program variables */
RUX_API extern pin *RUX_DUMMY_PIN; /* spare pins with a one-float data cell     */
RUX_API extern pin *RUX_DUMMY_PIN1;
RUX_API extern int32_t RUX_UNITS_CREATED; /* running number of default unit names   */
RUX_API extern int32_t RUX_PINS_CREATED;  /* pins made by mk_p                      */
RUX_API extern int32_t RUX_TOTAL_PINS;    /* pins given data by alloc_f             */

/* Units */
RUX_API unitptr mk_u(int *in_dims, int *out_dims, unitptr host);
RUX_API void rm_u(unitptr u);
RUX_API int is_not_unit(unitptr p);
RUX_API int is_container_unit(unitptr u);
RUX_API void rux_indicate_export_of_methods(unitptr u);
RUX_API int eq_u(unitptr a, unitptr b);
RUX_API unitptr u_of_f(field *f);
RUX_API unitptr u_of_p(pin *p);
RUX_API int id_of_f(field *f);
RUX_API int legalfield(unitptr u, fielddesc d);
RUX_API int legalpin(unitptr u, fielddesc d, int j);
RUX_API int IsLegalX(unitptr u, int i, int j);
RUX_API int IsLegalY(unitptr u, int i, int j);
RUX_API int IsLegalCtl(unitptr u, int j);
RUX_API int IsLegalEps(unitptr u, int j);

/* The value-access macros: X(u,i,j) the value of pin j of input field i,
 * Y(u,i,j) of output field i, CTL_in(u,j) of the control field (the last
 * input field), EPS_in(u,j) of the field before it. Each is an lvalue of
 * float, checked by the routine above; a failed check is reported and
 * the access goes to a spare cell of its own. The descriptors CTL_in and
 * EPS_in stay usable: a function-like macro only expands before "(". */
static inline float *rux_value_cell_(unitptr u, int side, int i, int j) {
    static float spare;
    field *f;
    pin *p;
    const int legal = side == 0   ? IsLegalX(u, i, j)
                      : side == 1 ? IsLegalY(u, i, j)
                      : side == 2 ? IsLegalCtl(u, j)
                                  : IsLegalEps(u, j);
    if (!legal) return &spare;
    f = side == 1 ? u->out[i] : u->inp[side == 0 ? i : u->ninp - (side == 2 ? 1 : 2)];
    p = f->dim < 0 ? f->p[0] : f->p[j];
    if (p == NULL || p->adr == NULL) return &spare;
    return f->dim < 0 ? (float *)p->adr + j : (float *)p->adr;
}
#define X(u, i, j) (*rux_value_cell_((u), 0, (i), (j)))
#define Y(u, i, j) (*rux_value_cell_((u), 1, (i), (j)))
#define CTL_in(u, j) (*rux_value_cell_((u), 2, 0, (j)))
#define EPS_in(u, j) (*rux_value_cell_((u), 3, 0, (j)))
RUX_API void zero_X(unitptr u, int i);
RUX_API void zero_Y(unitptr u, int i);
RUX_API int add_pins_to_normal_field(int n, int at, int index, int direction, unitptr u);

/* Fields */
RUX_API field *mk_f(int n, int direction, unitptr u);
RUX_API field *mk_typed_f(unitptr u, int direction, int type);
RUX_API void rm_f(field *f);
RUX_API int rux_insert_field(unitptr u, int direction, int position, field *f);
RUX_API int rux_remove_field(unitptr u, int direction, int position); /* frees it */
/* n pins made for f go in at position at; the pin at index leaves (rm_p).
 * The caller sets the field's dimension. n, or 1, when done; 0 refused. */
RUX_API int rux_insert_pins(field *f, int at, pin **pins, int n);
RUX_API int rux_remove_pin(field *f, int index);
RUX_API int alloc_f(field *f);
RUX_API int dim_of(field *f);
RUX_API int is_packed(field *f);
RUX_API int npins_of(field *f);
RUX_API int is_out_f(field *f);
RUX_API int is_out_p(pin *p);
RUX_API int size_of_p(pin *p);
RUX_API int not_restrictable(field *f);
RUX_API int eq_f(field *a, field *b);
RUX_API int has_only_scalar_pins(field *f);
RUX_API int is_legal_sv(field *f, pin *p);
RUX_API int rux_is_connected_f(field *f);
RUX_API char *fmt_of_f(field *f);              /* new text, freed by the caller  */
RUX_API char *rux_borrowed_fmt_of_f(field *f); /* void pins by their borrowed type */

/* Pins */
RUX_API pin *mk_p(field *f);
RUX_API pin *mk_typed_p(field *f, int type, int count);
RUX_API pin *alloc_p(pin *p, int type, int count);
RUX_API int define_pin(int type, int count, field *f, int index);
RUX_API int resize_pin(int type, int count, field *f, int index);
RUX_API void rm_p(pin *p);
RUX_API int t_of_p(pin *p);
RUX_API int dim_of_p(pin *p);
RUX_API int rux_dim_of_p(pin *p);
RUX_API int bytesize_of_p(pin *p);
RUX_API int rux_size_of_p(pin *p);
RUX_API int rux_string_dim(int n);
RUX_API int rux_type_of_p(pin *p);
RUX_API int rux_is_scalar_float_pair(pin *p, pin *q);
RUX_API void *get_adr(pin *p);
RUX_API void set_adr(pin *p, void *adr);
RUX_API pin *w_of(pin *p);
RUX_API pin *headr_of(pin *p);
RUX_API pin *succr_of(pin *p);
RUX_API pin *rgrp_of(pin *p);
RUX_API int is_rdr(pin *p, pin *q);
RUX_API pin *source_of_p(pin *p);
RUX_API int source_is_free_input(pin *p);
RUX_API int rux_is_connected_inp_p(pin *p);
RUX_API int rux_is_connected_out_p(pin *p);
RUX_API int rux_is_connected_p(pin *p);
RUX_API field *f_of_p(pin *p);
RUX_API int id_of_p(pin *p);
RUX_API void rux_set_host_of_p(pin *p, field *f);
RUX_API int is_pin0(pin *p);
RUX_API void notify_typechange(void);
RUX_API int promote_scalar_p(pin *p);
RUX_API int restore_scalar_p(pin *p);

/* ===================================================================== */
/* Unit creation                                                         */
/* ===================================================================== */

RUX_API unitptr primitive_unit(int first, ...);
RUX_API unitptr void_unit(int first, ...);
RUX_API unitptr primitive_unit1(int *in_list, int *out_list, unitptr host);
RUX_API unitptr void_unit1(int *in_list, int *out_list, unitptr host);
RUX_API unitptr primitive_unit2(int n_in, ...);
RUX_API unitptr void_unit2(int n_in, ...);
RUX_API unitptr primitive_unit3(int n_in, const char **in_specs, int n_out, const char **out_specs,
                                unitptr host);
RUX_API unitptr void_unit3(int n_in, const char **in_specs, int n_out, const char **out_specs,
                           unitptr host);
RUX_API unitptr neutral_unit2(const char *routine, int n_in, const char **in_specs, int n_out,
                              const char **out_specs, unitptr host);
RUX_API int expand_field(field *f, const char *type_string, ...);
RUX_API void set_defaults(unitptr u);
RUX_API const char *TranslateToken(int token);
RUX_API int *pinfield(int n); /* {1, n} or {0, 0}; caller frees   */

/* ===================================================================== */
/* Queues, hosts and unit names                                          */
/* ===================================================================== */

RUX_API extern int32_t glRuxQueueChanges; /* grows with every queue insertion */

RUX_API int queue_unit(unitptr u, int n);
RUX_API void unqueue(unitptr u);
RUX_API unitptr rux_successor_of(unitptr u, int n);
RUX_API unitptr nth_successor_of(unitptr u, int n);
RUX_API int queue(unitptr u, int n); /* obsolete: use queue_unit         */
RUX_API void rux_disable_operands_of(unitptr u);
RUX_API void label(unitptr u, const char *text);
RUX_API void name_unit(unitptr u, const char *name);
RUX_API int rux_is_named_unit(unitptr u);
RUX_API int rux_is_name(const char *text);

/* Moving a unit to the end of another host's queue: the disconnecting
 * forms undo the joins of its pins first, and the unit gets ctrl
 * RUX_CTRL_BEFORE_RUN. Within its own host the unit only goes to the end.
 * 1, or -1 after a report when the unit or the host is not acceptable. */
RUX_API int change_host(unitptr u, unitptr host);      /* disconnects its pins */
RUX_API int rux_change_host(unitptr u, unitptr host);  /* the same             */
RUX_API int rux_change_host0(unitptr u, unitptr host); /* keeps its joins      */
RUX_API int change_host1(unitptr u, unitptr host, int disconnect);

/* ===================================================================== */
/* Execution core                                                        */
/* ===================================================================== */

RUX_API extern unitptr ROOT;       /* the visible top container                    */
RUX_API extern unitptr SECRETROOT; /* the hidden top container                     */

RUX_API void rux_init(void);
RUX_API void init_rux(void);
RUX_API void rux_fini(void);
RUX_API int remove_unit(unitptr u);

/* Do-nothing behaviours. Unit kinds are told apart by slot identity, so
 * each of these is a function of its own. */
RUX_API int rux_exec0(unitptr u);
RUX_API int rux_exec_void_unit(unitptr u); /* exec slot of void units             */
RUX_API int rux_exec_container(unitptr u); /* exec slot of containers proper      */
RUX_API int rux_adapt0(unitptr u);
RUX_API int rux_ctrl0(int mode, unitptr u);
RUX_API int rux_load00(FILE *fp, unitptr u); /* load and save slots of the roots    */
RUX_API int rux_save00(FILE *fp, unitptr u);
RUX_API int rux_remove0(unitptr u);         /* unname, free vqueue, unqueue, free  */
RUX_API int rux_load0(FILE *fp, unitptr u); /* default data section of a unit      */
RUX_API int rux_save0(FILE *fp, unitptr u);

/* The slots that set_defaults installs. */
#define EXEC_DEFAULT   rux_exec0
#define DELETE_DEFAULT rux_remove0
#define ADAPT_DEFAULT  rux_adapt0
#define CTRL_DEFAULT   rux_ctrl0
#define LOAD_DEFAULT   rux_load0
#define SAVE_DEFAULT   rux_save0
/* running units, exceptions, thread safety, hooks */

/* Flag bits that send exec and adapt through the slow gate: trace level,
 * skip exec, skip adapt, debugger entries, handler and disabled. */
#define RUX_GATE_MASK    0x6026Fu
#define RUX_EXC_TEXT_LEN 2000 /* exception text with its terminator        */

RUX_API int exec_unit(unitptr u);
RUX_API int adapt_unit(unitptr u);
RUX_API int ctrl_unit(int mode, unitptr u);
RUX_API int init_unit(unitptr u); /* ctrl_unit(INIT, u)             */
RUX_API int clr_unit(unitptr u);  /* ctrl_unit(W_CLEAR, u)          */
RUX_API unitptr skip_exec_of(unitptr u);
RUX_API unitptr skip_adapt_of(unitptr u);
RUX_API void rux_do_all_input_type_conversions(unitptr u);
RUX_API void rux_do_all_output_type_conversions(unitptr u);

/* Exceptions: a type of ":"-separated words, a text, the failing unit. */
typedef void (*RuxThrowHook)(const char *type, const char *text);
/* Per thread: a throw on the installing thread goes to the hook instead of
 * the exception state; other threads are never diverted. NULL at start. */
RUX_API extern __thread RuxThrowHook rux_throw_hook;

RUX_API int rux_throw(const char *type, const char *format, ...);
RUX_API void rux_clear_exception(void);
RUX_API const char *rux_errtype(void); /* NULL before the first throw    */
RUX_API const char *rux_errtext(void);
RUX_API char *rux_errtype_r(void); /* caller frees; NULL: no type    */
RUX_API char *rux_errtext_r(void); /* caller frees                   */
RUX_API const char *rux_errmatch(const char *pattern);
RUX_API int rux_errmatch2(const char *pattern, const char *type);
RUX_API void rux_set_errunit(unitptr u); /* kept when one is recorded      */
RUX_API unitptr rux_errunit(void);
RUX_API void rux_errtrace(FILE *stream);
RUX_API void rux_mark_as_exception_handler(unitptr u);
RUX_API int rux_is_exception_handler(unitptr u);

/* Threads. */
typedef int (*RuxUnitPredicate)(unitptr u);
RUX_API void rux_register_thread_box_indicators(RuxUnitPredicate is_thread_box,
                                                RuxUnitPredicate is_active_thread_box);
RUX_API int rux_is_thread_box(unitptr u);
RUX_API int rux_is_active_thread_box(unitptr u);
RUX_API int rux_is_main_thread(void);
RUX_API int rux_infer_thread_safety_for(unitptr u);
RUX_API void pthread_wait(long microseconds); /* a sleep that can be cancelled  */

/* Hooks and switches. */
typedef int (*RuxExitRoutine)(int code);
typedef void (*RuxFiniFunction)(void);
RUX_API extern RuxExitRoutine rux_exit_routine; /* asked by dialog wait loops     */
RUX_API extern int giRuxExitFlag;               /* 1: the user asked to end       */
RUX_API extern void (*rux_XFlush)(void);        /* flushes the X connection       */
RUX_API void set_rux_exit_routine(RuxExitRoutine routine);
RUX_API void rux_abort_execution(void);
RUX_API int rux_plugin_mode(void);
RUX_API void rux_set_plugin_mode(int value);
RUX_API void rux_register_fini_function(RuxFiniFunction function);
RUX_API void rux_unregister_fini_function(RuxFiniFunction function);

/* Hook variables the editor fills at start-up; NULL at load. The library
 * itself calls only rux_usrbreak (nonzero: the user asked to break). */
RUX_API extern int (*rux_usrbreak)(void);
RUX_API extern char *(*SRCLINE)(const char *format, ...);
RUX_API extern char *(*pcTVAL)(unitptr window, int i);
RUX_API extern FILE *(*VyrOpenFile)(const char *name, char **found, const char *mode);
/* writes "RUX:name x y width [height]" into buffer, at most
 * RUX_PLACEMENT_MAX bytes with the terminator */
#define RUX_PLACEMENT_MAX 256
RUX_API extern char *(*vyr_window_placement)(char *buffer, const char *title, int x, int y,
                                             int width, int height);

/* graphics lock */
RUX_API void rux_get_graphics(void);     /* take it; nests for its owner          */
RUX_API int rux_get_graphics_within(long microseconds); /* 1 taken, 0 timed out */
RUX_API void rux_release_graphics(void); /* one release per get                   */
RUX_API void rux_reset_graphics(void);   /* drop it whoever holds it              */

/* ===================================================================== */
/* Unit variable queue                                                   */
/* ===================================================================== */

RUX_API void *v_put(unitptr u, int size, const void *data);
RUX_API void *vp_get(unitptr u);
RUX_API void *v_rotate(unitptr u, int size, const void *data);
RUX_API void erasevars(unitptr u);
RUX_API void rux_print_vqueue(unitptr u);

/* ===================================================================== */
/* File names, search paths, compressed files, dynamic loading           */
/* ===================================================================== */

#define RUX_FILENAME_MAX   200  /* expanded file name: 199 characters + NUL */
#define RUX_SEARCHPATH_MAX 500  /* directory, "/", name and suffix: 499     */
#define RUX_SOPATH_MAX     1000 /* shared-object path: 999 characters + NUL */

/* Replaces HOME for a leading "~" of file names when set (NULL). */
RUX_API extern char *gpcRuxAlternateHomePath;

/* Substitutions applied to every file name, in the order of definition. */
RUX_API char *rux_define_filename_substitution(const char *old_text, const char *new_text);
RUX_API char *rux_exists_filename_substitution(const char *old_text);
RUX_API char *rux_filename_substitutions(const char *name);
/* Writes in with "$var" replaced by the variable's value into out, which
 * holds size bytes; NULL (out untouched) when the result does not fit. */
RUX_API char *substEnv(char *out, size_t size, const char *var, const char *in);
/* buffer NULL: the result is a new string; else buffer must hold
 * RUX_FILENAME_MAX bytes. NULL when the expansion is longer than that. */
RUX_API char *rux_expand_file_name(char *buffer, const char *name);
/* Joins the components up to a NULL into out, which holds size bytes;
 * NULL when the path does not fit. */
RUX_API char *rux_dircat(char *out, size_t size, ...);
RUX_API int rux_paths_are_equal(const char *a, const char *b);
RUX_API char *rux_set_homepath(const char *path);
RUX_API void rux_set_additional_path(const char *list);
RUX_API const char *rux_additional_path(void);

/* Versioned names: base "." major "." minor suffix [".gz"]. */
RUX_API int rux_suffix_and_version(const char *name, const char *suffix, int *base_length,
                                   int *major, int *minor);
RUX_API int rux_sscanf_version(const char *name, int *major, int *minor);
RUX_API int strreq(const char *text, const char *end);
RUX_API char *rux_find_file_version(const char *directory, const char *base, const char *suffixes,
                                    char **version);

/* Opening files along RUXPATH; *pipe_flag: the stream is a gzip pipe. */
RUX_API FILE *rux_fopen(const char *name, const char *mode);
RUX_API int rux_fclose(FILE *stream);
RUX_API FILE *rux_fopen1(const char *name, const char *mode, int *pipe_flag);
RUX_API int rux_fclose1(FILE *stream, int pipe_flag);

/* Shared objects along RUX_LD_LIBRARY_PATH, else LD_LIBRARY_PATH. */
RUX_API void *rux_dlopen(const char *name, int flags);
RUX_API const char *rux_dlopen_path(void);
RUX_API int rux_dlcall(const char *text);

/* ===================================================================== */
/* Command-line scanning, option fields, expression strings              */
/* ===================================================================== */

#define RUX_ASCANF_WORDLEN 80 /* "%s" values of ascanf: 79 characters and  */
                              /* a terminator, the editor's option texts   */

/* Scans argv[1..argc-1] for the option spec describes and converts its
 * value into result; ascanf(argc, argv, NULL, NULL) reports and clears the
 * arguments no spec took. "%s" values are cut to RUX_ASCANF_WORDLEN - 1
 * characters; rux_ascanf_n bounds them by the caller's result_size. */
RUX_API int ascanf(int argc, char *const *argv, const char *spec, void *result);
RUX_API int rux_ascanf_n(int argc, char *const *argv, const char *spec, void *result,
                         size_t result_size);
/* Option fields %a:b:c:dX: the position of the letter, of the "%" when the
 * field is not one of letters, NULL when no "%" is left. */
RUX_API char *parsefield(const char *text, const char *letters, int *count, float *a, float *b,
                         float *c, float *d);
RUX_API char *rux_options(const char *text, const char *letters, int *count, float *a, float *b,
                          float *c, float *d);
RUX_API int rux_sscanf4(const char *text, float *a, float *b, float *c, float *d,
                        const char *separators);
RUX_API float rux_expr_to_double(const char *text, char **end, const char *separators);
RUX_API int rux_eval_expr(const char *text, float *result);
RUX_API char *rux_extract_name(const char *text); /* new string, caller frees  */

/* ===================================================================== */
/* Wildcards, tokens and small text parsers                              */
/* ===================================================================== */

RUX_API int rux_strmatch(const char *text, const char *pattern);
RUX_API int rux_strmatch1(const char *text, const char *pattern);
RUX_API int rux_trailing_len(void);
/* *tokens: a new array of new strings (count of them), caller frees. */
RUX_API int rux_tokenize_str(const char *text, const char *separators, const char *kept,
                             char ***tokens);
RUX_API char *ParseRuxIOStr(const char *text, int *input_count, char ***inputs, int *output_count,
                            char ***outputs);
RUX_API int isBlankField(const char *text);
RUX_API int isIntNum(const char *text);
RUX_API int isFloatNum(const char *text);
RUX_API int getRectCoord(int *width, int *height, int *x, int *y, const char *text);
RUX_API int getRange(float *low, float *high, const char *text, const char *letters);

/* ===================================================================== */
/* Expression compiler and interpreter                                   */
/* ===================================================================== */

#define RUX_EXPR_MAX_INSTRUC 1000 /* instructions of one compiled expression */
#define RUX_EXPR_STACK       1000 /* floats of the default evaluation stack  */
#define RUX_EXPR_NVARS       10   /* the variables x0 .. x9                  */

/* Instruction kinds; a and b are the value below the top and the top. */
#define RUX_INS_OR    1  /* 1.0 when any of n values is nonzero; n - 1    */
#define RUX_INS_AND   2  /* 1.0 when all n values are nonzero; n - 1      */
#define RUX_INS_NOT   3  /* 1.0 when the value is 0.0, else 0.0; 0        */
#define RUX_INS_NEG   4  /* negation; 0                                   */
#define RUX_INS_ADD   5  /* sum of n values; n - 1                        */
#define RUX_INS_MUL   6  /* product of n values; n - 1                    */
#define RUX_INS_RECIP 7  /* reciprocal; 0                                 */
#define RUX_INS_EQ    8  /* a == b; 1                                     */
#define RUX_INS_LE    9  /* a <= b; 1                                     */
#define RUX_INS_GE    10 /* a >= b; 1                                     */
#define RUX_INS_LT    11 /* a < b; 1                                      */
#define RUX_INS_GT    12 /* a > b; 1                                      */
#define RUX_INS_NE    13 /* a != b; 1                                     */
#define RUX_INS_REM   14 /* a1 % (a2 % (... % an)) on integers; n - 1     */
#define RUX_INS_CONST 20 /* push the operand                              */
#define RUX_INS_VAR   21 /* push variable number operand (0..9)           */
#define RUX_INS_END   99 /* the value left is the result; -1              */

/* One instruction of compiled expression code. */
typedef struct rux_instruc {
    int32_t kind;  /* RUX_INS_*                                          */
    float operand; /* n - 1, the constant or the variable index          */
} rux_instruc;

RUX_API extern int iTrace;                      /* 1: parser steps, 2: emitted code  */
RUX_API extern const char *gapcBoolTokenSet[];  /* tokens of boolean expressions   */
RUX_API extern const char *gapcArithTokenSet[]; /* tokens of arithmetic ones       */

/* Compiled code is a new array ending in RUX_INS_END; the caller frees it. */
RUX_API rux_instruc *rux_compile_bool(const char *text);
RUX_API rux_instruc *rux_compile_arith(const char *text);
RUX_API rux_instruc *rux_end_compile(void);
RUX_API const char *rux_get_parsed(void);
RUX_API const char *rux_get_unparsed(void);
RUX_API void rux_set_parse_errinfo(const char *format, ...);
RUX_API const char *rux_get_parse_errinfo(void);
RUX_API int rux_numvar_of_code(const rux_instruc *code);
RUX_API float *rux_create_stack_for(const rux_instruc *code); /* caller frees */
RUX_API float rux_interprete(const rux_instruc *code, float **variables, float *stack);

/* The tokenizer: one text at a time, tokens of the installed set. */
RUX_API const char **rux_tokenset(const char **set);
RUX_API int rux_init_token(const char *text);
RUX_API int rux_next_token(void);
RUX_API int rux_next_token_1(void);
RUX_API const char *rux_get_token(void);
RUX_API int rux_is_token(const char *t);
RUX_API int rux_which_token(const char *t, ...);
RUX_API void rux_unget_token(void);

/* ===================================================================== */
/* Joins between fields                                                  */
/* ===================================================================== */

/* Relations in which two fields may be joined; the writer comes first. */
#define RUX_JOIN_SIBLINGS       0 /* output of a unit to a sibling's input  */
#define RUX_JOIN_INTO_SUBUNIT   1 /* container input to a subunit input     */
#define RUX_JOIN_OUT_OF_SUBUNIT 2 /* subunit output to a container output   */

/* Tells whether a unit is a reference whose target is not known yet: the
 * unit itself when it is, else NULL. Installed by the reference machinery;
 * NULL while every unit counts as resolved. */
typedef unitptr (*RuxUnresolvedReferenceFn)(unitptr u);
RUX_API extern RuxUnresolvedReferenceFn rux_unresolved_reference_hook;

/* Field joins, the writer side found from directions and hosts. join and
 * joinfields are queued (result 1) while joins are deferred or either unit
 * is an unresolved reference; the forced forms join at once. 1 on success,
 * -1 on failure (0 for an illegal field order of joinfields); a multi-pin
 * join that fails keeps the pairs joined before the failure. */
RUX_API int join(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2);
RUX_API int joinfields(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2);
RUX_API int forced_join(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2);
RUX_API int forced_joinfields(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2);
/* Performs the queued joins in request order with the hosts the units had
 * when each was requested; the result of the last one, 0 when none. */
RUX_API int rux_immediate_join(void);

/* 1 when f1 writes, 2 when f2 writes, 0 (after a report under routine)
 * when the two fields are in none of the three relations. */
RUX_API int diagnose_field_order(const char *routine, unitptr u1, unitptr u2, field *f1, field *f2);
/* n pin pairs from writer pin w0 and reader pin r0 on, by relation. */
RUX_API int join_pin_sets(const char *routine, field *writer, field *reader, int w0, int r0, int n);
RUX_API int join_pairwise(const char *routine, int relation, field *writer, field *reader, int w0,
                          int r0, int n);

/* Binding pins to float variables of the calling program. joinarrbystr
 * binds pin i to values[j] where letters[i] is names[j] ("#" skips a pin);
 * the count bound, or -1 minus that count after a failure. */
RUX_API int joinvar(unitptr u, fielddesc d, int pin_index, float *variable);
RUX_API int joinarrbystr(unitptr u, fielddesc d, const char *letters, float *values,
                         const char *names);
RUX_API int E_joinarrbystr(int line, const char *file, unitptr u, fielddesc d, const char *letters,
                           float *values, const char *names);

/* Growth of open scalar fields and of vectors without elements. */
RUX_API int rux_is_expandable_scalar_field(field *f);
RUX_API int rux_is_expandable_scalar_tail_of_field(field *f, int from);
RUX_API int rux_expand_scalar_field(field *f, int n); /* 1: at least n pins now  */
RUX_API int rux_is_expandable_vector_p(pin *p);
RUX_API int rux_expand_vector_p(pin *p, int n); /* 1: n elements now       */
RUX_API int rux_is_vector_p(pin *p);

/* ===================================================================== */
/* Unit data files                                                       */
/* ===================================================================== */

/* A section runs from "!BeginOfUnit: name#[n] {" to
 * "#EndOfUnit:name#[n]}DoNotEdit!#" (without "#[n]" when the name holds a
 * "#"); a container's section holds those of its subunits. Results: 0 or
 * more success; load: -1 end of file or a failed slot, -2 the section
 * belongs to another unit. */
#define RUX_SECTION_NAME_MAX 199 /* characters of a section name          */

RUX_API extern int giRuxNamesUsed; /* section numbers taken (from 0)         */

RUX_API int save_unit(FILE *fp, unitptr u);
RUX_API int load_unit(FILE *fp, unitptr u);
RUX_API int load_container(FILE *fp, unitptr u); /* own data only        */
RUX_API int rux_skip_data_section(FILE *fp, unitptr u);
/* The lines up to the end mark of the section as a new growable text;
 * NULL when there were none or at end of file. */
RUX_API char *rux_read_until_endmark(FILE *fp, const char *name);
RUX_API const char *rux_actual_load_section(void); /* the pending section  */
/* The data of a whole circuit from the file name (compressed too): the
 * section of top as its program saves it, or the editor's data (after the
 * data mark of a data file or of the circuit's own file) read into top's
 * units in queue order. 0, or -1 when the file or a unit's data failed. */
RUX_API int rux_load_circuit_data(const char *name, unitptr top);
/* Writes the data of top's units as the editor writes a circuit's separate
 * data file: the data mark, one section per unit in queue order and the
 * end-of-file mark. 0, or -1 when a unit's data or the stream failed. */
RUX_API int rux_save_circuit_data(FILE *fp, unitptr top);

/* Default contents: format line, field formats, scalar and text input
 * values. ivwrite gives 1 (-1 for a bad unit or float format); ivread 1,
 * 0 when nothing had to be read, -1 on failure. */
RUX_API int ivwrite(FILE *fp, const char *float_format, unitptr u);
RUX_API int ivread(FILE *fp, const char *float_format, unitptr u);
RUX_API int rux_read_datafile(FILE *fp, unitptr u);  /* current layout       */
RUX_API int rux_read_datafile0(FILE *fp, unitptr u); /* first layout         */

/* The vqueue entry at the cursor as "name[count]: values"; the format's
 * letters choose float, int or long values. 1; -3 the format names no
 * value kind; fvget -1 end of file, -2 no name word. */
RUX_API int fvput(FILE *fp, const char *format, const char *name, unitptr u);
RUX_API int fvget(FILE *fp, const char *format, unitptr u);

/* Comments: white space and lines whose first non-blank character is c. */
RUX_API int skip_comments(FILE *fp, int c);               /* lines skipped        */
RUX_API char *str_skip_comments(const char *text, int c); /* position after them  */
RUX_API int iCopyComments(FILE *out, char *buffer, int size, FILE *in, int c);

/* Field format words ("s3t20", "f10", "<F>", old dimension numbers). */
RUX_API int has_scalar_or_string_pin(const char *format);
RUX_API int t_of_p_from_fmt(int j, const char *format); /* 0: fewer pins        */
RUX_API int is_compatible_fmt(field *f, const char *format);

/* ===================================================================== */
/* Window-position records                                               */
/* ===================================================================== */

/* Records are freed with free(). Text form: "\nNoPosInfo\n", or
 * "\nStatus: Open|Closed count " with the stored entries "%c%d %d %d " and
 * the current one "%c%d %ld %ld\n" (width class letter, font, x, y). */
RUX_API posinfo *rux_make_posinfo(void); /* {1, 0}   */
RUX_API posinfo *rux_copy_posinfo(const posinfo *record);
RUX_API int rux_write_posinfo(FILE *fp, long x, long y, long width, long height, int open,
                              const posinfo *record); /* 0      */
/* NULL for "NoPosInfo" (x and y untouched); else a new record. */
RUX_API posinfo *rux_read_posinfo(FILE *fp, long *x, long *y, long *width, long *height, int *open);

/* ===================================================================== */
/* Pin connections and type conversions                                  */
/* ===================================================================== */

/* Conversion routines: n elements from src into dst. Float to int and to
 * byte truncate toward zero (NaN gives 0, values beyond the int range
 * saturate); bytes keep the low 8 bits. For the "s" sources src is the
 * first pin of a scalar field (a pin *): the floats of its pins in order,
 * at most n of them. */
RUX_API void Conv_c_to_c(int n, void *src, void *dst);
RUX_API void Conv_i_to_i(int n, void *src, void *dst);
RUX_API void Conv_f_to_f(int n, void *src, void *dst);
RUX_API void Conv_f_to_s(int n, void *src, void *dst);
RUX_API void Conv_c_to_f(int n, void *src, void *dst);
RUX_API void Conv_c_to_s(int n, void *src, void *dst);
RUX_API void Conv_c_to_i(int n, void *src, void *dst);
RUX_API void Conv_i_to_f(int n, void *src, void *dst);
RUX_API void Conv_i_to_s(int n, void *src, void *dst);
RUX_API void Conv_f_to_i(int n, void *src, void *dst);
RUX_API void Conv_f_to_c(int n, void *src, void *dst);
RUX_API void Conv_i_to_c(int n, void *src, void *dst);
RUX_API void Conv_s_to_f(int n, void *src, void *dst);
RUX_API void Conv_s_to_i(int n, void *src, void *dst);
RUX_API void Conv_s_to_c(int n, void *src, void *dst);
/* The routine for target and source types "c", "i", "f", "s"; NULL after a
 * report for any other pair (and for "s" from "s"). */
RUX_API RuxConvFn ConversionRoutinePtr(int target, int source);

/* Converted buffers of a writer, one per reader type ("s" readers use the
 * float buffer). The buffers are made by the library, with their size in
 * front: never free or replace them outside these calls. */
RUX_API int install_type(pin *p, int type);    /* 1: served, else 0        */
RUX_API void uninstall_type(pin *p, int type); /* unless a reader needs it */
RUX_API int conversion_not_needed(pin *p, int type);
RUX_API void do_type_conversions(pin *p, const char *types); /* NULL or "*": all */
RUX_API void install_type_and_do_type_conversions(pin *writer, pin *reader);
RUX_API void rux_disable_type_conversions(void);
RUX_API void rux_enable_type_conversions(void);
RUX_API int set_up_conversions(pin *writer, pin *reader);
RUX_API int uses_conversion(pin *p);
RUX_API int uses_input_conversion(unitptr u);
RUX_API int uses_output_conversion(unitptr u);
RUX_API void remove_conversions(pin *p); /* only once no reader reads */
RUX_API void *get_adr_for_ctype(int k, pin *p, int type);
RUX_API void *get_adr_for_type(int k, pin *p, pin *reader);
RUX_API int change_t_of_p(pin *p, int type);
RUX_API int copy_values_of_p(pin *source, pin *target);
RUX_API int copy_values_of_f(field *source, field *target);
RUX_API int copy_vector_pin_to_scalar_field(pin *p, field *f);
RUX_API void pp_to_ff_for_vs_pair(pin *writer, pin *reader);
RUX_API int unjoin_vs_pair(pin *writer, pin *reader);
RUX_API void check(void); /* does nothing             */

/* Connections: a reader reads its writer's data, or the writer's buffer
 * for the reader's type. The joins return 1, or 0 when refused. */
RUX_API int join_pq(pin *reader, pin *writer);
RUX_API int join_pq_0(pin *reader, pin *writer);
RUX_API int join_pq_1(pin *reader, pin *writer);
RUX_API int unjoin_pq(pin *reader, pin *writer);
RUX_API int join_pv(pin *p, void *adr);
RUX_API void update_rdrs(pin *p, void *adr, int count, const char *types);
RUX_API void update_scalar_rdr_q_of_vector_p(pin *reader, pin *vector);
RUX_API void del_from_rgrp(pin *p);
RUX_API int compatible_pp(pin *a, pin *b); /* a the writer, b the reader */
RUX_API int rux_compatible_ff(field *a, field *b);
RUX_API int rux_compatible_ff_0(field *a, field *b);

/* ===================================================================== */
/* Text pins                                                             */
/* ===================================================================== */

/* A text pin's element count is its capacity: a text of length L needs
 * 20 * (L / 20 + 1) characters. The buffer of a connected pin belongs to
 * the writer at the end of its writer chain; every routine that moves the
 * buffer or changes the capacity records it there and passes it to all the
 * text readers. Each returns the pin's buffer, or NULL after a report (the
 * old text is then kept). */
RUX_API char *RuxPinStrCpy(pin *p, const char *text);
RUX_API char *RuxPinStrCpy1(pin *p, const char *text, int n);
RUX_API char *RuxPinStrCat(pin *p, const char *text);
RUX_API char *RuxPinStrCat1(pin *p, const char *text, int n);
/* Pin j of input (Inp) or output (Out) field i of a unit. */
RUX_API char *RuxInpStrCpy(unitptr u, int i, int j, const char *text);
RUX_API char *RuxInpStrCpy1(unitptr u, int i, int j, const char *text, int n);
RUX_API char *RuxInpStrCat(unitptr u, int i, int j, const char *text);
RUX_API char *RuxInpStrCat1(unitptr u, int i, int j, const char *text, int n);
RUX_API char *RuxOutStrCpy(unitptr u, int i, int j, const char *text);
RUX_API char *RuxOutStrCpy1(unitptr u, int i, int j, const char *text, int n);
RUX_API char *RuxOutStrCat(unitptr u, int i, int j, const char *text);
RUX_API char *RuxOutStrCat1(unitptr u, int i, int j, const char *text, int n);
/* Makes the buffer hold a text of length characters (the text is kept). */
RUX_API char *RuxPinStrRealloc(pin *p, int length);
/* Gives the pin buffer (a malloc'ed block of at least capacity + 1 bytes,
 * owned by the pin from now on) as its data, freeing the old buffer. */
RUX_API char *RuxPinStrReassign(pin *p, int capacity, char *buffer);
/* Formats into output text pin j of field i; NULL for a malformed format. */
RUX_API char *RuxOutPrintf(unitptr u, int i, int j, const char *format, ...);
RUX_API char *RuxOutVPrintf(unitptr u, int i, int j, const char *format, va_list ap);

/* ===================================================================== */
/* Control pins, scalar-vector copies, reflect units                     */
/* ===================================================================== */

/* Control pins: input field field (negative: counted from the end, -1 the
 * last) becomes the control field and the current data address of its pin
 * becomes the unit's control value. 1, or 0 after a warning. */
RUX_API int rux_def_ctlpin(unitptr u, int field, int pin_index);
RUX_API int rux_init_ctlpin(unitptr u, int field, int pin_index); /* value 1.0 too */

/* n values between pins first .. first + n - 1 of a field of scalar pins
 * and an array ("inp": input field, "out": output field); ints and bytes
 * are truncated toward zero, bytes keep the low 8 bits. A unit, field or
 * range that does not fit is reported and nothing is copied. */
RUX_API void rux_scalar_inp_to_float_vec(unitptr u, int field, int first, int n, float *v);
RUX_API void rux_scalar_out_to_float_vec(unitptr u, int field, int first, int n, float *v);
RUX_API void rux_scalar_inp_to_int_vec(unitptr u, int field, int first, int n, int *v);
RUX_API void rux_scalar_out_to_int_vec(unitptr u, int field, int first, int n, int *v);
RUX_API void rux_scalar_inp_to_byte_vec(unitptr u, int field, int first, int n, unsigned char *v);
RUX_API void rux_scalar_out_to_byte_vec(unitptr u, int field, int first, int n, unsigned char *v);
RUX_API void rux_float_vec_to_scalar_inp(int n, const float *v, unitptr u, int field, int first);
RUX_API void rux_float_vec_to_scalar_out(int n, const float *v, unitptr u, int field, int first);
RUX_API void rux_int_vec_to_scalar_inp(int n, const int *v, unitptr u, int field, int first);
RUX_API void rux_int_vec_to_scalar_out(int n, const int *v, unitptr u, int field, int first);
RUX_API void rux_byte_vec_to_scalar_inp(int n, const unsigned char *v, unitptr u, int field,
                                        int first);
RUX_API void rux_byte_vec_to_scalar_out(int n, const unsigned char *v, unitptr u, int field,
                                        int first);
/* All pins of the field. */
RUX_API void rux_scalar_inp_to_vec(unitptr u, int field, float *v);
RUX_API void rux_scalar_out_to_vec(unitptr u, int field, float *v);
RUX_API void rux_vec_to_scalar_inp(const float *v, unitptr u, int field);
RUX_API void rux_vec_to_scalar_out(const float *v, unitptr u, int field);

/* Reflect units combine input field 0 into input field 1 (which shares its
 * writer's data) on exec ("e" in options) and adapt ("a"): "=" copy, "+"
 * add, "*" multiply, "m" minimum, "M" maximum, "v" running mean, while
 * the control (field 2) is not 0. reflect: n > 0 scalar pins, n < 0 a
 * float vector of -n; reflect8 byte and reflect16 int vectors of n. */
RUX_API unitptr reflect(int n, const char *options, unitptr host);
RUX_API unitptr reflect8(int n, const char *options, unitptr host);
RUX_API unitptr reflect16(int n, const char *options, unitptr host);

/* ===================================================================== */
/* Restrictions and regions of interest                                  */
/* ===================================================================== */

/* A packed field can be an image of a given width; its region of interest
 * (x, y of the lower-left corner, width, height) propagates to the
 * producers as the smallest rectangle covering what all their readers need,
 * and to the readers unchanged. Results: 1, or -1 after a report. */
RUX_API int set_field_rectangular(int width, int height, fielddesc d, unitptr u);
RUX_API int rux_init_roi(int width, int height, field *f);
RUX_API int set_restriction(int xll, int yll, int dx, int dy, fielddesc d, unitptr u);
RUX_API int rux_set_roi(int xll, int yll, int dx, int dy, field *f);
RUX_API int get_restriction(int *xll, int *yll, int *dx, int *dy, fielddesc d, unitptr u);
/* Also the image width and height; 0 for an image of width 0. */
RUX_API int rux_get_roi(int *xll, int *yll, int *dx, int *dy, int *width, int *height, field *f);
RUX_API void set_restriction_priority(void);

/* ===================================================================== */
/* Interactive unit debugger                                             */
/* ===================================================================== */

#define RUX_DBX_MAX_ENTRIES 100 /* break and watch points of the process    */
#define RUX_DBX_CMD_LEN     30  /* an entry's command: 29 characters and    */
                                /* a terminator                             */
#define RUX_DBX_WORD_LEN    80  /* a word at the prompt: 79 characters and  */
                                /* a terminator                             */

/* The prompt "\nruxdbx>" on standard output, commands read from standard
 * input with u as the current unit, until a command leaves it or the input
 * ends. Returns 1 (0 after a report for an invalid unit). */
RUX_API int ruxdbx(unitptr u);
/* Runs u, its entries and its whole queue under the debugger; exec hands
 * units with entries here and returns its result, 0. */
RUX_API int ruxdbx_method(unitptr u, int method, void *arg);
/* Adds a break (kind 'b' entering, 'B' leaving) or watch ('w', 'W') point
 * on u that runs command (cut to 29 characters) when it fires. Returns the
 * new entry count, 0 when the table is full or the kind illegal. */
RUX_API int mk_ruxdbx_entry(unitptr u, int kind, const char *command);
RUX_API int del_ruxdbx_entry(int i);         /* 1, or 0 for a bad index        */
RUX_API int do_ruxdbx_cmd(const char *text); /* 0: the prompt is to be left    */

/* ===================================================================== */
/* Type registry and the cast unit                                       */
/* ===================================================================== */

/* The functions of a named type of void and special pins. */
typedef int (*RuxTypeCheckFn)(void *a, void *b);      /* may data join; <0: */
                                                      /* copy reader's data */
typedef void *(*RuxTypeCopyFn)(void *old, void *src); /* (NULL, NULL): new  */
typedef void (*RuxTypeFreeFn)(void *data);
typedef char *(*RuxTypeDescribeFn)(void *data); /* text of a value     */

/* Defining, redefining and deleting (three NULL functions) a type; 1 when
 * done or unchanged, 0 when refused. A deleted type keeps its entry and its
 * name (pins compare names by address); defining it again reuses both. */
RUX_API int rux_typedef(const char *name, RuxTypeCheckFn check, RuxTypeCopyFn copy,
                        RuxTypeFreeFn free_fn);
RUX_API int rux_type_redef(const char *name, RuxTypeCheckFn check, RuxTypeCopyFn copy,
                           RuxTypeFreeFn free_fn);
RUX_API typedescr *rux_typedescr_of(const char *name);
RUX_API char *rux_shared_typename_for(const char *name); /* the registry's copy */
RUX_API int rux_functions_of_type(const char *name, RuxTypeCheckFn *check, RuxTypeCopyFn *copy,
                                  RuxTypeFreeFn *free_fn);
RUX_API int rux_typedef_description(const char *name, RuxTypeDescribeFn describe);
RUX_API int rux_typedef_basetype(const char *derived, const char *base);

/* Types of void and special pins. */
RUX_API int rux_typedef_for_p(pin *p, const char *name);
RUX_API typedescr *rux_borrowed_type_of(pin *p);
RUX_API char *rux_typename_of(pin *p); /* "" for untyped void      */
RUX_API int rux_is_typeless_void(pin *p);
RUX_API int rux_compatible_borrowed_types(typedescr *t1, typedescr *t2, pin *p1, pin *p2);
RUX_API int rux_compatible_void_pp(pin *a, pin *b);
RUX_API int rux_typedef_for_join(pin *writer, pin *reader);
RUX_API int rux_typedef_for_unjoin(pin *writer, pin *reader);
RUX_API void rux_free_pindata(pin *p);
RUX_API void *rux_copy_void_p(pin *to, pin *from);
RUX_API const char *rux_description_of_typed_pin(pin *p);

/* A unit that passes data of a base type on as a type derived from it. */
RUX_API unitptr cast_unit(const char *source_type, const char *target_type, unitptr host);
RUX_API int remove_cast_unit(unitptr u);

/* ===================================================================== */
/* Dynamic arrays                                                        */
/* ===================================================================== */

/* Special pins of the types "F" (floats), "I" (ints) and "C" (bytes) carry
 * a dynarray_t that all their readers share. */
RUX_API void rux_init_dynarray_t(void);
RUX_API void *rux_copy_dynarray_t(void *to, void *from);
RUX_API void rux_free_dynarray_t(void *array);
RUX_API char *describe_dynarray_p(int type, dynarray_t *array); /* static text   */
RUX_API char *describe_dynfloat_p(void *array);
RUX_API char *describe_dynint_p(void *array);
RUX_API char *describe_dynbyte_p(void *array);

/* "f", "i", "c": is the pin such an array; 0, "*", "?": any of them. The
 * result is the element type character, or 0. */
RUX_API int rux_is_dynarray_p(pin *p, int type);
RUX_API int rux_set_dynarray_p(pin *p, pin *source);
RUX_API int rux_set_dynarray_p_from_scalar(pin *p, pin *source);
/* The save area holds dimension count, first dimension, byte size and the
 * data address, each in a slot wide enough for a pointer. */
RUX_API int rux_map_dynarray_p(pin *p, int n, void *data, intptr_t saved[4]);
RUX_API int rux_unmap_dynarray_p(pin *p, intptr_t saved[4]);
RUX_API void *rux_resize_dynarray_p(pin *p, int n);             /* new data; NULL: none, or */
                                                                /* refused (a report)      */
RUX_API int rux_reassign_dynarray_p(pin *p, int n, void *data); /* takes data */
RUX_API void *rux_reshape_dynarray_p(pin *p, int ndims, const int *dims);
RUX_API int rux_dim_of_dynarray_p(pin *p);
RUX_API int rux_dim_of_dyn_inp(unitptr u, int field_index, int pin_index);
RUX_API int rux_dim_of_dyn_out(unitptr u, int field_index, int pin_index);
RUX_API void *rux_resize(unitptr u, int field_index, int pin_index, int n);
RUX_API int rux_reassign(unitptr u, int field_index, int pin_index, int n, void *data);
RUX_API void *rux_reshape(unitptr u, int field_index, int pin_index, int ndims, const int *dims);
RUX_API void update_dynarray_rdrs(pin *p);

/* ===================================================================== */
/* Replacing and swapping units                                          */
/* ===================================================================== */

RUX_API int rux_can_replace(unitptr old_unit, unitptr new_unit);
RUX_API void rux_swap_subset_of_corresponding_pins(unitptr old_unit, unitptr new_unit);
RUX_API int swap_sources_of(pin *p, pin *q, int without_writers);
RUX_API int swap_destinations_of(pin *p, pin *q);
RUX_API void rux_update_scalar_destinations_of_vector_pin(pin *p);
RUX_API pin **readers_if_dynarray(pin *p, int type); /* NULL-terminated; freed  */
                                                     /* by the caller           */
RUX_API int rux_swap_units1(unitptr a, unitptr b, int values);
RUX_API int rux_swap_units(unitptr a, unitptr b);

/* ===================================================================== */
/* Eigenvalues, linear equations, singular value decomposition           */
/* ===================================================================== */

/* Dense linear algebra on float matrices. A flat matrix is row-major
 * (element (i, j) of an n x n matrix at i*n + j); a row-pointer matrix is an
 * array of n row pointers. Routines that return a message text return NULL
 * on success and otherwise a newly allocated text that the caller frees. */

RUX_API extern int giDouble;   /* rux_lineqs solves in double when set (0) */
RUX_API void rux_double(void); /* sets giDouble                            */
RUX_API void rux_single(void); /* clears giDouble                          */
/* Conversions into dst, or into a new array (freed by the caller) when dst
 * is NULL; they return the array written. */
RUX_API double *rux_ftod(int n, const float *src, double *dst);
RUX_API float *rux_dtof(int n, const double *src, float *dst);

/* Symmetric eigenproblem. rux_tred2 reads rows and columns low..n-1 of a, on
 * and above the diagonal, and leaves the transformation in z (may be a) with
 * its vectors as rows; rux_tql2 (n = abs(s)) returns 0, or the index of the
 * eigenvalue that failed to converge in 30 iterations (n when it is the
 * first one), and sorts ascending for s > 0, descending for s < 0. */
RUX_API void rux_tred2(int low, int n, float **a, float *d, float *e, float **z);
RUX_API int rux_tql2(int low, int s, float *d, float *e, float **z);
RUX_API int rux_diagonalize(int n, const float *A, int ascending, float *values, float *vectors);

/* General real eigenproblem. */
RUX_API void rux_elmhes(int n, float **a);
RUX_API char *rux_hqr(int n, float **a, float *wr, float *wi);
RUX_API char *rux_eigv(int n, float *A, float *wr, float *wi, int order);

/* Linear equations by LU decomposition with scaled partial pivoting. A is
 * overwritten by its decomposition; row i of it is row index[i] of A. */
RUX_API char *rux_lineqs_1(int n, float *A, float *b, float *x, float *d, int *index, int reuse,
                           int improve);
RUX_API char *rux_dlineqs_1(int n, double *A, double *b, double *x, double *d, int *index,
                            int reuse, int improve);
RUX_API void rux_improve_lineqs(int n, float *A, int *index, float *x);
RUX_API void rux_improve_dlineqs(int n, double *A, int *index, double *x);
RUX_API char *rux_lineqs(int n, float *A, float *b, float *x, float *d, int *index, int reuse);
RUX_API char *rux_lineqs1(int n, float *A, float *b, float *x, float *d, int *index, int reuse);
RUX_API char *invert_matrix1(int n, const float *A, float *Ainv, float *det);
RUX_API float invert_matrix0(int n, const float *A, float *Ainv);

/* Singular value decomposition A = U diag(W) V^T of an m x n matrix, m >= n;
 * returns 0, or -1 for m < n or non-finite elements of A. */
RUX_API int rux_svd(int m, int n, const float *A, float *U, float *W, float *V);

/* Weighted least-squares affine fit y ~ C [x; 1]; C is q x (p + 1). */
RUX_API double rux_wlsq_fit(int N, int p, int q, const float *X, const float *Y, const float *w,
                            float *C);
/* One LBG (k-means) step; the fourth argument is not read. */
RUX_API int rux_lbg_step(int dim, int K, float *codebook, void *reserved, int N, const float *data,
                         int *counts, int *assignment, const float *weights);

RUX_API float pythag(float a, float b); /* sqrt(a*a + b*b) without overflow        */
RUX_API float fsign(float a, float b);  /* abs(a) with the sign of b               */

/* ===================================================================== */
/* Tolerant scanf                                                        */
/* ===================================================================== */

/* scanf with the extra conversions "%#" (skip blank space and "#" comment
 * lines), "%Nv" (N floats, one float* each), "%NV" (N floats into one
 * float*), and the image conversions "%W:A[:X[:Y]]M" (a file name word, then
 * a W by A grey PNM image at offset (X, Y) into one float*), "C" (three
 * float* planes), "m" and "c" (byte planes); "!" after an image letter also
 * stores the file name into a growable text given as char** before the
 * planes. The token NaN reads as NaN in the vector conversions. Each
 * conversion is handed to the platform scanf alone with one pointer of the
 * type its letter and length modifier name ("s", "c" and "[" always take a
 * char buffer; "L" on integers means long long). Result: the values
 * assigned, or -1 when the input ended before a conversion (also after
 * earlier values were assigned). */
#define RUX_SCANF_XLL_LEN 255 /* image conversions of one call with offsets */
RUX_API extern int gaiRuxScanfXll[RUX_SCANF_XLL_LEN]; /* x offsets of "%W:AM" images */
RUX_API extern int gaiRuxScanfYll[RUX_SCANF_XLL_LEN]; /* y offsets, in the same order */

RUX_API int rux_vfscanf(FILE *stream, const char *format, va_list arguments);
RUX_API int rux_vsscanf(const char *text, const char *format, va_list arguments);
/* Reads from text + *position and advances *position past what it read. */
RUX_API int rux_vsscanf1(const char *text, int *position, const char *format, va_list arguments);
/* text at a geometry's first ":": reads [a][":" x [":" y]]; *count 1 to 4
 * (values read + 1). Returns the position after the geometry. */
RUX_API const char *parse3args(const char *text, int *count, int *a, int *x, int *y);
/* A new text: the option fields of the "v V M m C c" conversions with their
 * expressions evaluated to integers. Caller frees. */
RUX_API char *expand_scan_fmt_str(const char *format);
/* Values the format assigns, or -1 for a malformed format; *rewritten and
 * *pins (a field format string) are new texts that the caller frees. */
RUX_API int analyze_scanf_fmt(int text_width, const char *format, char **rewritten, char **pins);

#ifdef __cplusplus
}
#endif

#endif /* RUX_KERNEL_H */
