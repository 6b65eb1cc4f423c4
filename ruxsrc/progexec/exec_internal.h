/* Executor internals: the value stack, contexts, arena and run state shared by its modules. */
#ifndef RUX_PROGEXEC_INTERNAL_H
#define RUX_PROGEXEC_INTERNAL_H

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progexec/prog_kinds.h"
#include "rux_prog.h"

/* The value stack. The array has a guard region above its 5000 slots: the
 * interpreter checks the room at calls only, and expressions between two
 * calls push a bounded number of slots. */
constexpr int kStackGuardSlots = 1024;
extern float afVarStack[PROG_STACK_SLOTS + kStackGuardSlots];
extern float *pfStack;                    /* the top slot, the one last written      */
extern float *gpfVarStack;                /* base of the current run                 */
extern float *gpfVarStackForFunctionPtrs; /* top after a package call's arguments    */

/* Contexts of script function calls and the arena of per-call blocks. */
extern prog_context_t *gpCurrentContext;
extern int giCurrentContext;
extern prog_context_t gaContextStack[PROG_STATIC_CONTEXTS];
extern unsigned char gaAuxBytes[PROG_AUX_BYTES];
extern int giCurrentAuxBgn;

/* Run state. */
extern int iCallLevel;
extern int giDebugMode;
extern int giLineAlreadyPrinted;
extern void *gpCurrentClassVar;
extern int giCurrentClassIndex;
extern int giException;
extern RuxInstructionService gpRuxInstruction;
extern jmp_buf *gpReturnForProgThrow;
extern void *gpReturnedClassObj;
extern int iPrtInst;

/* Routines of other executor modules, reached through these slots so that the
 * interpreter stands without them: the package-call routines (full and
 * simple path), the listing of one instruction, the per-instruction debug
 * trace and the break console. A null package routine ends the run with an
 * internal error; null trace routines print nothing. */
using ProgPackageCall = int (*)(prog_instruction **instruction, float **top);
extern ProgPackageCall gpfnCallImportedFunction;
extern ProgPackageCall gpfnCallImportedFunctionWhenContextIsSimple;
extern void (*gpfnPrintInstruction)(prog_instruction *at);
extern void (*gpfnPrintDebugInfo)(int mode, prog_instruction *at, float *top);
extern void (*gpfnBreakConsole)(prog_instruction *at, float *top);

/* Handlers of the kinds that other executor modules implement: a handler
 * leaves *instruction at the next instruction to run and *top at the new top. */
enum class ProgKindResult { Next, Exception, End };
using ProgKindHandler = ProgKindResult (*)(prog_instruction **instruction, float **top, int mode);
extern ProgKindHandler gaKindHandler[OP_KIND_COUNT];

namespace progexec {

/* One 4-byte slot read or written as an int (int variables and parameters). */
inline int32_t word_int(const void *slot) {
    int32_t v;
    memcpy(&v, slot, sizeof v);
    return v;
}
inline void set_word_int(void *slot, int32_t v) { memcpy(slot, &v, sizeof v); }

/* A pointer occupies its slot and the one above it. */
inline void *slot_pointer(const float *slot) {
    void *p;
    memcpy(&p, slot, sizeof p);
    return p;
}

/* Truncation toward zero, saturated at the int range; NaN gives 0. The
 * float form gives the same for every float without widening it. */
inline int32_t trunc_int(float x) {
    if (x >= -2147483648.0f && x < 2147483648.0f) [[likely]]
        return static_cast<int32_t>(x);
    if (x > 0) return INT32_MAX;
    if (x < 0) return INT32_MIN;
    return 0;
}
inline int32_t trunc_int(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) [[likely]]
        return static_cast<int32_t>(x);
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x != x) return 0;
    return static_cast<int32_t>(x);
}

/* Variable addressing: v >= 0 automatic, v < 0 static. */
inline float *var_adr(intptr_t v) { return v >= 0 ? gppfAutoVar[v] : *gpppfStaticVar[v]; }
inline int var_dim(intptr_t v) { return v >= 0 ? gpiAutoDim[v] : *gppiStaticDim[v]; }
inline int var_type(intptr_t v) { return v >= 0 ? gpiAutoType[v] : gpiStaticType[v]; }

/* Arena blocks hold addresses: they keep the pointer alignment. */
inline int aux_rounded(int bytes) { return (bytes + 15) & ~15; }

/* Takes a block of the arena when it is small and fits, else from the heap;
 * give_back returns it (the arena in reverse order of taking). Inline: every
 * call of a script function takes and gives back two blocks. */
[[gnu::always_inline]] inline void *aux_take(int bytes) {
    if (bytes <= 0) return nullptr;
    const int size = aux_rounded(bytes);
    if (bytes < PROG_AUX_BLOCK && giCurrentAuxBgn + size <= PROG_AUX_BYTES) [[likely]] {
        void *block = gaAuxBytes + giCurrentAuxBgn;
        giCurrentAuxBgn += size;
        return block;
    }
    return malloc(static_cast<size_t>(bytes));
}
[[gnu::always_inline]] inline void aux_give_back(void *block, int bytes) {
    if (block == nullptr) return;
    auto *p = static_cast<unsigned char *>(block);
    if (p >= gaAuxBytes && p < gaAuxBytes + PROG_AUX_BYTES) [[likely]]
        giCurrentAuxBgn -= aux_rounded(bytes);
    else
        free(block);
}
/* Byte sizes of a function's variable-table block (four tables of n
 * entries: addresses, saved dimensions, saved types, shifts) and local block. */
inline int var_block_bytes(const function_t *f) {
    return f->n_vars * static_cast<int>(sizeof(float *) + 3 * sizeof(int));
}
inline int local_block_bytes(const function_t *f) { return f->storage_used; }

/* The stack top at the statements of the function that ctx runs: the top
 * its call found, the arguments (callback forms when callback) included. */
float *context_statement_top(const prog_context_t *ctx, bool callback);

/* The source lines from..to of the kept source, into text; the length of
 * line to (its line break included), or the length of the placeholder line. */
int source_lines_into(std::string &text, int from, int to, const prog_data *prog);

} // namespace progexec

#endif
