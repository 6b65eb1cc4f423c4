/* Marker sets and the shapes built on them: construction from option strings, the shape constructors, setting and adding markers, modes and member variables.
 *
 * All arrays of a set (positions, direction sets, per-marker looks) hold
 * capacity markers; the direction arrays exist as soon as the set has
 * room and its options asked for them. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

template <class T>
void grow(T *&array, int count) {
    void *p = std::realloc(array, sizeof(T) * static_cast<size_t>(count > 0 ? count : 1));
    if (p) array = static_cast<T *>(p);
}

/* First pass of the options: direction sets, look of handles and outlines. */
void read_set_options(MarkerSet *s, const char *options, int *limit) {
    MarkerBase &b = s->base;
    // This pass looks at the whole string before any marker is made, because the number of
    // direction sets decides which arrays set_capacity allocates.
    each_option(options, "ABdDGINOQRS\xA7&", [&](char letter, int n, const float *u) {
        const auto whole = [&](int k) { return static_cast<int>(u[k]); };
        const auto abs_whole = [&](int k) { return static_cast<int>(std::fabs(u[k])); };
        switch (letter) {
            // A number sets the grid; its sign is dropped. The alignment itself is taken back in
            // new_marker_set if fewer than two direction sets were asked for.
            case 'A':
                s->aligned = 1;
                s->perpendicular = 1;
                if (n >= 1) s->grid = abs_whole(0);
                break;
            case 'B':
                s->box = 1;
                s->outline_color = s->outline_adjust_color = kOwnColour;
                // One number colours the outline in both states, two give the normal colour and
                // the one for adjusting.
                if (n == 1) s->outline_color = s->outline_adjust_color = whole(0);
                if (n >= 2) s->outline_color = whole(0), s->outline_adjust_color = whole(1);
                break;
            case 'd': {
                // The number of sets stops at 2, so a third d describes set 1 again.
                if (s->direction_sets < 2) ++s->direction_sets;
                /* the first d describes set 2, the second set 1 */
                HandleLook &look = s->look[2 - s->direction_sets];
                if (n >= 1) look.symbol = whole(0);
                if (n >= 2) look.size = whole(1);
                break;
            }
            // Asks for both sets at once. One or two numbers apply to both sets; with three, the
            // sets get a symbol each and share the size.
            case 'D':
                s->direction_sets = 2;
                s->perpendicular = 1;
                if (n == 1) s->look[0].symbol = s->look[1].symbol = whole(0);
                if (n == 2) {
                    s->look[0].symbol = s->look[1].symbol = whole(0);
                    s->look[0].size = s->look[1].size = whole(1);
                }
                if (n >= 3) {
                    s->look[0].symbol = whole(0);
                    s->look[1].symbol = whole(1);
                    s->look[0].size = s->look[1].size = whole(2);
                }
                break;
            case 'G':
                b.enabled = n == 0 ? 1 : u[0] != 0;
                break;
            case 'I':
                // The letter without a number hides the handles. One number is the colour for
                // everything, two are one colour per set, and four give the normal colours first
                // and then those for adjusting.
                s->show_handles = 1;
                if (n == 0) s->show_handles = 0;
                if (n == 1)
                    s->look[0].color = s->look[0].adjust_color = s->look[1].color =
                        s->look[1].adjust_color = whole(0);
                if (n == 2 || n == 3) {
                    s->look[0].color = s->look[0].adjust_color = whole(0);
                    s->look[1].color = s->look[1].adjust_color = whole(1);
                }
                if (n == 4) {
                    s->look[0].color = whole(0);
                    s->look[1].color = whole(1);
                    s->look[0].adjust_color = whole(2);
                    s->look[1].adjust_color = whole(3);
                }
                break;
            case 'N':
                s->corner = 1;
                break;
            case 'O':
                s->direction_sets = 2;
                s->perpendicular = 1;
                s->oval = 1;
                break;
            case 'Q':
                if (n >= 1) b.pick_radius = std::fabs(u[0]);
                break;
            case 'R':
                // On unless the single number is 0.
                s->toggle = n == 1 && u[0] == 0 ? 0 : 1;
                break;
            case 'S':
                if (n >= 1) s->handle_scale = std::fabs(u[0]);
                break;
            case kSection:
                // Limits the P options to one marker; the shape constructors rely on it to keep
                // further P options from adding markers.
                if (n == 1 && u[0] == 1) *limit = 1;
                break;
            case '&':
                s->tail_symbol = 1;
                break;
            default:
                break;
        }
    });
}

