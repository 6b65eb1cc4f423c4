/* rux_records.h: limits, records, flag bits, creation tokens, ctrl modes and result codes.
 * The record layouts are a fixed interface shared with plug-ins and generated
 * programs: keep every field in its place. */
#ifndef RUX_RECORDS_H
#define RUX_RECORDS_H

#include <stdint.h>
#include <stdio.h>
#include "rux_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Limits                                                                */
/* ===================================================================== */

#define RUX_MAX_FIELDS  251  /* field index must fit the descriptor tables */
#define RUX_NAME_LEN    20   /* unit name: 19 characters and a terminator  */
#define RUX_NMESSAGES   42   /* entries of the numbered message table      */
#define RUX_DIAG_BUFLEN 1000 /* formatted diagnostics are cut to 999 chars */
/* Counts read from text (field formats, interface texts, files): larger
 * ones are refused before anything is allocated. */
#define RUX_MAX_FIELD_PINS   (1 << 20) /* pins of one field                  */
#define RUX_MAX_PIN_ELEMENTS (1 << 27) /* elements of one vector or text pin */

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
    void *data;          /* the stored block                               */
    int32_t own;         /* 1: owned copy; <0: block holds a pointer that  */
                         /*    is freed with it                            */
    struct vqueue *next; /* next node, NULL after the last                 */
    struct vqueue *prev; /* previous node; in the head: the last node      */
} vqueue;

/* An entry of the type registry of void and special pins. The address of
 * name is the type's identity. */
typedef struct typedescr {
    char *name;                          /* registry's own copy of name  */
    void *(*copy)(void *old, void *src); /* (NULL, NULL): default value  */
    int (*check)(void *a, void *b);      /* may two pins join; NULL: yes */
    void (*freefn)(void *data);          /* NULL: plain free             */
    char *(*describe)(void *data);       /* text of a value, or NULL     */
    struct typedescr *base;              /* type derived from, or NULL   */
    struct typedescr *next;              /* next entry of the registry   */
} typedescr;

/* The dynamic array carried by special pins of type "F", "I" and "C". */
typedef struct dynarray_t {
    int32_t ndims;  /* number of dimensions, at least 1 once set          */
    int32_t nbytes; /* byte size of data                                  */
    int32_t *dims;  /* the dimensions; elements = their product           */
    void *data;     /* the elements                                       */
} dynarray_t;

/* Window positions of a unit: the count (one more than the stored entries),
 * then triples {key, x, y}, then a 0 key. A record is a posinfo pointer. */
typedef int32_t posinfo;

/* Conversion routine of a typed pin: count elements from src into dst. */
typedef void (*RuxConvFn)(int n, void *src, void *dst);

/* One connection point. Readers of one writer form a list: writer.rdr ->
 * r1, r1.link -> r2 (PIN_LINK_IS_READER set) ... rn.link -> writer (clear). */
struct pin {
    pin *rdr;      /* first pin that reads this pin's data, or NULL       */
    pin *link;     /* next reader (PIN_LINK_IS_READER), else the writer,  */
                   /* NULL without writer, &VPIN when bound to a variable */
    int32_t flags; /* PIN_LINK_IS_READER, PIN_HAS_EXTENSION               */
    void *adr;     /* the pin's data (shared with its writer)             */
    void *owner;   /* the field, or the pin extension (PIN_HAS_EXTENSION) */
};

/* The extension of every pin that is not a plain scalar. */
typedef struct pinext {
    field *f;            /* the pin's field (first, as in a plain pin)    */
    int32_t n;           /* element count; for "t" the capacity           */
    char type;           /* pin type character: s c i f t v < x           */
    float *fbuf;         /* converted copy for float and scalar readers   */
    int32_t *ibuf;       /* converted copy for int readers                */
    unsigned char *cbuf; /* converted copy for byte readers               */
    typedescr *td;       /* named type of a void or special pin           */
    RuxConvFn tof;       /* fills fbuf from the pin's data                */
    RuxConvFn toi;       /* fills ibuf                                    */
    RuxConvFn toc;       /* fills cbuf                                    */
} pinext;

/* An ordered set of pins of one unit, input or output. */
struct field {
    pin **p;          /* the pins                                          */
    int32_t np;       /* pin count                                         */
    int32_t dim;      /* >0: scalar pins; <0: one packed float pin of -dim */
    int32_t flags;    /* FIELD_OUTPUT, FIELD_CONTROL, FIELD_OPEN           */
    int32_t imgwidth; /* image width, 0 when not an image                  */
    int32_t roi[4];   /* region of interest: x0, y0, width, height         */
    unitptr u;        /* the owning unit                                   */
};

