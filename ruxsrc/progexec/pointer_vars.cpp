/* Pointer variables of scripts: allocation, resizing, release, pointing into arrays and taking over returned arrays.
 *
 * Element blocks are zero-filled 4-byte words from the C allocator (a
 * package may take one over and free it). Sizes are computed in size_t; a
 * block that cannot be had raises "badop:pointer" and leaves the variable
 * as it was. */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "progexec/object_internal.h"

using namespace progexec;

namespace {

const char *kResizeInp = "illegal attempt to resize INP variable pointer!";
const char *kResizeFrozen =
    "illegal attempt to resize \"frozen\" pointer!\n[pointers appear as arrays (i.e. \"frozen\") "
    "when in a struct \n that is being passed through the parameter list of a function].\n";
const char *kChangeInp = "illegal attempt to change INP variable pointer!\n";
const char *kChangeFrozen =
    "illegal attempt to change \"frozen\" pointer!\n[pointers appear as arrays (i.e. \"frozen\") "
    "when in a struct \n that is being passed through the parameter list of a function].\n";

/* The blocks held by the package calls of this thread, innermost last. */
thread_local std::vector<const void *> tHeld;

/* A zero-filled block for n elements of type, or null after the report. */
float *zeroed_block(size_t n, int type, prog_instruction *at) {
    const size_t words = block_words(n, type);
    // At least one word is requested, because calloc may answer null for zero bytes and that would
    // be reported as lack of memory.
    auto *block = static_cast<float *>(calloc(words > 0 ? words : 1, sizeof(float)));
    if (block == nullptr) RuntimeException(at, "badop:pointer", kOutOfMemory, static_cast<int>(n));
    return block;
}

// A block the variable does not own is only forgotten, not freed. Callers check refused_while_held
// first, since nothing here looks at the held blocks.
void release(int v) {
    int *type = var_type_ref(v);
    float **slot = var_slot(v);
    if ((*type & VAR_OWNS_DATA) != 0) free(*slot);
    *slot = nullptr;
    *type &= ~(VAR_OWNS_DATA | VAR_EXTERN);
    *var_dim_ref(v) = 0;
}

/* Element kind of a variable for conversions: 0 float, 1 int, 2 one-byte. */
int element_family(int type) {
    const int k = type & VK_MASK;
    if (k == VK_INT) return 1;
    if (k == VK_CHAR || k == VK_BYTE || (type & VAR_BYTES) != 0) return 2;
    return 0;
}

} // namespace

// Only an owned block can be refused; a variable that merely points into a held block may be
// redirected, as that frees nothing. After true the error has been raised and the caller must
// return without touching the variable.
bool progexec::refused_while_held(intptr_t v, bool resize, prog_instruction *at) {
    const void *block = *var_slot(v);
    if (block == nullptr || (*var_type_ref(v) & VAR_OWNS_DATA) == 0 ||
        std::find(tHeld.begin(), tHeld.end(), block) == tHeld.end())
        return false;
    RuntimeException(at, "badop:pointer", "%s", resize ? kResizeFrozen : kChangeFrozen);
    return true;
}

void progexec::hold_variable_block(intptr_t v) {
    const void *block = *var_slot(v);
    // Null is not recorded, because a null entry in the list marks a hold that move_held_block is
    // in the middle of moving.
    if (block != nullptr) tHeld.push_back(block);
}

// A caller takes the mark before adding its holds and hands it to release_held_blocks afterwards.
// With 2 entries at the mark and 3 added, the release cuts the list from 5 back to 2, so nested
// calls must release in reverse order.
size_t progexec::held_blocks_mark() { return tHeld.size(); }

void progexec::release_held_blocks(size_t mark) {
    if (mark < tHeld.size()) tHeld.resize(mark);
}

void progexec::move_held_block(const void *old, const void *new_block) {
    // Every match is replaced, since nested calls can hold the same block more than once.
    for (const void *&held : tHeld)
        if (held == old) held = new_block;
}

// The old contents are not kept: the variable gets a fresh zeroed block, or becomes empty for n
// below 1.
void allocate_pointer(int v, int n) {
    if (refused_while_held(v, false, nullptr)) return;
    if (n < 1) {
        release(v);
        return;
    }
    const int type = *var_type_ref(v);
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // variable usable.
    float *block = zeroed_block(static_cast<size_t>(n), type, nullptr);
    if (block == nullptr) return;
    float **slot = var_slot(v);
    if ((type & VAR_OWNS_DATA) != 0) free(*slot);
    *slot = block;
    *var_type_ref(v) = (type | VAR_OWNS_DATA) & ~VAR_EXTERN;
    *var_dim_ref(v) = n;
}