/* Second pass: the look of markers and the markers of P options. */
void read_marker_options(MarkerSet *s, const char *options, int limit) {
    MarkerBase &b = s->base;
    // C and M change the current look and P copies it, so their order counts: in
    // "%3C%1:2P%5C%4:6P" the first marker gets colour 3 and the second colour 5.
    each_option(options, "CMP", [&](char letter, int n, const float *u) {
        if (letter == 'C' || letter == 'M') {
            if (n >= 1) b.color = static_cast<int>(u[0]);
            if (letter == 'M' && n >= 2) b.symbol = static_cast<int>(std::fabs(u[1]));
            if (letter == 'M' && n >= 3) b.size = static_cast<int>(std::fabs(u[2]));
            return;
        }
        // A P option without a full position is ignored, as is one beyond the limit.
        if (n < 2 || b.num >= limit) return;
        if (b.num >= b.capacity) set_capacity(s, b.capacity + 10);
        const int i = b.num++;
        float x = u[0], y = u[1];
        if (s->grid) x = std::round(x), y = std::round(y);
        b.pos[2 * i] = x;
        b.pos[2 * i + 1] = y;
        s->mcolor[i] = b.color;
        s->msize[i] = b.size;
        s->msymbol[i] = b.symbol;
        float d1[2] = {n >= 4 ? u[2] : 0, n >= 4 ? u[3] : 0}, d2[2] = {0, 0};
        // With perpendicular sets the third and fourth numbers are split over the two vectors:
        // "%10:20:4:3P" gives (4, 0) and (0, 3). Without that, (4, 3) goes to set 1 whole and set
        // 2 starts at zero.
        if (s->perpendicular && n >= 4) d1[1] = 0, d2[1] = u[3];
        if (s->direction_sets >= 1) s->dir[2 * i] = d1[0], s->dir[2 * i + 1] = d1[1];
        if (s->direction_sets >= 2) s->dir2[2 * i] = d2[0], s->dir2[2 * i + 1] = d2[1];
    });
}

/* The pair of a direction argument for marker k, or (0, 0) when it has fewer left. */
void pair_of(const float *v, int count, int k, float out[2]) {
    // With 5 values, marker 1 still has 3 left and gets its pair; marker 2 has 1 left and gets (0,
    // 0).
    const bool has = v && count - 2 * k >= 2;
    out[0] = has ? v[2 * k] : 0;
    out[1] = has ? v[2 * k + 1] : 0;
}

/* set_markers and add_markers. */
int put_markers(MarkerSet *s, int *dims, void **args, bool append) {
    MarkerBase &b = s->base;
    const float *pos = static_cast<const float *>(args[0]);
    // Two values make a marker, and an odd last value is ignored. Null positions give m = 0, which
    // empties the set unless appending.
    const int m = pos ? dims[0] / 2 : 0;
    const int first = append ? b.num : 0, total = first + m;
    if (total > b.capacity) {
        // Doubling keeps repeated appends cheap: from nothing, 12 markers lead through 5 and 10 to
        // 20.
        int capacity = b.capacity == 0 ? 5 : b.capacity;
        while (capacity < total) capacity *= 2;
        set_capacity(s, capacity);
    }
    const auto *dir = static_cast<const float *>(args[1]);
    const auto *dir2 = static_cast<const float *>(args[2]);
    for (int k = 0; k < m; ++k) {
        const int i = first + k;
        b.pos[2 * i] = pos[2 * k];
        b.pos[2 * i + 1] = pos[2 * k + 1];
        s->mcolor[i] = b.color;
        s->msize[i] = b.size;
        s->msymbol[i] = b.symbol;
        if (s->direction_sets >= 1) pair_of(dir, dims[1], k, &s->dir[2 * i]);
        if (s->direction_sets < 2) continue;
        float given[2];
        pair_of(dir2, dims[2], k, given);
        const float *d = &s->dir[2 * i];
        const float L = std::hypot(d[0], d[1]);
        // With perpendicular sets just the length of the given second vector is used, and its
        // direction follows from the first. For a first vector (3, 4) and a given (0, 10) the
        // stored one is (-8, 6). If the first vector is zero there is no direction to follow, and
        // the given one is stored as it is.
        if (s->perpendicular && L != 0 && dir2 && dims[2] - 2 * k >= 2) {
            const float M = std::hypot(given[0], given[1]);
            given[0] = -M * d[1] / L;
            given[1] = M * d[0] / L;
        }
        s->dir2[2 * i] = given[0];
        s->dir2[2 * i + 1] = given[1];
    }
    // Set after the copying, for both uses: first is 0 when replacing, so the old markers no
    // longer count. The result is the number of markers taken from the arguments, not the total.
    b.num = total;
    call_update_marker_set();
    return m;
}

