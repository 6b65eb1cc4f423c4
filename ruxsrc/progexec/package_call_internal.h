/* The state of one package call in progress, shared by the call routines and the services for package code.
 *
 * Each call keeps its conversion entries and resizable-argument records in
 * a record on the native stack; gpPackageCall names the innermost call in
 * progress, and a call made from a callback links to the outer one, so that
 * the outer call's write-backs and services survive the inner call. */
#ifndef RUX_PROGEXEC_PACKAGE_CALL_INTERNAL_H
#define RUX_PROGEXEC_PACKAGE_CALL_INTERNAL_H

#include "progexec/exec_internal.h"

/* Write-back kinds of conversion entries. */
enum ProgWriteBack {
    kWriteBackNone = 0,
    kBytesToFloats = 1,   /* bytes made from a float array            */
    kFloatsToBytes = 2,   /* floats made from a byte array            */
    kDoublesToFloats = 3, /* doubles made from a float array          */
    kShortsToInts = 4,    /* 16-bit values made from an int array     */
    kUShortsToInts = 5,   /* unsigned 16-bit values from an int array */
    kDoubleToSlot = 6,    /* one double made from a float scalar      */
};

/* One temporary of a call (apvArgBufToFree, aiWriteBackType,
 * aiWriteBackDim, apvWriteBackDest, aTmpDoubleArg). */
struct ProgConversion {
    void *temp; /* heap temporary, or null                   */
    int kind;   /* ProgWriteBack                             */
    int count;  /* elements written back; 0: only freed      */
    void *dest; /* first element in the variable's storage   */
    double dbl; /* the temporary of a double scalar          */
};

/* One argument passed as resizable ("(&)"; gsResizeableArgInfo). */
struct ProgResizableArg {
    int v;           /* variable index                                */
    int converted;   /* handed over as a converted temporary          */
    int byte_offset; /* bytes from the variable's start to the first  */
    int start;       /* start index in elements                       */
    void **arg;      /* the argument's entry in args                  */
};

struct ProgPackageCallState {
    ProgPackageCallState *outer; /* the call this one is nested in  */
    int n_conversions;           /* conversion entries in use       */
    ProgConversion conversions[PROG_MAX_PACKAGE_ARGS];
    int n_resizable; /* giNumResizeableArgs             */
    ProgResizableArg resizable[PROG_MAX_PACKAGE_ARGS];
};

/* The innermost package call in progress, or null. */
extern ProgPackageCallState *gpPackageCall;
/* The definition being called (left set after a call), and the marker
 * that stands for a class's FREE_ function while it runs. */
extern function_def_t *gpsCurrentlyCalledFunction;
extern function_def_t *const gpsFREE_Function;
/* The interpreter's top-of-stack pointer during a call. */
extern float **gppfCurrentStack;

/* The routine that turns a function-pointer slot into a C trampoline
 * (the callbacks' module sets it); null refuses "^" arguments. */
using ProgSelectPrototype = void *(*)(int slot, int class_index);
extern ProgSelectPrototype gpfnSelectPrototype;

int CallImportedFunction(prog_instruction **pi, float **stack);
int CallImportedFunctionWhenContextIsSimple(prog_instruction **pi, float **stack);
void back_convert(int k);
prog_instruction *do_backstore_instructions(void **args, const char *codes,
                                            prog_instruction *first);
prog_instruction *do_backstore_instructions1(void **args, int ncodes, const char *codes,
                                             prog_instruction *first);
void export_stack_ptr(float **top);

#endif
