/* The executor's run-time data: value stack, contexts, arena, run state and their small services.
 *
 * One set per process: only one scripted unit runs at a time (its callers hold
 * the scripted-unit mutex), so nothing here is locked. */
#include <cstdio>
#include <cstdlib>

#include "progexec/exec_internal.h"

// The guard slots lie beyond the PROG_STACK_SLOTS regular ones.
alignas(16) float afVarStack[PROG_STACK_SLOTS + kStackGuardSlots];
// The current top of the stack: do_print_stack starts here by default and walks down to
// afVarStack.
float *pfStack = afVarStack;
float *gpfVarStack = afVarStack;
float *gpfVarStackForFunctionPtrs = nullptr;

prog_context_t *gpCurrentContext = nullptr;
int giCurrentContext = 0;
prog_context_t gaContextStack[PROG_STATIC_CONTEXTS];
alignas(16) unsigned char gaAuxBytes[PROG_AUX_BYTES];
int giCurrentAuxBgn = 0;

int iCallLevel = 0;
int giDebugMode = 0;
int giLineAlreadyPrinted = -1;
void *gpCurrentClassVar = nullptr;
int giCurrentClassIndex = 0;
int giException = 0;
RuxInstructionService gpRuxInstruction = nullptr;
// Null while no package call can be left by a jump; prog_throw then reports through rux_error, and
// prog_throw_hook does nothing.
jmp_buf *gpReturnForProgThrow = nullptr;
void *gpReturnedClassObj = nullptr;
int iPrtInst = -1;

ProgPackageCall gpfnCallImportedFunction = nullptr;
ProgPackageCall gpfnCallImportedFunctionWhenContextIsSimple = nullptr;
// The lambda captures nothing, so it converts to the plain function pointer and supplies the
// leading 1 that print_instructions takes.
void (*gpfnPrintInstruction)(prog_instruction *) = [](prog_instruction *at) {
    print_instructions(1, at);
};
void (*gpfnPrintDebugInfo)(int, prog_instruction *, float *) = print_debug_info;
void (*gpfnBreakConsole)(prog_instruction *, float *) = rux_prog_brk_point;

int prog_set_debug_mode(int mode) {
    const int previous = giDebugMode;
    giDebugMode = mode;
    // Resets the remembered line to its initial value, so nothing carries over from the previous
    // mode.
    giLineAlreadyPrinted = -1;
    return previous;
}

// Null input yields 0, which is also the offset of the first instruction, so the result alone does
// not tell them apart.
int get_instruction_offset(prog_instruction **p) {
    if (p == nullptr || *p == nullptr || gpInstructionBase == nullptr) return 0;
    return static_cast<int>(*p - gpInstructionBase);
}

int get_int_instruction_offset(prog_instruction **p) {
    if (p == nullptr || *p == nullptr || gpInstructionBase == nullptr) return 0;
    int n = 0;
    // Counts by stepping, so an address below the base gives 0 where get_instruction_offset would
    // give a negative number.
    for (prog_instruction *q = gpInstructionBase; q < *p; ++q) ++n;
    return n;
}

int prog_current_index_shift(int v) {
    // Negative numbers denote static variables, which have no entry in the shift table and count
    // as unshifted.
    if (gpiCurrentIndexShift == nullptr || v < 0) return 0;
    return gpiCurrentIndexShift[v];
}

// Confines the shift to 0..limit: with limit 10, -3 gives 0, 4 stays 4 and 12 gives 10.
int prog_clipped_index_shift(int v, int limit) {
    const int s = prog_current_index_shift(v);
    if (s < 0) return 0;
    return s > limit ? limit : s;
}

int prog_clipped_index_shift2(int v, int dim, int *rest) {
    const int s = prog_current_index_shift(v);
    // The offset and the visible rest never exceed dim together. For dim 10, a shift of 4 gives
    // offset 4 and rest 6, -3 gives offset 0 and rest 7, and 12 gives offset 10 and rest 0.
    int visible = dim, offset = 0;
    if (s < 0) {
        visible = dim + s < 0 ? 0 : dim + s;
    } else if (s > 0) {
        offset = s < dim ? s : dim;
        visible = dim - offset;
    }
    if (rest != nullptr) *rest = visible;
    return offset;
}

