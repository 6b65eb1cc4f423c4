/* The library interface of librux: records, constants and calls that the
 * editor, plug-ins, packages and generated programs use.
 *
 * Plain C99 so that generated programs and natively compiled script
 * functions, built by gcc as C, include it unchanged. The record layouts are
 * a fixed interface shared with plug-ins: keep every field in its place. */
#ifndef RUX_ALL_H
#define RUX_ALL_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Limits                                                                */
/* ===================================================================== */

#define RUX_MAX_FIELDS 251     /* field index must fit the descriptor tables */
#define RUX_NAME_LEN 20        /* unit name: 19 characters and a terminator  */
#define RUX_NMESSAGES 42       /* entries of the numbered message table      */
#define RUX_DIAG_BUFLEN 1000   /* formatted diagnostics are cut to 999 chars */

/* ===================================================================== */
/* Records                                                               */
/* ===================================================================== */

typedef struct def_unittype def_unittype;
typedef def_unittype *unitptr;
typedef struct field field;
typedef struct pin pin;

/* One node of a unit's list of private data blocks. The head's prev points
 * to the last node (to itself in a one-node list); the last node's next is
 * NULL. */
typedef struct vqueue {
    void          *data;  /* the stored block                               */
    int32_t        own;   /* 1: owned copy; <0: block holds a pointer that  */
                          /*    is freed with it                            */
    struct vqueue *next;  /* next node, NULL after the last                 */
    struct vqueue *prev;  /* previous node; in the head: the last node      */
} vqueue;

/* An entry of the type registry of void and special pins. The address of
 * name is the type's identity. */
typedef struct typedescr {
    char  *name;                            /* registry's own copy of name  */
    void *(*copy)(void *old, void *src);    /* (NULL, NULL): default value  */
    int   (*check)(void *a, void *b);       /* may two pins join; NULL: yes */
    void  (*freefn)(void *data);            /* NULL: plain free             */
    char *(*describe)(void *data);          /* text of a value, or NULL     */
    struct typedescr *base;                 /* type derived from, or NULL   */
    struct typedescr *next;                 /* next entry of the registry   */
} typedescr;

/* The dynamic array carried by special pins of type "F", "I" and "C". */
typedef struct dynarray_t {
    int32_t  ndims;   /* number of dimensions, at least 1 once set          */
    int32_t  nbytes;  /* byte size of data                                  */
    int32_t *dims;    /* the dimensions; elements = their product           */
    void    *data;    /* the elements                                       */
} dynarray_t;

/* Window positions of a unit: the count (one more than the stored entries),
 * then triples {key, x, y}, then a 0 key. A record is a posinfo pointer. */
typedef int32_t posinfo;

/* Conversion routine of a typed pin: count elements from src into dst. */
typedef void (*RuxConvFn)(int n, void *src, void *dst);

/* One connection point. Readers of one writer form a list: writer.rdr ->
 * r1, r1.link -> r2 (PIN_LINK_IS_READER set) ... rn.link -> writer (clear). */
struct pin {
    pin     *rdr;    /* first pin that reads this pin's data, or NULL       */
    pin     *link;   /* next reader (PIN_LINK_IS_READER), else the writer,  */
                     /* NULL without writer, &VPIN when bound to a variable */
    int32_t  flags;  /* PIN_LINK_IS_READER, PIN_HAS_EXTENSION               */
    void    *adr;    /* the pin's data (shared with its writer)             */
    void    *owner;  /* the field, or the pin extension (PIN_HAS_EXTENSION) */
};

/* The extension of every pin that is not a plain scalar. */
typedef struct pinext {
    field         *f;      /* the pin's field (first, as in a plain pin)    */
    int32_t        n;      /* element count; for "t" the capacity           */
    char           type;   /* pin type character: s c i f t v < x           */
    float         *fbuf;   /* converted copy for float and scalar readers   */
    int32_t       *ibuf;   /* converted copy for int readers                */
    unsigned char *cbuf;   /* converted copy for byte readers               */
    typedescr     *td;     /* named type of a void or special pin           */
    RuxConvFn      tof;    /* fills fbuf from the pin's data                */
    RuxConvFn      toi;    /* fills ibuf                                    */
    RuxConvFn      toc;    /* fills cbuf                                    */
} pinext;

/* An ordered set of pins of one unit, input or output. */
struct field {
    pin    **p;        /* the pins                                          */
    int32_t  np;       /* pin count                                         */
    int32_t  dim;      /* >0: scalar pins; <0: one packed float pin of -dim */
    int32_t  flags;    /* FIELD_OUTPUT, FIELD_CONTROL, FIELD_OPEN           */
    int32_t  imgwidth; /* image width, 0 when not an image                  */
    int32_t  roi[4];   /* region of interest: x0, y0, width, height         */
    unitptr  u;        /* the owning unit                                   */
};

/* The unit record, the node of every circuit. A unit is valid exactly while
 * self holds the record's own address. */
struct def_unittype {
    def_unittype *self;                     /* own address while valid      */
    field       **inp;                      /* input fields                 */
    field       **out;                      /* output fields                */
    int32_t       ninp;                     /* input count                  */
    int32_t       nout;                     /* output count                 */
    unitptr       host;                     /* enclosing container          */
    unitptr       first;                    /* first unit of own queue      */
    unitptr       last;                     /* last unit of own queue       */
    unitptr       pred;                     /* predecessor in host's queue  */
    unitptr       succ;                     /* successor in host's queue    */
    float        *ctl;                      /* control value, or NULL       */
    int32_t       nops;                     /* operand count                */
    int32_t       nops2;                    /* second count of operators    */
    int         (*exec)(unitptr);           /* behaviour slots, in order:   */
    int         (*remove)(unitptr);
    int         (*adapt)(unitptr);
    int         (*ctrl)(int mode, unitptr);
    int         (*load)(FILE *fp, unitptr);
    int         (*save)(FILE *fp, unitptr);
    vqueue       *vq;                       /* head of private data list    */
    char          name[RUX_NAME_LEN];       /* at most 19 characters        */
    uint32_t      flags;                    /* UNIT_* bits                  */
    int32_t       dbx;                      /* debugger break/watch points  */
    vqueue       *vcur;                     /* cursor of the vqueue         */
    int32_t       nvq;                      /* vqueue element count         */
};

/* Names a field of a unit in join and check calls: {index, direction};
 * direction 0 input, 1 output, -2 the last input, -3 the second-to-last. */
typedef struct fielddesc {
    int32_t idx;   /* field index                                           */
    int32_t dir;   /* 0 input, 1 output, -2 last input, -3 second-to-last   */
} fielddesc;

/* ===================================================================== */
/* Flag bits                                                             */
/* ===================================================================== */

#define UNIT_TRACE_MASK      0xFu     /* trace level 0..13, 14: -2, 15: -1  */
#define UNIT_SKIP_EXEC       0x20u    /* skip next exec                     */
#define UNIT_SKIP_ADAPT      0x40u    /* skip next adapt                    */
#define UNIT_CTRL_BACKWARDS  0x100u   /* ctrl operator counts backwards     */
#define UNIT_DEBUGGER        0x200u   /* has break or watch points          */
#define UNIT_USES_CONVERSION 0x400u   /* pins of the unit convert types     */
#define UNIT_HAS_VQUEUE      0x800u   /* the unit has vqueue data           */
#define UNIT_OWNS_WINDOW     0x1000u  /* the unit owns a window             */
#define UNIT_CHECKED         0x2000u  /* the entry check has run once       */
#define UNIT_PRIMITIVE       0x4000u  /* not a container                    */
#define UNIT_EXPORTS_METHODS 0x8000u  /* the unit exports methods           */
#define UNIT_THREAD_SAFE     0x10000u /* may run inside a thread box        */
#define UNIT_EXC_HANDLER     0x20000u /* exception handler                  */
#define UNIT_DISABLED        0x40000u /* exec, adapt, ctrl return 0 at once */
#define UNIT_WALK_MARK       0x80000u /* transient mark of host-chain walks; */
                                      /* own bit so traces are never touched */

#define FIELD_OUTPUT  0x01            /* output field                       */
#define FIELD_CONTROL 0x02            /* pin feeds the unit's control value */
#define FIELD_OPEN    0x10            /* may grow                           */

#define PIN_LINK_IS_READER 0x01       /* link is the next reader            */
#define PIN_HAS_EXTENSION  0x02       /* owner is a pinext                  */

/* ===================================================================== */
/* Creation tokens                                                       */
/* ===================================================================== */

#define RUX_INP     (-99999999)
#define RUX_OUT     (-99999998)
#define RUX_HOST    (-99999997)
#define RUX_SPECIAL (-99999996)  /* followed by a type name                 */
#define RUX_VOID    (-99999995)
#define RUX_SCALAR  (-99999994)
#define RUX_STRING  (-99999993)
#define RUX_BYTE    (-99999992)
#define RUX_INT     (-99999991)
#define RUX_FLOAT   (-99999990)
#define RUX_ANY     (-99999988)  /* type of an "x" pin; not for creation    */

/* ===================================================================== */
/* Ctrl modes                                                            */
/* ===================================================================== */

#define I_RND            (-1)
#define I_UNIFORM        (-1)
#define I_NOR            (-2)
#define I_ZERO           (-3)
#define I_USER           (-4)
#define I_OPEN           (-5)
#define I_CLOSE          (-6)
#define INIT             (-7)
#define W_REDRAW         (-8)
#define W_CLEAR          (-9)
#define W_RESCL          (-10)
#define W_XRESCL         (-11)
#define W_YRESCL         (-12)
#define W_RESTORE        (-13)
#define W_CLOSE          (-14)
#define W_OPEN           (-15)
#define W_PENUP          (-16)
#define W_PENDOWN        (-17)
#define RUX_PLOT_NOBOX   (-18)
#define RUX_PLOT_BOX     (-19)
#define RESET            (-21)
#define REQUEUED         (-22)
#define I_GAUSS          (-23)
#define I_GAUSS_NOR      (-24)
#define I_BINARY         (-25)
#define I_SIGN           (-26)
#define W_SETPOS         (-30)
#define W_GETPOS         (-31)
#define W_SETSIZ         (-32)
#define W_GETSIZ         (-33)
#define RUX_PLOT_XLIN    (-34)
#define RUX_PLOT_XLOG    (-35)
#define RUX_PLOT_YLIN    (-36)
#define RUX_PLOT_YLOG    (-37)
#define EXEC             (-40)
#define ADAPT            (-41)
#define W_SETWIDGETS     (-97)
#define T_GET_PINS       (-98)
#define T_SET_PINS       (-99)
#define W_NOEDIT         (-100)
#define W_EDIT           (-101)
#define RUX_ARRAY_UPDATE (-1234567)

