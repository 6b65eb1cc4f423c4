/* Instruction kinds on arrays, pointer variables, texts in arrays, returned vectors and extraction masks.
 *
 * Each handler takes its operands from the instruction (a1, a2) and the
 * value stack, hands the work to the pointer and text operations, and leaves
 * the interpreter at the next instruction; a refusal raised through
 * RuntimeException enters the script's exception handling. */
#include <cstdlib>
#include <string>

#include "progexec/object_internal.h"

using namespace progexec;

namespace {

using Result = ProgKindResult;

Result next(prog_instruction **ip) {
    ++*ip;
    return giException != 0 ? Result::Exception : Result::Next;
}

int a1(prog_instruction **ip) { return static_cast<int>((*ip)->a.i); }
int a2(prog_instruction **ip) { return static_cast<int>((*ip)->b.i); }

/* ---- arrays and pointers ---- */

Result bgnof(prog_instruction **ip, float **sp, int) {
    *++*sp = static_cast<float>(-prog_current_index_shift(a2(ip)));
    return next(ip);
}

Result endof(prog_instruction **ip, float **sp, int) {
    const int v = a2(ip);
    *++*sp = static_cast<float>(var_dim(v) - prog_current_index_shift(v));
    return next(ip);
}

Result dimof(prog_instruction **ip, float **sp, int) {
    *++*sp = static_cast<float>(var_dim(a2(ip)));
    return next(ip);
}

Result pnew(prog_instruction **ip, float **sp, int) {
    const int n = trunc_int(*(*sp)--);
    if (!refused_while_held(a2(ip), false, *ip)) allocate_pointer(a2(ip), n);
    return next(ip);
}

Result pres(prog_instruction **ip, float **sp, int) {
    const int n = trunc_int(**sp);
    if ((*ip)->kind == OP_PRES) --*sp;
    reallocate_pointer(a2(ip), n, *ip);
    return next(ip);
}

Result pnull(prog_instruction **ip, float **, int) {
    if (!refused_while_held(a2(ip), false, *ip)) nullify_pointer(a2(ip));
    return next(ip);
}

Result p2a(prog_instruction **ip, float **sp, int) {
    float *top = *sp;
    const int a = trunc_int(top[0]), k = trunc_int(top[-1]), n = trunc_int(top[-2]);
    *sp = top - 3;
    assign_pointer_to_array(*ip, a, k, n);
    return next(ip);
}

/* The pointer takes over the returned array; the entry the taking over
 * leaves is removed with the rest of the array's entries. */
Result pasn(prog_instruction **ip, float **sp, int) {
    *sp = assign_pointer_from_return_value(a2(ip), *sp) - 1;
    return next(ip);
}

Result push_count(prog_instruction **ip, float **sp, int) {
    *++*sp = static_cast<float>((*ip)->b.i);
    return next(ip);
}

Result array_no_revision(prog_instruction **ip, float **sp, int) {
    float *top = *sp;
    top[1] = 1000000000.0f;
    top[2] = 0;
    top[3] = static_cast<float>((*ip)->b.i);
    *sp = top + 3;
    return next(ip);
}

Result pass_fun(prog_instruction **ip, float **sp, int) {
    float *top = *sp;
    top[1] = static_cast<float>((*ip)->a.i);
    top[2] = static_cast<float>((*ip)->b.i);
    *sp = top + 2;
    return next(ip);
}

Result dim_from_mask(prog_instruction **ip, float **sp, int) {
    char *mask = StrFromArrayVar(a2(ip), 0);
    **sp = static_cast<float>(rux_dim_from_mask(mask));
    free(mask);
    return next(ip);
}

/* Removes a vector value; a negative count means it owns its block. */
Result pop_vec(prog_instruction **ip, float **sp, int) {
    float *top = *sp;
    if (top[0] < 0) free(slot_pointer(top - 3));
    *sp = top - 4;
    return next(ip);
}

/* ---- texts ---- */

/* The text of v from element from, at most max characters, ending at a zero. */
std::string text_of(int v, int from, int64_t max) {
    std::string text;
    const float *adr = var_adr(v);
    const int dim = var_dim(v), type = var_type(v);
    if (adr == nullptr || from < 0) return text;
    for (int i = from; i < dim && static_cast<int64_t>(text.size()) < max; ++i) {
        const int c = text_char_at(adr, type, i);
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

int text_length(int v) { return static_cast<int>(text_of(v, 0, INT32_MAX).size()); }

/* Puts text into pointer v (after its current text when appending), resized
 * to the new length + 1 and zero-terminated. */
void put_text(int v, const std::string &text, bool append, prog_instruction *at) {
    const int current = append ? text_length(v) : 0;
    const int64_t need = int64_t{current} + static_cast<int64_t>(text.size()) + 1;
    if (need > INT32_MAX) {
        RuntimeException(at, "badop:pointer", kOutOfMemory, INT32_MAX);
        return;
    }
    reallocate_pointer(v, static_cast<int>(need), at);
    if (giException != 0) return;
    float *adr = var_adr(v);
    const int dim = var_dim(v), type = var_type(v);
    if (adr == nullptr || dim < 1) return;
    int k = current;
    for (size_t i = 0; i < text.size() && k < dim - 1; ++i, ++k)
        set_text_char(adr, type, k, static_cast<unsigned char>(text[i]));
    set_text_char(adr, type, k < dim ? k : dim - 1, 0);
}

/* The visible text of a1: from its index shift, at most its visible length. */
std::string visible_text(int v) {
    int rest = 0;
    const int from = prog_clipped_index_shift2(v, var_dim(v), &rest);
    return text_of(v, from, rest);
}

Result str_sum(prog_instruction **ip, float **, int) {
    const int kind = (*ip)->kind;
    put_text(a2(ip), visible_text(a1(ip)), kind != OP_BGN_STR_SUM, *ip);
    if (kind == OP_END_STR_SUM && giException == 0) allocate_pointer(a1(ip), 1);
    return next(ip);
}

Result str_strdup(prog_instruction **ip, float **sp, int) {
    float *top = *sp;
    const int64_t n = trunc_int(top[0]), m = trunc_int(top[-3]);
    const int v = trunc_int(top[-1]);
    const int k = trunc_int(top[-2]) + prog_current_index_shift(v);
    *sp = top - 4;
    int64_t max = m < n ? m : n;
    const int64_t rest = int64_t{var_dim(v)} - k;
    if (rest < max) max = rest;
    const std::string text = max > 0 && k >= 0 ? text_of(v, k, max) : std::string();
    put_text(a2(ip), text, (*ip)->kind == OP_ADD_STR_STRDUP, *ip);
    return next(ip);
}

Result strlen_kind(prog_instruction **ip, float **sp, int) {
    const int v = trunc_int(*(*sp)--);
    float *slot = *sp;
    const int k = trunc_int(*slot) + prog_current_index_shift(v);
    *slot = static_cast<float>(k);
    const int dim = var_dim(a2(ip));
    if (k < 0 || (k > a1(ip) && k >= dim)) {
        RuntimeException(*ip, "badop:index", "index (value=%d) out of range [0..%d[!\n", k, dim);
        return Result::Exception;
    }
    *slot = static_cast<float>(text_of(v, k, INT32_MAX).size());
    return next(ip);
}

/* Appends a returned text, which the sum owns: it is freed with the
 * array's entries. */
Result add_str_fun(prog_instruction **ip, float **sp, int) {
    void *text = slot_pointer(*sp - 3);
    *sp = add_str_function(a2(ip), *sp, *ip) - 1;
    free(text);
    return next(ip);
}

/* The unit's name, cut to what the variable holds with its zero. */
Result name_str(prog_instruction **ip, float **, int) {
    const int v = a2(ip);
    float *adr = var_adr(v);
    const int dim = var_dim(v), type = var_type(v);
    const char *name =
        gpProgData != nullptr && gpProgData->unit_name != nullptr ? gpProgData->unit_name : "";
    if (adr != nullptr && dim > 0) {
        int k = 0;
        for (; k < dim - 1 && name[k] != '\0'; ++k)
            set_text_char(adr, type, k, static_cast<unsigned char>(name[k]));
        set_text_char(adr, type, k, 0);
    }
    return next(ip);
}

[[maybe_unused]] const bool kInstalled = [] {
    gaKindHandler[OP_BGNOF] = bgnof;
    gaKindHandler[OP_ENDOF] = endof;
    gaKindHandler[OP_DIMOF] = dimof;
    gaKindHandler[OP_PNEW] = pnew;
    gaKindHandler[OP_PRES] = pres;
    gaKindHandler[OP_RESIZE] = pres;
    gaKindHandler[OP_PNULL] = pnull;
    gaKindHandler[OP_P2A] = p2a;
    gaKindHandler[OP_PASN] = pasn;
    gaKindHandler[OP_ARRAY] = push_count;
    gaKindHandler[OP_KIND_306] = push_count;
    gaKindHandler[OP_ARRAY_NO_REVISION] = array_no_revision;
    gaKindHandler[OP_PASS_FUN] = pass_fun;
    gaKindHandler[OP_DIM_FROM_MASK] = dim_from_mask;
    gaKindHandler[OP_POP_VEC] = pop_vec;
    gaKindHandler[OP_STRLEN] = strlen_kind;
    gaKindHandler[OP_BGN_STR_SUM] = str_sum;
    gaKindHandler[OP_ADD_STR] = str_sum;
    gaKindHandler[OP_END_STR_SUM] = str_sum;
    gaKindHandler[OP_END_STR_SUM_ADD] = str_sum;
    gaKindHandler[OP_BGN_STR_STRDUP] = str_strdup;
    gaKindHandler[OP_ADD_STR_STRDUP] = str_strdup;
    gaKindHandler[OP_ADD_STR_FUN] = add_str_fun;
    gaKindHandler[OP_NAME_STR] = name_str;
    return true;
}();

} // namespace