void *rux_get_current_classvar(void) { return gpCurrentClassVar; }

// Returns the old value so that a caller can put it back afterwards.
void *rux_set_current_classvar(void *var) {
    void *previous = gpCurrentClassVar;
    gpCurrentClassVar = var;
    return previous;
}

void prog_set_rux_instruction(RuxInstructionService service) { gpRuxInstruction = service; }

float *get_prog_var_stack(void) { return gpfVarStackForFunctionPtrs; }

void set_prog_var_stack(float *slot) { gpfVarStackForFunctionPtrs = slot; }

void do_print_stack(const char *title, int n, float *top) {
    if (top == nullptr) top = pfStack;
    printf("%s %5d: stack:   adr:   value:\n", title != nullptr ? title : "", n);
    // Depth counts from 1 at the stack's base, so a top two slots above it prints entries 3, 2 and
    // 1.
    int depth = static_cast<int>(top - afVarStack) + 1;
    for (float *slot = top; slot >= afVarStack; --slot, --depth)
        printf("%4d: %12p  %10.3g\n", depth, static_cast<void *>(slot), *slot);
    printf("---------------------------------------\n");
}

/* ---- element conversions for argument passing ---- */

namespace {
template <class T>
T *new_array(int n) {
    // At least one element is requested, so an empty vector still yields a block and null means
    // failure. str_from_float_vec also needs that element for its terminator.
    const size_t count = n > 0 ? static_cast<size_t>(n) : 1;
    T *block = static_cast<T *>(malloc(count * sizeof(T)));
    if (block == nullptr) rux_error("rux_prog: out of memory - array too large (dim=%d)\n", n);
    return block;
}
} // namespace

float *float_from_byte_vec(const unsigned char *bytes, int n) {
    float *out = new_array<float>(n);
    if (out != nullptr)
        for (int i = 0; i < n; ++i) out[i] = bytes[i];
    return out;
}

// Keeps the low 16 bits, without clamping: 70000 becomes 4464.
short *short_from_int_vec(const int *ints, int n) {
    short *out = new_array<short>(n);
    if (out != nullptr)
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<short>(static_cast<unsigned>(ints[i]) & 0xffffu);
    return out;
}

// Wraps as well, so -1 becomes 65535.
unsigned short *ushort_from_int_vec(const int *ints, int n) {
    unsigned short *out = new_array<unsigned short>(n);
    if (out != nullptr)
        for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned short>(ints[i] & 0xffff);
    return out;
}

// The integer from trunc_int is cut to its low 8 bits: 300 becomes 44.
unsigned char *byte_from_float_vec(const float *floats, int n) {
    unsigned char *out = new_array<unsigned char>(n);
    if (out != nullptr)
        for (int i = 0; i < n; ++i)
            out[i] =
                static_cast<unsigned char>(static_cast<uint32_t>(progexec::trunc_int(floats[i])));
    return out;
}

double *double_from_float_vec(const float *floats, int n) {
    double *out = new_array<double>(n);
    if (out != nullptr)
        for (int i = 0; i < n; ++i) out[i] = floats[i];
    return out;
}

char *str_from_float_vec(const float *floats, int n) {
    char *out = new_array<char>(n);
    if (out == nullptr) return nullptr;
    if (n < 1) {
        out[0] = '\0';
        return out;
    }
    int last = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<char>(progexec::trunc_int(floats[i]));
        last = i;
        if (out[i] == '\0') break;
    }
    // The terminator replaces the first zero or, if there is none, the last element, so n floats
    // give at most n - 1 characters: the codes of "abc" without a zero yield "ab".
    out[last] = '\0';
    return out;
}

// One character outside a..z and the table is enough to return 1, for example a capital letter. A
// null or empty type string rules nothing out.
int ArgsRuleOutSimpleContext(const char *types) {
    static const char gacArgTypesWhenContextIsSimple[] = {'.',    ';', '\xF6', '%',    '&', '*',
                                                          '\xC4', '$', '@',    '\xA7', '\0'};
    if (types == nullptr) return 0;
    for (const char *c = types; *c != '\0'; ++c) {
        if (*c >= 'a' && *c <= 'z') continue;
        if (strchr(gacArgTypesWhenContextIsSimple, *c) == nullptr) return 1;
    }
    return 0;
}