/* Codes that pass between subsystems without names of their own. */
#define RUX_CTRL_ATTACH_WINDOW  (-38)  /* attach a window unit to its host's */
#define RUX_CTRL_AFTER_RUN      (-39)
#define RUX_CTRL_REINIT_DRAWING (-47)  /* subwindow drawing starts again     */
#define RUX_CTRL_REDRAW_OWN     (-48)  /* redraw own drawing, no clearing    */
#define RUX_CTRL_WINDOW_ID      (-50)
#define RUX_CTRL_BEFORE_RUN     (-51)  /* also: the unit's host changed      */
#define RUX_CTRL_RENAMED        (-52)
#define RUX_CTRL_POS_53         (-53)  /* window positions                   */
#define RUX_CTRL_POS_54         (-54)
#define RUX_CTRL_DROP_WINFO     (-55)
#define RUX_CTRL_CANCEL_THREADS (-60)  /* only thread boxes act on it        */
#define RUX_CTRL_MAPPING        (-270) /* windows are about to be mapped     */
#define RUX_CTRL_UNMAPPING      (-271) /* ... or unmapped                    */

/* ===================================================================== */
/* Result codes of exec, adapt, ctrl, load and save                      */
/* ===================================================================== */

/* 0 or more is success; any negative code not listed here is an error. */
#define RUX_RC_THROWN   (-252)  /* an exception was thrown                  */
#define RUX_RC_STOP     (-253)  /* stop the enclosing queue, pass it up     */
#define RUX_RC_BREAK    (-254)  /* break the enclosing loop                 */
#define RUX_RC_STOP_OK  (-255)  /* stop the enclosing queue, report success */

/* ===================================================================== */
/* Settings and counters                                                 */
/* ===================================================================== */

extern const char *FFMT;        /* float format of data sections " % 15.8e" */
extern const char *NFMT;        /* int format " %d "                        */
extern int   COMPRESS_ON;       /* write data files compressed (1)          */
extern int   TRACE_ON;          /* trace creation, execution, entry (0)     */
extern float RND_LIMIT1;        /* lower limit of uniform init (-1.0)       */
extern float RND_LIMIT2;        /* upper limit of uniform init (1.0)        */
extern float RND_PROB;          /* probability of binary init (0.5)         */
extern int   ERROR_LINE;        /* source line that messages cite (0)       */
extern const char *ERROR_FILE;  /* source file that messages cite ("---")   */
extern int   ERRORS_FOUND;      /* -1 until initialisation, then a count    */
extern int   WARNINGS_FOUND;    /* count of warnings                        */
extern int   RUX_TRACE;         /* current trace level (0)                  */
extern float gfRuxNaN;          /* the library's NaN value                  */
extern int   giRuxHideWindows;  /* windows of units are not opened (0)      */
extern int   giRuxBatchMode;    /* batch mode (0)                           */
extern int   RUX_VAR;           /* image pin type of draw_pix (RUX_FLOAT)   */

/* ===================================================================== */
/* Diagnostics and the error channel                                     */
/* ===================================================================== */

typedef void (*RuxErrorPrinter)(const char *text);
typedef void (*RuxErrorHandler)(int warnings, int errors);
typedef void (*RuxUserHook)(int kind, unitptr u);

extern RuxErrorPrinter RUX_ERROR_PRINTER;  /* NULL: standard error          */
extern RuxErrorHandler RUX_ERROR_HANDLER;  /* NULL: print counts, end       */
extern void *gpErrorMutex;                 /* the pthread_mutex_t of diags  */

int  error_msg(int n, const char *routine, int argument, const char *extra);
void rux_error(const char *format, ...);
void rux_warning(const char *format, ...);
int  rux_message(int level, const char *format, ...);
int  rux_eprintf(FILE *stream, const char *format, ...);
int  rux_veprintf(FILE *stream, const char *format, va_list ap);
int  rux_wprintf(FILE *stream, const char *format, ...);
int  rux_vwprintf(FILE *stream, const char *format, va_list ap);
void rux_diagnostics(int kind, const char *format, va_list ap);
int  rux_diagnostics_type(void);
void set_rux_errorhandler(RuxErrorPrinter printer, RuxErrorHandler handler);
RuxUserHook rux_set_user_hook(RuxUserHook hook);
int  error_report(void);
int  error_checking(unitptr u, int kind);
unitptr rux_current_unit(void);
void rux_no_current_unit(void);
int  rux_trace(int level, unitptr u);
int  rux_trace_level_of(unitptr u);
void traceline(void);
int  describe_unit(unitptr u, int level);
void describe_queue(unitptr u);
void describe_pin(pin *p);
void print_pin(pin *p);
char *pcTranslatePinTypeChar(pin *p);
int  joinerrarg(unitptr u, fielddesc fd, int pin_index, int argument);

/* ===================================================================== */
/* Base utilities: random values, argument registry, terminal, strings   */
/* ===================================================================== */

struct termios;

extern void *gpCheckAdr;  /* RuxFree reports freeing this address (NULL)    */

/* A random value for a random-initialisation ctrl mode: I_RND and I_NOR
 * uniform in [RND_LIMIT1, RND_LIMIT2); I_BINARY and I_SIGN RND_LIMIT2 with
 * probability RND_PROB, else RND_LIMIT1; I_GAUSS and I_GAUSS_NOR normal with
 * mean (L1 + L2) / 2 and deviation (L2 - L1) / 2; other modes uniform in
 * [0, 1). */
float rux_drand48(int mode);

/* The program's command line (the caller's array, not copied). */
void   rux_register_argv(int argc, char **argv);
int    rux_get_argc(void);
char **rux_get_argv(void);

int  rux_set_batchmode(int mode);  /* also hides windows while mode != 0   */
int  rux_batchmode(void);
void rux_hide_windows(void);
long rux_ftell(void);              /* reserved: 0                           */

/* Raw, non-blocking standard input; restored by rux_normal_stdin and at
 * process exit. Without a terminal on standard input nothing changes. */
int  rux_noblock_stdin(void);
int  rux_normal_stdin(void);
int  rux_keystroke(void);          /* next byte as signed char, 0: none     */
void rux_cfmakeraw(struct termios *attributes);
int  rux_isprint(int character);   /* printable ASCII and a few Latin-1     */

/* Strings: every result is a new heap text that the caller frees. */
char *RuxStrDup(const char *text);  /* sized as a growable text            */
char *rux_strdup(const char *text);
char *rux_filtered_str(const char *text, const char *set);
int   rux_strcmp(const char *a, const char *b, char optional);
char *rux_str_subst(int start, int length, const char *text,
                    const char *old_text, const char *new_text);
char *rux_str_from_args(const char *format, ...);
/* 2 for a date (value: days from 1 January 1970), 1 for a time of day
 * (value: seconds after midnight), 0 when invalid (value untouched); order
 * 1 day first, -1 month first. */
int   rux_is_time(const char *text, int order, double *value);
void  RuxFree(void *pointer, const char *file, int line);

/* ===================================================================== */
/* Output redirection and vector text I/O                                */
/* ===================================================================== */

/* Print hooks: a vprintf-like function for standard output and
 * vfprintf-like functions for other streams and for standard error. */
typedef int (*RuxVPrintfFn)(const char *format, va_list ap);
typedef int (*RuxVFPrintfFn)(FILE *stream, const char *format, va_list ap);

#define RUX_LINE_LEN 256        /* 255 characters and a terminator          */
extern char RUX_LINE[RUX_LINE_LEN]; /* trace lines, printed by printline    */

int  rux_printf(const char *format, ...);
int  rux_fprintf(FILE *stream, const char *format, ...);
int  rux_dbg_printf(const char *format, ...);
RuxVPrintfFn  rux_set_vprintf(RuxVPrintfFn fn);          /* NULL: default */
RuxVFPrintfFn rux_set_vfprintf(RuxVFPrintfFn fn);
RuxVFPrintfFn rux_set_vfprintf_for_stderr(RuxVFPrintfFn fn);
int  rux_set_verbose(int flag);
int  rux_verbose(void);
int  rux_noprintf(const char *format, ...);
int  rux_nofprintf(FILE *stream, const char *format, ...);
int  rux_noprintf0(void);
int  rux_nofprintf0(void);
void printline(void);

/* Plain values of data sections: floats " % 15.8e" five a line, ints and
 * shorts " %7d" ten a line, bytes "%02x" forty a line, texts
 * "%u {\"%s\"}\n". Writers return the characters written, negative when
 * the stream failed; readers return the count of values read. */
#define RUX_MAX_TEXT_VALUE_LEN (256 * 1024 * 1024) /* longer: corrupt length */

int   rux_fprintf_str(FILE *stream, const char *text);
/* Reads one text value into buffer, which must hold the text and its
 * terminator; NULL buffer: a new growable text. NULL after a report. */
char *rux_fscanf_str(FILE *stream, char *buffer);
int   rux_fprintf_flt(FILE *stream, int n, ...);   /* n doubles (promoted) */
int   rux_fprintf_fltvec(FILE *stream, int n, const float *v);
int   rux_fprintf_int(FILE *stream, int n, ...);   /* n ints               */
int   rux_fprintf_intvec(FILE *stream, int n, const int32_t *v);
int   rux_fprintf_shtvec(FILE *stream, int n, const int16_t *v);
int   rux_fprintf_bytevec(FILE *stream, int n, const unsigned char *v);
int   rux_fscanf_fltvec(FILE *stream, int n, float *v);
int   rux_fscanf_intvec(FILE *stream, int n, int32_t *v);
int   rux_fscanf_shtvec(FILE *stream, int n, int16_t *v);
int   rux_fscanf_bytevec(FILE *stream, int n, unsigned char *v);
int   rux_fscanf_flt(FILE *stream, int n, ...);    /* n float pointers     */
int   fscanf_f(FILE *stream, float *value);
int   fscanf_i(FILE *stream, int *value);
int   fscanf_l(FILE *stream, long *value);

/* ===================================================================== */
/* Transfer functions, index-offset vectors and matrices, sleeps         */
/* ===================================================================== */

/* One-argument transfer functions, interchangeable as function pointers. */
float FUN_GAUSS1(float x);   /* exp(-x^2)                                   */
float FUN_GAUSS(float x);    /* exp(-x^2 / 2)                               */
float FUN_NORMAL(float x);   /* standard normal density                     */
float FUN_FERMI(float x);    /* logistic function                           */
float FUN_DFERMI(float x);   /* its derivative f (1 - f)                    */
float FUN_TANH(float x);     /* hyperbolic tangent                          */
float FUN_DTANH(float x);    /* its derivative 1 - t^2                      */
float FUN_EXP(float x);      /* exp(x)                                      */
float FUN_EXPM(float x);     /* exp(-x)                                     */
float FUN_IDENT(float x);    /* x                                           */
float FUN_ONE(float x);      /* 1                                           */
float FUN_SGN(float x);      /* sign; 0 for 0 and NaN                       */
float FUN_CLIP0(float x);    /* x above 0, else 0                           */
float FUN_STEP(float x);     /* 1 above 0, else 0                           */
float FUN_HAT(float x);      /* 1 for |x| <= 1, else 0                      */
float FUN_SIN(float x);
float FUN_COS(float x);
float FUN_SQR(float x);      /* x^2                                         */
float FUN_SQRT(float x);     /* NaN for negative x                          */
float FUN_ABS(float x);