/* Allowed modes of set_mode by class. */
constexpr int kSetModes[] = {kMove, kAdjust, kDelete, kCreate, kPassive};
// A shape consists of a single marker, so creating and deleting are not offered.
constexpr int kShapeModes[] = {kMove, kAdjust, kPassive};
// There is no direction set to drag here, so adjusting is left out as well.
constexpr int kSymModes[] = {kMove, kPassive};

bool in_list(int mode, const int *allowed, int n) {
    for (int i = 0; i < n; ++i)
        if (allowed[i] == mode) return true;
    return false;
}

MarkerSet *set_of(void *object) { return static_cast<MarkerSet *>(object); }

/* A constructor's mode applied with the class's list; a bad one is reported and ignored. */
void apply_initial_mode(MarkerSet *s, int mode, const int *allowed, int n, const char *cls) {
    // 0 stands for a mode argument that was not given; the mode set at construction stays.
    if (mode == 0) return;
    if (!in_list(mode, allowed, n)) {
        rux_fprintf(stderr, "%s(): warning - illegal value (%d) of mode parameter! [ignored]\n",
                    cls, mode);
        return;
    }
    const int previous = s->base.mode;
    s->base.mode = mode;
    // The drawing is refreshed only on entering or leaving the adjust mode; between other modes
    // nothing is redrawn here.
    if (previous != mode && (previous == kAdjust || mode == kAdjust)) rux_redraw_obj(s);
}

// Formats may use fewer than the four values, since printf ignores surplus arguments. The text is
// cut at 255 characters.
std::string number_text(const char *format, double a, double b, double c, double d) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

/* The shape classes that take a vector and an origin. */
struct ShapeKind {
    const char *cls;      /* class name, in messages                */
    const char *allowed;  /* user letters                           */
    const char *replaced; /* what they become                       */
    const char *prefix;   /* options before the user's              */
    const char *suffix;   /* options after them, before the P option */
    const char *p_format; /* the P option (and what follows)         */
    int initial_mode;
};

// The letters of allowed and replaced pair up by place: the user's C becomes B and Z becomes A.
// The P option fixes its fourth number at 0, because make_shape writes the second component of the
// vector itself after construction.
constexpr ShapeKind kRectangle = {"rectangle",       "CZAILMNGQRS",   "BAAILMNGQRS", "%R%2:5:5M%I",
                                  "%2:3D%B%1\xA7%&", "%%%g:%g:%g:0P", kMove};
// As for the rectangle, plus the O option at the very end. It may follow P because the set options
// are read in a pass of their own before the markers.
constexpr ShapeKind kEllipse = {"ellipse",         "CZAIMNOGQRS",      "BAAIMNOGQRS", "%R%2:5:5M%I",
                                "%2:3D%B%1\xA7%&", "%%%g:%g:%g:0P%%O", kMove};
// An arrow has one direction set and is a corner set. Its P option takes the whole vector, so
// nothing is left to add after construction.
constexpr ShapeKind kArrowSym = {"arrow_sym",  "ZIMGQRS",        "AIMGQRS", "%R%2:0:0M",
                                 "%N%d%1\xA7", "%%%g:%g:%g:%gP", kAdjust};

/* Checks of a vector argument and of an origin. */
bool vector_ok(int *dims, int i, const char *cls) {
    // A failed check throws and returns false; the caller has to return then, before it reads the
    // second element.
    if (dims[i] >= 2) return true;
    prog_throw("badarg:array:dim", "%s(): arg #%d: dimension (=%d) must be > 1!\n", cls, i + 1,
               dims[i]);
    return false;
}
bool origin_ok(int *dims, int i, const char *cls) {
    // An origin may be left out, which origin_of turns into (0, 0). A single value is refused as
    // it is neither a point nor a missing argument.
    if (dims[i] != 1) return true;
    prog_throw("badarg:array:dim", "%s(): arg #%d: dimension (=1) must be > 1!\n", cls, i + 1);
    return false;
}

