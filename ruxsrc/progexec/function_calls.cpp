/* Calls of script functions: contexts, argument binding, returns and their undoing.
 *
 * A call binds each parameter to its stack slot or, for arrays and texts, to
 * the caller's array by reference with an index shift; byte arrays passed as
 * float or int arrays are seen through a float copy written back at the pop.
 * The first 1000 contexts are static slots; deeper calls reuse a pool of heap
 * records, so memory stays bounded by the deepest recursion. */
#include <cstdlib>
#include <memory>
#include <vector>

#include "progexec/scalar_calls.h"

using namespace progexec;

namespace {

/* The tables of a call hold a few entries: GCC copies them with plain
 * loops, without the set-up of vector code (clang has no such switch). */
#if defined(__clang__) || !defined(__GNUC__)
#define SHORT_LOOPS
#else
#define SHORT_LOOPS [[gnu::optimize("no-tree-vectorize")]]
#endif

std::vector<std::unique_ptr<prog_context_t>> gHeapContexts;

void pop_context();

/* n ints from src to dst: the tables of a call are short, and a loop costs
 * less than a library call for them. */
inline void copy_ints(int *dst, const int *src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = src[i];
}

/* The record of the next context level, counted; its fields are left for
 * the caller to set. */
[[gnu::always_inline]] inline prog_context_t *next_context_record(prog_instruction *call) {
    prog_context_t *ctx;
    if (giCurrentContext < PROG_STATIC_CONTEXTS) {
        ctx = &gaContextStack[giCurrentContext];
    } else {
        RuntimeError(call, "max nr of contexts exceeded! \n(will leak %d bytes of memory)\n",
                     static_cast<int>(sizeof(prog_context_t)));
        const size_t k = static_cast<size_t>(giCurrentContext - PROG_STATIC_CONTEXTS);
        if (k >= gHeapContexts.size()) gHeapContexts.push_back(std::make_unique<prog_context_t>());
        ctx = gHeapContexts[k].get();
    }
    ++giCurrentContext;
    return ctx;
}

[[gnu::always_inline]] inline prog_context_t *take_context(prog_instruction *call) {
    prog_context_t *const ctx = next_context_record(call);
    /* field by field: a call must not pay for clearing the whole record */
    ctx->function = nullptr;
    ctx->vars = nullptr;
    ctx->saved_dim_type = nullptr;
    ctx->shifts = nullptr;
    ctx->locals = nullptr;
    ctx->n_byte_copies = 0;
    ctx->byte_copies = nullptr;
    ctx->byte_arrays = nullptr;
    ctx->byte_counts = nullptr;
    ctx->refs = nullptr;
    ctx->prev = nullptr;
    ctx->arg_base = nullptr;
    ctx->call = call;
    return ctx;
}

/* The caller's view of its variables, read before the callee's tables are
 * switched (a recursive call shares the function's own tables). */
struct CallerView {
    float **vars;
    const int *dims;
    const int *types;
    const int *shifts;
    int n_vars;
};

/* An array argument: the caller's variable v seen from element k. */
struct ArrayRef {
    float *adr = nullptr;
    int dim = 0;
    int type = 0;
    int shift = 0;
};

ArrayRef caller_array(const CallerView &caller, int k, int v) {
    ArrayRef ref;
    if (v < 0) {
        if (gpStatic == nullptr || -v > gpStatic->n) return ref;
        ref.adr = *gpppfStaticVar[v];
        ref.dim = *gppiStaticDim[v];
        ref.type = gpiStaticType[v];
        ref.shift = k;
    } else {
        if (caller.vars == nullptr || v >= caller.n_vars) return ref;
        ref.adr = caller.vars[v];
        ref.dim = caller.dims[v];
        ref.type = caller.types[v];
        const int own =
            (ref.type & VAR_OWNS_DATA) == 0 && caller.shifts != nullptr ? caller.shifts[v] : 0;
        ref.shift = k + own;
    }
    return ref;
}

struct ByteCopy {
    float *copy;
    unsigned char *bytes;
    int count;
};

/* A float or int parameter is its own stack slot; an int is converted in place. */
void bind_scalar(function_t *f, unsigned char c, float *slot, float **vars, int *shifts, int v) {
    if (c == ';') set_word_int(slot, trunc_int(*slot));
    vars[v] = slot;
    f->dims[v] = 1;
    shifts[v] = 0;
}

/* A struct argument: the instance gains a reference for the call, its
 * counter goes into the context's table and the callee's element
 * variables (the borrowed holder at *next and its members below it) are
 * bound to its members; *next moves past them. */
void bind_struct(const function_t *f, void *data, int *counter, const class_def_t *c, int **refs,
                 int &k, int &next) {
    if (refs != nullptr && k < f->n_struct_params) refs[k] = counter;
    ++k;
    if (counter != nullptr) ReferenceStructElements(next, data, counter);
    next -= 1 + (c != nullptr ? c->n_members : 0);
}

/* Binds the arguments of a normal call (first argument lowest on the stack). */
void bind_normal(function_t *f, float *slot, const CallerView &caller, float **vars, int *shifts,
                 std::vector<ByteCopy> &copies, int **refs) {
    int v = 0, k = 0, next = f->first_static;
    for (const char *t = f->signature; t != nullptr && *t != '\0'; ++t) {
        const unsigned char c = static_cast<unsigned char>(*t);
        if (v >= f->n_vars && !(c >= 'a' && c <= 'z')) break; /* structs take no entry */
        if (c == '.' || c == ';') {
            bind_scalar(f, c, slot++, vars, shifts, v++);
        } else if (c == '*' || c == '&' || c == '$' || c == '%' || c == 0xC4) {
            const ArrayRef ref = caller_array(caller, trunc_int(slot[0]), trunc_int(slot[1]));
            slot += 2;
            vars[v] = ref.adr;
            f->dims[v] = ref.dim;
            f->types[v] = ref.type;
            shifts[v] = ref.shift;
            if ((c == '*' || c == '&') && (ref.type & VAR_BYTES) != 0 && ref.adr != nullptr) {
                auto *bytes = reinterpret_cast<unsigned char *>(ref.adr);
                float *copy = float_from_byte_vec(bytes, ref.dim);
                if (copy != nullptr) {
                    copies.push_back({copy, bytes, ref.dim});
                    vars[v] = copy;
                    f->types[v] = ref.type & ~VAR_BYTES;
                }
            }
            ++v;
        } else if (c >= 'a' && c <= 'z') {
            /* a struct argument takes no entry of the tables */
            const int w = trunc_int(*slot++);
            class_var_t *h = w < 0 && gpStatic != nullptr && -w <= gpStatic->n
                                 ? reinterpret_cast<class_var_t *>(*gpppfStaticVar[w])
                                 : nullptr;
            if (h != nullptr && h->refs != nullptr && *h->refs != 0) {
                inc_obj_refs(h);
                bind_struct(f, h->data, h->refs, h->class_def, refs, k, next);
            } else {
                const class_def_t *cls = h != nullptr ? h->class_def : nullptr;
                bind_struct(f, nullptr, nullptr, cls, refs, k, next);
            }
        } else {
            ++v;
        }
    }
}

/* Binds the arguments of a callback run, laid out by the trampoline with C
 * values: arrays as count (an int word) and address (two slots), texts as
 * address (two slots), struct instances as object address (two slots). */
void bind_callback(function_t *f, float *slot, float **vars, int *shifts, int **refs) {
    int v = 0, k = 0, next = f->first_static;
    for (const char *t = f->signature; t != nullptr && *t != '\0'; ++t) {
        const unsigned char c = static_cast<unsigned char>(*t);
        if (v >= f->n_vars && !(c >= 'a' && c <= 'z')) break; /* structs take no entry */
        if (c == '.' || c == ';') {
            bind_scalar(f, c, slot++, vars, shifts, v++);
        } else if (c == '*' || c == '&' || c == '%') {
            vars[v] = static_cast<float *>(slot_pointer(slot + 1));
            f->dims[v] = word_int(slot);
            f->types[v] = c == '*' ? 0x48000 : c == '&' ? 0x88004 : 0x108010;
            shifts[v] = 0;
            slot += 3;
            ++v;
        } else if (c == '$' || c == 0xC4) {
            auto *text = static_cast<char *>(slot_pointer(slot));
            vars[v] = reinterpret_cast<float *>(text);
            f->dims[v] = text != nullptr ? static_cast<int>(strlen(text)) + 1 : 0;
            f->types[v] = 0x108008;
            shifts[v] = 0;
            slot += 2;
            ++v;
        } else if (c >= 'a' && c <= 'z') {
            auto *object = INC_REFS_OF_T(static_cast<prog_object_t *>(slot_pointer(slot)));
            slot += 2;
            if (object != nullptr)
                bind_struct(f, object->data, object->refs, object->class_def, refs, k, next);
            else
                bind_struct(f, nullptr, nullptr, nullptr, refs, k, next);
        } else {
            ++v;
        }
    }
}

/* Writes the float copies back into their byte arrays, last first. */
void write_back_byte_copies(prog_context_t *ctx) {
    for (int i = ctx->n_byte_copies - 1; i >= 0; --i) {
        for (int e = 0; e < ctx->byte_counts[i]; ++e)
            ctx->byte_arrays[i][e] = static_cast<unsigned char>(
                static_cast<uint32_t>(trunc_int(ctx->byte_copies[i][e])));
        free(ctx->byte_copies[i]);
    }
    free(ctx->byte_copies);
    free(ctx->byte_arrays);
    free(ctx->byte_counts);
}

/* Frees the element blocks that the function's locals own. */
void free_all_auto_pointers(const function_t *f, float **vars) {
    for (int v = f->n_auto_params; v < f->n_vars; ++v) {
        if ((f->types[v] & VAR_OWNS_DATA) != 0 && vars[v] != nullptr) {
            free(vars[v]);
            vars[v] = nullptr;
        }
    }
}

/* The stack slots that a call's arguments take, less one. */
int argument_slots(const function_t *f, bool callback) {
    return callback
               ? f->n_params - 1 + 2 * f->n_array_params - f->n_text_params + f->n_struct_params
               : f->n_params + f->n_array_params - 1;
}

bool returns_value(const function_t *f) {
    return f->kind == PROG_FUN_FLOAT || f->kind == PROG_FUN_INT;
}

} // namespace

