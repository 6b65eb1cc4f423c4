/* Whole-array statements: pushing vector operands and accumulators, and storing results into targets.
 *
 * Begin routines push an accumulator the size of the target (a whole array,
 * a range, one element, or a row, column or rectangle of an array read as a
 * row-major matrix); end routines write it back, converting to the target's
 * element type, and pop it. Load routines push a float copy of a variable,
 * a column, a row or a rectangle; InsertVector pushes a reference. Every
 * routine works on the visible elements of a variable (an automatic array
 * seen through its index shift) and never reads or writes outside them. */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "progexec/object_internal.h"
#include "progexec/vector_internal.h"
#include "rux_plot.h"

// Runs assignments to whole arrays or parts of them on the interpreter's float stack. A vector
// there is a four-slot frame holding data address, element kind and signed count, with its data
// either just below the frame or in a heap block. An accumulator adds a fifth slot, a factor that
// scales its elements. A begin routine pushes the accumulator, the instructions in between fill
// it, and the matching end routine reads the argument slots under it again, so those must survive
// until then. Heap blocks are recorded in gLiveBlocks with the context level that took them, so
// that a later statement can free what an aborted one left.
int giReportDimMismatch = 1;

namespace progexec::vec {

namespace {

constexpr const char *kArrayDim = "badarg:array:dim";
/* Accumulators and copies beyond this many elements are refused: their
 * storage could not be had anyway, and the product of two sizes must not
 * wrap around. */
constexpr int64_t kMaxElements = INT32_MAX / 4;

// The begin routines put this answer into giReportDimMismatch: 1 for the kinds listed, 0 for
// another instruction kind that runs the same routine.
bool reporting(int kind) {
    return kind == OP_BGN_STOR_VEC || kind == OP_BGN_STOR_ROW || kind == OP_BGN_STOR_COL ||
           kind == OP_BGN_STOR_RECT || kind == OP_BGN_STOR_SUBVEC || kind == OP_BGN_VEC_TO_SCALAR;
}

/* A size product, refused beyond the limit with an exception (then 0). */
int checked_size(prog_instruction *at, int64_t dx, int64_t dy) {
    if (dx <= 0 || dy <= 0) return 0;
    // Both factors come from int values, so the 64-bit product cannot overflow. 40000 x 40000
    // gives 1600000000, above the limit of 536870911, and is refused, although each side alone
    // would pass.
    if (dx * dy > kMaxElements) {
        RuntimeException(at, kArrayDim, "rect(): region %lld x %lld too large!\n",
                         static_cast<long long>(dx), static_cast<long long>(dy));
        return 0;
    }
    return static_cast<int>(dx * dy);
}

/* Pushes an accumulator of n elements from slot on: factor 0, elements
 * unwritten. Returns its factor slot. */
float *push_accumulator(prog_instruction *at, float *slot, int n) {
    // This must come before the push. It frees the recorded blocks of this level and above, so a
    // block taken first would be gone while its frame still pointed at it. For the same reason no
    // frame still needed at this level may own a heap block when a target is begun.
    release_abandoned_blocks(giCurrentContext);
    float *f = push_floats(at, slot, n, false);
    // Factor 0 stands for "all zero" and spares clearing the elements. Whoever reads the
    // accumulator has to test the factor first, since the elements hold leftovers until something
    // is written.
    f[4] = 0.0f;
    return f + 4;
}

/* Element e of the target's storage from its data start, written only
 * inside [0, n). */
void store_into(void *data, Ek k, int n, int64_t e, double x) {
    if (e >= 0 && e < n) put_elem(data, k, e, x);
}

/* A float copy of values replacing the stack from slot on; the new top. */
float *push_copy(prog_instruction *at, float *slot, const std::vector<float> &values) {
    float *f = push_floats(at, slot, static_cast<int>(values.size()), false);
    // A failed push leaves an empty frame instead of the requested one, so the count is compared
    // before copying.
    if (frame_count(f) == static_cast<int>(values.size()) && !values.empty())
        memcpy(frame_data(f), values.data(), values.size() * sizeof(float));
    return f + 3;
}

} // namespace

// Fills the four slots of a frame: address in f[0] and f[1], kind marker in f[2], count in f[3].
// The sign of the count records ownership: 500 elements in an owned block are stored as -500,
// borrowed or inline data as 500.
void set_frame(float *f, void *data, Ek kind, int count, bool owned) {
    // The address is copied bytewise because a float slot need not be aligned for a pointer. It
    // may fill at most two slots, as f[2] is written next.
    memcpy(f, &data, sizeof data);
    f[2] = marker_of(kind);
    f[3] = owned ? -static_cast<float>(count) : static_cast<float>(count);
}

namespace {
// One heap block behind a frame, with the value giCurrentContext had when the block was taken.
struct LiveBlock {
    void *block;
    int level;
};
std::vector<LiveBlock> gLiveBlocks; /* blocks of frames not yet consumed */
} // namespace

// Blocks for frames have to come from here, since release_abandoned_blocks finds just what was
// recorded. A failed allocation is not recorded and returns null.
void *take_block(size_t bytes, bool zero) {
    void *block = zero ? calloc(bytes, 1) : malloc(bytes);
    if (block != nullptr) gLiveBlocks.push_back({block, giCurrentContext});
    return block;
}

// Removes the record before freeing, otherwise release_abandoned_blocks would free the same block
// a second time. The search starts at the newest entry because a stack tends to give up its latest
// blocks first.
void give_back_block(void *block) {
    for (size_t i = gLiveBlocks.size(); i-- > 0;)
        if (gLiveBlocks[i].block == block) {
            gLiveBlocks.erase(gLiveBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    free(block);
}

// With blocks recorded at levels 1, 2 and 3, a call with level 2 frees the last two and keeps the
// first, which a statement of the outer context may still be using.
void release_abandoned_blocks(int level) {
    size_t kept = 0;
    // Survivors move forward in place. The write position kept never passes the entry being read,
    // so no entry is overwritten before it has been looked at.
    for (const LiveBlock &b : gLiveBlocks) {
        if (b.level >= level)
            free(b.block);
        else
            gLiveBlocks[kept++] = b;
    }
    gLiveBlocks.resize(kept);
}

// Inline data and references to variables are not owned and stay untouched, so a frame can be
// released without knowing how it was pushed.
void release_frame(float *f) {
    if (frame_owned(f)) give_back_block(frame_data(f));
}

// Returns the address of the frame, which depends on where the data went. Inline, the data start
// at slot and the frame follows: with slot 100 and n = 3 the floats fill 100 to 102 and the frame
// 103 to 106. With a heap block the frame starts at slot itself.
float *push_floats(prog_instruction *at, float *slot, int n, bool zero) {
    if (n < 0) n = 0;
    /* deeply nested operands would run past the stack's guard region: near
     * its end their data go to the heap, and only the frame is pushed */
    const bool room = slot + n + kInlineElements < afVarStack + PROG_STACK_SLOTS;
    if (n <= kInlineElements && room) {
        if (zero) memset(slot, 0, static_cast<size_t>(n) * sizeof(float));
        set_frame(slot + n, slot, Ek::Float, n, false);
        return slot + n;
    }
    // An empty vector still asks for one element, so that a null result means failure and nothing
    // else. Sizes beyond the limit take the same failure path without an allocation.
    void *block = n <= kMaxElements
                      ? take_block(static_cast<size_t>(n > 0 ? n : 1) * sizeof(float), zero)
                      : nullptr;
    if (block == nullptr) {
        RuntimeException(at, "badop:array", kOutOfMemory, n);
        // After the exception the stack still holds a well-formed frame, and the end routines can
        // pop it as usual. Callers must therefore loop to frame_count and not to the n they asked
        // for.
        set_frame(slot, slot, Ek::Float, 0, false); /* an empty inline vector */
        return slot;
    }
    set_frame(slot, block, Ek::Float, n, true);
    return slot;
}

// Returns the address of the first visible element and sets the number of visible ones. Without
// storage the result is null and the count 0, so loops over the count do nothing.
void *visible_data(int v, int *count) {
    const int dim = var_dim(v);
    int visible = 0;
    const int offset = prog_clipped_index_shift2(v, dim, &visible);
    char *base = reinterpret_cast<char *>(var_adr(v));
    *count = base != nullptr ? visible : 0;
    if (base == nullptr) return nullptr;
    return base + static_cast<size_t>(offset) * elem_bytes(kind_of_type(var_type(v)));
}

// Multiplies the factor into the elements so that they can be read directly: factor 2 and element
// 1.5 become factor 1 and element 3. The argument points at the factor slot, four slots above the
// start of the frame.
void settle_accumulator(float *acc_factor) {
    const double a = acc_factor[0];
    if (a == 1.0) return;
    float *f = acc_factor - 4;
    auto *x = static_cast<float *>(frame_data(f));
    const int n = frame_count(f);
    // Elements under factor 0 may never have been written. Multiplying would read them, and a
    // leftover NaN or infinity would stay NaN, so they are cleared instead.
    if (a == 0.0)
        memset(x, 0, static_cast<size_t>(n) * sizeof(float));
    else
        for (int i = 0; i < n; ++i) x[i] = static_cast<float>(a * x[i]);
    acc_factor[0] = 1.0f;
}

/* ---- begin and end of the targets ---- */

float *BgnStoreVector(prog_instruction *at, float *slot) {
    giReportDimMismatch = reporting(at->kind);
    int n = 0;
    visible_data(static_cast<int>(at->b.i), &n);
    return push_accumulator(at, slot, n);
}

// Expects top at the factor slot. The begin routine was given the first free slot, where the
// accumulator starts, so the stack top before the statement is one below frame_bottom.
float *EndStoreVector(prog_instruction *at, float *top) {
    const double a = top[0];
    float *f = top - 4;
    int n = 0;
    void *data = visible_data(static_cast<int>(at->b.i), &n);
    const Ek k = kind_of_type(var_type(at->b.i));
    const auto *acc = static_cast<const float *>(frame_data(f));
    // If the accumulator could not be had, its frame has count 0 and the target keeps its old
    // values.
    const int m = std::min(n, frame_count(f));
    if (data != nullptr) {
        // The zero case must not read the accumulator, whose elements may be unwritten.
        if (a == 0.0) {
            for (int i = 0; i < m; ++i) put_elem(data, k, i, 0.0);
        } else if (k == Ek::Float && a == 1.0) {
            memmove(data, acc, static_cast<size_t>(m) * sizeof(float));
        } else if (k == Ek::Float) {
            auto *out = static_cast<float *>(data);
            for (int i = 0; i < m; ++i) out[i] = static_cast<float>(a * acc[i]);
        } else {
            for (int i = 0; i < m; ++i) put_elem(data, k, i, a * acc[i]);
        }
    }
    release_frame(f);
    return frame_bottom(f) - 1;
}

// The two limits lie directly below slot and may come in either order; both ends belong to the
// range. 2..5 and 5..2 both give four elements, and EndStoreSubVector applies the direction.
float *BgnStoreSubVector(prog_instruction *at, float *slot) {
    giReportDimMismatch = reporting(at->kind);
    const int n = var_dim(at->b.i);
    int i1 = trunc_int(slot[-2]), i2 = trunc_int(slot[-1]);
    const bool bad = i1 < i2 ? (i1 < 0 || i2 >= n) : (i2 < 0 || i1 >= n);
    if (bad) {
        RuntimeException(at, "badop:array:dim",
                         "array index limits %d..%d not in legal range [0..%d]\n", i1, i2, n - 1);
        auto clamp = [n](int i) { return i < 0 ? 0 : i >= n ? n - 1 : i; };
        i1 = clamp(i1);
        i2 = clamp(i2);
        // The corrected limits go back to the stack because EndStoreSubVector reads them again and
        // has to match the accumulator's size. With n = 10 the range 7..12 becomes 7..9, three
        // elements.
        slot[-2] = static_cast<float>(i1);
        slot[-1] = static_cast<float>(i2);
    }
    const int64_t count = std::llabs(static_cast<int64_t>(i2) - i1) + 1;
    return push_accumulator(at, slot, n > 0 ? static_cast<int>(count) : 0);
}

float *EndStoreSubVector(prog_instruction *at, float *top) {
    const double a = top[0];
    float *f = top - 4;
    float *bottom = frame_bottom(f);
    const int i1 = trunc_int(bottom[-2]), i2 = trunc_int(bottom[-1]);
    /* the range counts from the visible start; the writes stay inside the
     * array's storage */
    const int v = static_cast<int>(at->b.i);
    const int dim = var_dim(v);
    int visible = 0;
    const int offset = prog_clipped_index_shift2(v, dim, &visible);
    void *data = var_adr(v);
    const Ek k = kind_of_type(var_type(v));
    const auto *acc = static_cast<const float *>(frame_data(f));
    const int m = frame_count(f);
    if (data != nullptr) {
        for (int j = 0; j < m; ++j) {
            // Element j of the accumulator goes to i1 + j, or i1 - j for a falling range. With
            // offset 3 and limits 5..2 the storage elements 8, 7, 6 and 5 are written in that
            // order; store_into drops positions outside the storage.
            const int64_t e = static_cast<int64_t>(offset) + (i1 <= i2 ? i1 + j : i1 - j);
            store_into(data, k, dim, e, a == 0.0 ? 0.0 : a * acc[j]);
        }
    }
    release_frame(f);
    // Pops the accumulator and the two limits below it.
    return bottom - 3;
}

float *BgnVecToScalar(prog_instruction *at, float *slot) {
    giReportDimMismatch = reporting(at->kind);
    return push_accumulator(at, slot, 1);
}

// Unlike the other end routines, this one leaves a value on the stack. For a scalar it takes the
// place of the accumulator, for an array element the place of the index.
float *EndVecToScalar(prog_instruction *at, float *top) {
    const double a = top[0];
    float *f = top - 4;
    float *bottom = frame_bottom(f);
    const double value =
        a == 0.0 || frame_count(f) < 1 ? 0.0 : a * static_cast<const float *>(frame_data(f))[0];
    // The value had to be read first, as its storage may be the block freed here.
    release_frame(f);
    const int v = static_cast<int>(at->b.i);
    const int type = var_type(v);
    float *data = var_adr(v);
    if ((type & VAR_ARRAY) == 0) {
        Ek k = kind_of_type(type);
        // Integer scalars are written as int, whatever kind_of_type answers for their type.
        if ((type & VK_MASK) == VK_INT) k = Ek::Int;
        if (data != nullptr) put_elem(data, k, 0, value);
        *bottom = data != nullptr ? static_cast<float>(get_elem(data, k, 0)) : 0.0f;
        return bottom;
    }
    /* an element: its index lies below the accumulator */
    const int index = trunc_int(bottom[-1]);
    const int dim = var_dim(v);
    int visible = 0;
    const int offset = prog_clipped_index_shift2(v, dim, &visible);
    // The index counts from the visible start, so elements before it have negative indices. With
    // offset 3 and 7 visible elements, -3 to 6 are legal, and -3 is the first element of the
    // storage.
    if (index < -offset || index >= visible || data == nullptr) {
        RuntimeException(at, "badop:array:dim", "array index (%d) not in legal range [%d..%d[\n",
                         index, -offset, visible);
        return bottom - 1;
    }
    const Ek k = kind_of_type(type);
    put_elem(data, k, offset + index, value);
    // Reading the element back gives the expression the value as the target holds it, after
    // conversion to its element type.
    bottom[-1] = static_cast<float>(get_elem(data, k, offset + index));
    return bottom - 1;
}

/* The argument block x0, y0, dx, dy, rows written from slot on. */
static void write_block(float *slot, int x0, int y0, int dx, int dy, int rows) {
    slot[0] = static_cast<float>(x0);
    slot[1] = static_cast<float>(y0);
    slot[2] = static_cast<float>(dx);
    slot[3] = static_cast<float>(dy);
    slot[4] = static_cast<float>(rows);
}

// Turns the column number and row count on the stack into the five-slot block of a rectangle one
// column wide, so that EndStoreRect can finish the store. The block begins at the column number's
// slot, and the accumulator follows at top + 4.
float *BgnStoreCol(prog_instruction *at, float *top) {
    giReportDimMismatch = reporting(at->kind);
    int n = 0;
    visible_data(static_cast<int>(at->b.i), &n);
    const int j = trunc_int(top[-1]);
    int rows = trunc_int(top[0]);
    // An empty target passes with a row count of 1. The division below then gives no columns, and
    // the report comes from EndStoreRect.
    if (rows < 1 || rows > std::max(n, 1)) {
        RuntimeException(at, kArrayDim, "col(), arg #3: illegal column dim (=%d)!\n", rows);
        rows = 1;
    }
    const int c = n / rows;
    // Column numbers wrap around in both directions: with 4 columns, 5 selects column 1 and -1
    // selects column 3. The second remainder is needed because C++ gives a negative one for
    // negative j.
    const int jc = c > 0 ? ((j % c) + c) % c : 0;
    write_block(top - 1, jc, 0, 1, rows, rows);
    return push_accumulator(at, top + 4, rows);
}

// The counterpart of BgnStoreCol for a rectangle one row high. The accumulator gets one element
// for each column.
float *BgnStoreRow(prog_instruction *at, float *top) {
    giReportDimMismatch = reporting(at->kind);
    int n = 0;
    visible_data(static_cast<int>(at->b.i), &n);
    const int i = trunc_int(top[-1]);
    int rows = trunc_int(top[0]);
    if (rows < 1 || rows > std::max(n, 1)) {
        RuntimeException(at, kArrayDim, "row(), arg #3: illegal column dim (=%d)!\n", rows);
        rows = 1;
    }
    const int c = n / rows;
    // Rows wrap like columns: of 3 rows, -1 selects row 2. The check above has made rows at least
    // 1, so the remainder is defined.
    const int ir = ((i % rows) + rows) % rows;
    if (c * rows != n) {
        RuntimeException(at, kArrayDim, "row(): dim of arg #1 (=%d) is not multiple arg #3 (%d)!\n",
                         n, rows);
        rows = 1;
    }
    write_block(top - 1, 0, ir, c, 1, rows);
    return push_accumulator(at, top + 4, c);
}

float *BgnStoreRect(prog_instruction *at, float *top) {
    giReportDimMismatch = reporting(at->kind);
    const int dx = std::abs(trunc_int(top[-2])), dy = std::abs(trunc_int(top[-1]));
    // EndStoreRect takes the size from these slots, so the signs are removed on the stack as well
    // and not just for the accumulator. A region of -3 x 2 is stored as 3 x 2.
    top[-2] = static_cast<float>(dx);
    top[-1] = static_cast<float>(dy);
    return push_accumulator(at, top + 1, checked_size(at, dx, dy));
}

// Finishes rectangle, row and column stores alike, since all three leave x0, y0, dx, dy and the
// row count in the five slots below the accumulator. Whatever goes wrong, the accumulator is
// released and the block popped.
float *EndStoreRect(prog_instruction *at, float *top) {
    // The combine routines take no factor, so the elements must hold their final values first.
    settle_accumulator(top);
    float *f = top - 4;
    float *bottom = frame_bottom(f);
    float *block = bottom - 5;
    const int x0 = trunc_int(block[0]), y0 = trunc_int(block[1]);
    const int dx = trunc_int(block[2]), dy = trunc_int(block[3]);
    int rows = trunc_int(block[4]);
    const int v = static_cast<int>(at->b.i);
    int n = 0;
    void *data = visible_data(v, &n);
    bool ok = true;
    int c = 0;
    if (n == 0 || data == nullptr) {
        RuntimeException(at, kArrayDim, "rect(): array arg #1 has dim=0!\n");
        ok = false;
    } else if (rows > 0) {
        c = n / rows;
        if (rows * c != n) {
            RuntimeException(at, kArrayDim,
                             "rect(): dim of arg #1 (=%d) is not multiple of arg #6 (= %d)\n", n,
                             rows);
            ok = false;
        }
    } else {
        /* no row count: the matrix must be square */
        rows = isqrt(n);
        c = n / rows;
        // Without a row count, 16 elements form a 4 x 4 matrix. For 12 the integer root is 3 and 9
        // differs from 12, so nothing is stored.
        if (rows * rows != n) {
            RuntimeException(at, "badarg:value:none",
                             "rect(): missing arg #6 (nr of rows) for non-square matrix!\n");
            ok = false;
        }
    }
    const int m = frame_count(f);
    // A refused region or a failed push leaves fewer elements than dx * dy. The test keeps the
    // combine routines from reading past the accumulator.
    if (ok && dx > 0 && dy > 0 && static_cast<int64_t>(dx) * dy <= m) {
        const auto *acc = static_cast<const float *>(frame_data(f));
        switch (kind_of_type(var_type(v))) {
            case Ek::Int:
                // The variable is both the source image and the destination, so the region is
                // combined in place.
                combine_int_images(static_cast<int *>(data), c, rows, acc, dx, dy,
                                   static_cast<int *>(data), x0, y0);
                break;
            case Ek::Byte:
                combine_byte_images(static_cast<unsigned char *>(data), c, rows, acc, dx, dy,
                                    static_cast<unsigned char *>(data), x0, y0);
                break;
            default:
                combine_images(static_cast<float *>(data), c, rows, acc, dx, dy,
                               static_cast<float *>(data), x0, y0, 1);
                break;
        }
    }
    release_frame(f);
    return block - 1;
}

/* ---- operands ---- */

float *InsertVector(prog_instruction *at, float *top) {
    const int v = static_cast<int>(at->b.i);
    int n = 0;
    void *data = visible_data(v, &n);
    // The frame points into the variable itself and is not owned. Later writes to the variable
    // show through it, and its data keep the variable's element type, which consumers learn from
    // the marker.
    set_frame(top + 1, data, kind_of_type(var_type(v)), n, false);
    return top + 4;
}

float *LoadVector(prog_instruction *at, float *top) {
    const int v = static_cast<int>(at->b.i);
    int n = 0;
    const void *data = visible_data(v, &n);
    const Ek k = kind_of_type(var_type(v));
    float *f = push_floats(at, top + 1, n, false);
    auto *out = static_cast<float *>(frame_data(f));
    // The count of the frame is used, not n, because a failed push leaves it at 0.
    const int m = frame_count(f);
    if (k == Ek::Float)
        memcpy(out, data, static_cast<size_t>(m) * sizeof(float));
    else
        for (int i = 0; i < m; ++i) out[i] = static_cast<float>(get_elem(data, k, i));
    return f + 3;
}

// The result replaces the column number and row count, starting at top - 1, so both are read
// before anything is pushed. A negative column asks for the sum of each row instead of one column.
float *LoadCol(prog_instruction *at, float *top) {
    const int v = static_cast<int>(at->b.i);
    int n = 0;
    const void *data = visible_data(v, &n);
    const Ek k = kind_of_type(var_type(v));
    const int j = trunc_int(top[-1]);
    int rows = trunc_int(top[0]);
    std::vector<float> out;
    if (n == 0) {
        RuntimeException(at, kArrayDim, "col(), arg #1: array has dim=0!\n");
        return push_copy(at, top - 1, out);
    }
    int c = 1;
    if (rows < 1) {
        RuntimeException(at, kArrayDim, "col(), arg #3: illegal column dim (=%d)!\n", rows);
        rows = 1;
    } else {
        c = n / rows;
        // This also catches more rows than elements: c is then 0, the product differs from n, and
        // both are reset to 1 before c is used as a divisor.
        if (static_cast<int64_t>(rows) * c != n) {
            RuntimeException(at, kArrayDim,
                             "col(), dim of arg #1 (%d) is not multiple of arg #3 (=%d)!\n", n,
                             rows);
            rows = c = 1;
        }
    }
    // The remainder keeps the sign of j. With 4 columns, 5 becomes column 1, while -1 stays
    // negative and selects the row sums.
    const int jc = j % c;
    out.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const int64_t row = static_cast<int64_t>(r) * c;
        if (jc >= 0) {
            out[r] = static_cast<float>(get_elem(data, k, jc + row));
        } else {
            double sum = 0;
            for (int l = 0; l < c; ++l) sum += get_elem(data, k, row + l);
            out[r] = static_cast<float>(sum);
        }
    }
    return push_copy(at, top - 1, out);
}

// A negative row number gives the sum of each column: for rows 1 2 3 and 4 5 6 the result is 5 7
// 9. In BgnStoreRow the same -1 means the last row.
float *LoadRow(prog_instruction *at, float *top) {
    const int v = static_cast<int>(at->b.i);
    int n = 0;
    const void *data = visible_data(v, &n);
    const Ek k = kind_of_type(var_type(v));
    int i = trunc_int(top[-1]);
    int rows = trunc_int(top[0]);
    std::vector<float> out;
    if (n == 0) {
        RuntimeException(at, kArrayDim, "row(), arg #1: array has dim=0!\n");
        return push_copy(at, top - 1, out);
    }
    int c = 1;
    if (rows <= 0) {
        RuntimeException(at, kArrayDim, "row(), arg #3: illegal column dim (=%d)!\n", rows);
        rows = 1;
    } else {
        c = n / rows;
        if (static_cast<int64_t>(rows) * c != n) {
            RuntimeException(at, kArrayDim,
                             "row(), dim of arg #1 (%d) is not multiple of arg #3 (=%d)!\n", n,
                             rows);
            rows = c = 1;
        }
    }
    out.resize(static_cast<size_t>(c));
    if (i < 0) {
        for (int l = 0; l < c; ++l) {
            double sum = 0;
            for (int r = 0; r < rows; ++r)
                sum += get_elem(data, k, static_cast<int64_t>(r) * c + l);
            out[l] = static_cast<float>(sum);
        }
    } else {
        if (i >= rows) i = rows - 1; /* past the last row: the last row */
        for (int l = 0; l < c; ++l)
            out[l] = static_cast<float>(get_elem(data, k, static_cast<int64_t>(i) * c + l));
    }
    return push_copy(at, top - 1, out);
}

// The five arguments are copied to locals first, because the result is pushed over them from block
// on.
float *LoadRect(prog_instruction *at, float *top) {
    const int v = static_cast<int>(at->b.i);
    int n = 0;
    const void *data = visible_data(v, &n);
    float *block = top - 4;
    const int x0 = trunc_int(block[0]), y0 = trunc_int(block[1]);
    const int dx = trunc_int(block[2]), dy = trunc_int(block[3]);
    int rows = trunc_int(block[4]);
    if (n == 0) {
        RuntimeException(at, kArrayDim, "rect(): array arg #1 has dim=0!\n");
        return push_copy(at, block, {});
    }
    if (rows < 0) {
        RuntimeException(at, kArrayDim, "rect(), arg #6: illegal nr of rows (=%d)!\n", rows);
        // After the report a negative row count is treated like a missing one, and the square test
        // below decides.
        rows = 0;
    }
    int c = 0;
    if (rows > 0) {
        c = n / rows;
        if (static_cast<int64_t>(rows) * c != n) {
            RuntimeException(at, kArrayDim,
                             "rect(), dim of arg #1 (=%d) is not multiple of arg #6 (=%d)\n", n,
                             rows);
            rows = 1;
        }
    } else {
        /* no row count: the matrix must be square */
        rows = isqrt(n);
        c = n / rows;
        if (rows * rows != n) {
            RuntimeException(at, "badarg:value:none",
                             "rect(): missing arg #6 (nr of rows) for non-square matrix!\n");
            rows = 1;
            c = n;
        }
    }
    // Sizes keep their sign here, unlike in BgnStoreRect, so a zero or negative width or height
    // yields an empty vector without a report.
    const int m = checked_size(at, dx, dy);
    float *f = push_floats(at, block, m, false);
    auto *out = static_cast<float *>(frame_data(f));
    if (frame_count(f) == m && m > 0) {
        switch (kind_of_type(var_type(v))) {
            case Ek::Int:
                get_subregion_to_int(static_cast<const int *>(data), c, rows, out, dx, dy, x0, y0);
                break;
            case Ek::Byte:
                get_subregion_to_bytes(static_cast<const unsigned char *>(data), c, rows, out, dx,
                                       dy, x0, y0);
                break;
            default:
                get_subregion(static_cast<const float *>(data), c, rows, out, dx, dy, x0, y0);
                break;
        }
    }
    return f + 3;
}

} // namespace progexec::vec

using namespace progexec;
using namespace progexec::vec;

// Copies as many visible elements as both variables have: from 5 elements into 8, the last 3 of
// the target keep their values. Nothing happens when either has no storage.
void rux_prog_copy_vector(int target, int source) {
    if (target == source) return;
    int nt = 0, ns = 0;
    void *to = visible_data(target, &nt);
    const void *from = visible_data(source, &ns);
    if (to == nullptr || from == nullptr) return;
    const Ek kt = kind_of_type(var_type(target)), ks = kind_of_type(var_type(source));
    const int m = std::min(nt, ns);
    // Equal types need no conversion, and memmove copes with two variables that overlap in the
    // same storage.
    if (kt == ks) {
        memmove(to, from, static_cast<size_t>(m) * elem_bytes(kt));
        return;
    }
    /* different element types may still share storage (a pointer into an
     * array): read everything before writing */
    std::vector<double> values(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) values[i] = get_elem(from, ks, i);
    for (int i = 0; i < m; ++i) put_elem(to, kt, i, values[i]);
}