/* Vectors valid from v[low] to v[high] and matrices valid from
 * m[row_low][col_low] to m[row_high][col_high]; free them with the same
 * bounds. rux_vector, rux_dvector and rux_matrix are zeroed. NULL after a
 * report. */
float   *rux_vector(int low, int high);
double  *rux_dvector(int low, int high);
int     *rux_ivector(int low, int high);
float  **rux_matrix(int row_low, int row_high, int col_low, int col_high);
double **rux_dmatrix(int row_low, int row_high, int col_low, int col_high);
int    **rux_imatrix(int row_low, int row_high, int col_low, int col_high);
/* Views sharing the elements: only the row array is new. */
float  **rux_submatrix(float **matrix, int old_row_low, int old_row_high,
                       int old_col_low, int old_col_high,
                       int new_row_low, int new_col_low);
float  **rux_convert_matrix(float *array, int row_low, int row_high,
                            int col_low, int col_high);
void rux_free_vector(float *v, int low);
void rux_free_dvector(double *v, int low);
void rux_free_ivector(int *v, int low);
void rux_free_matrix(float **m, int row_low, int row_high, int col_low);
void rux_free_dmatrix(double **m, int row_low, int row_high, int col_low);
void rux_free_imatrix(int **m, int row_low, int row_high, int col_low);
void rux_free_submatrix(float **m, int row_low);
void rux_free_convert_matrix(float **m, int row_low);

/* Waits without signals; zero, negative or NaN return at once. */
int rux_sleep(float seconds);       /* the result of select                 */
int rux_usleep(int microseconds);   /* 0                                    */

/* ===================================================================== */
/* Growable texts and printf format analysis                             */
/* ===================================================================== */

/* A growable text of length L lives in a heap buffer of
 * 20 * (L / 20 + 1) bytes; every routine returns the (possibly moved)
 * buffer, which the caller frees with free(). A NULL text counts as empty.
 * RuxStrDup (with the string helpers) makes a new one. */
#define RUX_TEXT_STEP 20        /* growth step of growable texts            */

char *RuxStrCpy(char *text, const char *source);
char *RuxStrCpy1(char *text, const char *source, int n);
char *RuxStrCat(char *text, const char *source);
char *RuxStrCat1(char *text, const char *source, int n);
char *RuxSprintf(char *text, const char *format, ...);
char *RuxVSprintf(char *text, const char *format, va_list ap);
int   analyze_printf_fmt(int text_width, const char *format, char **copy,
                         char **types, char **letters, int *length,
                         int *estimate, int have_arguments, va_list arguments);

/* Small text transformations; the copies are new texts owned by the caller. */
char *strdup_without_verts(const char *text);
char *RemoveSpaces(const char *text);
char *restore_newlines(char *text);                 /* in place */
char *rux_explicit_newlines(const char *text);
int   rux_str_has_unquoted_special_chars(const char *text);
char *rux_process_quoted_chars_of(char *text);      /* in place */

/* ===================================================================== */
/* Units, fields and pins                                                */
/* ===================================================================== */

/* Field descriptors, filled by rux_init: in_k {k, 0}, out_k {k, 1}, X/Y/Z
 * the fields 0, 1, 2, CTL_in the last input field, EPS_in the one before. */
extern fielddesc in_0, in_1, in_2, in_3, in_4, in_5, in_6, in_7, in_8, in_9;
extern fielddesc out_0, out_1, out_2, out_3, out_4, out_5, out_6, out_7, out_8, out_9;
extern fielddesc X_in, Y_in, Z_in, X_out, Y_out, Z_out;
extern fielddesc in_[RUX_MAX_FIELDS];   /* element k is {k, 0}               */
extern fielddesc out_[RUX_MAX_FIELDS];  /* element k is {k, 1}               */
extern fielddesc CTL_in;                /* {-1, -2}                          */
extern fielddesc EPS_in;                /* {-1, -3}                          */

extern pin  VPIN;               /* writer of pins bound to program variables */
extern pin *RUX_DUMMY_PIN;      /* spare pins with a one-float data cell     */
extern pin *RUX_DUMMY_PIN1;
extern int32_t RUX_UNITS_CREATED; /* running number of default unit names   */
extern int32_t RUX_PINS_CREATED;  /* pins made by mk_p                      */
extern int32_t RUX_TOTAL_PINS;    /* pins given data by alloc_f             */

/* Units */
unitptr mk_u(int *in_dims, int *out_dims, unitptr host);
void    rm_u(unitptr u);
int     is_not_unit(unitptr p);
int     is_container_unit(unitptr u);
void    rux_indicate_export_of_methods(unitptr u);
int     eq_u(unitptr a, unitptr b);
unitptr u_of_f(field *f);
unitptr u_of_p(pin *p);
int     id_of_f(field *f);
int     legalfield(unitptr u, fielddesc d);
int     legalpin(unitptr u, fielddesc d, int j);
int     IsLegalX(unitptr u, int i, int j);
int     IsLegalY(unitptr u, int i, int j);
int     IsLegalCtl(unitptr u, int j);
int     IsLegalEps(unitptr u, int j);
void    zero_X(unitptr u, int i);
void    zero_Y(unitptr u, int i);
int     add_pins_to_normal_field(int n, int at, int index, int direction, unitptr u);

/* Fields */
field *mk_f(int n, int direction, unitptr u);
field *mk_typed_f(unitptr u, int direction, int type);
void   rm_f(field *f);
int    alloc_f(field *f);
int    dim_of(field *f);
int    is_packed(field *f);
int    npins_of(field *f);
int    is_out_f(field *f);
int    is_out_p(pin *p);
int    size_of_p(pin *p);
int    not_restrictable(field *f);
int    eq_f(field *a, field *b);
int    has_only_scalar_pins(field *f);
int    is_legal_sv(field *f, pin *p);
int    rux_is_connected_f(field *f);
char  *fmt_of_f(field *f);               /* new text, freed by the caller  */
char  *rux_borrowed_fmt_of_f(field *f);  /* void pins by their borrowed type */

/* Pins */
pin   *mk_p(field *f);
pin   *mk_typed_p(field *f, int type, int count);
pin   *alloc_p(pin *p, int type, int count);
int    define_pin(int type, int count, field *f, int index);
int    resize_pin(int type, int count, field *f, int index);
void   rm_p(pin *p);
int    t_of_p(pin *p);
int    dim_of_p(pin *p);
int    rux_dim_of_p(pin *p);
int    bytesize_of_p(pin *p);
int    rux_size_of_p(pin *p);
int    rux_string_dim(int n);
int    rux_type_of_p(pin *p);
int    rux_is_scalar_float_pair(pin *p, pin *q);
void  *get_adr(pin *p);
void   set_adr(pin *p, void *adr);
pin   *w_of(pin *p);
pin   *headr_of(pin *p);
pin   *succr_of(pin *p);
pin   *rgrp_of(pin *p);
int    is_rdr(pin *p, pin *q);
pin   *source_of_p(pin *p);
int    source_is_free_input(pin *p);
int    rux_is_connected_inp_p(pin *p);
int    rux_is_connected_out_p(pin *p);
int    rux_is_connected_p(pin *p);
field *f_of_p(pin *p);
int    id_of_p(pin *p);
void   rux_set_host_of_p(pin *p, field *f);
int    is_pin0(pin *p);
void   notify_typechange(void);
int    promote_scalar_p(pin *p);
int    restore_scalar_p(pin *p);

/* ===================================================================== */
/* Unit creation                                                         */
/* ===================================================================== */

unitptr primitive_unit(int first, ...);
unitptr void_unit(int first, ...);
unitptr primitive_unit1(int *in_list, int *out_list, unitptr host);
unitptr void_unit1(int *in_list, int *out_list, unitptr host);
unitptr primitive_unit2(int n_in, ...);
unitptr void_unit2(int n_in, ...);
unitptr primitive_unit3(int n_in, const char **in_specs, int n_out,
                        const char **out_specs, unitptr host);
unitptr void_unit3(int n_in, const char **in_specs, int n_out,
                   const char **out_specs, unitptr host);
unitptr neutral_unit2(const char *routine, int n_in, const char **in_specs,
                      int n_out, const char **out_specs, unitptr host);
int     expand_field(field *f, const char *type_string, ...);
void    set_defaults(unitptr u);
const char *TranslateToken(int token);
int    *pinfield(int n);               /* {1, n} or {0, 0}; caller frees   */

/* ===================================================================== */
/* Queues, hosts and unit names                                          */
/* ===================================================================== */

extern int32_t glRuxQueueChanges;      /* grows with every queue insertion */

int     queue_unit(unitptr u, int n);
void    unqueue(unitptr u);
unitptr rux_successor_of(unitptr u, int n);
unitptr nth_successor_of(unitptr u, int n);
int     queue(unitptr u, int n);       /* obsolete: use queue_unit         */
void    rux_disable_operands_of(unitptr u);
void    label(unitptr u, const char *text);
void    name_unit(unitptr u, const char *name);
int     rux_is_named_unit(unitptr u);
int     rux_is_name(const char *text);

/* Moving a unit to the end of another host's queue: the disconnecting
 * forms undo the joins of its pins first, and the unit gets ctrl
 * RUX_CTRL_BEFORE_RUN. Within its own host the unit only goes to the end.
 * 1, or -1 after a report when the unit or the host is not acceptable. */
int     change_host(unitptr u, unitptr host);       /* disconnects its pins */
int     rux_change_host(unitptr u, unitptr host);   /* the same             */
int     rux_change_host0(unitptr u, unitptr host);  /* keeps its joins      */
int     change_host1(unitptr u, unitptr host, int disconnect);

/* ===================================================================== */
/* Execution core                                                        */
/* ===================================================================== */

extern unitptr ROOT;        /* the visible top container                    */
extern unitptr SECRETROOT;  /* the hidden top container                     */

void rux_init(void);
void init_rux(void);
void rux_fini(void);
int  remove_unit(unitptr u);

/* Do-nothing behaviours. Unit kinds are told apart by slot identity, so
 * each of these is a function of its own. */
int rux_exec0(unitptr u);
int rux_exec_void_unit(unitptr u);   /* exec slot of void units             */
int rux_exec_container(unitptr u);   /* exec slot of containers proper      */
int rux_adapt0(unitptr u);
int rux_ctrl0(int mode, unitptr u);
int rux_load00(FILE *fp, unitptr u); /* load and save slots of the roots    */
int rux_save00(FILE *fp, unitptr u);
int rux_remove0(unitptr u);          /* unname, free vqueue, unqueue, free  */
int rux_load0(FILE *fp, unitptr u);  /* default data section of a unit      */
int rux_save0(FILE *fp, unitptr u);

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
#define RUX_GATE_MASK 0x6026Fu
#define RUX_EXC_TEXT_LEN 2000  /* exception text with its terminator        */