// With a null instruction, INP and non-resizable variables are declined silently, while a held
// block still raises. Callers that pass null therefore need to read the dimension to learn what
// happened.
void reallocate_pointer(int v, int n, prog_instruction *at) {
    int *type = var_type_ref(v);
    if ((*type & VAR_INP) != 0) {
        if (at != nullptr) RuntimeException(at, "badop:pointer", "%s", kResizeInp);
        return;
    }
    if ((*type & VAR_RESIZABLE) == 0) {
        if (at != nullptr) RuntimeException(at, "badop:pointer", "%s", kResizeFrozen);
        return;
    }
    if (refused_while_held(v, true, at)) return;
    if (n < 1) {
        release(v);
        return;
    }
    float *block = zeroed_block(static_cast<size_t>(n), *type, at);
    if (block == nullptr) return;
    float **slot = var_slot(v);
    int *dim = var_dim_ref(v);
    if (*slot != nullptr && *dim > 0) {
        // The smaller word count bounds the copy. Growing a float array from 4 to 10 copies 4
        // words and leaves 6 zero; shrinking from 10 to 4 copies the first 4.
        const size_t old_words = block_words(static_cast<size_t>(*dim), *type);
        const size_t new_words = block_words(static_cast<size_t>(n), *type);
        memcpy(block, *slot, (old_words < new_words ? old_words : new_words) * sizeof(float));
    }
    // This must follow the copy, which still reads the old block.
    if ((*type & VAR_OWNS_DATA) != 0) free(*slot);
    *slot = block;
    *dim = n;
    *type = (*type | VAR_OWNS_DATA) & ~VAR_EXTERN;
}

void nullify_pointer(int v) {
    if (!refused_while_held(v, false, nullptr)) release(v);
}

// The pointer to change is named by the instruction's b operand, and a is the array it will point
// into. Range errors are reported and clipped, whereas a refused variable stays unchanged.
void assign_pointer_to_array(prog_instruction *at, int a, int offset, int n) {
    const int p = static_cast<int>(at->b.i);
    const int dim_a = var_dim(a);
    if (n < 0) {
        RuntimeException(at, "badop:index",
                         "revised dimension [%d] of pointer assignment\noutside legal range "
                         "[0..%d] (clipped)!\n",
                         n, dim_a);
        n = 0;
    }
    // The shift has to be added before the range check, so that the check sees the final offset.
    if (a >= 0) offset += prog_current_index_shift(a);
    if (offset < 0 || offset > dim_a) {
        RuntimeException(at, "badop:index",
                         "index offset [=%d] of pointer assignment\noutside of array index range "
                         "[0..%d] (clipped)!\n",
                         offset, dim_a);
        offset = offset < 0 ? 0 : dim_a;
    }
    int *type = var_type_ref(p);
    if ((*type & VAR_INP) != 0) {
        RuntimeException(at, "badop:pointer", "%s", kChangeInp);
        return;
    }
    if ((*type & VAR_RESIZABLE) == 0) {
        RuntimeException(at, "badop:pointer", "%s", kChangeFrozen);
        return;
    }
    if (refused_while_held(p, false, at)) return;
    float **slot = var_slot(p);
    if ((*type & VAR_OWNS_DATA) != 0) {
        // The pointer is about to refer to storage that belongs to a, so ownership ends here;
        // otherwise a later release would free memory inside that array.
        free(*slot);
        *type &= ~VAR_OWNS_DATA;
    }
    // The length is cut to what remains behind the offset: 10 elements, offset 4 and n = 20 give
    // 6. An offset equal to the dimension is legal and gives 0.
    const int rest = dim_a - offset;
    *var_dim_ref(p) = rest < n ? rest : n;
    float *base = var_adr(a);
    const int type_a = var_type(a);
    if (base == nullptr)
        *slot = nullptr;
    else if ((type_a & VAR_BYTES) != 0)
        *slot = reinterpret_cast<float *>(reinterpret_cast<unsigned char *>(base) + offset);
    else
        *slot = base + offset;
    if ((type_a & VAR_OUTSIDE_STORAGE) != 0)
        *type |= VAR_EXTERN;
    else
        *type &= ~VAR_EXTERN;
}

