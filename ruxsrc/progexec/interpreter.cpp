/* The instruction interpreter: entry and exit of a run, the main loop, control kinds and exceptions.
 *
 * The loop keeps the instruction pointer, the stack top and, for the hot
 * kinds, a copy of the top value in locals. Hot kinds are threaded (each
 * jumps on to the next through a label table), the rest go through one
 * switch at the loop head: the kinds of other modules through
 * gaKindHandler, package calls through the package-call slots. The trace
 * test costs nothing per instruction while off: the loop head picks
 * the label table, and while tracing every kind goes through the head.
 * An exception scans forward for a matching catch of a chain; a ret or end
 * on the way returns from the function and the scan goes on in the caller
 * after the call. The jump buffer of a package call lives in call_package,
 * a frame without objects that have destructors. */
#include <cstdio>
#include <cstdlib>

#include "progexec/scalar_calls.h"
#include "progexec/scalar_kinds.h"
#include "progexec/vector_internal.h"

using namespace progexec;

ProgKindHandler gaKindHandler[OP_KIND_COUNT];

namespace {

enum PackageResult { kPackageDone, kPackageEnd, kPackageThrew };

int call_package(prog_instruction **ip, float **sp) {
    const ProgPackageCall routine =
        (*ip)->fast != 0 ? gpfnCallImportedFunctionWhenContextIsSimple : gpfnCallImportedFunction;
    if (routine == nullptr) {
        rux_error("executor: internal error: no package-call routine for instruction kind %d\n",
                  (*ip)->kind);
        return kPackageEnd;
    }
    jmp_buf buffer;
    jmp_buf *const previous = gpReturnForProgThrow;
    const RuxThrowHook previous_hook = rux_throw_hook;
    pfStack = *sp;
    if (setjmp(buffer) != 0) {
        gpReturnForProgThrow = previous;
        rux_throw_hook = previous_hook;
        return kPackageThrew;
    }
    gpReturnForProgThrow = &buffer;
    rux_throw_hook = prog_throw_hook;
    const int rc = routine(ip, sp);
    gpReturnForProgThrow = previous;
    rux_throw_hook = previous_hook;
    if (giException != 0) return kPackageThrew;
    return rc != 0 ? kPackageEnd : kPackageDone;
}

[[gnu::noinline]] void trace(prog_instruction *ip, float *sp) {
    if (iPrtInst < 0) iPrtInst = getenv("VYRPROG_DOPRINT") != nullptr ? 1 : 0;
    if (iPrtInst == 1 && gpfnPrintInstruction != nullptr) gpfnPrintInstruction(ip);
    if (giDebugMode != 0 && gpfnPrintDebugInfo != nullptr) gpfnPrintDebugInfo(giDebugMode, ip, sp);
}

[[gnu::noinline]] void no_handler(const prog_instruction *ip) {
    rux_error("executor: internal error: no handler for instruction kind %d\n", ip->kind);
}

/* One character of a text variable: bytes, or floats holding characters. */
char text_char(const float *adr, int type, int i) {
    if ((type & VAR_BYTES) != 0) return reinterpret_cast<const char *>(adr)[i];
    return static_cast<char>(trunc_int(adr[i]));
}

/* Compares the text of v from element k with the text of w, each ending at
 * its first zero or its last element. */
bool texts_equal(int v, int k, intptr_t w) {
    const float *a = var_adr(v), *b = var_adr(w);
    const int na = var_dim(v), nb = b != nullptr ? var_dim(w) : 0;
    const int ta = var_type(v), tb = var_type(w);
    for (int j = 0;; ++j) {
        const char ca = k + j >= 0 && k + j < na ? text_char(a, ta, k + j) : '\0';
        const char cb = j < nb ? text_char(b, tb, j) : '\0';
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

/* The pattern of a catch: the text of variable a, "*" for a catch without. */
bool catch_matches(const prog_instruction *ip) {
    if (ip->a.i == VAR_NOT_FOUND) return rux_errmatch2("*", rux_prog_errtype()) != 0;
    char *pattern = StrFromArrayVar(static_cast<int>(ip->a.i), 0);
    const int match = rux_errmatch2(pattern != nullptr ? pattern : "", rux_prog_errtype());
    free(pattern);
    return match != 0;
}

/* The next catch of the chain that ends at last, or null. */
prog_instruction *next_catch(prog_instruction *ip, prog_instruction *base) {
    const intptr_t last = ip->b.i;
    for (prog_instruction *q = ip + 1; q <= base + last; ++q)
        if (q->kind == OP_CATCH && q->b.i == last) return q;
    return nullptr;
}

bool stack_overflows(const float *sp) {
    return sp - gpfVarStack > PROG_STACK_ALERT || sp >= afVarStack + PROG_STACK_ALERT;
}

/* The stack top at the statements of the running code: the run's base at
 * top level, else the top that the current function's call found. A
 * context that a callback run entered at its header holds callback forms. */
float *statement_top(int mode) {
    const prog_context_t *ctx = gpCurrentContext;
    if (ctx == nullptr || ctx->function == nullptr) return gpfVarStack;
    return context_statement_top(ctx,
                                 mode == -1 && ctx->call != nullptr && ctx->call->kind == OP_FUN);
}

#ifdef RUX_STACK_CHECK
constexpr bool kStackCheck = true;
#else
constexpr bool kStackCheck = false;
#endif

/* The depth check of the checking build, before every instruction: the
 * top never lies below the statements' top nor past the stack's end, and
 * a catch met in the normal flow stands where a statement begins (its a3
 * counts the slots of the switches around it). */
[[gnu::noinline]] void check_stack(const prog_instruction *ip, const float *sp, int mode) {
    const float *floor = statement_top(mode);
    const bool inside = sp >= floor && sp < afVarStack + PROG_STACK_SLOTS + kStackGuardSlots;
    const bool exact = ip->kind != OP_CATCH || sp == floor + ip->c.i;
    if (inside && exact) return;
    fprintf(stderr,
            "executor: value stack at slot %ld where the statements begin at slot %ld "
            "(instruction %ld, kind %d)\n",
            static_cast<long>(sp - afVarStack), static_cast<long>(floor - afVarStack),
            static_cast<long>(ip - gpInstructionBase), ip->kind);
    abort();
}

void set_thrown(prog_data *prog) {
    prog->status = RUX_RC_THROWN;
    if (gpProgData != nullptr) gpProgData->status = RUX_RC_THROWN;
}

/* Hot kinds are threaded: each ends by jumping straight to the code of the
 * next kind through a table of label addresses, one predicted jump per kind
 * instead of one shared one. Every other kind, every package call and every
 * kind while a trace is on goes through the loop head, which traces and
 * switches. Hot code calls nothing that switches a trace or the static
 * tables, so the label table and the tables held in locals stay current;
 * the calls and returns of script functions reload the automatic table
 * they switch, and the loop head reloads all after every slow path. An
 * element access whose index needs a check, and any run-time error, takes
 * the checked path. */
#define HOT_LABEL(kind)  hot_##kind:
#define HOT(kind, label) hot[kind] = &&hot_##label;
/* Statics first: they are the variables of a program's top level, where
 * loops run; the test stays inline on both sides. */
#define VAR(v)           (__builtin_expect((v) < 0, 1) ? *statics[v] : autos[v])
/* A compare-and-branch (one fused step) sends kinds past the table, the
 * package calls and any out-of-range kind, to the loop head. */
#define NEXT                                                    \
    do {                                                        \
        const auto next_kind = static_cast<uint32_t>(ip->kind); \
        if (next_kind >= uint32_t{OP_KIND_COUNT}) [[unlikely]]  \
            goto head;                                          \
        goto *table[next_kind];                                 \
    } while (false)

/* A comparison followed by a jz, as one step: the truth value is left in
 * its slot as the comparison left it, the jz pops it and jumps when it is
 * false. Used on the hot side only, so never while tracing. */
#define COMPARE_JZ                                               \
    do {                                                         \
        const bool holds = tos != 0;                             \
        tos = *--sp;                                             \
        ip = holds ? ip + 2 : base + ip[1].b.i;                  \
        NEXT;                                                    \
    } while (false)

/* The counting jumps of a for loop: step the variable, compare with the
 * popped limit, jump back to the body's first instruction. */
#define COUNT_JUMP(kind, step, cmp)                         \
    case kind:                                              \
        tos = *sp;                                          \
        HOT_LABEL(kind) {                                   \
            const float limit = tos;                        \
            --sp;                                           \
            float *v = VAR(ip->a.i);                        \
            const float x = *v = *v step 1.0f;              \
            tos = *sp;                                      \
            ip = x cmp limit ? base + ip->b.i + 1 : ip + 1; \
        }                                                   \
        NEXT;

/* The same for an int variable: the step stops at the end of the int range. */
#define COUNT_JUMP_INT(kind, bound, step, cmp)                   \
    case kind:                                                   \
        tos = *sp;                                               \
        HOT_LABEL(kind) {                                        \
            const float limit = tos;                             \
            --sp;                                                \
            float *v = VAR(ip->a.i);                             \
            const int32_t n = word_int(v);                       \
            const int32_t stepped = n == (bound) ? n : n step 1; \
            set_word_int(v, stepped);                            \
            tos = *sp;                                           \
            ip = static_cast<float>(stepped) cmp limit ? base + ip->b.i + 1 : ip + 1; \
        }                                                        \
        NEXT;

#define ELEM(kind, E, S, O)                                   \
    case kind: {                                              \
        float *top = sp; /* sp itself stays in a register */  \
        const bool ok = elem_op<Elem::E, S, EOp::O>(ip, top); \
        sp = top;                                             \
        if (!ok) goto exception;                              \
    }                                                         \
        ++ip;                                                 \
        continue;

/* Whether the index value x is a whole index from 0 to bound once
 * truncated (i), the range whose elements need no further check. */
inline bool plain_index(float x, intptr_t bound, int &i) {
    if (!(x >= 0.0f && x < 2147483648.0f)) return false;
    i = static_cast<int>(x);
    return i <= bound;
}

/* The threaded form of an element kind, reached only through the hot table. */
#define HOT_ELEM(kind, E, S, O) HOT_LABEL(kind) ELEM_STEP(E, S, O)
#define ELEM_STEP(E, S, O)                                    \
    {                                                         \
        float *top = sp;                                      \
        const bool ok = elem_op<Elem::E, S, EOp::O>(ip, top); \
        sp = top;                                             \
        if (!ok) goto exception;                              \
        tos = *sp;                                            \
    }                                                         \
    ++ip;                                                     \
    NEXT;

#define ELEM_FAMILY(E, load, store, inc, dec, ldinc, lddec, incld, decld, stinc, stdec, add, sub, \
                    mul, div, S)                                                                  \
    ELEM(load, E, S, Load)                                                                        \
    ELEM(store, E, S, Store)                                                                      \
    ELEM(ldinc, E, S, LdInc)                                                                      \
    ELEM(lddec, E, S, LdDec)                                                                      \
    ELEM(incld, E, S, IncLd)                                                                      \
    ELEM(decld, E, S, DecLd)                                                                      \
    ELEM(stinc, E, S, StInc)                                                                      \
    ELEM(stdec, E, S, StDec)                                                                      \
    ELEM(add, E, S, Add)                                                                          \
    ELEM(sub, E, S, Sub)                                                                          \
    ELEM(mul, E, S, Mul)                                                                          \
    ELEM(div, E, S, Div)                                                                          \
    inc dec

/* Runs from ip until the run ends; the stack top is left in pfStack. */
void run(prog_instruction *ip, int start, int mode, prog_data *prog, bool enter_exception) {
    prog_instruction *const base = gpInstructionBase;
    float *sp = pfStack;
    int depth = 0; /* calls made by this run that have not returned */
    const CallPlan *const plans = call_plans_of(prog);
    /* the stack alert as one bound: the base of this run stays while it runs */
    const float *const alert = gpfVarStack + PROG_STACK_ALERT < afVarStack + PROG_STACK_ALERT
                                   ? gpfVarStack + PROG_STACK_ALERT + 1
                                   : afVarStack + PROG_STACK_ALERT;
    prog_instruction *call;
    /* label addresses of the hot kinds, the loop head for every other kind;
     * all loop heads while tracing */
    static void *hot[OP_KIND_COUNT], *traced[OP_KIND_COUNT];
    static bool hot_filled = false;
    if (!hot_filled) [[unlikely]] {
        for (void *&slot : hot) slot = &&head;
        for (void *&slot : traced) slot = &&head;
        HOT(OP_JMP, OP_JMP)
        HOT(OP_JZ, OP_JZ)
        HOT(OP_JNZ, OP_JNZ)
        HOT(OP_LJZ, OP_LJZ)
        HOT(OP_LJNZ, OP_LJNZ)
        HOT(OP_STOR, OP_STOR)
        HOT(OP_POP, OP_POP)
        HOT(OP_DUP, OP_DUP)
        HOT(OP_INC, OP_INC)
        HOT(OP_DEC, OP_DEC)
        HOT(OP_ADD, OP_ADD)
        HOT(OP_SUB, OP_SUB)
        HOT(OP_MUL, OP_MUL)
        HOT(OP_NEG, OP_NEG)
        HOT(OP_LADD, OP_LADD)
        HOT(OP_LSUB, OP_LSUB)
        HOT(OP_LMUL, OP_LMUL)
        HOT(OP_ADDE, OP_ADDE)
        HOT(OP_SUBE, OP_SUBE)
        HOT(OP_MULE, OP_MULE)
        HOT(OP_DIVE, OP_DIVE)
        HOT(OP_LT, OP_LT)
        HOT(OP_GT, OP_GT)
        HOT(OP_LE, OP_LE)
        HOT(OP_GE, OP_GE)
        HOT(OP_EQ, OP_EQ)
        HOT(OP_NE, OP_NE)
        HOT(OP_NOT, OP_NOT)
        HOT(OP_AND, OP_AND)
        HOT(OP_OR, OP_OR)
        HOT(OP_LOAD_INT, OP_LOAD_INT)
        HOT(OP_JNE, OP_JNE)
        HOT(OP_JEQ, OP_JEQ)
        HOT(OP_JILT, OP_JILT)
        HOT(OP_JILE, OP_JILE)
        HOT(OP_JDGT, OP_JDGT)
        HOT(OP_JDGE, OP_JDGE)
        HOT(OP_JILT_INT, OP_JILT_INT)
        HOT(OP_JILE_INT, OP_JILE_INT)
        HOT(OP_JDGT_INT, OP_JDGT_INT)
        HOT(OP_JDGE_INT, OP_JDGE_INT)
        HOT(OP_CONST_FLOAT, OP_CONST_INT)
        HOT(OP_CONST_INT, OP_CONST_INT)
        HOT(OP_LOAD, OP_LOADA)
        HOT(OP_LOADS, OP_LOADA)
        HOT(OP_LOADA, OP_LOADA)
        HOT(OP_CALL, OP_CALL)
        HOT(OP_LOADI, OP_LOADI)
        HOT(OP_STORI, OP_STORI)
        HOT(OP_LOADI_INT, OP_LOADI_INT)
        HOT(OP_STORI_INT, OP_STORI_INT)
        HOT(OP_RET, OP_RET)
        HOT(OP_END, OP_RET)
        hot_filled = true;
    }
    void *const *table;
    /* The top of the stack in a register for the hot kinds: every hot kind
     * still writes each slot as before, so the stack memory stays exact and
     * slow paths never see the copy; each hot kind leaves tos equal to *sp,
     * and the switch entry of a kind that reads it loads it first. */
    float tos = 0;
    float **autos;
    float ***statics;
    if (enter_exception) goto exception;

    for (;;) {
    head:
        if ((iPrtInst | giDebugMode) != 0) [[unlikely]] {
            trace(ip, sp);
        }
        if constexpr (kStackCheck) check_stack(ip, sp, mode);
        table = kStackCheck || (iPrtInst | giDebugMode) != 0 ? traced : hot;
        autos = gppfAutoVar;
        statics = gpppfStaticVar;
        switch (ip->kind) {
            /* ---- control ---- */
            case OP_END:
            case OP_RET:
                if (gpCurrentContext == nullptr) goto end;
                goto function_return;
                /* Reached only through the hot table: the return of a call
                 * made by this run goes straight on after the call. */
                HOT_LABEL(OP_RET) {
                    prog_context_t *const ctx = gpCurrentContext;
                    if (ctx == nullptr) goto end;
                    float *top = sp;
                    if (plain_return(ctx)) [[likely]] {
                        call = leave_plain_call(&top);
                    } else {
                        pfStack = sp;
                        call = ReturnFromFunction(&top);
                    }
                    sp = top;
                }
                if (call == nullptr) goto end;
                if (sp < gpfVarStack) goto underflow;
                if ((start == 0 && gpCurrentContext == nullptr) || (mode == -1 && depth == 0))
                    goto end;
                --depth;
                ip = call + 1;
                autos = gppfAutoVar;
                tos = *sp;
                NEXT;
            case OP_NOP:
            case OP_CASE:
            case OP_KIND_139:
            case OP_BACKSTO:
            case OP_BACKSTO_INT:
            case OP_BACKSTO_BYTE:
            case OP_COMMENT:
                ++ip;
                continue;
            case OP_JMP:
                tos = *sp;
                HOT_LABEL(OP_JMP)
                ip = base + ip->b.i;
                NEXT;
            case OP_JZ:
                tos = *sp;
                HOT_LABEL(OP_JZ) {
                    const bool jump = tos == 0;
                    tos = *--sp;
                    ip = jump ? base + ip->b.i : ip + 1;
                }
                NEXT;
            case OP_JNZ:
                tos = *sp;
                HOT_LABEL(OP_JNZ) {
                    const bool jump = tos != 0;
                    tos = *--sp;
                    ip = jump ? base + ip->b.i : ip + 1;
                }
                NEXT;
            case OP_LJZ:
                tos = *sp;
                HOT_LABEL(OP_LJZ)
                ip = tos == 0 ? base + ip->b.i + 1 : ip + 1;
                NEXT;
            case OP_LJNZ:
                tos = *sp;
                HOT_LABEL(OP_LJNZ)
                if (tos != 0) {
                    *sp = tos = 1;
                    ip = base + ip->b.i + 1;
                } else {
                    ++ip;
                }
                NEXT;
                COUNT_JUMP(OP_JILT, +, <)
                COUNT_JUMP(OP_JILE, +, <=)
                COUNT_JUMP(OP_JDGT, -, >)
                COUNT_JUMP(OP_JDGE, -, >=)
                COUNT_JUMP_INT(OP_JILT_INT, INT32_MAX, +, <)
                COUNT_JUMP_INT(OP_JILE_INT, INT32_MAX, +, <=)
                COUNT_JUMP_INT(OP_JDGT_INT, INT32_MIN, -, >)
                COUNT_JUMP_INT(OP_JDGE_INT, INT32_MIN, -, >=)
            case OP_JNE:
                tos = *sp;
                HOT_LABEL(OP_JNE)
                ip = tos != static_cast<float>(ip->a.i) ? base + ip->b.i : ip + 1;
                NEXT;
            case OP_JEQ:
                tos = *sp;
                HOT_LABEL(OP_JEQ)
                ip = tos == static_cast<float>(ip->a.i) ? base + ip->b.i : ip + 1;
                NEXT;
            case OP_JNES:
            case OP_JEQS: {
                const int v = trunc_int(sp[0]);
                const bool has_block = var_adr(v) != nullptr;
                const bool equal = has_block && texts_equal(v, trunc_int(sp[-1]), ip->a.i);
                const bool jump = has_block && (ip->kind == OP_JNES ? !equal : equal);
                ip = jump ? base + ip->b.i : ip + 1;
                continue;
            }
            case OP_CATCH:
                ip = base + ip->b.i + 1;
                continue;
            case OP_THROW:
                goto exception;
            case OP_BREAK:
                if (gpCurrentContext == nullptr) goto end;
                RuntimeError(ip, "illegal \"break\" in function body treated as if \"return\"\n");
                goto function_return;
            case OP_CONT:
                RuntimeError(ip, "\"continue\" outside \"for/while\" [ignored]\n");
                ++ip;
                continue;
            case OP_CALL: {
                if (stack_overflows(sp)) goto overflow;
                ++depth;
                pfStack = sp;
                const int header = CallFunction(sp, mode, depth, ip);
                ip = base + header + 1;
                if (giException != 0) goto exception;
                continue;
            }
                /* Reached only through the hot table: the callee's first
                 * instruction follows at once, with its variable table. */
                HOT_LABEL(OP_CALL) {
                    function_t *const f = gpProgData->functions[ip->b.i];
                    const int level = giCurrentContext;
                    if (plans != nullptr && plans[ip->b.i].plain && gpProgData == prog &&
                        level < PROG_STATIC_CONTEXTS && sp < alert) [[likely]] {
                        ++depth;
                        giCurrentContext = level + 1;
                        ip = base + enter_plain_call(level, sp, ip, f, plans[ip->b.i]) + 1;
                        autos = gppfAutoVar;
                        tos = *sp;
                        NEXT;
                    }
                    if (giCurrentContext < PROG_STATIC_CONTEXTS && scalar_parameters(f) &&
                        !stack_overflows(sp)) {
                        ++depth;
                        pfStack = sp;
                        prog_context_t *const ctx = &gaContextStack[giCurrentContext++];
                        ip = base + enter_scalar_call(ctx, sp, ip, f) + 1;
                        autos = gppfAutoVar;
                        tos = *sp;
                        NEXT;
                    }
                    if (stack_overflows(sp)) goto overflow;
                    ++depth;
                    pfStack = sp;
                    const int header = CallFunction(sp, mode, depth, ip);
                    ip = base + header + 1;
                    if (giException != 0) goto exception;
                    autos = gppfAutoVar;
                    tos = *sp;
                }
                NEXT;
            case OP_SRC_FUNC0:
            case OP_SRC_FUNC1: {
                /* a source function applied to each element: every call
                 * returns to the src func1 after the src func0 */
                float *top = sp;
                const bool again = vec::apply_source_function_step(ip, &top);
                sp = top;
                if (giException != 0) goto exception;
                if (!again) {
                    ip += ip->kind == OP_SRC_FUNC0 ? 2 : 1;
                    continue;
                }
                if (stack_overflows(sp)) goto overflow;
                ++depth;
                pfStack = sp;
                prog_instruction *caller = ip->kind == OP_SRC_FUNC0 ? ip : ip - 1;
                ip = base + CallFunction(sp, mode, depth, caller) + 1;
                if (giException != 0) goto exception;
                continue;
            }
            case OP_FUN:
                if (stack_overflows(sp)) goto overflow;
                pfStack = sp;
                CallFunction(sp, mode, 0, ip);
                ++ip;
                if (giException != 0) goto exception;
                continue;
            case OP_BRKPOINT:
                /* a negative count skips every break of this run */
                if (prog->break_count != 0) {
                    if (prog->break_count > 0) --prog->break_count;
                } else if (gpfnBreakConsole != nullptr) {
                    pfStack = sp;
                    gpfnBreakConsole(ip, sp);
                }
                ++ip;
                continue;

            /* ---- constants, loads, stores, moves ---- */
            case OP_CONST_FLOAT:
            case OP_CONST_INT:
                *++sp = tos = ip->b.f;
                ++ip;
                NEXT;
                /* Reached only through the hot table, so never while tracing:
                 * the top against a constant, "const c; lt; jz" (a test such
                 * as k < 2) and "const c; neg; add" (k - c), as one step each,
                 * the slots above the top left as the records would leave
                 * them. ip[2] is read only after a kind that never ends a
                 * program. */
                HOT_LABEL(OP_CONST_INT) {
                    const float c = ip->b.f;
                    if (ip[1].kind == OP_LT && ip[2].kind == OP_JZ) {
                        const bool holds = tos < c;
                        sp[1] = c;
                        *sp = holds;
                        tos = *--sp;
                        ip = holds ? ip + 3 : base + ip[2].b.i;
                        NEXT;
                    }
                    if (ip[1].kind == OP_NEG && ip[2].kind == OP_ADD) {
                        const float minus = -c;
                        sp[1] = minus;
                        *sp = tos = tos + minus;
                        ip += 3;
                        NEXT;
                    }
                    *++sp = tos = c;
                }
                ++ip;
                NEXT;
            case OP_LOAD:
            case OP_LOADS:
            case OP_LOADA:
                *++sp = tos = *VAR(ip->b.i);
                ++ip;
                NEXT;
                /* Reached only through the hot table, so never while tracing:
                 * "loads a; lmul b; ladd c", how products and sums of
                 * variables start, as one step that leaves the slot as the
                 * last of the records would. */
                HOT_LABEL(OP_LOADA) {
                    float value = *VAR(ip->b.i);
                    if (ip[1].kind == OP_LMUL) [[likely]] {
                        ++ip;
                        value *= *VAR(ip->b.i);
                    } else if (ip[1].kind == OP_LOAD_INT && ip[2].kind == OP_MUL) {
                        /* "loads a; load int n; mul", a product with an int
                         * counter: the slot of n is left as the push left it */
                        const float n = static_cast<float>(word_int(VAR(ip[1].b.i)));
                        sp[1] = value;
                        sp[2] = n;
                        ip += 2;
                        value *= n;
                    }
                    if (ip[1].kind == OP_LADD) [[likely]] {
                        ++ip;
                        value += *VAR(ip->b.i);
                    } else if ((ip[1].kind == OP_CONST_INT || ip[1].kind == OP_CONST_FLOAT) &&
                               ip[2].kind == OP_ADD) {
                        /* "... const c; add", a sum ending in a constant */
                        const float c = ip[1].b.f;
                        sp[2] = c;
                        ip += 2;
                        value += c;
                    }
                    *++sp = tos = value;
                }
                ++ip;
                NEXT;
            case OP_LOAD_INT:
                HOT_LABEL(OP_LOAD_INT)
                *++sp = tos = static_cast<float>(word_int(VAR(ip->b.i)));
                ++ip;
                NEXT;
            case OP_STOR:
                tos = *sp;
                HOT_LABEL(OP_STOR)
                *VAR(ip->b.i) = tos;
                ++ip;
                NEXT;
            case OP_STOR_INT:
                set_word_int(var_adr(ip->b.i), trunc_int(*sp));
                ++ip;
                continue;
            case OP_POP:
                --sp;
                ++ip;
                continue;
                /* Reached only through the hot table, so never while tracing.
                 * ip[2] is read only after a push, which never ends a program. */
                HOT_LABEL(OP_POP)
                if ((ip[1].kind == OP_LOADS || ip[1].kind == OP_CONST_FLOAT ||
                     ip[1].kind == OP_CONST_INT) &&
                    ip[2].kind == OP_JILT) {
                    /* The tail of a counting loop, "pop; loads limit; jilt
                     * counter", as one step: the same stores, the limit left
                     * in its slot as the push left it. */
                    const float limit =
                        __builtin_expect(ip[1].kind == OP_LOADS, 1) ? *VAR(ip[1].b.i) : ip[1].b.f;
                    *sp-- = limit;
                    ip += 2;
                    float *v = VAR(ip->a.i);
                    const float x = *v += 1.0f;
                    tos = *sp;
                    ip = x < limit ? base + ip->b.i + 1 : ip + 1;
                    NEXT;
                }
                if ((ip[1].kind == OP_LOADS || ip[1].kind == OP_CONST_FLOAT ||
                     ip[1].kind == OP_CONST_INT) &&
                    ip[2].kind == OP_JILT_INT) {
                    /* the same with an int counter */
                    const float limit =
                        __builtin_expect(ip[1].kind == OP_LOADS, 1) ? *VAR(ip[1].b.i) : ip[1].b.f;
                    *sp-- = limit;
                    ip += 2;
                    float *v = VAR(ip->a.i);
                    const int32_t n = word_int(v);
                    const int32_t stepped = n == INT32_MAX ? n : n + 1;
                    set_word_int(v, stepped);
                    tos = *sp;
                    ip = static_cast<float>(stepped) < limit ? base + ip->b.i + 1 : ip + 1;
                    NEXT;
                }
                tos = *--sp;
                ++ip;
                NEXT;
            case OP_DUP:
                tos = *sp;
                HOT_LABEL(OP_DUP)
                sp[1] = tos;
                ++sp;
                ++ip;
                NEXT;
            case OP_MOVEA:
            case OP_MOVES:
                *var_adr(ip->a.i) = *var_adr(ip->b.i);
                ip += 3;
                continue;
            case OP_MOVEI: {
                int from, to;
                if (!elem_index<false>(ip, sp, from) || !elem_index<false>(ip + 1, sp - 1, to)) {
                    sp -= 2;
                    goto exception;
                }
                var_adr(ip[1].b.i)[to] = var_adr(ip->b.i)[from];
                sp -= 2;
                ip += 3;
                continue;
            }
            case OP_INC:
                HOT_LABEL(OP_INC)
                *VAR(ip->b.i) += 1.0f;
                tos = *sp; /* the variable may be the top slot (an argument) */
                ++ip;
                NEXT;
            case OP_DEC:
                HOT_LABEL(OP_DEC)
                *VAR(ip->b.i) -= 1.0f;
                tos = *sp; /* the variable may be the top slot (an argument) */
                ++ip;
                NEXT;
            case OP_INC_INT:
            case OP_DEC_INT: {
                float *v = var_adr(ip->b.i);
                const int64_t n = int64_t{word_int(v)} + (ip->kind == OP_INC_INT ? 1 : -1);
                set_word_int(v, static_cast<int32_t>(static_cast<uint32_t>(n)));
                ++ip;
                continue;
            }

            /* ---- arithmetic on the stack ---- */
            case OP_ADD:
                tos = *sp;
                HOT_LABEL(OP_ADD)
                tos = sp[-1] + tos;
                *--sp = tos;
                ++ip;
                NEXT;
            case OP_SUB:
                tos = *sp;
                HOT_LABEL(OP_SUB)
                tos = sp[-1] - tos;
                *--sp = tos;
                ++ip;
                NEXT;
            case OP_MUL:
                tos = *sp;
                HOT_LABEL(OP_MUL)
                tos = sp[-1] * tos;
                *--sp = tos;
                ++ip;
                NEXT;
            case OP_DIV:
                if (sp[-1] == 0) {
                    RuntimeException(ip, "badop:div0", kDiv0);
                    goto exception;
                }
                sp[-1] = sp[0] / sp[-1];
                --sp;
                ++ip;
                continue;
            case OP_DIV1:
                if (sp[0] == 0) {
                    RuntimeException(ip, "badop:div0", kDiv0Spaced);
                    goto exception;
                }
                sp[-1] /= sp[0];
                --sp;
                ++ip;
                continue;
            case OP_DIV1_INT:
            case OP_MOD: {
                const int32_t d = trunc_int(sp[0]);
                if (d == 0) {
                    RuntimeException(ip, "badop:div0", kDiv0Spaced);
                    goto exception;
                }
                const int32_t n = trunc_int(sp[-1]);
                sp[-1] = ip->kind == OP_MOD ? int_remainder(n, d) : int_quotient(n, d);
                --sp;
                ++ip;
                continue;
            }
            case OP_POW:
                if (!checked_pow(ip, sp[-1], sp[0], sp[-1])) goto exception;
                --sp;
                ++ip;
                continue;
            case OP_NEG:
                tos = *sp;
                HOT_LABEL(OP_NEG)
                *sp = tos = -tos;
                ++ip;
                NEXT;
            case OP_RECIP:
                if (*sp == 0) {
                    RuntimeException(ip, "badop:div0", kDiv0);
                    goto exception;
                }
                *sp = 1.0f / *sp;
                ++ip;
                continue;

            /* ---- arithmetic with a variable operand ---- */
            case OP_LADD:
                tos = *sp;
                HOT_LABEL(OP_LADD)
                *sp = tos = tos + *VAR(ip->b.i);
                ++ip;
                NEXT;
            case OP_LSUB:
                tos = *sp;
                HOT_LABEL(OP_LSUB)
                *sp = tos = tos - *VAR(ip->b.i);
                ++ip;
                NEXT;
            case OP_LMUL:
                tos = *sp;
                HOT_LABEL(OP_LMUL)
                *sp = tos = tos * *VAR(ip->b.i);
                ++ip;
                NEXT;
            case OP_LMUL_NEG:
                *sp *= -*var_adr(ip->b.i);
                ++ip;
                continue;
            case OP_LDIV1:
            case OP_LDIV1_NEG: {
                const float v = *var_adr(ip->b.i);
                if (v == 0) {
                    RuntimeException(ip, "badop:div0", kDiv0Spaced);
                    goto exception;
                }
                *sp /= ip->kind == OP_LDIV1 ? v : -v;
                ++ip;
                continue;
            }
            case OP_LMOD:
            case OP_LMOD_NEG: {
                const int32_t d = trunc_int(*var_adr(ip->b.i));
                if (d == 0) {
                    RuntimeException(ip, "badop:div0", kDiv0Spaced);
                    goto exception;
                }
                *sp = int_remainder(trunc_int(*sp), ip->kind == OP_LMOD ? int64_t{d} : -int64_t{d});
                ++ip;
                continue;
            }
            case OP_LPOW:
                if (!checked_pow(ip, *sp, *var_adr(ip->b.i), *sp)) goto exception;
                ++ip;
                continue;

            /* ---- compound assignment to a scalar variable ---- */
            case OP_ADDE: {
                tos = *sp;
                float *v = VAR(ip->b.i);
                const float r = *v + tos;
                *v = r;
                *sp = tos = r;
                ++ip;
                NEXT;
            }
                /* Reached only through the hot table: "s += ...;" as a
                 * statement, whose pop follows, goes on there directly. */
                HOT_LABEL(OP_ADDE) {
                    float *v = VAR(ip->b.i);
                    const float r = *v + tos;
                    *v = r;
                    *sp = tos = r;
                }
                ++ip;
                if (ip->kind == OP_POP) [[likely]]
                    goto hot_OP_POP;
                NEXT;
            case OP_SUBE:
                tos = *sp;
                HOT_LABEL(OP_SUBE) {
                    float *v = VAR(ip->b.i);
                    const float r = *v - tos;
                    *v = r;
                    *sp = tos = r;
                }
                ++ip;
                NEXT;
            case OP_MULE:
                tos = *sp;
                HOT_LABEL(OP_MULE) {
                    float *v = VAR(ip->b.i);
                    const float r = *v * tos;
                    *v = r;
                    *sp = tos = r;
                }
                ++ip;
                NEXT;
            case OP_DIVE:
                tos = *sp;
                HOT_LABEL(OP_DIVE) {
                    float *v = VAR(ip->b.i);
                    const float r = *v / tos;
                    *v = r;
                    *sp = tos = r;
                }
                ++ip;
                NEXT;
            case OP_ADDE_INT:
            case OP_SUBE_INT:
            case OP_MULE_INT:
            case OP_DIVE_INT: {
                float *v = var_adr(ip->b.i);
                const int64_t n = word_int(v), d = trunc_int(*sp);
                int64_t r;
                if (ip->kind == OP_DIVE_INT) {
                    if (d == 0) {
                        RuntimeException(ip, "badop:div0", kDiv0Spaced);
                        goto exception;
                    }
                    r = n / d;
                } else {
                    r = ip->kind == OP_ADDE_INT ? n + d : ip->kind == OP_SUBE_INT ? n - d : n * d;
                }
                const auto stored =
                    static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(r)));
                set_word_int(v, stored);
                *sp = static_cast<float>(stored);
                ++ip;
                continue;
            }

            /* ---- comparisons and logic ---- */
            case OP_LT:
                tos = *sp;
                tos = sp[-1] < tos;
                *--sp = tos;
                ++ip;
                NEXT;
                HOT_LABEL(OP_LT)
                tos = sp[-1] < tos;
                *--sp = tos;
                if (ip[1].kind == OP_JZ) COMPARE_JZ;
                ++ip;
                NEXT;
            case OP_GT:
                tos = *sp;
                tos = sp[-1] > tos;
                *--sp = tos;
                ++ip;
                NEXT;
                HOT_LABEL(OP_GT)
                tos = sp[-1] > tos;
                *--sp = tos;
                if (ip[1].kind == OP_JZ) COMPARE_JZ;
                ++ip;
                NEXT;
            case OP_LE:
                tos = *sp;
                tos = sp[-1] <= tos;
                *--sp = tos;
                ++ip;
                NEXT;
                HOT_LABEL(OP_LE)
                tos = sp[-1] <= tos;
                *--sp = tos;
                if (ip[1].kind == OP_JZ) COMPARE_JZ;
                ++ip;
                NEXT;
            case OP_GE:
                tos = *sp;
                tos = sp[-1] >= tos;
                *--sp = tos;
                ++ip;
                NEXT;
                HOT_LABEL(OP_GE)
                tos = sp[-1] >= tos;
                *--sp = tos;
                if (ip[1].kind == OP_JZ) COMPARE_JZ;
                ++ip;
                NEXT;
            case OP_EQ:
                tos = *sp;
                tos = sp[-1] == tos;
                *--sp = tos;
                ++ip;
                NEXT;
                HOT_LABEL(OP_EQ)
                tos = sp[-1] == tos;
                *--sp = tos;
                if (ip[1].kind == OP_JZ) COMPARE_JZ;
                ++ip;
                NEXT;
            case OP_NE:
                tos = *sp;
                tos = sp[-1] != tos;
                *--sp = tos;
                ++ip;
                NEXT;
                HOT_LABEL(OP_NE)
                tos = sp[-1] != tos;
                *--sp = tos;
                if (ip[1].kind == OP_JZ) COMPARE_JZ;
                ++ip;
                NEXT;
            case OP_NOT:
                tos = *sp;
                HOT_LABEL(OP_NOT)
                *sp = tos = tos == 0;
                ++ip;
                NEXT;
            case OP_AND:
                tos = *sp;
                HOT_LABEL(OP_AND)
                tos = tos != 0 && sp[-1] != 0;
                *--sp = tos;
                ++ip;
                NEXT;
            case OP_OR:
                tos = *sp;
                HOT_LABEL(OP_OR)
                tos = tos != 0 || sp[-1] != 0;
                *--sp = tos;
                ++ip;
                NEXT;

            /* ---- built-in math ---- */
            case OP_ABS:
            case OP_SQRT:
            case OP_STEP:
            case OP_NONEG:
            case OP_ERF:
            case OP_ERFC:
            case OP_SGN:
            case OP_EXP:
            case OP_LOG:
            case OP_LOG10:
            case OP_RND01:
            case OP_GRND:
            case OP_SEED:
            case OP_RINT:
            case OP_FLOOR:
            case OP_CEIL:
            case OP_ISNAN:
            case OP_SIN:
            case OP_COS:
            case OP_TAN:
            case OP_ASIN:
            case OP_ACOS:
            case OP_ATAN:
            case OP_SINH:
            case OP_COSH:
            case OP_TANH:
            case OP_ASINH:
            case OP_ACOSH:
            case OP_ATANH:
            case OP_FERMI:
                if (!math_kind(ip, sp)) goto exception;
                ++ip;
                continue;

                /* ---- element access: float, int and byte arrays, plain and shifted ---- */
                ELEM_FAMILY(Float, OP_LOADI, OP_STORI, ELEM(OP_INCI, Float, false, Inc),
                            ELEM(OP_DECI, Float, false, Dec), OP_LDINCI, OP_LDDECI, OP_INCLDI,
                            OP_DECLDI, OP_STINCI, OP_STDECI, OP_ADDEI, OP_SUBEI, OP_MULEI, OP_DIVEI,
                            false)
                ELEM_FAMILY(Float, OP_LOADI1, OP_STORI1, , , OP_LDINCI1, OP_LDDECI1, OP_INCLDI1,
                            OP_DECLDI1, OP_STINCI1, OP_STDECI1, OP_ADDEI1, OP_SUBEI1, OP_MULEI1,
                            OP_DIVEI1, true)
                ELEM_FAMILY(Int, OP_LOADI_INT, OP_STORI_INT, ELEM(OP_KIND_240, Int, false, Inc),
                            ELEM(OP_KIND_241, Int, false, Dec), OP_LDINCI_INT, OP_LDDECI_INT,
                            OP_INCLDI_INT, OP_DECLDI_INT, OP_STINCI_INT, OP_STDECI_INT,
                            OP_ADDEI_INT, OP_SUBEI_INT, OP_MULEI_INT, OP_DIVEI_INT, false)
                ELEM_FAMILY(Int, OP_LOADI1_INT, OP_STORI1_INT, , , OP_LDINCI1_INT, OP_LDDECI1_INT,
                            OP_INCLDI1_INT, OP_DECLDI1_INT, OP_STINCI1_INT, OP_STDECI1_INT,
                            OP_ADDEI1_INT, OP_SUBEI1_INT, OP_MULEI1_INT, OP_DIVEI1_INT, true)
                ELEM_FAMILY(Byte, OP_LOADI_BYTE, OP_STORI_BYTE, ELEM(OP_KIND_199, Byte, false, Inc),
                            ELEM(OP_KIND_200, Byte, false, Dec), OP_LDINCI_BYTE, OP_LDDECI_BYTE,
                            OP_INCLDI_BYTE, OP_DECLDI_BYTE, OP_STINCI_BYTE, OP_STDECI_BYTE,
                            OP_ADDEI_BYTE, OP_SUBEI_BYTE, OP_MULEI_BYTE, OP_DIVEI_BYTE, false)
                ELEM_FAMILY(Byte, OP_LOADI1_BYTE, OP_STORI1_BYTE, , , OP_LDINCI1_BYTE,
                            OP_LDDECI1_BYTE, OP_INCLDI1_BYTE, OP_DECLDI1_BYTE, OP_STINCI1_BYTE,
                            OP_STDECI1_BYTE, OP_ADDEI1_BYTE, OP_SUBEI1_BYTE, OP_MULEI1_BYTE,
                            OP_DIVEI1_BYTE, true)

                /* The element loads and stores of loops over arrays: an
                 * index from 0 to the bound of the record goes straight to
                 * the element, any other through the checks of elem_op. */
                HOT_LABEL(OP_LOADI) {
                    int i;
                    if (plain_index(tos, ip->a.i, i)) [[likely]] {
                        *sp = tos = VAR(ip->b.i)[i];
                        ++ip;
                        NEXT;
                    }
                }
                ELEM_STEP(Float, false, Load)
                HOT_LABEL(OP_STORI) {
                    int i;
                    if (plain_index(sp[-1], ip->a.i, i)) [[likely]] {
                        VAR(ip->b.i)[i] = tos;
                        *--sp = tos;
                        ++ip;
                        NEXT;
                    }
                }
                ELEM_STEP(Float, false, Store)
                HOT_ELEM(OP_LOADI_INT, Int, false, Load)
                HOT_ELEM(OP_STORI_INT, Int, false, Store)

            default:
                if (ip->kind >= OP_PACKAGE_CALL) {
                    /* the slow paths work on copies: ip and sp whose
                     * addresses escape would live in memory in the hot loop */
                    prog_instruction *at = ip;
                    float *top = sp;
                    const int result = call_package(&at, &top);
                    ip = at;
                    sp = top;
                    if (result == kPackageThrew) goto exception;
                    if (result == kPackageEnd) goto end;
                    ++ip;
                    continue;
                }
                if (ip->kind >= 0 && ip->kind < OP_KIND_COUNT &&
                    gaKindHandler[ip->kind] != nullptr) {
                    pfStack = sp;
                    prog_instruction *at = ip;
                    float *top = sp;
                    const ProgKindResult result = gaKindHandler[ip->kind](&at, &top, mode);
                    ip = at;
                    sp = top;
                    if (result == ProgKindResult::Exception || giException != 0) goto exception;
                    if (result == ProgKindResult::End) goto end;
                    continue;
                }
                no_handler(ip);
                goto end;
        }

    function_return:
        pfStack = sp;
        {
            float *top = sp;
            call = ReturnFromFunction(&top);
            sp = top;
        }
        if (call == nullptr) goto end;
        if (sp < gpfVarStack) goto underflow;
        if ((start == 0 && gpCurrentContext == nullptr) || (mode == -1 && depth == 0)) goto end;
        --depth;
        ip = call + 1;
        continue;

    exception:
        giException = 0;
        rux_throw_hook = nullptr;
        for (;;) {
            if (ip->kind == OP_CATCH) {
                if (catch_matches(ip)) {
                    /* the handler starts where a statement does: the slots
                     * of the statement that threw are given back */
                    sp = statement_top(mode) + ip->c.i;
                    ++ip;
                    break;
                }
                prog_instruction *next = next_catch(ip, base);
                if (next != nullptr) {
                    ip = next;
                    continue;
                }
            } else if (ip->kind != OP_END && ip->kind != OP_RET) {
                ++ip;
                continue;
            }
            /* unwind: leave the function and go on after the call */
            if (gpCurrentContext == nullptr) {
                set_thrown(prog);
                goto end;
            }
            pfStack = sp;
            {
                float *top = sp;
                call = ReturnFromFunction(&top);
                sp = top;
            }
            if (sp < gpfVarStack) goto underflow;
            if ((mode == -1 && depth == 0) || (start == 0 && gpCurrentContext == nullptr)) {
                RuntimeError(rux_prog_errinstruc(), "%s", rux_prog_errtext());
                set_thrown(prog);
                goto end;
            }
            --depth;
            ip = call + 1;
        }
    }

overflow:
    RuntimeError(ip, "Alert: stack overflow!\n");
    goto end;
underflow:
    RuntimeError(ip, "Alert: stack underflow!\n");
end:
    pfStack = sp;
}

} // namespace

