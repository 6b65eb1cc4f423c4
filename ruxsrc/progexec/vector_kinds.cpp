/* Instruction kinds of whole-array statements: each hands the stack to its vector routine.
 *
 * The begin kinds of whole arrays, ranges and scalars get the first free
 * slot; every other kind gets the top. A routine that refused has raised
 * its exception, which the interpreter then handles. The kinds that apply
 * a source function to every element (src func0, src func1) call script
 * functions and are run by the interpreter itself through
 * apply_source_function_step. */
#include "progexec/vector_internal.h"

using namespace progexec;
using namespace progexec::vec;

namespace {

using Result = ProgKindResult;
using Routine = float *(*)(prog_instruction *at, float *top);

template <Routine R, int Free>
Result run_routine(prog_instruction **ip, float **sp, int) {
    *sp = R(*ip, *sp + Free);
    ++*ip;
    return giException != 0 ? Result::Exception : Result::Next;
}

template <Routine R>
constexpr ProgKindHandler on_top = run_routine<R, 0>;
template <Routine R>
constexpr ProgKindHandler on_free_slot = run_routine<R, 1>;

Result copy_vec(prog_instruction **ip, float **, int) {
    rux_prog_copy_vector(static_cast<int>((*ip)->b.i), static_cast<int>((*ip)->a.i));
    ++*ip;
    return Result::Next;
}

/* The C function and calling form of an element-wise function kind, or null. */
void *function_of(const prog_instruction *at, int *mode, bool *results_double) {
    *results_double = false;
    if (at->kind == OP_APPLY_FUNCTION) {
        *mode = 0;
        return reinterpret_cast<void *>(
            rux_function_of_instruction_type(static_cast<int>(at->b.i)));
    }
    const auto *def = static_cast<const function_def_t *>(at->b.p);
    if (def == nullptr) return nullptr;
    *mode = at->kind == OP_APPLY_FLOAT_FUN ? 1 : at->kind == OP_APPLY_PKG_FUN ? 2 : 3;
    *results_double = (def->result_type & VK_MASK) == PKG_T_DOUBLE;
    return def->entry;
}

Result apply(prog_instruction **ip, float **sp, int) {
    int mode = 0;
    bool results_double = false;
    void *function = function_of(*ip, &mode, &results_double);
    if (function != nullptr) {
        *sp = apply_function(*sp, function, mode, results_double);
    } else {
        RuntimeError(*ip, "unknown function: using identity instead!\n");
        *sp = PopFac2(*ip, *sp);
    }
    ++*ip;
    return giException != 0 ? Result::Exception : Result::Next;
}

[[maybe_unused]] const bool kInstalled = [] {
    gaKindHandler[OP_BGN_STOR_VEC] = on_free_slot<BgnStoreVector>;
    gaKindHandler[OP_BGN_STOR_VEC0] = on_free_slot<BgnStoreVector>;
    gaKindHandler[OP_END_STOR_VEC] = on_top<EndStoreVector>;
    gaKindHandler[OP_BGN_STOR_SUBVEC] = on_free_slot<BgnStoreSubVector>;
    gaKindHandler[OP_BGN_STOR_SUBVEC0] = on_free_slot<BgnStoreSubVector>;
    gaKindHandler[OP_END_STOR_SUBVEC] = on_top<EndStoreSubVector>;
    gaKindHandler[OP_BGN_VEC_TO_SCALAR] = on_free_slot<BgnVecToScalar>;
    gaKindHandler[OP_BGN_VEC_TO_SCALAR0] = on_free_slot<BgnVecToScalar>;
    gaKindHandler[OP_END_VEC_TO_SCALAR] = on_top<EndVecToScalar>;
    gaKindHandler[OP_BGN_STOR_ROW] = on_top<BgnStoreRow>;
    gaKindHandler[OP_BGN_STOR_ROW0] = on_top<BgnStoreRow>;
    gaKindHandler[OP_BGN_STOR_COL] = on_top<BgnStoreCol>;
    gaKindHandler[OP_BGN_STOR_COL0] = on_top<BgnStoreCol>;
    gaKindHandler[OP_BGN_STOR_RECT] = on_top<BgnStoreRect>;
    gaKindHandler[OP_BGN_STOR_RECT0] = on_top<BgnStoreRect>;
    gaKindHandler[OP_END_STOR_RECT] = on_top<EndStoreRect>;
    gaKindHandler[OP_INS_VECTOR] = on_top<InsertVector>;
    gaKindHandler[OP_LOAD_VEC] = on_top<LoadVector>;
    gaKindHandler[OP_LOAD_COL] = on_top<LoadCol>;
    gaKindHandler[OP_LOAD_ROW] = on_top<LoadRow>;
    gaKindHandler[OP_LOAD_RECT] = on_top<LoadRect>;
    gaKindHandler[OP_ADD_VEC] = on_top<AddVector>;
    gaKindHandler[OP_ADD_SCALAR] = on_top<AddScalar>;
    gaKindHandler[OP_MULT_ADD_VEC] = on_top<MultAddVector>;
    gaKindHandler[OP_LDIV_ADD_VEC] = on_top<LDivAddVector>;
    gaKindHandler[OP_RDIV_ADD_VEC] = on_top<RDivAddVector>;
    gaKindHandler[OP_POW_VEC] = on_top<PowVector>;
    gaKindHandler[OP_TRANSPOSE_VEC] = on_top<TransposeSquareMatrix>;
    gaKindHandler[OP_POP_FAC2] = on_top<PopFac2>;
    gaKindHandler[OP_ABS_VEC] = on_top<NormOfVector>;
    gaKindHandler[OP_COPY_VEC] = copy_vec;
    gaKindHandler[OP_APPLY_FUNCTION] = apply;
    gaKindHandler[OP_APPLY_FLOAT_FUN] = apply;
    gaKindHandler[OP_APPLY_PKG_FUN] = apply;
    gaKindHandler[OP_APPLY_VAR_FUN] = apply;
    return true;
}();

} // namespace

namespace progexec::vec {

/* Stack while the function runs over the vector: frame, factor 1, the
 * counter (elements still to do) and the current element, in whose slot
 * the function leaves its result. The factor is applied before the first
 * call, so that g(A*2) is g applied to the doubled elements. */
bool apply_source_function_step(prog_instruction *at, float **top) {
    float *t = *top;
    if (at->kind == OP_SRC_FUNC0) {
        t = PopFac2(at, t);
        *++t = 1.0f;
        float *f = t - 4;
        const int n = frame_count(f);
        if (n == 0) {
            *top = t - 1;
            return false;
        }
        t[1] = static_cast<float>(n);
        t[2] = static_cast<float>(get_elem(frame_data(f), frame_kind(f), n - 1));
        *top = t + 2;
        return true;
    }
    /* src func1: the result of the element counter - 1 is on top */
    const int counter = trunc_int(t[-1]);
    float *f = t - 6;
    void *data = frame_data(f);
    const Ek k = frame_kind(f);
    const int n = frame_count(f);
    if (counter >= 1 && counter <= n) put_elem(data, k, counter - 1, t[0]);
    if (counter > 1 && counter <= n) {
        t[-1] = static_cast<float>(counter - 1);
        t[0] = static_cast<float>(get_elem(data, k, counter - 2));
        return true;
    }
    *top = t - 3; /* the work slots and the factor 1 */
    return false;
}

} // namespace progexec::vec