float *progexec::context_statement_top(const prog_context_t *ctx, bool callback) {
    const function_t *f = ctx->function;
    const bool value = returns_value(f);
    if (f->n_params == 0 && f->n_vars == 0) return value ? ctx->arg_base - 1 : ctx->arg_base;
    float *first = value ? ctx->arg_base : ctx->arg_base + 1;
    return first + argument_slots(f, callback);
}

namespace {

/* The call of a function of scalar parameters only, outside a callback
 * run: what the general path below does for it, with nothing to look up
 * in the caller's tables and no byte copies (the entry sets every field
 * of the context). */
int call_with_scalars(float *top, prog_instruction *call, function_t *f) {
    return enter_scalar_call(next_context_record(call), top, call, f);
}

} // namespace

int CallFunction(float *top, int mode, int depth, prog_instruction *call) {
    function_t *f = gpProgData->functions[call->b.i];
    if (!(mode == -1 && depth == 0)) [[likely]] {
        const CallPlan *plans = call_plans_of(gpProgData);
        if (plans != nullptr && plans[call->b.i].plain && giCurrentContext < PROG_STATIC_CONTEXTS)
            return enter_plain_call(giCurrentContext++, top, call, f, plans[call->b.i]);
        if (scalar_parameters(f)) return call_with_scalars(top, call, f);
    }
    prog_context_t *ctx = take_context(call);
    ctx->function = f;
    if (f->n_struct_params > 4)
        ctx->refs =
            static_cast<int **>(calloc(static_cast<size_t>(f->n_struct_params), sizeof(int *)));
    else if (f->n_struct_params > 0) {
        ctx->refs = ctx->ref_room;
        memset(ctx->ref_room, 0, sizeof ctx->ref_room);
    }

    const bool value = returns_value(f);
    if (f->n_params == 0 && f->n_vars == 0) {
        gppfAutoVar = nullptr;
        gpiAutoDim = nullptr;
        gpiAutoType = nullptr;
        gpiCurrentIndexShift = nullptr;
        ctx->arg_base = value ? top + 1 : top;
    } else {
        const bool callback = mode == -1 && depth == 0;
        float *first = top - argument_slots(f, callback);
        ctx->arg_base = value ? first : first - 1;

        const int n = f->n_vars;
        auto *vars = static_cast<float **>(aux_take(var_block_bytes(f)));
        auto *saved = reinterpret_cast<int *>(vars + n);
        int *shifts = saved + 2 * n;
        copy_ints(saved, f->dims, n); /* a function of struct parameters only has no tables */
        copy_ints(saved + n, f->types, n);
        CallerView caller{gppfAutoVar, gpiAutoDim, gpiAutoType, gpiCurrentIndexShift,
                          gpCurrentFunction != nullptr ? gpCurrentFunction->n_vars : 0};
        if (gpCurrentFunction == f) { /* the caller's values are the saved ones */
            caller.dims = saved;
            caller.types = saved + n;
        }
        ctx->vars = vars;
        ctx->saved_dim_type = saved;
        ctx->shifts = shifts;
        gpiAutoDim = f->dims;
        gpiAutoType = f->types;

        std::vector<ByteCopy> copies;
        if (callback)
            bind_callback(f, first, vars, shifts, ctx->refs);
        else
            bind_normal(f, first, caller, vars, shifts, copies, ctx->refs);

        const int local_bytes = local_block_bytes(f);
        ctx->locals = static_cast<float *>(aux_take(local_bytes));
        if (ctx->locals != nullptr)
            memcpy(ctx->locals, f->storage, static_cast<size_t>(local_bytes));
        for (int v = f->n_auto_params; v < n; ++v) {
            shifts[v] = 0;
            if ((f->types[v] & VAR_RESIZABLE) != 0) {
                vars[v] = nullptr;
                f->dims[v] = 0;
                f->types[v] &= ~(VAR_NOSAVE | VAR_EXTERN | VAR_OWNS_DATA);
            } else {
                vars[v] = ctx->locals + f->offsets[v - f->n_auto_params];
            }
        }
        if (!copies.empty()) {
            const size_t m = copies.size();
            ctx->n_byte_copies = static_cast<int>(m);
            ctx->byte_copies = static_cast<float **>(malloc(m * sizeof(float *)));
            ctx->byte_arrays = static_cast<unsigned char **>(malloc(m * sizeof(unsigned char *)));
            ctx->byte_counts = static_cast<int *>(malloc(m * sizeof(int)));
            for (size_t i = 0; i < m; ++i) {
                ctx->byte_copies[i] = copies[i].copy;
                ctx->byte_arrays[i] = copies[i].bytes;
                ctx->byte_counts[i] = copies[i].count;
            }
        }
        gppfAutoVar = vars;
        gpiCurrentIndexShift = shifts;
    }
    ctx->prev = gpCurrentContext;
    gpCurrentContext = ctx;
    gpCurrentFunction = f;
    return f->entry - 1;
}

