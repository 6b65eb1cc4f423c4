/* Calls of script functions whose parameters are all float or int scalars, and plain returns, inline in the interpreter loop.
 *
 * Such a call binds each parameter to its own stack slot and needs nothing
 * from the caller's tables; a plain return (a context without struct
 * references or byte copies) undoes a call without looking at anything
 * else. Both leave the contexts, the variable tables and the arena exactly
 * as the general routines of function_calls.cpp would: those routines use
 * these for the same cases, so every path runs the same code. Everything
 * is read into locals first, and the globals are written once at the end:
 * a store through a table could otherwise alias them all. */
#ifndef RUX_PROGEXEC_SCALAR_CALLS_H
#define RUX_PROGEXEC_SCALAR_CALLS_H

#include "progexec/call_plans.h"
#include "progexec/exec_internal.h"

namespace progexec {

/* Whether every parameter of f is a float or int scalar: such a call binds
 * each parameter to its slot and nothing else. */
[[gnu::always_inline]] inline bool scalar_parameters(const function_t *f) {
    const char *t = f->signature;
    if (t == nullptr || (f->n_struct_params | f->n_array_params) != 0 || f->n_vars <= 0)
        return false;
    for (; *t != '\0'; ++t)
        if (*t != '.' && *t != ';') return false;
    return true;
}

/* Enters f, called by call with its arguments ending at top, in the fresh
 * context ctx (its level already counted). Returns the index of the
 * callee's header; its first instruction follows it. */
[[gnu::always_inline]] inline int enter_scalar_call(prog_context_t *ctx, float *top,
                                                    prog_instruction *call, function_t *f) {
    prog_context_t *const prev = gpCurrentContext;
    const int n = f->n_vars, n_auto = f->n_auto_params, local_bytes = f->storage_used;
    int *const dims = f->dims, *const types = f->types;
    const char *const signature = f->signature;
    float *const first = top - (f->n_params - 1);
    const bool value = f->kind == PROG_FUN_FLOAT || f->kind == PROG_FUN_INT;

    auto *const vars = static_cast<float **>(aux_take(var_block_bytes(f)));
    int *const saved = reinterpret_cast<int *>(vars + n);
    int *const shifts = saved + 2 * n;
    for (int v = 0; v < n; ++v) {
        saved[v] = dims[v];
        saved[n + v] = types[v];
    }
    int v = 0;
    for (; v < n && signature[v] != '\0'; ++v) {
        float *const slot = first + v;
        if (signature[v] == ';') set_word_int(slot, trunc_int(*slot));
        vars[v] = slot;
        dims[v] = 1;
        shifts[v] = 0;
    }
    float *locals = nullptr;
    if (local_bytes > 0) [[unlikely]] {
        locals = static_cast<float *>(aux_take(local_bytes));
        memcpy(locals, f->storage, static_cast<size_t>(local_bytes));
    }
    for (v = n_auto; v < n; ++v) {
        shifts[v] = 0;
        if ((types[v] & VAR_RESIZABLE) != 0) {
            vars[v] = nullptr;
            dims[v] = 0;
            types[v] &= ~(VAR_NOSAVE | VAR_EXTERN | VAR_OWNS_DATA);
        } else {
            vars[v] = locals + f->offsets[v - n_auto];
        }
    }

    ctx->function = f;
    ctx->vars = vars;
    ctx->saved_dim_type = saved;
    ctx->shifts = shifts;
    ctx->locals = locals;
    ctx->n_byte_copies = 0;
    ctx->byte_copies = nullptr;
    ctx->byte_arrays = nullptr;
    ctx->byte_counts = nullptr;
    ctx->refs = nullptr;
    ctx->prev = prev;
    ctx->call = call;
    ctx->arg_base = value ? first : first - 1;

    gpiAutoDim = dims;
    gpiAutoType = types;
    gppfAutoVar = vars;
    gpiCurrentIndexShift = shifts;
    gpCurrentContext = ctx;
    gpCurrentFunction = f;
    return f->entry - 1;
}

/* Enters f, a plain function (see CallPlan), as enter_scalar_call does,
 * in the static context of level (its level already counted), saving
 * nothing: its tables stay as they are through the call, its variable
 * table is the level's own and its index shifts are the shared zeros. */
[[gnu::always_inline]] inline int enter_plain_call(int level, float *top, prog_instruction *call,
                                                   function_t *f, CallPlan plan) {
    prog_context_t *const ctx = &gaContextStack[level];
    prog_context_t *const prev = gpCurrentContext;
    const int n = f->n_vars, np = f->n_params, local_bytes = f->storage_used;
    float *const first = top - (np - 1);
    const uint32_t int_params = plan.int_params;
    const bool value = plan.value;

    float **const vars = gaPlainCallVars[level];
    for (int v = 0; v < np; ++v) vars[v] = first + v;
    for (uint32_t ints = int_params; ints != 0; ints &= ints - 1) {
        float *const slot = first + __builtin_ctz(ints);
        set_word_int(slot, trunc_int(*slot));
    }
    float *locals = nullptr;
    if (local_bytes > 0) [[unlikely]] {
        locals = static_cast<float *>(aux_take(local_bytes));
        memcpy(locals, f->storage, static_cast<size_t>(local_bytes));
        const int *const offsets = f->offsets;
        for (int v = np; v < n; ++v) vars[v] = locals + offsets[v - np];
    }
    int *const shifts = const_cast<int *>(gaPlainCallShifts);

    ctx->function = f;
    ctx->vars = vars;
    ctx->saved_dim_type = nullptr;
    ctx->shifts = shifts;
    ctx->locals = locals;
    ctx->n_byte_copies = 0; /* the byte-copy tables are read only behind a count */
    ctx->refs = nullptr;
    ctx->prev = prev;
    ctx->call = call;
    ctx->arg_base = first - (value ? 0 : 1);

    gpiAutoDim = f->dims;
    gpiAutoType = f->types;
    gppfAutoVar = vars;
    gpiCurrentIndexShift = shifts;
    gpCurrentContext = ctx;
    gpCurrentFunction = f;
    return f->entry - 1;
}

/* Whether the return from ctx is plain: no struct references to give
 * back, no byte copies to write back, variable tables to restore. */
inline bool plain_return(const prog_context_t *ctx) {
    return plain_context(ctx) ||
           (ctx->refs == nullptr && ctx->n_byte_copies == 0 && ctx->vars != nullptr);
}

/* Returns from the current context, a plain one: the value at *top goes
 * to the call's first slot as the function's kind converts it, *top moves
 * there, the callee's owned blocks are freed, its tables restored and the
 * caller's tables become current. Returns the call instruction. */
[[gnu::always_inline]] inline prog_instruction *leave_plain_call(float **top) {
    prog_context_t *const ctx = gpCurrentContext;
    function_t *const f = ctx->function;
    const float value = **top;
    float *const base = ctx->arg_base;
    *top = base;
    if (f->kind == PROG_FUN_FLOAT)
        *base = value;
    else if (f->kind == PROG_FUN_INT)
        *base = static_cast<float>(trunc_int(value));

    float **const vars = ctx->vars;
    /* a plain call saved nothing (nothing of its tables changed) and took
     * no block for its variable table */
    if (const int *const saved = ctx->saved_dim_type; saved != nullptr) {
        const int n = f->n_vars;
        int *const dims = f->dims, *const types = f->types;
        for (int v = f->n_auto_params; v < n; ++v) {
            if ((types[v] & VAR_OWNS_DATA) != 0 && vars[v] != nullptr) [[unlikely]] {
                free(vars[v]);
                vars[v] = nullptr;
            }
        }
        for (int v = 0; v < n; ++v) {
            dims[v] = saved[v];
            types[v] = saved[n + v];
        }
        aux_give_back(ctx->locals, local_block_bytes(f));
        aux_give_back(vars, var_block_bytes(f));
    } else {
        aux_give_back(ctx->locals, local_block_bytes(f));
    }

    prog_context_t *const prev = ctx->prev;
    prog_instruction *const call = ctx->call;
    gpCurrentContext = prev;
    if (prev != nullptr) {
        function_t *const g = prev->function;
        gppfAutoVar = prev->vars;
        gpCurrentFunction = g;
        gpiCurrentIndexShift = prev->shifts;
        gpiAutoDim = g->dims;
        gpiAutoType = g->types;
    } else {
        gppfAutoVar = nullptr;
        gpCurrentFunction = nullptr;
        gpiCurrentIndexShift = nullptr;
        gpiAutoDim = nullptr;
        gpiAutoType = nullptr;
    }
    --giCurrentContext;
    return call;
}

} // namespace progexec

#endif
