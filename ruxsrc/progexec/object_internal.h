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

inline constexpr const char *kOutOfMemory = "rux_prog: out of memory - array too large (dim=%d)\n";

} // namespace progexec

#endif