float ExecuteInstructions0(float initial, prog_instruction *array, int start, int mode,
                           prog_data *prog) {
    if (prog == nullptr || array == nullptr) return 0;
    const bool outermost = iCallLevel++ == 0;
    const bool nested = !outermost && mode != -1;
    float *const caller_top = pfStack, *const caller_base = gpfVarStack;
    if (outermost) pfStack = afVarStack;

    gpInstructionBase = prog->instructions != nullptr ? prog->instructions : array;
    giDebugMode = prog->debug_mode;
    set_static_var_pointers(prog);
    if (prog->break_count < 0) prog->break_count = 0;
    if (mode != -1) {
        if (nested) ++pfStack; /* the caller's top slot stays as it was */
        *pfStack = initial;
        gpfVarStack = pfStack;
    }
    prog_instruction *first = array + start;
    bool enter_exception = false;
    if (prog->is_exception_handler) {
        rux_set_prog_error(rux_errtype(), rux_errtext());
        enter_exception = true;
        /* The scan starts in the label's code, not in the functions that
         * lie between the entry jumps and the main program. */
        if (first->kind == OP_JMP) first = gpInstructionBase + first->b.i;
    }
    run(first, start, mode, prog, enter_exception);

    if (mode != -1) ClearContextStack();
    if (outermost) vec::release_abandoned_blocks(0);
    --iCallLevel;
    prog->debug_mode = giDebugMode;
    const float result = *pfStack;
    if (nested) {
        pfStack = caller_top;
        gpfVarStack = caller_base;
    }
    return result;
}

float ExecuteInstructions(int label, prog_data *prog) {
    if (prog == nullptr || prog->instructions == nullptr) return 0;
    if (label < 0 || label > PROG_LABEL_CTRL) {
        rux_error("ExecuteInstructions: no entry label %d\n", label);
        return 0;
    }
    gpCurrentContext = nullptr;
    gppfAutoVar = nullptr;
    gpiCurrentIndexShift = nullptr;
    set_current_function(nullptr);
    prog->status = 0;
    return ExecuteInstructions0(0, prog->instructions, label, 0, prog);
}