int     exec_unit(unitptr u);
int     adapt_unit(unitptr u);
int     ctrl_unit(int mode, unitptr u);
int     init_unit(unitptr u);             /* ctrl_unit(INIT, u)             */
int     clr_unit(unitptr u);              /* ctrl_unit(W_CLEAR, u)          */
unitptr skip_exec_of(unitptr u);
unitptr skip_adapt_of(unitptr u);
void    rux_do_all_input_type_conversions(unitptr u);
void    rux_do_all_output_type_conversions(unitptr u);

/* Exceptions: a type of ":"-separated words, a text, the failing unit. */
typedef void (*RuxThrowHook)(const char *type, const char *text);
/* Per thread: a throw on the installing thread goes to the hook instead of
 * the exception state; other threads are never diverted. NULL at start. */
extern __thread RuxThrowHook rux_throw_hook;

int         rux_throw(const char *type, const char *format, ...);
void        rux_clear_exception(void);
const char *rux_errtype(void);            /* NULL before the first throw    */
const char *rux_errtext(void);
char       *rux_errtype_r(void);          /* caller frees; NULL: no type    */
char       *rux_errtext_r(void);          /* caller frees                   */
const char *rux_errmatch(const char *pattern);
int         rux_errmatch2(const char *pattern, const char *type);
void        rux_set_errunit(unitptr u);   /* kept when one is recorded      */
unitptr     rux_errunit(void);
void        rux_errtrace(FILE *stream);
void        rux_mark_as_exception_handler(unitptr u);
int         rux_is_exception_handler(unitptr u);

/* Threads. */
typedef int (*RuxUnitPredicate)(unitptr u);
void rux_register_thread_box_indicators(RuxUnitPredicate is_thread_box,
                                        RuxUnitPredicate is_active_thread_box);
int  rux_is_thread_box(unitptr u);
int  rux_is_active_thread_box(unitptr u);
int  rux_is_main_thread(void);
int  rux_infer_thread_safety_for(unitptr u);
void pthread_wait(long microseconds);     /* a sleep that can be cancelled  */

/* Hooks and switches. */
typedef int (*RuxExitRoutine)(int code);
typedef void (*RuxFiniFunction)(void);
extern RuxExitRoutine rux_exit_routine;   /* asked by dialog wait loops     */
extern int   giRuxExitFlag;               /* 1: the user asked to end       */
extern void (*rux_XFlush)(void);          /* flushes the X connection       */
void set_rux_exit_routine(RuxExitRoutine routine);
void rux_abort_execution(void);
int  rux_plugin_mode(void);
void rux_set_plugin_mode(int value);
void rux_register_fini_function(RuxFiniFunction function);
void rux_unregister_fini_function(RuxFiniFunction function);

/* Hook variables the editor fills at start-up; NULL at load. The library
 * itself calls only rux_usrbreak (nonzero: the user asked to break). */
extern int   (*rux_usrbreak)(void);
extern char *(*SRCLINE)(const char *format, ...);
extern char *(*pcTVAL)(unitptr window, int i);
extern FILE *(*VyrOpenFile)(const char *name, char **found, const char *mode);
extern char *(*vyr_window_placement)(char *buffer, const char *title, int x,
                                     int y, int width, int height);

/* graphics lock */
void rux_get_graphics(void);      /* take it; nests for its owner          */
void rux_release_graphics(void);  /* one release per get                   */
void rux_reset_graphics(void);    /* drop it whoever holds it              */

/* ===================================================================== */
/* Unit variable queue                                                   */
/* ===================================================================== */

void *v_put(unitptr u, int size, const void *data);
void *vp_get(unitptr u);
void *v_rotate(unitptr u, int size, const void *data);
void  erasevars(unitptr u);
void  rux_print_vqueue(unitptr u);

/* ===================================================================== */
/* File names, search paths, compressed files, dynamic loading           */
/* ===================================================================== */

#define RUX_FILENAME_MAX   200   /* expanded file name: 199 characters + NUL */
#define RUX_SEARCHPATH_MAX 500   /* directory, "/", name and suffix: 499     */
#define RUX_SOPATH_MAX     1000  /* shared-object path: 999 characters + NUL */

/* Replaces HOME for a leading "~" of file names when set (NULL). */
extern char *gpcRuxAlternateHomePath;

/* Substitutions applied to every file name, in the order of definition. */
char *rux_define_filename_substitution(const char *old_text, const char *new_text);
char *rux_exists_filename_substitution(const char *old_text);
char *rux_filename_substitutions(const char *name);
/* Writes in with "$var" replaced by the variable's value into out, which
 * holds size bytes; NULL (out untouched) when the result does not fit. */
char *substEnv(char *out, size_t size, const char *var, const char *in);
/* buffer NULL: the result is a new string; else buffer must hold
 * RUX_FILENAME_MAX bytes. NULL when the expansion is longer than that. */
char *rux_expand_file_name(char *buffer, const char *name);
/* Joins the components up to a NULL into out, which holds size bytes;
 * NULL when the path does not fit. */
char *rux_dircat(char *out, size_t size, ...);
int   rux_paths_are_equal(const char *a, const char *b);
char *rux_set_homepath(const char *path);
void  rux_set_additional_path(const char *list);
const char *rux_additional_path(void);

/* Versioned names: base "." major "." minor suffix [".gz"]. */
int   rux_suffix_and_version(const char *name, const char *suffix, int *base_length,
                             int *major, int *minor);
int   rux_sscanf_version(const char *name, int *major, int *minor);
int   strreq(const char *text, const char *end);
char *rux_find_file_version(const char *directory, const char *base, const char *suffixes,
                            char **version);

/* Opening files along RUXPATH; *pipe_flag: the stream is a gzip pipe. */
FILE *rux_fopen(const char *name, const char *mode);
int   rux_fclose(FILE *stream);
FILE *rux_fopen1(const char *name, const char *mode, int *pipe_flag);
int   rux_fclose1(FILE *stream, int pipe_flag);

/* Shared objects along RUX_LD_LIBRARY_PATH, else LD_LIBRARY_PATH. */
void *rux_dlopen(const char *name, int flags);
const char *rux_dlopen_path(void);
int   rux_dlcall(const char *text);

/* ===================================================================== */
/* Command-line scanning, option fields, expression strings              */
/* ===================================================================== */

#define RUX_ASCANF_WORDLEN 80  /* "%s" values of ascanf: 79 characters and  */
                               /* a terminator, the editor's option texts   */

/* Scans argv[1..argc-1] for the option spec describes and converts its
 * value into result; ascanf(argc, argv, NULL, NULL) reports and clears the
 * arguments no spec took. "%s" values are cut to RUX_ASCANF_WORDLEN - 1
 * characters; rux_ascanf_n bounds them by the caller's result_size. */
int   ascanf(int argc, char *const *argv, const char *spec, void *result);
int   rux_ascanf_n(int argc, char *const *argv, const char *spec,
                   void *result, size_t result_size);
/* Option fields %a:b:c:dX: the position of the letter, of the "%" when the
 * field is not one of letters, NULL when no "%" is left. */
char *parsefield(const char *text, const char *letters, int *count,
                 float *a, float *b, float *c, float *d);
char *rux_options(const char *text, const char *letters, int *count,
                  float *a, float *b, float *c, float *d);
int   rux_sscanf4(const char *text, float *a, float *b, float *c, float *d,
                  const char *separators);
float rux_expr_to_double(const char *text, char **end, const char *separators);
int   rux_eval_expr(const char *text, float *result);
char *rux_extract_name(const char *text);  /* new string, caller frees  */

/* ===================================================================== */
/* Wildcards, tokens and small text parsers                              */
/* ===================================================================== */

int   rux_strmatch(const char *text, const char *pattern);
int   rux_strmatch1(const char *text, const char *pattern);
int   rux_trailing_len(void);
/* *tokens: a new array of new strings (count of them), caller frees. */
int   rux_tokenize_str(const char *text, const char *separators,
                       const char *kept, char ***tokens);
char *ParseRuxIOStr(const char *text, int *input_count, char ***inputs,
                    int *output_count, char ***outputs);
int   isBlankField(const char *text);
int   isIntNum(const char *text);
int   isFloatNum(const char *text);
int   getRectCoord(int *width, int *height, int *x, int *y, const char *text);
int   getRange(float *low, float *high, const char *text, const char *letters);

/* ===================================================================== */
/* Expression compiler and interpreter                                   */
/* ===================================================================== */

#define RUX_EXPR_MAX_INSTRUC 1000  /* instructions of one compiled expression */
#define RUX_EXPR_STACK       1000  /* floats of the default evaluation stack  */
#define RUX_EXPR_NVARS       10    /* the variables x0 .. x9                  */

/* Instruction kinds; a and b are the value below the top and the top. */
#define RUX_INS_OR     1   /* 1.0 when any of n values is nonzero; n - 1    */
#define RUX_INS_AND    2   /* 1.0 when all n values are nonzero; n - 1      */
#define RUX_INS_NOT    3   /* 1.0 when the value is 0.0, else 0.0; 0        */
#define RUX_INS_NEG    4   /* negation; 0                                   */
#define RUX_INS_ADD    5   /* sum of n values; n - 1                        */
#define RUX_INS_MUL    6   /* product of n values; n - 1                    */
#define RUX_INS_RECIP  7   /* reciprocal; 0                                 */
#define RUX_INS_EQ     8   /* a == b; 1                                     */
#define RUX_INS_LE     9   /* a <= b; 1                                     */
#define RUX_INS_GE     10  /* a >= b; 1                                     */
#define RUX_INS_LT     11  /* a < b; 1                                      */
#define RUX_INS_GT     12  /* a > b; 1                                      */
#define RUX_INS_NE     13  /* a != b; 1                                     */
#define RUX_INS_REM    14  /* a1 % (a2 % (... % an)) on integers; n - 1     */
#define RUX_INS_CONST  20  /* push the operand                              */
#define RUX_INS_VAR    21  /* push variable number operand (0..9)           */
#define RUX_INS_END    99  /* the value left is the result; -1              */

/* One instruction of compiled expression code. */
typedef struct rux_instruc {
    int32_t kind;     /* RUX_INS_*                                          */
    float   operand;  /* n - 1, the constant or the variable index          */
} rux_instruc;

extern int iTrace;                     /* 1: parser steps, 2: emitted code  */
extern const char *gapcBoolTokenSet[];   /* tokens of boolean expressions   */
extern const char *gapcArithTokenSet[];  /* tokens of arithmetic ones       */

/* Compiled code is a new array ending in RUX_INS_END; the caller frees it. */
rux_instruc *rux_compile_bool(const char *text);
rux_instruc *rux_compile_arith(const char *text);
rux_instruc *rux_end_compile(void);
const char  *rux_get_parsed(void);
const char  *rux_get_unparsed(void);
void         rux_set_parse_errinfo(const char *format, ...);
const char  *rux_get_parse_errinfo(void);
int          rux_numvar_of_code(const rux_instruc *code);
float       *rux_create_stack_for(const rux_instruc *code);  /* caller frees */
float        rux_interprete(const rux_instruc *code, float **variables,
                            float *stack);

