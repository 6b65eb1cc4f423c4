/* Vector values on the script value stack: frames, accumulators and the whole-array routines.
 *
 * A vector frame is four slots, bottom to top: the data address (two slots),
 * the element-type marker (0 float, PROG_VEC_INT, PROG_VEC_BYTES) and the
 * count, negative when the frame owns a heap block that its consumer frees.
 * Copies of up to kInlineElements elements lie inline, in the slots right
 * below the address slot; a frame recognises them by position (the data end
 * where the frame starts). Inline data are always floats. A frame with a
 * positive count that is not inline refers to a variable's own elements and
 * is never written.
 *
 * An accumulator is a float frame with a factor slot above it; its value is
 * factor times its elements. A begin routine leaves the factor 0, which
 * says that the elements were never written and read as zeros: the first
 * term then writes instead of adding. Every routine that adds into an
 * accumulator leaves its factor 1. */
#ifndef RUX_PROGEXEC_VECTOR_INTERNAL_H
#define RUX_PROGEXEC_VECTOR_INTERNAL_H

#include <cmath>
#include <cstdint>

#include "progexec/exec_internal.h"

/* 1 while the running whole-array statement reports length mismatches. */
extern int giReportDimMismatch;

namespace progexec::vec {

constexpr int kInlineElements = 100; /* copies up to this many elements go on the stack */

enum class Ek { Float, Int, Byte };

inline Ek kind_of_marker(float marker) {
    return marker == PROG_VEC_INT ? Ek::Int : marker == PROG_VEC_BYTES ? Ek::Byte : Ek::Float;
}
inline float marker_of(Ek k) {
    return k == Ek::Int ? PROG_VEC_INT : k == Ek::Byte ? PROG_VEC_BYTES : 0.0f;
}
/* The element kind of a variable's type word. */
inline Ek kind_of_type(int type) {
    return (type & VAR_BYTES) != 0 ? Ek::Byte : (type & VAR_INT) != 0 ? Ek::Int : Ek::Float;
}
inline size_t elem_bytes(Ek k) { return k == Ek::Byte ? 1 : 4; }

/* Element i of data of kind k as a number. */
inline double get_elem(const void *data, Ek k, int64_t i) {
    switch (k) {
        case Ek::Int: {
            int32_t v;
            memcpy(&v, static_cast<const char *>(data) + 4 * i, 4);
            return v;
        }
        case Ek::Byte:
            return static_cast<const unsigned char *>(data)[i];
        default:
            return static_cast<const float *>(data)[i];
    }
}
/* Stores x as kind k: floats rounded, ints and bytes truncated toward zero
 * (bytes keep the low 8 bits). */
inline void put_elem(void *data, Ek k, int64_t i, double x) {
    switch (k) {
        case Ek::Int: {
            const int32_t v = trunc_int(x);
            memcpy(static_cast<char *>(data) + 4 * i, &v, 4);
            break;
        }
        case Ek::Byte:
            static_cast<unsigned char *>(data)[i] =
                static_cast<unsigned char>(static_cast<uint32_t>(trunc_int(x)));
            break;
        default:
            static_cast<float *>(data)[i] = static_cast<float>(x);
            break;
    }
}

/* The integer square root of n (0 for n <= 0). */
inline int isqrt(int64_t n) {
    if (n <= 0) return 0;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return static_cast<int>(r);
}

/* ---- one frame; f is its lowest (address) slot ---- */
inline void *frame_data(const float *f) { return slot_pointer(f); }
inline Ek frame_kind(const float *f) { return kind_of_marker(f[2]); }
inline int frame_count(const float *f) { return f[3] < 0 ? -trunc_int(f[3]) : trunc_int(f[3]); }
inline bool frame_owned(const float *f) { return f[3] < 0; }
inline bool frame_inline(const float *f) {
    return static_cast<const float *>(frame_data(f)) + frame_count(f) == f;
}
/* The lowest slot of the frame with its inline data. */
inline float *frame_bottom(float *f) { return frame_inline(f) ? f - frame_count(f) : f; }
void set_frame(float *f, void *data, Ek kind, int count, bool owned);
/* Frees the frame's heap block when it owns one. */
void release_frame(float *f);

/* Heap blocks of frames are taken and given back here. A block is kept on
 * a list with the call level that took it, so that the blocks of a
 * statement abandoned by an exception are freed: by the next begin routine
 * at that level or deeper, and at the end of the outermost run. */
void *take_block(size_t bytes, bool zero);
void give_back_block(void *block);
void release_abandoned_blocks(int level);

/* A new float vector of n elements whose storage starts at the free slot
 * at: inline (frame above the data) or a heap block (frame at at). The
 * elements are zeros when zero is set. Returns the frame, or null when the
 * block could not be had (an exception is then pending). */
float *push_floats(prog_instruction *at, float *slot, int n, bool zero);

/* The visible elements of variable v: their address and count. */
void *visible_data(int v, int *count);

/* ---- routines of the kinds; each takes the instruction and the top on
 * entry (the first free slot for the begin routines of whole arrays, ranges
 * and scalars) and returns the new top ---- */
float *BgnStoreVector(prog_instruction *at, float *slot);
float *EndStoreVector(prog_instruction *at, float *top);
float *BgnStoreSubVector(prog_instruction *at, float *slot);
float *EndStoreSubVector(prog_instruction *at, float *top);
float *BgnVecToScalar(prog_instruction *at, float *slot);
float *EndVecToScalar(prog_instruction *at, float *top);
float *BgnStoreRow(prog_instruction *at, float *top);
float *BgnStoreCol(prog_instruction *at, float *top);
float *BgnStoreRect(prog_instruction *at, float *top);
float *EndStoreRect(prog_instruction *at, float *top);
float *InsertVector(prog_instruction *at, float *top);
float *LoadVector(prog_instruction *at, float *top);
float *LoadCol(prog_instruction *at, float *top);
float *LoadRow(prog_instruction *at, float *top);
float *LoadRect(prog_instruction *at, float *top);
float *AddVector(prog_instruction *at, float *top);
float *AddScalar(prog_instruction *at, float *top);
float *MultAddVector(prog_instruction *at, float *top);
float *LDivAddVector(prog_instruction *at, float *top);
float *RDivAddVector(prog_instruction *at, float *top);
float *PowVector(prog_instruction *at, float *top);
float *TransposeSquareMatrix(prog_instruction *at, float *top);
float *PopFac2(prog_instruction *at, float *top);
float *NormOfVector(prog_instruction *at, float *top);

/* The accumulator whose factor slot is acc_factor, made plain: its factor
 * multiplied into the elements (zeros written for factor 0), factor 1. */
void settle_accumulator(float *acc_factor);

/* The shapes of a product of a first and a second factor giving a third:
 * rows of the first and of the result, columns of the first, columns of the
 * second; false when the lengths admit no such shapes. */
bool FindFactorDimensions(int first, int second, int third, int *rows, int *inner, int *cols);
/* R (c x c) = A^T A of the n-element, c-column A; R (r x r) = A A^T of the
 * r-row, c-column A. */
void MatrixProd_AtA(float *R, const float *A, int n, int c);
void MatrixProd_AAt(float *R, const float *A, int c, int r);

/* Applies function to a times every element of the frame below the factor
 * on top, by mode (0 built-in of a double, 1 float argument, 2 package
 * calling shape, 3 counted form); results_double: the C function of modes
 * 1 to 3 returns double. Pops the factor. */
float *apply_function(float *top, void *function, int mode, bool results_double);

/* One step of applying a source function to every element of the vector
 * below the factor on top (kinds src func0 and src func1). True: the next
 * element is on top and the function is to be called with it; false: the
 * vector is done and stands on the stack without its factor. */
bool apply_source_function_step(prog_instruction *at, float **top);

} // namespace progexec::vec

#endif
