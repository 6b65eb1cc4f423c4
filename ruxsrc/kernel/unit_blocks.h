/* Contiguous blocks for the parts of units made by the creation functions:
 * field arrays, fields, pin arrays, plain pins and their floats.
 *
 * The creation functions reserve one block per unit, taken one after
 * another from large slabs, so that the parts of a circuit lie in memory in
 * queue order and the walks read it forward. Every part may still be given
 * up on its own (a join takes a reader's data, a growing field moves its
 * pin array, a removed pin goes): free_part and realloc_part know block
 * memory from the heap's, and a slab is returned once all its parts are. */
#ifndef RUX_UNIT_BLOCKS_H
#define RUX_UNIT_BLOCKS_H

#include <cstddef>

namespace rux {

/* While alive on a thread, mk_u, mk_f, mk_p and alloc_f on that thread take
 * their records, arrays and scalar floats from one block of the given size;
 * past its end (or when no block could be had) they fall back to the heap. */
class UnitBlockScope {
public:
    explicit UnitBlockScope(size_t bytes);
    ~UnitBlockScope();
    UnitBlockScope(const UnitBlockScope &) = delete;
    UnitBlockScope &operator=(const UnitBlockScope &) = delete;
};

/* The bytes a unit with these field dimension lists ({n, d1, ..., dn})
 * takes from its block. */
size_t unit_block_bytes(const int *in_dims, const int *out_dims);

/* Zeroed memory for one part: from the current block when one is open on
 * this thread and has room, else from the heap (calloc). */
void *alloc_part(size_t bytes);

/* Gives up a part made by alloc_part or by the heap; null is ignored. */
void free_part(void *p);

/* Moves a part to a size of new_bytes (old_bytes were in use), keeping
 * its leading contents; null when out of memory, the old part then kept. */
void *realloc_part(void *p, size_t old_bytes, size_t new_bytes);

/* Makes room for at least need_bytes in a part of which used_bytes are in
 * use, keeping those: a heap part with room to spare is kept as it is, any
 * other one moves to the heap with room for about as much again, so that a
 * part grown step by step is copied a logarithmic number of times. The
 * bytes beyond used_bytes are undefined; null when out of memory, the old
 * part then kept. */
void *grow_part(void *p, size_t used_bytes, size_t need_bytes);

} // namespace rux

#endif