/* The tokenizer: one text at a time, tokens of the installed set. */
const char **rux_tokenset(const char **set);
int          rux_init_token(const char *text);
int          rux_next_token(void);
int          rux_next_token_1(void);
const char  *rux_get_token(void);
int          rux_is_token(const char *t);
int          rux_which_token(const char *t, ...);
void         rux_unget_token(void);

/* ===================================================================== */
/* Joins between fields                                                  */
/* ===================================================================== */

/* Relations in which two fields may be joined; the writer comes first. */
#define RUX_JOIN_SIBLINGS       0  /* output of a unit to a sibling's input  */
#define RUX_JOIN_INTO_SUBUNIT   1  /* container input to a subunit input     */
#define RUX_JOIN_OUT_OF_SUBUNIT 2  /* subunit output to a container output   */

/* Tells whether a unit is a reference whose target is not known yet: the
 * unit itself when it is, else NULL. Installed by the reference machinery;
 * NULL while every unit counts as resolved. */
typedef unitptr (*RuxUnresolvedReferenceFn)(unitptr u);
extern RuxUnresolvedReferenceFn rux_unresolved_reference_hook;

/* Field joins, the writer side found from directions and hosts. join and
 * joinfields are queued (result 1) while joins are deferred or either unit
 * is an unresolved reference; the forced forms join at once. 1 on success,
 * -1 on failure (0 for an illegal field order of joinfields); a multi-pin
 * join that fails keeps the pairs joined before the failure. */
int join(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2);
int joinfields(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2);
int forced_join(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2);
int forced_joinfields(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2);
/* Performs the queued joins in request order with the hosts the units had
 * when each was requested; the result of the last one, 0 when none. */
int rux_immediate_join(void);

/* 1 when f1 writes, 2 when f2 writes, 0 (after a report under routine)
 * when the two fields are in none of the three relations. */
int diagnose_field_order(const char *routine, unitptr u1, unitptr u2, field *f1, field *f2);
/* n pin pairs from writer pin w0 and reader pin r0 on, by relation. */
int join_pin_sets(const char *routine, field *writer, field *reader, int w0, int r0, int n);
int join_pairwise(const char *routine, int relation, field *writer, field *reader, int w0,
                  int r0, int n);

/* Binding pins to float variables of the calling program. joinarrbystr
 * binds pin i to values[j] where letters[i] is names[j] ("#" skips a pin);
 * the count bound, or -1 minus that count after a failure. */
int joinvar(unitptr u, fielddesc d, int pin_index, float *variable);
int joinarrbystr(unitptr u, fielddesc d, const char *letters, float *values,
                 const char *names);
int E_joinarrbystr(int line, const char *file, unitptr u, fielddesc d, const char *letters,
                   float *values, const char *names);

/* Growth of open scalar fields and of vectors without elements. */
int rux_is_expandable_scalar_field(field *f);
int rux_is_expandable_scalar_tail_of_field(field *f, int from);
int rux_expand_scalar_field(field *f, int n);   /* 1: at least n pins now  */
int rux_is_expandable_vector_p(pin *p);
int rux_expand_vector_p(pin *p, int n);         /* 1: n elements now       */
int rux_is_vector_p(pin *p);

/* ===================================================================== */
/* Unit data files                                                       */
/* ===================================================================== */

/* A section runs from "!BeginOfUnit: name#[n] {" to
 * "#EndOfUnit:name#[n]}DoNotEdit!#" (without "#[n]" when the name holds a
 * "#"); a container's section holds those of its subunits. Results: 0 or
 * more success; load: -1 end of file or a failed slot, -2 the section
 * belongs to another unit. */
#define RUX_SECTION_NAME_MAX 199  /* characters of a section name          */

extern int giRuxNamesUsed;        /* section numbers taken (from 0)         */

int   save_unit(FILE *fp, unitptr u);
int   load_unit(FILE *fp, unitptr u);
int   load_container(FILE *fp, unitptr u);        /* own data only        */
int   rux_skip_data_section(FILE *fp, unitptr u);
/* The lines up to the end mark of the section as a new growable text;
 * NULL when there were none or at end of file. */
char *rux_read_until_endmark(FILE *fp, const char *name);
const char *rux_actual_load_section(void);       /* the pending section  */

/* Default contents: format line, field formats, scalar and text input
 * values. ivwrite gives 1 (-1 for a bad unit or float format); ivread 1,
 * 0 when nothing had to be read, -1 on failure. */
int   ivwrite(FILE *fp, const char *float_format, unitptr u);
int   ivread(FILE *fp, const char *float_format, unitptr u);
int   rux_read_datafile(FILE *fp, unitptr u);    /* current layout       */
int   rux_read_datafile0(FILE *fp, unitptr u);   /* first layout         */

/* The vqueue entry at the cursor as "name[count]: values"; the format's
 * letters choose float, int or long values. 1; -3 the format names no
 * value kind; fvget -1 end of file, -2 no name word. */
int   fvput(FILE *fp, const char *format, const char *name, unitptr u);
int   fvget(FILE *fp, const char *format, unitptr u);

/* Comments: white space and lines whose first non-blank character is c. */
int   skip_comments(FILE *fp, int c);             /* lines skipped        */
char *str_skip_comments(const char *text, int c); /* position after them  */
int   iCopyComments(FILE *out, char *buffer, int size, FILE *in, int c);

/* Field format words ("s3t20", "f10", "<F>", old dimension numbers). */
int   has_scalar_or_string_pin(const char *format);
int   t_of_p_from_fmt(int j, const char *format); /* 0: fewer pins        */
int   is_compatible_fmt(field *f, const char *format);

/* ===================================================================== */
/* Window-position records                                               */
/* ===================================================================== */

/* Records are freed with free(). Text form: "\nNoPosInfo\n", or
 * "\nStatus: Open|Closed count " with the stored entries "%c%d %d %d " and
 * the current one "%c%d %ld %ld\n" (width class letter, font, x, y). */
posinfo *rux_make_posinfo(void);                            /* {1, 0}   */
posinfo *rux_copy_posinfo(const posinfo *record);
int      rux_write_posinfo(FILE *fp, long x, long y, long width, long height,
                           int open, const posinfo *record);  /* 0      */
/* NULL for "NoPosInfo" (x and y untouched); else a new record. */
posinfo *rux_read_posinfo(FILE *fp, long *x, long *y, long *width, long *height,
                          int *open);

/* ===================================================================== */
/* Pin connections and type conversions                                  */
/* ===================================================================== */

/* Conversion routines: n elements from src into dst. Float to int and to
 * byte truncate toward zero (NaN gives 0, values beyond the int range
 * saturate); bytes keep the low 8 bits. For the "s" sources src is the
 * first pin of a scalar field (a pin *): the floats of its pins in order,
 * at most n of them. */
void Conv_c_to_c(int n, void *src, void *dst);
void Conv_i_to_i(int n, void *src, void *dst);
void Conv_f_to_f(int n, void *src, void *dst);
void Conv_f_to_s(int n, void *src, void *dst);
void Conv_c_to_f(int n, void *src, void *dst);
void Conv_c_to_s(int n, void *src, void *dst);
void Conv_c_to_i(int n, void *src, void *dst);
void Conv_i_to_f(int n, void *src, void *dst);
void Conv_i_to_s(int n, void *src, void *dst);
void Conv_f_to_i(int n, void *src, void *dst);
void Conv_f_to_c(int n, void *src, void *dst);
void Conv_i_to_c(int n, void *src, void *dst);
void Conv_s_to_f(int n, void *src, void *dst);
void Conv_s_to_i(int n, void *src, void *dst);
void Conv_s_to_c(int n, void *src, void *dst);
/* The routine for target and source types "c", "i", "f", "s"; NULL after a
 * report for any other pair (and for "s" from "s"). */
RuxConvFn ConversionRoutinePtr(int target, int source);

/* Converted buffers of a writer, one per reader type ("s" readers use the
 * float buffer). The buffers are made by the library, with their size in
 * front: never free or replace them outside these calls. */
int   install_type(pin *p, int type);          /* 1: served, else 0        */
void  uninstall_type(pin *p, int type);        /* unless a reader needs it */
int   conversion_not_needed(pin *p, int type);
void  do_type_conversions(pin *p, const char *types);  /* NULL or "*": all */
void  install_type_and_do_type_conversions(pin *writer, pin *reader);
void  rux_disable_type_conversions(void);
void  rux_enable_type_conversions(void);
int   set_up_conversions(pin *writer, pin *reader);
int   uses_conversion(pin *p);
int   uses_input_conversion(unitptr u);
int   uses_output_conversion(unitptr u);
void  remove_conversions(pin *p);              /* only once no reader reads */
void *get_adr_for_ctype(int k, pin *p, int type);
void *get_adr_for_type(int k, pin *p, pin *reader);
int   change_t_of_p(pin *p, int type);
int   copy_values_of_p(pin *source, pin *target);
int   copy_values_of_f(field *source, field *target);
int   copy_vector_pin_to_scalar_field(pin *p, field *f);
void  pp_to_ff_for_vs_pair(pin *writer, pin *reader);
int   unjoin_vs_pair(pin *writer, pin *reader);
void  check(void);                             /* does nothing             */

/* Connections: a reader reads its writer's data, or the writer's buffer
 * for the reader's type. The joins return 1, or 0 when refused. */
int  join_pq(pin *reader, pin *writer);
int  join_pq_0(pin *reader, pin *writer);
int  join_pq_1(pin *reader, pin *writer);
int  unjoin_pq(pin *reader, pin *writer);
int  join_pv(pin *p, void *adr);
void update_rdrs(pin *p, void *adr, int count, const char *types);
void update_scalar_rdr_q_of_vector_p(pin *reader, pin *vector);
void del_from_rgrp(pin *p);
int  compatible_pp(pin *a, pin *b);            /* a the writer, b the reader */
int  rux_compatible_ff(field *a, field *b);
int  rux_compatible_ff_0(field *a, field *b);

/* ===================================================================== */
/* Text pins                                                             */
/* ===================================================================== */

/* A text pin's element count is its capacity: a text of length L needs
 * 20 * (L / 20 + 1) characters. The buffer of a connected pin belongs to
 * the writer at the end of its writer chain; every routine that moves the
 * buffer or changes the capacity records it there and passes it to all the
 * text readers. Each returns the pin's buffer, or NULL after a report (the
 * old text is then kept). */