void origin_of(void **args, int *dims, int i, float *ox, float *oy) {
    const auto *o = static_cast<const float *>(args[i]);
    const bool given = o && dims[i] >= 2;
    *ox = given ? o[0] : 0;
    *oy = given ? o[1] : 0;
}

MarkerSet *make_shape(const ShapeKind &k, int *dims, void **args) {
    // The checks come first because vec[0] and vec[1] are read without further tests.
    if (!vector_ok(dims, 1, k.cls) || !origin_ok(dims, 2, k.cls)) return nullptr;
    const auto *vec = static_cast<const float *>(args[1]);
    float ox = 0, oy = 0;
    origin_of(args, dims, 2, &ox, &oy);
    const std::string p = number_text(k.p_format, ox, oy, vec[0], vec[1]);
    const std::string suffix = std::string(k.suffix) + p;
    const std::string options =
        transform_options(k.allowed, k.replaced, text_arg(dims, args, 3), k.prefix, suffix.c_str());
    MarkerSet *s = new_marker_set(text_arg(dims, args, 0), options.c_str(), k.initial_mode);
    if (!s) return nullptr;
    // The P option stored a second component of 0, which is put right here. A vector (4, 3) ends
    // as (4, 0) and (0, 3). In an aligned shape set 1 becomes (4, 3), because dir_of hides set 2
    // there and set 1 has to carry both sizes. The kinds are told apart by address, so callers
    // must pass the constants themselves and not copies.
    if (&k != &kArrowSym && s->base.num > 0) {
        if (s->direction_sets >= 2) s->dir2[0] = 0, s->dir2[1] = vec[1];
        if (s->aligned) s->dir[1] = vec[1];
    }
    const int mode = args[4] ? *static_cast<int *>(args[4]) : 0;
    apply_initial_mode(s, mode, kShapeModes, 3, k.cls);
    return s;
}

} // namespace

// On a grid a position names a cell, and the offset leads to its middle: cell 3 is drawn and
// picked at 3.5. Corner sets stay on the grid lines.
float half_offset(const MarkerSet *s) { return s->grid && !s->corner ? 0.5f : 0.0f; }

void call_update_marker_set() {
    // The hook is optional and may be null.
    if (ms_UPDATE_marker_set) ms_UPDATE_marker_set();
}

// Resizes all arrays together so that one capacity holds for each of them. Existing entries are
// kept, new ones are not initialised, and num is left alone, so the caller fills an entry before
// counting on it. direction_sets has to be final by now, since the direction arrays are allocated
// according to it.
void set_capacity(MarkerSet *s, int capacity) {
    MarkerBase &b = s->base;
    grow(b.pos, 2 * capacity);
    if (s->direction_sets >= 1) grow(s->dir, 2 * capacity);
    if (s->direction_sets >= 2) grow(s->dir2, 2 * capacity);
    grow(s->msymbol, capacity);
    grow(s->msize, capacity);
    grow(s->mcolor, capacity);
    b.capacity = capacity;
}

MarkerSet *new_marker_set(const char *window, const char *options, int mode) {
    // Zeroed memory matters: the array pointers start as null, so the first realloc on them works
    // as malloc.
    auto *s = static_cast<MarkerSet *>(std::calloc(1, sizeof(MarkerSet)));
    if (!s) return nullptr;
    init_base(&s->base, options);
    // The defaults are set before the options are read, so that the options can override them.
    s->base.color = 2;
    s->base.symbol = 8;
    s->base.size = 11;
    s->base.pick_radius = 5;
    s->base.enabled = 1;
    s->show_handles = 1;
    for (HandleLook &look : s->look) look = {31, 9, kOwnColour, 7};
    s->outline_color = kOwnColour;
    s->outline_adjust_color = 7;
    s->lo[0] = s->lo[1] = -kNoLimit;
    s->hi[0] = s->hi[1] = kNoLimit;
    int limit = 999999;
    read_set_options(s, options, &limit);
    // Alignment needs one set for x and one for y. It is dropped here, before the markers are
    // read, if there are fewer.
    if (s->direction_sets < 2) s->aligned = 0;
    read_marker_options(s, options, limit);
    s->base.mode = mode;
    // Registered last, so the window's callbacks get a finished object. Without a window the set
    // is neither drawn nor picked through this call.
    if (window) rux_add_cb(window, redraw_marker_set, mouse_marker_set, s);
    return s;
}