prog_instruction *ReturnFromFunction(float **top) {
    prog_context_t *ctx = gpCurrentContext;
    if (ctx == nullptr) return nullptr;
    if (plain_return(ctx)) return leave_plain_call(top);
    const float value = **top;
    *top = ctx->arg_base;
    if (ctx->function->kind == PROG_FUN_FLOAT)
        **top = value;
    else if (ctx->function->kind == PROG_FUN_INT)
        **top = static_cast<float>(trunc_int(value));
    prog_instruction *call = ctx->call;
    pop_context();
    return call;
}

namespace {

/* The pop of the current context; the return of every call runs it. */
SHORT_LOOPS void pop_context() {
    prog_context_t *ctx = gpCurrentContext;
    if (ctx == nullptr) return;
    function_t *f = ctx->function;
    for (int i = 0; i < f->n_struct_params && ctx->refs != nullptr; ++i)
        if (ctx->refs[i] != nullptr && *ctx->refs[i] != 0) --*ctx->refs[i];
    if (ctx->refs != nullptr && ctx->refs != ctx->ref_room) free(ctx->refs);

    if (ctx->vars != nullptr) {
        const int n = f->n_vars;
        free_all_auto_pointers(f, ctx->vars);
        if (ctx->n_byte_copies > 0) write_back_byte_copies(ctx);
        const bool plain = plain_context(ctx); /* saved nothing, took no table block */
        if (!plain) {
            copy_ints(f->dims, ctx->saved_dim_type, n);
            copy_ints(f->types, ctx->saved_dim_type + n, n);
        }
        aux_give_back(ctx->locals, local_block_bytes(f));
        if (!plain) aux_give_back(ctx->vars, var_block_bytes(f));
    }

    prog_context_t *prev = ctx->prev;
    gpCurrentContext = prev;
    if (prev != nullptr) {
        gppfAutoVar = prev->vars;
        gpCurrentFunction = prev->function;
        gpiCurrentIndexShift = prev->shifts;
        gpiAutoDim = prev->function->dims;
        gpiAutoType = prev->function->types;
    } else {
        gppfAutoVar = nullptr;
        gpCurrentFunction = nullptr;
        gpiCurrentIndexShift = nullptr;
        gpiAutoDim = nullptr;
        gpiAutoType = nullptr;
    }
    --giCurrentContext;
}

} // namespace

void pop_current_context(void) { pop_context(); }

void ClearContextStack(void) {
    while (gpCurrentContext != nullptr) pop_current_context();
}