char *RuxPinStrCpy(pin *p, const char *text);
char *RuxPinStrCpy1(pin *p, const char *text, int n);
char *RuxPinStrCat(pin *p, const char *text);
char *RuxPinStrCat1(pin *p, const char *text, int n);
/* Pin j of input (Inp) or output (Out) field i of a unit. */
char *RuxInpStrCpy(unitptr u, int i, int j, const char *text);
char *RuxInpStrCpy1(unitptr u, int i, int j, const char *text, int n);
char *RuxInpStrCat(unitptr u, int i, int j, const char *text);
char *RuxInpStrCat1(unitptr u, int i, int j, const char *text, int n);
char *RuxOutStrCpy(unitptr u, int i, int j, const char *text);
char *RuxOutStrCpy1(unitptr u, int i, int j, const char *text, int n);
char *RuxOutStrCat(unitptr u, int i, int j, const char *text);
char *RuxOutStrCat1(unitptr u, int i, int j, const char *text, int n);
/* Makes the buffer hold a text of length characters (the text is kept). */
char *RuxPinStrRealloc(pin *p, int length);
/* Gives the pin buffer (a malloc'ed block of at least capacity + 1 bytes,
 * owned by the pin from now on) as its data, freeing the old buffer. */
char *RuxPinStrReassign(pin *p, int capacity, char *buffer);
/* Formats into output text pin j of field i; NULL for a malformed format. */
char *RuxOutPrintf(unitptr u, int i, int j, const char *format, ...);
char *RuxOutVPrintf(unitptr u, int i, int j, const char *format, va_list ap);

/* ===================================================================== */
/* Control pins, scalar-vector copies, reflect units                     */
/* ===================================================================== */

/* Control pins: input field field (negative: counted from the end, -1 the
 * last) becomes the control field and the current data address of its pin
 * becomes the unit's control value. 1, or 0 after a warning. */
int rux_def_ctlpin(unitptr u, int field, int pin_index);
int rux_init_ctlpin(unitptr u, int field, int pin_index);  /* value 1.0 too */

/* n values between pins first .. first + n - 1 of a field of scalar pins
 * and an array ("inp": input field, "out": output field); ints and bytes
 * are truncated toward zero, bytes keep the low 8 bits. A unit, field or
 * range that does not fit is reported and nothing is copied. */
void rux_scalar_inp_to_float_vec(unitptr u, int field, int first, int n, float *v);
void rux_scalar_out_to_float_vec(unitptr u, int field, int first, int n, float *v);
void rux_scalar_inp_to_int_vec(unitptr u, int field, int first, int n, int *v);
void rux_scalar_out_to_int_vec(unitptr u, int field, int first, int n, int *v);
void rux_scalar_inp_to_byte_vec(unitptr u, int field, int first, int n, unsigned char *v);
void rux_scalar_out_to_byte_vec(unitptr u, int field, int first, int n, unsigned char *v);
void rux_float_vec_to_scalar_inp(int n, const float *v, unitptr u, int field, int first);
void rux_float_vec_to_scalar_out(int n, const float *v, unitptr u, int field, int first);
void rux_int_vec_to_scalar_inp(int n, const int *v, unitptr u, int field, int first);
void rux_int_vec_to_scalar_out(int n, const int *v, unitptr u, int field, int first);
void rux_byte_vec_to_scalar_inp(int n, const unsigned char *v, unitptr u, int field, int first);
void rux_byte_vec_to_scalar_out(int n, const unsigned char *v, unitptr u, int field, int first);
/* All pins of the field. */
void rux_scalar_inp_to_vec(unitptr u, int field, float *v);
void rux_scalar_out_to_vec(unitptr u, int field, float *v);
void rux_vec_to_scalar_inp(const float *v, unitptr u, int field);
void rux_vec_to_scalar_out(const float *v, unitptr u, int field);

/* Reflect units combine input field 0 into input field 1 (which shares its
 * writer's data) on exec ("e" in options) and adapt ("a"): "=" copy, "+"
 * add, "*" multiply, "m" minimum, "M" maximum, "v" running mean, while
 * the control (field 2) is not 0. reflect: n > 0 scalar pins, n < 0 a
 * float vector of -n; reflect8 byte and reflect16 int vectors of n. */
unitptr reflect(int n, const char *options, unitptr host);
unitptr reflect8(int n, const char *options, unitptr host);
unitptr reflect16(int n, const char *options, unitptr host);

/* ===================================================================== */
/* Restrictions and regions of interest                                  */
/* ===================================================================== */

/* A packed field can be an image of a given width; its region of interest
 * (x, y of the lower-left corner, width, height) propagates to the
 * producers as the smallest rectangle covering what all their readers need,
 * and to the readers unchanged. Results: 1, or -1 after a report. */
int  set_field_rectangular(int width, int height, fielddesc d, unitptr u);
int  rux_init_roi(int width, int height, field *f);
int  set_restriction(int xll, int yll, int dx, int dy, fielddesc d, unitptr u);
int  rux_set_roi(int xll, int yll, int dx, int dy, field *f);
int  get_restriction(int *xll, int *yll, int *dx, int *dy, fielddesc d, unitptr u);
/* Also the image width and height; 0 for an image of width 0. */
int  rux_get_roi(int *xll, int *yll, int *dx, int *dy, int *width, int *height, field *f);
void set_restriction_priority(void);

/* ===================================================================== */
/* Interactive unit debugger                                             */
/* ===================================================================== */

#define RUX_DBX_MAX_ENTRIES 100 /* break and watch points of the process    */
#define RUX_DBX_CMD_LEN 30      /* an entry's command: 29 characters and    */
                                /* a terminator                             */
#define RUX_DBX_WORD_LEN 80     /* a word at the prompt: 79 characters and  */
                                /* a terminator                             */

/* The prompt "\nruxdbx>" on standard output, commands read from standard
 * input with u as the current unit, until a command leaves it or the input
 * ends. Returns 1 (0 after a report for an invalid unit). */
int ruxdbx(unitptr u);
/* Runs u, its entries and its whole queue under the debugger; exec hands
 * units with entries here and returns its result, 0. */
int ruxdbx_method(unitptr u, int method, void *arg);
/* Adds a break (kind 'b' entering, 'B' leaving) or watch ('w', 'W') point
 * on u that runs command (cut to 29 characters) when it fires. Returns the
 * new entry count, 0 when the table is full or the kind illegal. */
int mk_ruxdbx_entry(unitptr u, int kind, const char *command);
int del_ruxdbx_entry(int i);             /* 1, or 0 for a bad index        */
int do_ruxdbx_cmd(const char *text);     /* 0: the prompt is to be left    */

/* ===================================================================== */
/* Type registry and the cast unit                                       */
/* ===================================================================== */

/* The functions of a named type of void and special pins. */
typedef int   (*RuxTypeCheckFn)(void *a, void *b);   /* may data join; <0: */
                                                     /* copy reader's data */
typedef void *(*RuxTypeCopyFn)(void *old, void *src); /* (NULL, NULL): new  */
typedef void  (*RuxTypeFreeFn)(void *data);
typedef char *(*RuxTypeDescribeFn)(void *data);      /* text of a value     */

/* Defining, redefining and deleting (three NULL functions) a type; 1 when
 * done or unchanged, 0 when refused. A deleted type keeps its entry and its
 * name (pins compare names by address); defining it again reuses both. */
int   rux_typedef(const char *name, RuxTypeCheckFn check, RuxTypeCopyFn copy,
                  RuxTypeFreeFn free_fn);
int   rux_type_redef(const char *name, RuxTypeCheckFn check, RuxTypeCopyFn copy,
                     RuxTypeFreeFn free_fn);
typedescr *rux_typedescr_of(const char *name);
char *rux_shared_typename_for(const char *name);     /* the registry's copy */
int   rux_functions_of_type(const char *name, RuxTypeCheckFn *check,
                            RuxTypeCopyFn *copy, RuxTypeFreeFn *free_fn);
int   rux_typedef_description(const char *name, RuxTypeDescribeFn describe);
int   rux_typedef_basetype(const char *derived, const char *base);

/* Types of void and special pins. */
int   rux_typedef_for_p(pin *p, const char *name);
typedescr *rux_borrowed_type_of(pin *p);
char *rux_typename_of(pin *p);                /* "" for untyped void      */
int   rux_is_typeless_void(pin *p);
int   rux_compatible_borrowed_types(typedescr *t1, typedescr *t2, pin *p1, pin *p2);
int   rux_compatible_void_pp(pin *a, pin *b);
int   rux_typedef_for_join(pin *writer, pin *reader);
int   rux_typedef_for_unjoin(pin *writer, pin *reader);
void  rux_free_pindata(pin *p);
void *rux_copy_void_p(pin *to, pin *from);
const char *rux_description_of_typed_pin(pin *p);

/* A unit that passes data of a base type on as a type derived from it. */
unitptr cast_unit(const char *source_type, const char *target_type, unitptr host);
int     remove_cast_unit(unitptr u);

/* ===================================================================== */
/* Dynamic arrays                                                        */
/* ===================================================================== */

/* Special pins of the types "F" (floats), "I" (ints) and "C" (bytes) carry
 * a dynarray_t that all their readers share. */
void  rux_init_dynarray_t(void);
void *rux_copy_dynarray_t(void *to, void *from);
void  rux_free_dynarray_t(void *array);
char *describe_dynarray_p(int type, dynarray_t *array);  /* static text   */
char *describe_dynfloat_p(void *array);
char *describe_dynint_p(void *array);
char *describe_dynbyte_p(void *array);

/* "f", "i", "c": is the pin such an array; 0, "*", "?": any of them. The
 * result is the element type character, or 0. */
int   rux_is_dynarray_p(pin *p, int type);
int   rux_set_dynarray_p(pin *p, pin *source);
int   rux_set_dynarray_p_from_scalar(pin *p, pin *source);
/* The save area holds dimension count, first dimension, byte size and the
 * data address, each in a slot wide enough for a pointer. */
int   rux_map_dynarray_p(pin *p, int n, void *data, intptr_t saved[4]);
int   rux_unmap_dynarray_p(pin *p, intptr_t saved[4]);
void *rux_resize_dynarray_p(pin *p, int n);   /* new data; NULL: none, or */
                                              /* refused (a report)      */
int   rux_reassign_dynarray_p(pin *p, int n, void *data); /* takes data */
void *rux_reshape_dynarray_p(pin *p, int ndims, const int *dims);
int   rux_dim_of_dynarray_p(pin *p);
int   rux_dim_of_dyn_inp(unitptr u, int field_index, int pin_index);
int   rux_dim_of_dyn_out(unitptr u, int field_index, int pin_index);
void *rux_resize(unitptr u, int field_index, int pin_index, int n);
int   rux_reassign(unitptr u, int field_index, int pin_index, int n, void *data);
void *rux_reshape(unitptr u, int field_index, int pin_index, int ndims, const int *dims);
void  update_dynarray_rdrs(pin *p);

/* ===================================================================== */
/* Replacing and swapping units                                          */
/* ===================================================================== */

