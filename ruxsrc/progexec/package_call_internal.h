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
    int fun_ptr_slots; /* bit per function-pointer slot handed over */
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

/* ---- function-pointer slots and the callbacks of packages ---- */

/* The slot of a function name in the program being compiled (a name keeps
 * its slot for the same function), or -1 when all ten are taken.
 * Function ids: >= 30 source function id - 30, 0..29 built-in function,
 * < 0 the imported definition -id - 1. */
int new_fun_ptr_id(const char *name, int function_id, int class_index);
void SetFunPtrClassIndex(int slot, int class_index);
int FunctionIdFromFunPtrId(int slot);
int ClassIndexFromFunPtrId(int slot);
/* The trampoline handed to a package for a "^" argument, or null. */
void *SelectPrototype(int slot, int class_index);
/* Calls a package function or method with the arguments that a trampoline
 * pushed above *top_place; takes them off again. */
float CallImportedFunction1(function_def_t *def, float **top_place, int class_index);

#endif
