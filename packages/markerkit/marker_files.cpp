/* Saved data of marker sets and polynomials: the groups written with the scripted unit's data and read back into an existing object.
 *
 * A count read from the file is checked against what the rest of the file
 * can hold (every value takes at least two characters) before anything is
 * allocated for it, so a damaged count cannot make the reader allocate or
 * read without bound. */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

/* Values of streams that cannot tell their length: a bound all the same. */
constexpr long long kUnseekableLimit = 1LL << 24;

void wrong_count(int read, int expected) {
    rux_warning("load_marker_base: wrong nr (%d instead of %d) of data items!\n", read, expected);
}

void wrong_set_count(int read, int expected) {
    rux_warning("load_marker_set: wrong nr (%d) of data items (expected %d)!\n", read, expected);
}

// Room for at least one element is requested, because realloc with zero bytes may return null and
// would then look like a failure. When it does fail, array still points to the old block, so the
// caller loses nothing.
template <class T>
bool regrow(T *&array, int count) {
    void *p = std::realloc(array, sizeof(T) * static_cast<size_t>(count > 0 ? count : 1));
    if (!p) return false;
    array = static_cast<T *>(p);
    return true;
}

/* Reads count values with format into v; the number read. */
template <class T>
int read_values(FILE *f, const char *format, int count, T *v) {
    // Stops at the first value that does not parse. A result below count tells the caller how much
    // arrived, and the entries of v after it are untouched.
    int n = 0;
    while (n < count && std::fscanf(f, format, &v[n]) == 1) ++n;
    return n;
}

} // namespace

// Ten values need at least 20 characters in the rest of the file. The count is a long long so that
// callers can pass 2 * num without overflowing an int; a negative one never fits.
bool fits_in_rest(FILE *f, long long count) {
    if (count < 0) return false;
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return count <= kUnseekableLimit;
    const long end = std::ftell(f);
    // The position has to go back to where the reader stood, or the next value would be looked for
    // at the end of the file.
    std::fseek(f, here, SEEK_SET);
    return end >= here && count * 2 <= static_cast<long long>(end - here);
}

// The order of the groups is the file format: load_base reads them by position and skips the ##
// lines as comments. A change of order here needs the same change there.
void save_base(FILE *f, const MarkerBase *b) {
    std::fputs("Version=1.0\n", f);
    std::fputs("## index, enabled, color, symbol, size: \n", f);
    rux_fprintf_int(f, 5, b->index, b->enabled, b->color, b->symbol, b->size);
    std::fputs("## linewidths & pick radius: \n", f);
    rux_fprintf_flt(f, 3, static_cast<double>(b->linewidth1), static_cast<double>(b->linewidth2),
                    static_cast<double>(b->pick_radius));
    std::fputs("## names of 3 callbacks: \n", f);
    // A null list is written as an empty string, so three strings are written in any case;
    // load_base turns an empty one back into null.
    for (const char *list : b->lists) rux_fprintf_str(f, list ? list : "");
    std::fputs("## nr of symbols and interaction mode: \n", f);
    rux_fprintf_int(f, 2, b->num, b->mode);
    std::fputs("## symbol positions: \n", f);
    rux_fprintf_fltvec(f, 2 * b->num, b->pos);
}

int load_base(FILE *f, MarkerBase *b, int fixed_count) {
    // Skips the version word without checking it. With the assignment suppressed, fscanf returns 0
    // on success, so EOF is the sign that there is no data.
    if (std::fscanf(f, "%*s") == EOF) {
        wrong_count(0, 5);
        return -1;
    }
    int ints[5] = {0, 0, 0, 0, 0};
    skip_comments(f, '#');
    int n = 0;
    for (; n < 5 && std::fscanf(f, "%d", &ints[n]) == 1; ++n) {
    }
    if (n != 5) {
        wrong_count(n, 5);
        return -1;
    }
    // A group is stored once all its values have been read. If a later group fails, the result is
    // -1 but the groups before it stay changed.
    b->index = ints[0], b->enabled = ints[1], b->color = ints[2], b->symbol = ints[3];
    b->size = ints[4];
    float widths[3] = {0, 0, 0};
    skip_comments(f, '#');
    n = read_values(f, "%g", 3, widths);
    if (n != 3) {
        wrong_count(n, 3);
        return -1;
    }
    b->linewidth1 = widths[0], b->linewidth2 = widths[1], b->pick_radius = widths[2];
    for (int i = 0; i < 3; ++i) {
        skip_comments(f, '#');
        char *list = rux_fscanf_str(f, nullptr);
        if (!list) {
            wrong_count(i, 3);
            return -1;
        }
        // The old list is freed before its slot is reused. The object owns the new string from
        // here on, except an empty one, which is freed at once.
        std::free(b->lists[i]);
        b->lists[i] = *list ? list : nullptr;
        if (!*list) std::free(list);
    }
    int num = 0, mode = 0;
    skip_comments(f, '#');
    n = read_values(f, "%d", 1, &num);
    n += n == 1 ? read_values(f, "%d", 1, &mode) : 0;
    if (n != 2) {
        wrong_count(n, 2);
        return -1;
    }
    // A negative fixed_count stands for an object that can grow: its count passes if 2 * num
    // values fit in the rest of the file. Otherwise num has to match, so 3 points for an object of
    // 4 are refused.
    const bool refused = fixed_count >= 0 ? num != fixed_count : !fits_in_rest(f, 2LL * num);
    if (refused) {
        wrong_count(num, fixed_count >= 0 ? fixed_count : 0);
        return -1;
    }
    b->mode = mode;
    if (fixed_count >= 0) {
        /* An object of a fixed number of points takes them all or none:
         * a short group leaves its points and their count as they were. */
        std::vector<float> pos(static_cast<size_t>(2 * num));
        skip_comments(f, '#');
        n = read_values(f, "%g", 2 * num, pos.data());
        if (n != 2 * num) {
            wrong_count(n, 2 * num);
            return -1;
        }
        std::copy(pos.begin(), pos.end(), b->pos);
        return 0;
    }
    // Just the positions are enlarged here. The caller has to compare the capacity before and
    // after and bring its other arrays to the new size, as load_marker_set does.
    if (num > b->capacity) {
        if (!regrow(b->pos, 2 * (num + 1))) return -1;
        b->capacity = num;
    }
    skip_comments(f, '#');
    n = read_values(f, "%g", 2 * num, b->pos);
    if (n != 2 * num) {
        // Keeps the whole pairs that arrived: with num 4 and 5 numbers read, num becomes 2.
        b->num = std::min(num, n / 2);
        wrong_count(n, 2 * num);
        return -1;
    }
    b->num = num;
    return 0;
}