int   rux_can_replace(unitptr old_unit, unitptr new_unit);
void  rux_swap_subset_of_corresponding_pins(unitptr old_unit, unitptr new_unit);
int   swap_sources_of(pin *p, pin *q, int without_writers);
int   swap_destinations_of(pin *p, pin *q);
void  rux_update_scalar_destinations_of_vector_pin(pin *p);
pin **readers_if_dynarray(pin *p, int type);   /* NULL-terminated; freed  */
                                               /* by the caller           */
int   rux_swap_units1(unitptr a, unitptr b, int values);
int   rux_swap_units(unitptr a, unitptr b);

/* ===================================================================== */
/* Eigenvalues, linear equations, singular value decomposition           */
/* ===================================================================== */

/* Dense linear algebra on float matrices. A flat matrix is row-major
 * (element (i, j) of an n x n matrix at i*n + j); a row-pointer matrix is an
 * array of n row pointers. Routines that return a message text return NULL
 * on success and otherwise a newly allocated text that the caller frees. */

extern int giDouble;            /* rux_lineqs solves in double when set (0) */
void    rux_double(void);       /* sets giDouble                            */
void    rux_single(void);       /* clears giDouble                          */
/* Conversions into dst, or into a new array (freed by the caller) when dst
 * is NULL; they return the array written. */
double *rux_ftod(int n, const float *src, double *dst);
float  *rux_dtof(int n, const double *src, float *dst);

/* Symmetric eigenproblem. rux_tred2 reads rows and columns low..n-1 of a, on
 * and above the diagonal, and leaves the transformation in z (may be a) with
 * its vectors as rows; rux_tql2 (n = abs(s)) returns 0, or the index of the
 * eigenvalue that failed to converge in 30 iterations (n when it is the
 * first one), and sorts ascending for s > 0, descending for s < 0. */
void  rux_tred2(int low, int n, float **a, float *d, float *e, float **z);
int   rux_tql2(int low, int s, float *d, float *e, float **z);
int   rux_diagonalize(int n, const float *A, int ascending, float *values,
                      float *vectors);

/* General real eigenproblem. */
void  rux_elmhes(int n, float **a);
char *rux_hqr(int n, float **a, float *wr, float *wi);
char *rux_eigv(int n, float *A, float *wr, float *wi, int order);

/* Linear equations by LU decomposition with scaled partial pivoting. A is
 * overwritten by its decomposition; row i of it is row index[i] of A. */
char *rux_lineqs_1(int n, float *A, float *b, float *x, float *d, int *index,
                   int reuse, int improve);
char *rux_dlineqs_1(int n, double *A, double *b, double *x, double *d,
                    int *index, int reuse, int improve);
void  rux_improve_lineqs(int n, float *A, int *index, float *x);
void  rux_improve_dlineqs(int n, double *A, int *index, double *x);
char *rux_lineqs(int n, float *A, float *b, float *x, float *d, int *index,
                 int reuse);
char *rux_lineqs1(int n, float *A, float *b, float *x, float *d, int *index,
                  int reuse);
char *invert_matrix1(int n, const float *A, float *Ainv, float *det);
float invert_matrix0(int n, const float *A, float *Ainv);

/* Singular value decomposition A = U diag(W) V^T of an m x n matrix, m >= n;
 * returns 0, or -1 for m < n or non-finite elements of A. */
int   rux_svd(int m, int n, const float *A, float *U, float *W, float *V);

/* Weighted least-squares affine fit y ~ C [x; 1]; C is q x (p + 1). */
double rux_wlsq_fit(int N, int p, int q, const float *X, const float *Y,
                    const float *w, float *C);
/* One LBG (k-means) step; the fourth argument is not read. */
int   rux_lbg_step(int dim, int K, float *codebook, void *reserved, int N,
                   const float *data, int *counts, int *assignment,
                   const float *weights);

float pythag(float a, float b);  /* sqrt(a*a + b*b) without overflow        */
float fsign(float a, float b);   /* abs(a) with the sign of b               */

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
#define RUX_SCANF_XLL_LEN 255   /* image conversions of one call with offsets */
extern int gaiRuxScanfXll[RUX_SCANF_XLL_LEN]; /* x offsets of "%W:AM" images */
extern int gaiRuxScanfYll[RUX_SCANF_XLL_LEN]; /* y offsets, in the same order */

int rux_vfscanf(FILE *stream, const char *format, va_list arguments);
int rux_vsscanf(const char *text, const char *format, va_list arguments);
/* Reads from text + *position and advances *position past what it read. */
int rux_vsscanf1(const char *text, int *position, const char *format, va_list arguments);
/* text at a geometry's first ":": reads [a][":" x [":" y]]; *count 1 to 4
 * (values read + 1). Returns the position after the geometry. */
const char *parse3args(const char *text, int *count, int *a, int *x, int *y);
/* A new text: the option fields of the "v V M m C c" conversions with their
 * expressions evaluated to integers. Caller frees. */
char *expand_scan_fmt_str(const char *format);
/* Values the format assigns, or -1 for a malformed format; *rewritten and
 * *pins (a field format string) are new texts that the caller frees. */
int  analyze_scanf_fmt(int text_width, const char *format, char **rewritten, char **pins);

/* ===================================================================== */
/* PNM images                                                            */
/* ===================================================================== */

/* Binary PGM ("P5") and PPM ("P6") files. Planes are w * h values, element
 * (x, y) at x + y * w, y = 0 the bottom row; files hold the top row first.
 * Writers return 1, or -1 when the image could not be written whole; the
 * file writers write through gzip when the name ends in ".gz". Float
 * samples: 0 at or below 0, truncated below 255.5, else 255. */
int printf_pnm_header(FILE *stream, const char *magic, const char *comment, int w, int h);
int rux_fprint_float_pgm(FILE *stream, const char *comment, const float *data, int w, int h);
int rux_fprint_byte_pgm(FILE *stream, const char *comment, const unsigned char *data, int w, int h);
int rux_fprint_float_ppm(FILE *stream, const char *comment, const float *red, const float *green,
                         const float *blue, int w, int h);
int rux_fprint_byte_ppm(FILE *stream, const char *comment, const unsigned char *red,
                        const unsigned char *green, const unsigned char *blue, int w, int h);
int write_pgm_file(const char *name, const char *comment, const float *data, int w, int h);
int write_pgm_file8(const char *name, const char *comment, const unsigned char *data, int w, int h);
int write_ppm_file(const char *name, const char *comment, const float *red, const float *green,
                   const float *blue, int w, int h);
int write_ppm_file8(const char *name, const char *comment, const unsigned char *red,
                    const unsigned char *green, const unsigned char *blue, int w, int h);
/* Reads a file into w by h planes, file column c landing on column c - ox
 * and file row r (from the bottom) on row r - oy; the rest becomes 0. A P6
 * file read with a plane missing gives plane0 the channel average. 0, or -1
 * for a bad header (planes untouched). */
int rux_read_pnm_file(FILE *stream, int w, int h, int ox, int oy,
                      float *plane0, float *plane1, float *plane2);
int rux_read_pnm_file8(FILE *stream, int w, int h, int ox, int oy, unsigned char *plane0,
                       unsigned char *plane1, unsigned char *plane2);

/* ===================================================================== */
/* Encapsulated PostScript                                               */
/* ===================================================================== */

#define RUX_PS_POINTS_PER_CM 28.346457  /* page geometry is given in cm    */

/* Prologue and trailer; the close routines also close the stream. */
void open_postscript(FILE *stream);
void open_eps_postscript(FILE *stream, float x, float y, float w, float h);
void close_postscript(FILE *stream);
void close_eps_postscript(FILE *stream);
/* Maps the world rectangle (x0, y0)-(x1, y1) onto w by h cm; options are
 * option fields with the letters L (minimum width and width scale), F
 * (frame width), D (dashes), G (grey level), I (invert images), O
 * (original black and white). */
void rux_ps_init(FILE *stream, float x0, float y0, float x1, float y1, float w, float h,
                 const char *options);
void rux_ps_comment(FILE *stream, const char *text);
void rux_ps_debug(FILE *stream, int line, const char *text);
void rux_ps_flush(void);
void rux_ps_border(FILE *stream);

/* Paths in world coordinates; moves are written only before what needs
 * them. */
void rux_ps_move2(FILE *stream, float x, float y);
void rux_ps_move2i(FILE *stream, int x, int y);
void rux_ps_rmv2(FILE *stream, float dx, float dy);
void rux_ps_rmv2i(FILE *stream, int dx, int dy);
void rux_ps_draw2(FILE *stream, float x, float y);
void rux_ps_draw2i(FILE *stream, int x, int y);
void rux_ps_rdr2(FILE *stream, float dx, float dy);
void rux_ps_rdr2i(FILE *stream, int dx, int dy);
void rux_ps_pnt2(FILE *stream, float x, float y);
void rux_ps_pnt2i(FILE *stream, int x, int y);
void rux_ps_circ(FILE *stream, float x, float y, float r);
void rux_ps_circ2i(FILE *stream, int x, int y, int r);
void rux_ps_arc(FILE *stream, float x, float y, float r, float a0, float a1);
void rux_ps_rect(FILE *stream, float x0, float y0, float x1, float y1);
void rux_ps_recti(FILE *stream, int x0, int y0, int x1, int y1);
void rux_ps_rectf(FILE *stream, float x0, float y0, float x1, float y1);
void rux_ps_rectfi(FILE *stream, int x0, int y0, int x1, int y1);
void rux_ps_closepath(FILE *stream);
void rux_ps_fillpath(FILE *stream);
void rux_ps_stroke(FILE *stream);
void rux_ps_newpath(FILE *stream);
void rux_ps_cmov2(FILE *stream, float x, float y);
void rux_ps_cmov(FILE *stream, int x, int y);
void rux_ps_cmov2i(FILE *stream, int x, int y);
void rux_ps_charstr(FILE *stream, const char *text);

/* Attributes: colour index (-20..-1 named colours, else index mod 10),
 * dashes on or off, line width. Each writes only what changed. */
void rux_ps_color(FILE *stream, int c);
void rux_ps_dashed(FILE *stream, int on);
void rux_ps_linewidth(FILE *stream, float w);

/* Window images: the w by h region from column x0 and row y0 of data with
 * row_length elements a row; kind 0 bytes, 1 int16_t, 2 floats. */
void rux_ps_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0, int row_length,
                      int rows, int zoom, int kind, const void *data);
void rux_ps_colormap_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                               int row_length, int rows, int zoom, int kind, const void *data);
void rux_ps_rgbtriples_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                                 int row_length, int rows, int zoom, int kind, const void *data);
void rux_ps_rgb_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0, int row_length,
                          int rows, int zoom, int kind, const void *red, const void *green,
                          const void *blue);

/* Whole float images of nx by ny values placed at (x, y) with size w by h
 * cm. The file writers return 0, -1 when the file cannot be opened, -2 when
 * an existing file to append to does not end with "showpage". */
void write_postscript(FILE *stream, float x, float y, float w, float h, const float *data, int nx, int ny);
void write_eps_postscript(FILE *stream, float x, float y, float w, float h, const float *data,
                          int nx, int ny);