void free_marker_set(MarkerSet *s) {
    if (!s) return;
    // The callbacks go first, so that the window no longer refers to the object when its memory is
    // released.
    rux_rm_cb(s);
    std::free(s->dir);
    std::free(s->dir2);
    std::free(s->msymbol);
    std::free(s->msize);
    std::free(s->mcolor);
    free_base_parts(&s->base);
    std::free(s);
}

int change_mode(MarkerSet *s, int mode, const int *allowed, int n_allowed) {
    // An illegal mode throws and returns 0 without changing anything; otherwise the result is the
    // mode before the call.
    if (!in_list(mode, allowed, n_allowed)) {
        prog_throw("badarg:value", "set_mode(): illegal value (%d) of arg #1!\n", mode);
        return 0;
    }
    const int previous = s->base.mode;
    s->base.mode = mode;
    if (previous != mode && (previous == kAdjust || mode == kAdjust)) rux_redraw_obj(s);
    return previous;
}

} // namespace markerkit

using namespace markerkit;

extern "C" {

/* ---- constructors ---- */

MK_EXPORT void *ms_marker_set(int *dims, void **args) {
    // Without a mode argument a plain set starts out creating markers.
    const int mode = args && args[2] ? *static_cast<int *>(args[2]) : kCreate;
    return new_marker_set(text_arg(dims, args, 0), text_arg(dims, args, 1), mode);
}

MK_EXPORT void *mm_marker_sym(int *dims, void **args) {
    const float x = args[1] ? *static_cast<float *>(args[1]) : 0;
    const float y = args[2] ? *static_cast<float *>(args[2]) : 0;
    // Position (3, 4) gives a limit of one marker followed by "%3:4P". A missing coordinate counts
    // as 0.
    const std::string suffix = number_text("%%1\xA7%%%g:%gP", x, y, 0, 0);
    const std::string options =
        transform_options("ZLMCG", "ALMCG", text_arg(dims, args, 3), "", suffix.c_str());
    MarkerSet *s = new_marker_set(text_arg(dims, args, 0), options.c_str(), kMove);
    const int mode = args[4] ? *static_cast<int *>(args[4]) : 0;
    if (s) apply_initial_mode(s, mode, kSymModes, 2, "marker_sym");
    return s;
}

MK_EXPORT void *mr_rectangle(int *dims, void **args) { return make_shape(kRectangle, dims, args); }

MK_EXPORT void *me_ellipse(int *dims, void **args) { return make_shape(kEllipse, dims, args); }

MK_EXPORT void *mr_arrow_sym(int *dims, void **args) { return make_shape(kArrowSym, dims, args); }

MK_EXPORT void *mr_arrow_pair(int *dims, void **args) {
    // All three arguments are checked before any element is read; the test stops at the first that
    // fails.
    if (!vector_ok(dims, 1, "arrow_pair") || !vector_ok(dims, 2, "arrow_pair") ||
        !origin_ok(dims, 3, "arrow_sym"))
        return nullptr;
    const auto *vec1 = static_cast<const float *>(args[1]);
    const auto *vec2 = static_cast<const float *>(args[2]);
    float ox = 0, oy = 0;
    origin_of(args, dims, 3, &ox, &oy);
    // A P option has room for one vector. It carries the first; the second is written after
    // construction.
    const std::string suffix = number_text("%%N%%1\xA7%%%g:%g:%g:%gP", ox, oy, vec1[0], vec1[1]);
    // The two d options in the prefix ask for both direction sets, without tying them to a right
    // angle as D would. The user's O becomes D and does so.
    const std::string options = transform_options("ZOIMGQRS", "ADIMGQRS", text_arg(dims, args, 4),
                                                  "%R%2:0:0M%d%d", suffix.c_str());
    MarkerSet *s = new_marker_set(text_arg(dims, args, 0), options.c_str(), kAdjust);
    if (!s) return nullptr;
    // The arrays exist only once a marker has been made, hence the test of num.
    if (s->base.num > 0 && s->direction_sets >= 2) s->dir2[0] = vec2[0], s->dir2[1] = vec2[1];
    const int mode = args[5] ? *static_cast<int *>(args[5]) : 0;
    apply_initial_mode(s, mode, kShapeModes, 3, "arrow_pair");
    return s;
}

/* ---- destructors: every shape is a marker set ---- */

MK_EXPORT void ms_FREE_marker_set(void *object) { free_marker_set(set_of(object)); }
MK_EXPORT void mm_FREE_marker_sym(void *object) { free_marker_set(set_of(object)); }
MK_EXPORT void mr_FREE_rectangle(void *object) { free_marker_set(set_of(object)); }
MK_EXPORT void me_FREE_ellipse(void *object) { free_marker_set(set_of(object)); }
MK_EXPORT void mr_FREE_arrow_sym(void *object) { free_marker_set(set_of(object)); }
MK_EXPORT void mr_FREE_arrow_pair(void *object) { free_marker_set(set_of(object)); }

/* ---- modes ---- */

MK_EXPORT int ms_set_mode(int *, void **args, void *self) {
    // The classes differ just in the list of modes they allow. The mode argument is required here
    // and read without a null test.
    return change_mode(set_of(self), *static_cast<int *>(args[0]), kSetModes, 5);
}
MK_EXPORT int mm_set_mode(int *, void **args, void *self) {
    return change_mode(set_of(self), *static_cast<int *>(args[0]), kSymModes, 2);
}
MK_EXPORT int mr_set_mode(int *, void **args, void *self) {
    return change_mode(set_of(self), *static_cast<int *>(args[0]), kShapeModes, 3);
}
MK_EXPORT int me_set_mode(int *, void **args, void *self) {
    return change_mode(set_of(self), *static_cast<int *>(args[0]), kShapeModes, 3);
}

/* ---- markers ---- */

MK_EXPORT int ms_set_markers(int *dims, void **args, void *self) {
    return put_markers(set_of(self), dims, args, false);
}

MK_EXPORT int ms_add_markers(int *dims, void **args, void *self) {
    return put_markers(set_of(self), dims, args, true);
}

MK_EXPORT void ms_clear(int *, void **, void *self) {
    // Only the count is reset. The arrays and their capacity stay for the next markers.
    set_of(self)->base.num = 0;
    call_update_marker_set();
}

/* ---- member variables ---- */

namespace {

void *dir_of(int *count, void *data, int set) {
    MarkerSet *s = set_of(data);
    const bool shown =
        s && (set == 0 ? s->direction_sets >= 1 : s->direction_sets >= 2 && !s->aligned);
    // The count is in floats, two per marker, so 3 markers give 6. It is 0 together with a null
    // result when the set is not in use, and for set 2 of an aligned object, whose sizes are both
    // in set 1.
    if (count) *count = shown ? 2 * s->base.num : 0;
    // This is the object's own array and not a copy; it may move when the capacity changes, so the
    // pointer must not be kept across calls that add markers.
    return shown ? (set == 0 ? s->dir : s->dir2) : nullptr;
}

// The member pointer selects the array, so colours, sizes and symbols share one function. The
// count is one per marker here.
void *ints_of(int *count, void *data, int *MarkerSet::*array) {
    MarkerSet *s = set_of(data);
    if (count) *count = s ? s->base.num : 0;
    return s ? s->*array : nullptr;
}

} // namespace

MK_EXPORT void *ms_dir(int *count, void *data) { return dir_of(count, data, 0); }
MK_EXPORT void *ms_dir2(int *count, void *data) { return dir_of(count, data, 1); }
MK_EXPORT void *mr_dir(int *count, void *data) { return dir_of(count, data, 0); }
MK_EXPORT void *mr_dir2(int *count, void *data) { return dir_of(count, data, 1); }
MK_EXPORT void *me_dir(int *count, void *data) { return dir_of(count, data, 0); }
MK_EXPORT void *me_dir2(int *count, void *data) { return dir_of(count, data, 1); }
MK_EXPORT void *ms_color(int *count, void *data) {
    return ints_of(count, data, &MarkerSet::mcolor);
}
MK_EXPORT void *ms_size(int *count, void *data) { return ints_of(count, data, &MarkerSet::msize); }
MK_EXPORT void *ms_symbol(int *count, void *data) {
    return ints_of(count, data, &MarkerSet::msymbol);
}

} // extern "C"