void save_marker_set(FILE *f, const MarkerSet *s) {
    save_base(f, &s->base);
    const int num = s->base.num;
    // An empty set has no per-marker groups. The loader skips them for the same count, which keeps
    // both sides in step.
    if (num <= 0) return;
    std::fputs("## symbol colors:\n", f);
    rux_fprintf_intvec(f, num, s->mcolor);
    std::fputs("## symbol types:\n", f);
    rux_fprintf_intvec(f, num, s->msymbol);
    std::fputs("## symbol sizes:\n", f);
    rux_fprintf_intvec(f, num, s->msize);
    if (s->direction_sets >= 1) {
        std::fputs("## direction vectors:\n", f);
        rux_fprintf_fltvec(f, 2 * num, s->dir);
    }
    if (s->direction_sets >= 2) {
        std::fputs("## direction vectors (2nd set):\n", f);
        rux_fprintf_fltvec(f, 2 * num, s->dir2);
    }
}

int load_marker_set(FILE *f, MarkerSet *s) {
    MarkerBase &b = s->base;
    // Remembered because load_base may enlarge the positions alone. The other arrays then follow
    // on the failure path too, since capacity has to hold for all of them.
    const int capacity = b.capacity;
    if (load_base(f, &b, -1) < 0) {
        if (b.capacity != capacity) set_capacity(s, b.capacity);
        return -1;
    }
    if (b.capacity != capacity) set_capacity(s, b.capacity);
    const int num = b.num;
    if (num > 0) {
        // The pointers are fetched after set_capacity, which may move the arrays. Their order is
        // the order in which save_marker_set writes the groups.
        int *const ints[3] = {s->mcolor, s->msymbol, s->msize};
        for (int *array : ints) {
            skip_comments(f, '#');
            const int n = read_values(f, "%d", num, array);
            if (n != num) {
                wrong_set_count(n, num);
                return -1;
            }
        }
        float *const dirs[2] = {s->dir, s->dir2};
        // The number of direction groups comes from the object, not from the file, so the object
        // needs as many direction sets as the one that was saved.
        for (int set = 0; set < s->direction_sets; ++set) {
            skip_comments(f, '#');
            const int n = read_values(f, "%g", 2 * num, dirs[set]);
            if (n != 2 * num) {
                wrong_set_count(n, 2 * num);
                return -1;
            }
        }
    }
    call_update_marker_set();
    rux_redraw_obj(s);
    return 0;
}

} // namespace markerkit

using namespace markerkit;

extern "C" {

// Generates the save, load and control entry points of one class. The result of loading is dropped
// here, so a failure shows in the warnings alone. The control function redraws enabled objects on
// INIT and ignores other modes.
#define MK_SET_DATA(prefix, cls)                                                  \
    MK_EXPORT void prefix##SAVE_##cls(FILE *f, void *data) {                      \
        if (f && data) save_marker_set(f, static_cast<MarkerSet *>(data));        \
    }                                                                             \
    MK_EXPORT void prefix##LOAD_##cls(FILE *f, void *data) {                      \
        if (f && data) load_marker_set(f, static_cast<MarkerSet *>(data));        \
    }                                                                             \
    MK_EXPORT void prefix##CTRL_##cls(int mode, void *data) {                     \
        if (data && mode == INIT && static_cast<MarkerSet *>(data)->base.enabled) \
            rux_redraw_obj(data);                                                 \
    }
MK_SET_DATA(ms_, marker_set)
MK_SET_DATA(mm_, marker_sym)
MK_SET_DATA(mr_, rectangle)
MK_SET_DATA(me_, ellipse)
MK_SET_DATA(mr_, arrow_sym)
MK_SET_DATA(mr_, arrow_pair)
#undef MK_SET_DATA

} // extern "C"