void write_color_postscript(FILE *stream, float x, float y, float w, float h, const float *red,
                            const float *green, const float *blue, int nx, int ny);
void write_eps_color_postscript(FILE *stream, float x, float y, float w, float h, const float *red,
                                const float *green, const float *blue, int nx, int ny);
int  write_postscriptfile(const char *path, float x, float y, float w, float h, const float *data,
                          int nx, int ny);
int  append_postscriptfile(const char *path, float x, float y, float w, float h, const float *data,
                           int nx, int ny);
int  write_eps_postscriptfile(const char *path, float x, float y, float w, float h,
                              const float *data, int nx, int ny);
int  append_eps_postscriptfile(const char *path, float x, float y, float w, float h,
                               const float *data, int nx, int ny);
int  write_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                const float *red, const float *green, const float *blue,
                                int nx, int ny);
int  append_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                 const float *red, const float *green, const float *blue,
                                 int nx, int ny);
int  write_eps_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                    const float *red, const float *green, const float *blue,
                                    int nx, int ny);
int  append_eps_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                     const float *red, const float *green, const float *blue,
                                     int nx, int ny);
/* A new text with escape before every character of set that does not
 * already follow it; caller frees. */
char *rux_escape_charset(const char *text, const char *set, char escape);

/* ===================================================================== */
/* Windows: display, visuals, colours, windows by id                     */
/* ===================================================================== */

/* X identifiers appear as their plain C types so that this header does not
 * pull in Xlib's macros: an X Window, Pixmap, Colormap or Cursor is an
 * unsigned long, a Display is struct _XDisplay, a GC is struct _XGC *, an
 * XEvent is union _XEvent and a GLXContext is struct __GLXcontextRec *. */
struct _XDisplay;
struct _XGC;
union _XEvent;
struct __GLXcontextRec;
struct winfo;

#define RUX_NCOLORS 66          /* colour indices -46 to 19                */
#define RUX_COLOR_OFFSET 46     /* slot of colour index c is c + 46        */
#define RUX_COLOR_NAME_LEN 32   /* colour names hold at most 31 characters */
#define RUX_NO_WINDOW (-999)    /* "no window" in window id results        */
#define RUX_UNKNOWN_COLOR 99999 /* rux_colorname_to_id of an unknown name  */

/* window kinds */
#define RUX_CMAP_WINDOW   1     /* draws with colour indices               */
#define RUX_RGB_WINDOW    2     /* draws with red, green and blue          */
#define RUX_RGB3D_WINDOW  3     /* RGB window with the OpenGL context      */

typedef void (*RuxRedrawFunction)(int window_id);
typedef int  (*RuxEventHandler)(union _XEvent *event, void *argument);
typedef void (*RuxXWindowHook)(unsigned long xwindow);

/* The window layer's record of one X window. */
typedef struct Rux_Wdw_t {
    int   id;                   /* window id                                  */
    int   cursor;               /* cursor shape 1 to 5, 0 until set           */
    int   x, y;                 /* lower-left corner on screen or in parent   */
    int   width, height;        /* size used to turn y upwards                */
    int   xoffset, yoffset;     /* added to every drawn pixel position (0)    */
    int   window_width;         /* the X window's width                       */
    int   window_height;        /* the X window's height                      */
    int   depth;                /* the window's depth                         */
    float xmin, ymin;           /* lower-left corner of the world window      */
    float xcur, ycur;           /* where the next line starts                 */
    float xchar, ychar;         /* where the next text starts                 */
    float xscale, yscale;       /* pixels per world unit                      */
    float xrange, yrange;       /* size of the world window                   */
    struct _XGC *gc;            /* the window's own graphics context          */
    int   font;                 /* index into the font table                  */
    int   rgb_3d;               /* 1 for an RGB-3D window                     */
    unsigned long window;       /* the X window                               */
    unsigned long backbuffer;   /* the back buffer pixmap, 0 until used       */
    int   backbuffer_active;    /* 1 while drawing goes to the back buffer    */
    unsigned long parent;       /* the parent X window                        */
    int   rgb;                  /* 1: draws with red, green and blue          */
    int   true_rgb;             /* 1: lives on the RGB visual                 */
    int   linewidth;            /* line width, 0 until set                    */
    int   subwindow;            /* 0 top-level, 1 subwindow, -1 imported      */
    int   mapped;               /* 1 while shown                              */
    int   foreground;           /* colour index that 9 stands for here        */
    int   background;           /* colour index that 8 stands for here        */
    RuxRedrawFunction redraw;   /* called with the id after a size change     */
    RuxEventHandler event_handler; /* takes every X event of the window      */
    void *handler_argument;     /* second argument of the event handler       */
    struct Rux_Wdw_t *next;     /* next record of the window list             */
    char *title;                /* the title with "~" turned into blanks      */
    int   replaced;             /* 1: closing leaves the X window alone       */
} Rux_Wdw_t;

/* The saved drawing state of rux_save_graphics_state. */
typedef struct graphics_state {
    int   color_num;            /* colour table slot in effect                */
    int   color_num0;           /* colour index as last requested (8, 9 kept) */
    int   window;               /* current window id                          */
    struct winfo *winfo;        /* active window information                  */
    int   widget_font;          /* font of dialog widgets                     */
    FILE *psfile;               /* connected PostScript stream or NULL        */
} graphics_state;

extern int giRuxScreenDx;          /* screen width (1280 until the display opens)  */
extern int giRuxScreenDy;          /* screen height (1024 until then)              */
extern int giRuxScreenDepth;       /* depth of colour-map windows (0 until set)    */
extern int giRuxWdwBorderwidth;    /* window-manager border width (5)              */
extern int giRuxWdwTitlebarwidth;  /* window-manager title-bar height (16)         */
extern int giRuxCurrentColorNum;   /* colour table slot in effect                  */
extern struct __GLXcontextRec *gsOGLContext; /* OpenGL context of RGB-3D windows   */
extern int  (*rux_nonlocal_entry)(void); /* set: window-layer chatter is silent    */

/* display, visuals and colours */
int  rux_init_X11(void);
int  rux_colorname_to_id(const char *name);
void rux_set_widget_color(int index, const char *name);
void rux_RGBcolor(int red, int green, int blue);
int  rux_cmap_to_red(int index);
int  rux_cmap_to_green(int index);
int  rux_cmap_to_blue(int index);
int  rux_set_cursor(int window_id, int shape);
int  rux_XWindow_border_width(int n);
int  rux_XWindow_titlebar_width(int n);
void rux_shift_by_corner_distance(char *geometry);
struct _XDisplay *rux_XDisplay(void);
void rux_set_XDisplay(struct _XDisplay *display);
unsigned long rux_Rootwindow(void);
void rux_SetXRootWindow(unsigned long window);
unsigned long rux_XBlackpixel(void);
unsigned long rux_XWhitepixel(void);
struct _XGC **rux_XGC(void);
int  rux_XRGB_depth(void);
unsigned long rux_XRGB_colormap(void);
int  rux_XCMap_depth(void);
unsigned long rux_XCMap_colormap(void);
void rux_XFlush0(void);
void rux_XSync0(void);
void rux_XSync(void);
void rux_singlebuffer(void);       /* compatibility entries: they do nothing */
void rux_doublebuffer(void);
void rux_swapbuffers(void);
void rux_frontbuffer(void);
void rux_backbuffer(void);
void rux_gconfig(void);
void set_colormap(void);
void rux_readsource(void);
#ifdef _X11_XLIB_H_                /* declared when <X11/Xlib.h> came first */
Visual *rux_XCMapVisual(void);
Visual *rux_XRGBVisual(void);
#endif

/* creating and opening windows: the new id, or -1 */
int  open_window(int x, int y, int width, int height, const char *title);
int  rux_create_window(int type, const char *routine, const char *title, int x, int y,
                       int width, int height, int host_id, int forced_id);
int  rux_open_window(int x, int y, int width, int height, const char *title);
int  rux_reopen_window(int id, int x, int y, int width, int height, const char *title);
int  rux_reopen_rgb_window(int id, int x, int y, int width, int height, const char *title);
int  rux_reopen_rgb_3d_window(int id, int x, int y, int width, int height, const char *title);
int  rux_create_subwindow(int type, const char *routine, int x, int y, int width, int height,
                          int host_id, int forced_id);
int  rux_open_subwindow(int type, int x, int y, int width, int height, int host_id);
int  open_RGB_window(int x, int y, int width, int height, const char *title);
int  open_RGB_3D_window(int x, int y, int width, int height, const char *title);
int  rux_reserve_window_id(void);
void rux_offscreen_windows(int n);

/* using and querying windows */
void rux_winset(int id);
int  rux_winget(void);
int  rux_window_type(int id);
int  rux_is_rgb_3d_window(void);
int  rux_true_rgb_mode_of(int id);
int  rux_rgb_3d_mode_of(int id);
unsigned long *rux_get_X_wdw(void);
unsigned long *rux_XWindow(void);
void rux_set_XWindow(unsigned long drawable);
unsigned long rux_XWindow_of(int id);
int  rux_XWindow_belongs_to_circuit(unsigned long xwindow, unitptr unit);
void rux_set_window_ground(int id, int foreground, int background);
void rux_set_window_background(int id, int background);
int  rux_set_redraw_method(int id, RuxRedrawFunction function);
int  rux_set_event_handler(int id, RuxEventHandler handler, void *argument);
void rux_set_window_create_hook(RuxXWindowHook hook);
void rux_set_window_delete_hook(RuxXWindowHook hook);
void rux_map_window(int id);
void rux_unmap_window(int id);
void rux_raise_window(int id);
void rux_restrict_focus_to_main_window(void);

/* closing: the number of registry entries removed */
int  rux_winclose(int id);
int  rux_winremove(int id);
int  close_window(int id);

/* back buffers */
int  rux_use_backbuffer(int id, int mode);
int  rux_use_frontbuffer(int id, int mode);
int  rux_backbuffer_enabled(int id);

/* PostScript connection and graphics state */
int  rux_connect_psfile_to_wdw(FILE *stream, int id);
void rux_disconnect_psfile(void);
FILE *rux_connected_psfile(void);
graphics_state *rux_save_graphics_state(graphics_state *record);
void rux_restore_graphics_state(graphics_state *record);

/* the calls the window layer makes into the window registry, the per-unit
 * window information, fonts and syntax colours */
int  rm_wdw_qentry(int window);
void rux_set_window_status(int window, int open);
int  rux_is_subwindow(int window);
unitptr rux_find_u_from_window(int window);
struct winfo *rux_get_winfo(void);
void rux_set_winfo(struct winfo *info);
extern int giRuxWidgetFont;        /* font of dialog widgets and new windows (3) */
extern int giRuxCurrentFont;       /* current font entry, -1 until selected      */
int  rux_setfont(int index);
int  initOGLRasterFont(int size);
void rux_read_syntaxfile(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* RUX_ALL_H */
