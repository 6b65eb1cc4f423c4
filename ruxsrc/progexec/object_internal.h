/* Internals shared by the pointer, object and kind modules: writable views of a variable's tables. */
#ifndef RUX_PROGEXEC_OBJECT_INTERNAL_H
#define RUX_PROGEXEC_OBJECT_INTERNAL_H

#include <cstddef>

#include "progexec/exec_internal.h"

namespace progexec {

/* The value slot, dimension and type word of variable v (v >= 0 automatic). */
inline float **var_slot(intptr_t v) { return v >= 0 ? &gppfAutoVar[v] : gpppfStaticVar[v]; }
inline int *var_dim_ref(intptr_t v) { return v >= 0 ? &gpiAutoDim[v] : gppiStaticDim[v]; }
inline int *var_type_ref(intptr_t v) { return v >= 0 ? &gpiAutoType[v] : &gpiStaticType[v]; }

/* 4-byte words that n elements of a variable of this type take. */
inline size_t block_words(size_t n, int type) { return (type & VAR_BYTES) != 0 ? (n + 3) / 4 : n; }

/* The holder of class variable v (its value slot holds the record's address). */
inline class_var_t *class_var(intptr_t v) { return reinterpret_cast<class_var_t *>(var_adr(v)); }

/* Character i of a text variable: bytes, or floats holding characters. */
inline int text_char_at(const float *adr, int type, int i) {
    if ((type & VAR_BYTES) != 0) return reinterpret_cast<const unsigned char *>(adr)[i];
    return static_cast<unsigned char>(static_cast<char>(trunc_int(adr[i])));
}
inline void set_text_char(float *adr, int type, int i, int c) {
    if ((type & VAR_BYTES) != 0)
        reinterpret_cast<unsigned char *>(adr)[i] = static_cast<unsigned char>(c);
    else
        adr[i] = static_cast<float>(static_cast<signed char>(c));
}

/* Blocks of pointer variables that package calls in progress are using:
 * while a block is held, a script statement (a callback run inside the
 * call) that would free or move it raises "badop:pointer" and leaves the
 * pointer as it is. Holds nest with the calls; release_held_blocks(mark)
 * ends those made since held_blocks_mark() gave mark. */
void hold_variable_block(intptr_t v);
size_t held_blocks_mark();
void release_held_blocks(size_t mark);
/* Lets the package move a block it holds (a resizable argument it resizes
 * itself): old is held no more, new_block is held in its place. */
void move_held_block(const void *old, const void *new_block);
/* Whether v's block is held; raises the refusal of a resize or of another
 * change at the instruction when it is. */
bool refused_while_held(intptr_t v, bool resize, prog_instruction *at);

/* The instance that an open class array's holder had for its members
 * before its element table was first made: no element holds it, so the
 * array keeps it (its members and pins may still point into it) and lets
 * it go when the holder is freed. Nothing for any other holder. */
void release_first_instance(class_var_t *var);

inline constexpr const char *kOutOfMemory = "rux_prog: out of memory - array too large (dim=%d)\n";

} // namespace progexec

#endif