/* The unit record, the node of every circuit. A unit is valid exactly while
 * self holds the record's own address. */
struct def_unittype {
    def_unittype *self;   /* own address while valid      */
    field **inp;          /* input fields                 */
    field **out;          /* output fields                */
    int32_t ninp;         /* input count                  */
    int32_t nout;         /* output count                 */
    unitptr host;         /* enclosing container          */
    unitptr first;        /* first unit of own queue      */
    unitptr last;         /* last unit of own queue       */
    unitptr pred;         /* predecessor in host's queue  */
    unitptr succ;         /* successor in host's queue    */
    float *ctl;           /* control value, or NULL       */
    int32_t nops;         /* operand count                */
    int32_t nops2;        /* second count of operators    */
    int (*exec)(unitptr); /* behaviour slots, in order:   */
    int (*remove)(unitptr);
    int (*adapt)(unitptr);
    int (*ctrl)(int mode, unitptr);
    int (*load)(FILE *fp, unitptr);
    int (*save)(FILE *fp, unitptr);
    vqueue *vq;              /* head of private data list    */
    char name[RUX_NAME_LEN]; /* at most 19 characters        */
    uint32_t flags;          /* UNIT_* bits                  */
    int32_t dbx;             /* debugger break/watch points  */
    vqueue *vcur;            /* cursor of the vqueue         */
    int32_t nvq;             /* vqueue element count         */
};

/* Names a field of a unit in join and check calls: {index, direction};
 * direction 0 input, 1 output, -2 the last input, -3 the second-to-last. */
typedef struct fielddesc {
    int32_t idx; /* field index                                           */
    int32_t dir; /* 0 input, 1 output, -2 last input, -3 second-to-last   */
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
#define UNIT_NO_REDERIVE     0x100000u /* kept as it is when its container is */
                                       /* derived anew from its dialogs       */

#define FIELD_OUTPUT  0x01 /* output field                       */
#define FIELD_CONTROL 0x02 /* pin feeds the unit's control value */
#define FIELD_OPEN    0x10 /* may grow                           */

#define PIN_LINK_IS_READER 0x01 /* link is the next reader            */
#define PIN_HAS_EXTENSION  0x02 /* owner is a pinext                  */

/* ===================================================================== */
/* Creation tokens                                                       */
/* ===================================================================== */

#define RUX_INP     (-99999999)
#define RUX_OUT     (-99999998)
#define RUX_HOST    (-99999997)
#define RUX_SPECIAL (-99999996) /* followed by a type name                 */
#define RUX_VOID    (-99999995)
#define RUX_SCALAR  (-99999994)
#define RUX_STRING  (-99999993)
#define RUX_BYTE    (-99999992)
#define RUX_INT     (-99999991)
#define RUX_FLOAT   (-99999990)
#define RUX_ANY     (-99999988) /* type of an "x" pin; not for creation    */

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
#define RUX_CTRL_ATTACH_WINDOW  (-38) /* attach a window unit to its host's */
#define RUX_CTRL_AFTER_RUN      (-39)
#define RUX_CTRL_REINIT_DRAWING (-47) /* subwindow drawing starts again     */
#define RUX_CTRL_REDRAW_OWN     (-48) /* redraw own drawing, no clearing    */
#define RUX_CTRL_WINDOW_ID      (-50)
#define RUX_CTRL_BEFORE_RUN     (-51) /* also: the unit's host changed      */
#define RUX_CTRL_RENAMED        (-52)
#define RUX_CTRL_POS_53         (-53) /* window positions                   */
#define RUX_CTRL_POS_54         (-54)
#define RUX_CTRL_DROP_WINFO     (-55)
#define RUX_CTRL_CANCEL_THREADS (-60)  /* only thread boxes act on it        */
#define RUX_CTRL_MAPPING        (-270) /* windows are about to be mapped     */
#define RUX_CTRL_UNMAPPING      (-271) /* ... or unmapped                    */

/* ===================================================================== */
/* Result codes of exec, adapt, ctrl, load and save                      */
/* ===================================================================== */

/* 0 or more is success; any negative code not listed here is an error. */
#define RUX_RC_THROWN  (-252) /* an exception was thrown                  */
#define RUX_RC_STOP    (-253) /* stop the enclosing queue, pass it up     */
#define RUX_RC_BREAK   (-254) /* break the enclosing loop                 */
#define RUX_RC_STOP_OK (-255) /* stop the enclosing queue, report success */

#ifdef __cplusplus
}
#endif

#endif /* RUX_RECORDS_H */