// Takes over the block described by the stack entry that PutVector lays out: pointer at top - 3,
// kind at top - 1, negated count at top. Every path either stores the block in v or frees it.
float *assign_pointer_from_return_value(int v, float *top) {
    void *data = slot_pointer(top - 3);
    const int32_t marker = trunc_int(top[-1]);
    // The numbers are those of element_family, so returned and wanted can be compared directly.
    const int returned = marker == 0x80000 ? 1 : marker == 0x100000 ? 2 : 0;
    const int count = -trunc_int(top[0]);
    if (refused_while_held(v, false, nullptr)) {
        free(data);
        return top - 3;
    }
    int *type = var_type_ref(v);
    const int wanted = element_family(*type);
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (data != nullptr && n > 0) {
        auto *floats = static_cast<float *>(data);
        auto *bytes = static_cast<unsigned char *>(data);
        // Narrowing works in place when run upwards, because byte i never lies beyond word i: byte
        // 4 falls into word 1, which has already been read.
        if (wanted == 2) {
            if (returned == 1)
                for (size_t i = 0; i < n; ++i)
                    bytes[i] =
                        static_cast<unsigned char>(static_cast<uint32_t>(word_int(floats + i)));
            else if (returned == 0)
                for (size_t i = 0; i < n; ++i)
                    bytes[i] =
                        static_cast<unsigned char>(static_cast<uint32_t>(trunc_int(floats[i])));
            /* shrunk to whole words: resizing copies words */
            void *shrunk = realloc(data, block_words(n, VAR_BYTES) * sizeof(float));
            // A failed realloc leaves the larger block valid, so it is simply kept.
            if (shrunk != nullptr) data = shrunk;
        } else if (returned == 2) {
            // Widening bytes to words needs four times the space and cannot be done in place.
            auto *block = static_cast<float *>(malloc(n * sizeof(float)));
            if (block == nullptr) {
                free(data);
                RuntimeException(nullptr, "badop:pointer", kOutOfMemory, count);
                return top - 3;
            }
            for (size_t i = 0; i < n; ++i) {
                if (wanted == 1)
                    set_word_int(block + i, bytes[i]);
                else
                    block[i] = bytes[i];
            }
            free(data);
            data = block;
        } else if (wanted == 1 && returned == 0) {
            // Ints and floats have the same size, so both directions rewrite the words where they
            // are.
            for (size_t i = 0; i < n; ++i) set_word_int(floats + i, trunc_int(floats[i]));
        } else if (wanted == 0 && returned == 1) {
            for (size_t i = 0; i < n; ++i) floats[i] = static_cast<float>(word_int(floats + i));
        }
    } else {
        free(data);
        data = nullptr;
    }
    float **slot = var_slot(v);
    // The previous block goes only now, after the conversions that could fail and had to leave v
    // as it was.
    if ((*type & VAR_OWNS_DATA) != 0) free(*slot);
    *slot = static_cast<float *>(data);
    *var_dim_ref(v) = data != nullptr ? count : 0;
    *type &= ~(VAR_OWNS_DATA | VAR_EXTERN);
    if (data != nullptr) *type |= VAR_OWNS_DATA;
    return top - 3;
}

float *add_str_function(int v, float *top, prog_instruction *at) {
    const char *text = static_cast<const char *>(slot_pointer(top - 3));
    const int max = -trunc_int(top[0]);
    int appended = 0;
    while (text != nullptr && appended < max && text[appended] != '\0') ++appended;
    const int dim = var_dim(v);
    const float *adr = var_adr(v);
    const int type = var_type(v);
    // A text without a terminator ends at the dimension, so current never exceeds dim.
    int current = 0;
    while (adr != nullptr && current < dim && text_char_at(adr, type, current) != 0) ++current;
    // The extra 1 is for the terminator: "abc" plus "de" needs 3 + 2 + 1 = 6 elements.
    const int64_t need = int64_t{current} + appended + 1;
    if (need > dim && need <= INT32_MAX) reallocate_pointer(v, static_cast<int>(need), at);
    // Address and dimension are read again because the resize may have moved the block or been
    // refused. If it was refused, the text is cut to fit: room 4 with 3 characters present appends
    // nothing and rewrites the terminator.
    float *out = var_adr(v);
    const int room = var_dim(v);
    if (out != nullptr && room > current) {
        int k = 0;
        for (; k < appended && current + k < room - 1; ++k)
            set_text_char(out, var_type(v), current + k, static_cast<unsigned char>(text[k]));
        set_text_char(out, var_type(v), current + k, 0);
    }
    // The entry is overwritten with zeros, so what remains on the stack is 0 and no longer the
    // text's address.
    memset(top - 3, 0, 2 * sizeof(float));
    return top - 3;
}

void free_all_static_pointers(static_var_t *s) {
    if (s == nullptr) return;
    // Static variables are numbered downwards from -1, so type and adr_loc are indexed with
    // negative numbers.
    for (int v = -1; v >= -s->n; --v) {
        const int type = s->type[v];
        // Class variables and INP or OUT parameters are skipped even when flagged as owners.
        if ((type & VAR_OWNS_DATA) == 0 || (type & VK_MASK) == VK_CLASS ||
            (type & (VAR_INP | VAR_OUT)) != 0)
            continue;
        float **slot = s->adr_loc[v];
        free(*slot);
        *slot = nullptr;
        s->type[v] &= ~VAR_OWNS_DATA;
    }
}

void PutVector(int n, void *data, int result_type, float **top) {
    // The pointer fills two float slots, followed by kind and negated count; *top ends on the
    // count. For n = 5 the top slot holds -5.
    float *slot = *top + 1;
    memcpy(slot, &data, sizeof data);
    const int kind = result_type & VK_MASK;
    slot[2] = kind == VK_INT                         ? PROG_VEC_INT
              : (kind == VK_CHAR || kind == VK_BYTE) ? PROG_VEC_BYTES
                                                     : 0.0f;
    slot[3] = -static_cast<float>(n);
    *top = slot + 3;
}
