/* Data-picture records: the element list, deep copies, format codes and the accessors that define, set, get and create pictures, vectors and texts.
 *
 * A record is a C list that programs built on the library hold and free
 * with FreeDap, so elements come from malloc. Every element frees only its
 * own dims and buffer; pData may point into the caller's memory (the Def
 * and Ref routines). An accessor checks the whole shape it needs before it
 * touches anything, and the Def and Set routines build the new elements
 * before they free the old ones, so values may come from the record itself. */
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dap_internal.h"
#include "kernel/kernel_hooks.h"

extern "C" {
// The 'n' directive in dap_printf.cpp stores DAP_HDR2 here after writing its tag to stdout; the
// same directive on another stream leaves the value alone.
int _iLastFmt_ = 0;
float XLLCM = 0.0f, YLLCM = 0.0f, DXCM = 10.0f, DYCM = 10.0f;
}

namespace {

// The order is part of the file format handling: index i stands for code -(i + 1), so "V1" at
// index 2 is code -3. iFormat and tag_of both compute with this, so a tag must not change its
// place.
constexpr const char *kTags[] = {"P6", "P5", "V1", "T1", "H1", "H2", "H3"}; /* codes -1 .. -7 */

// Zero marks a type that can have no storage; make_element and realloc_element turn it into a
// failure.
size_t value_size(char type) {
    switch (type) {
        case 'c':
            return 1;
        case 'f':
        case 'i':
            return 4;
        default:
            return 0;
    }
}

// A head's dims array is a single int holding a negative code, so piDim[1] may be read only after
// piDim[0] >= 1 has been seen.
int d1_of(const Dap_t *e) { return e && e->piDim && e->piDim[0] >= 1 ? e->piDim[1] : 0; }

void free_element(Dap_t *e) {
    std::free(e->piDim);
    std::free(e->pcBuf);
    std::free(e);
}

void free_chain(Dap_t *e) {
    while (e) {
        // The link lives inside e, so it must be read before e is freed.
        Dap_t *next = e->psNext;
        free_element(e);
        e = next;
    }
}

void trace_line(int line) { std::fprintf(stderr, "LINE==%d\n", line); }

/* A new element with dims {k, d1, ...}: d1 > 0 values of type allocated
 * (zeroed when asked), d1 <= 0 stored as -d1 without storage. */
Dap_t *make_element(char type, const std::vector<int> &dims, bool zero, bool trace) {
    const int k = dims.empty() ? 0 : dims[0];
    // dims[0] counts the entries after it; a shorter vector would make the copy loop below read
    // past its end.
    if (k < 0 || static_cast<size_t>(k) + 1 > dims.size()) return nullptr;
    // Zeroed memory leaves pcBuf, pData and psNext null, so free_element works on an element at
    // any later failure.
    auto *e = static_cast<Dap_t *>(std::calloc(1, sizeof(Dap_t)));
    if (!e) return nullptr;
    e->cType = type;
    e->piDim = static_cast<int *>(std::malloc(sizeof(int) * (static_cast<size_t>(k) + 1)));
    if (!e->piDim) {
        std::free(e);
        return nullptr;
    }
    for (int i = 0; i <= k; ++i) e->piDim[i] = dims[static_cast<size_t>(i)];
    if (trace) trace_line(__LINE__);
    if (k >= 1 && e->piDim[1] > 0) {
        const size_t size = value_size(type);
        if (size == 0) {
            free_element(e);
            return nullptr;
        }
        // Only the first dimension sizes the buffer, the others merely describe shape: a 3 x 2
        // channel with dims {4, 6, 3, 2, 255} gets 6 * 4 = 24 bytes.
        const size_t bytes = size * static_cast<size_t>(e->piDim[1]);
        e->pcBuf = static_cast<char *>(zero ? std::calloc(1, bytes) : std::malloc(bytes));
        if (!e->pcBuf) {
            free_element(e);
            return nullptr;
        }
        e->pData = e->pcBuf;
        if (trace)
            std::fprintf(stderr, "LINE===%d psDap->pcBuf=%p psDap->pcBufEnd=%p\n", __LINE__,
                         static_cast<void *>(e->pcBuf), static_cast<void *>(e->pcBuf + bytes));
    } else if (k >= 1) {
        // A caller passing {1, -6} gets a count of 6 with pData still null, and then points pData
        // at memory it does not hand over.
        e->piDim[1] = -e->piDim[1];
    }
    return e;
}

// A head is one int of code and no values; is_head recognises it by its null pData and pcBuf.
Dap_t *make_head(int code) {
    auto *e = static_cast<Dap_t *>(std::calloc(1, sizeof(Dap_t)));
    if (!e) return nullptr;
    e->cType = 'i';
    e->piDim = static_cast<int *>(std::malloc(sizeof(int)));
    if (!e->piDim) {
        std::free(e);
        return nullptr;
    }
    e->piDim[0] = code;
    return e;
}

// Without prev, dims[0] is taken as a format code and a head is made. Otherwise the new element
// goes directly after prev and whatever followed prev now follows it. On failure the list is
// unchanged.
Dap_t *append(Dap_t *prev, char type, const std::vector<int> &dims, bool zero, bool trace) {
    if (!prev) return make_head(dims.empty() ? 0 : dims[0]);
    Dap_t *e = make_element(type, dims, zero, trace);
    if (!e) return nullptr;
    e->psNext = prev->psNext;
    prev->psNext = e;
    return e;
}

// For a head, k is a format code and no further arguments are read, since the caller passed none.
// After this call the caller may only end its ap, as its position is no longer defined.
std::vector<int> dims_from(int k, va_list ap, bool head) {
    std::vector<int> dims{k};
    if (head || k < 0) return dims;
    for (int i = 0; i < k; ++i) dims.push_back(va_arg(ap, int));
    return dims;
}

// Changes type and count in place, so links to el stay valid. An element that only referenced
// values gets a buffer of its own, and the referenced values are not carried over.
Dap_t *realloc_element(Dap_t *el, char type, int n, bool trace) {
    if (!el) return nullptr;
    if (trace) {
        std::fprintf(stderr, "realloc2.....\n");
        std::fprintf(stderr, "LINE===%d psDap->pcBuf=%p ctype=%c\n", __LINE__,
                     static_cast<void *>(el->pcBuf), el->cType ? el->cType : ' ');
    }
    const size_t size = value_size(type);
    if (size == 0 || n < 0) return nullptr;
    const size_t bytes = size * static_cast<size_t>(n);
    if (trace)
        std::fprintf(stderr, "Line===%d size=%d ctype=%c\n", __LINE__, static_cast<int>(bytes),
                     type);
    // A head or an element without dims has no room for a count, so the array grows to two ints
    // and k becomes 1, overwriting a head's code.
    if (!el->piDim || el->piDim[0] < 1) {
        int *dims = static_cast<int *>(std::realloc(el->piDim, 2 * sizeof(int)));
        if (!dims) return nullptr;
        el->piDim = dims;
        el->piDim[0] = 1;
    }
    // Must be computed while cType and piDim[1] still describe the old buffer.
    const size_t old = el->pcBuf ? value_size(el->cType) * static_cast<size_t>(d1_of(el)) : 0;
    char *buf = nullptr;
    if (bytes > 0) {
        buf = static_cast<char *>(std::realloc(el->pcBuf, bytes));
        if (!buf) return nullptr;
        // Only the grown part is cleared: going from 3 to 5 floats keeps 12 bytes and zeroes the
        // next 8. Without trace the new part stays uninitialised.
        if (trace && bytes > old) std::memset(buf + old, 0, bytes - old);
    } else {
        // A count of 0 is freed explicitly, because what realloc does with size 0 varies between C
        // libraries.
        std::free(el->pcBuf);
    }
    el->pcBuf = buf;
    el->pData = buf;
    el->cType = type;
    // Dimensions after the first are kept. A picture channel resized to a count other than w * h
    // is therefore refused by view_pic.
    el->piDim[1] = n;
    if (trace)
        std::fprintf(stderr, "LINE===%d psDap->pcBuf=%p psDap->pcBufEnd=%p\n", __LINE__,
                     static_cast<void *>(el->pcBuf), static_cast<void *>(el->pcBuf + bytes));
    return el;
}

/* A 'c' element holding text, owned (a copy) or referenced. */
Dap_t *text_element_for(const char *text, bool copy) {
    const size_t len = std::strlen(text);
    // The count includes the NUL and must fit an int, so the longest text accepted has INT32_MAX -
    // 1 characters.
    if (len >= INT32_MAX) return nullptr;
    const int n = static_cast<int>(len) + 1;
    if (copy) {
        Dap_t *e = make_element('c', {1, n}, false, false);
        if (e) std::memcpy(e->pcBuf, text, len + 1);
        return e;
    }
    Dap_t *e = make_element('c', {1, -n}, false, false);
    // The element now depends on the caller's text, which has to outlive it.
    if (e) e->pData = const_cast<char *>(text);
    return e;
}

/* A float element with dims, a copy of values or a reference to them. */
Dap_t *float_element(std::vector<int> dims, const float *values, bool copy) {
    const int n = dims[1];
    // An empty vector has nothing to copy and takes the reference path even when copy is set;
    // view_vec accepts a count of 0 with or without a pointer.
    if (copy && n > 0) {
        Dap_t *e = make_element('f', dims, false, false);
        if (e) std::memcpy(e->pcBuf, values, sizeof(float) * static_cast<size_t>(n));
        return e;
    }
    dims[1] = -n;
    Dap_t *e = make_element('f', dims, false, false);
    if (e) e->pData = const_cast<float *>(values);
    return e;
}

bool is_head(const Dap_t *d) { return d && !d->pData && !d->pcBuf; }

/* Replaces d's elements after its head by the chain first (built whole
 * before), sets the code; with d NULL a new head is made. */
Dap_t *install(Dap_t *d, int code, std::vector<Dap_t *> chain) {
    // Callers put freshly made elements into chain unchecked; a failed allocation among them is
    // noticed here, and the others are freed.
    for (Dap_t *e : chain)
        if (!e) {
            for (Dap_t *f : chain)
                if (f) free_element(f);
            return nullptr;
        }
    const bool fresh = d == nullptr;
    if (fresh) d = make_head(code);
    if (!d) {
        for (Dap_t *f : chain) free_element(f);
        return nullptr;
    }
    // A zeroed Dap_t supplied by the caller passes is_head but has no place for the code yet.
    if (!d->piDim) {
        d->piDim = static_cast<int *>(std::malloc(sizeof(int)));
        if (!d->piDim) {
            for (Dap_t *f : chain) free_element(f);
            return nullptr;
        }
    }
    // Nothing after this point can fail, so on every earlier return an existing record still has
    // its old elements.
    free_chain(d->psNext);
    d->cType = 'i';
    d->piDim[0] = code;
    Dap_t *prev = d;
    for (Dap_t *e : chain) {
        prev->psNext = e;
        prev = e;
    }
    prev->psNext = nullptr;
    return d;
}

// The product is taken in 64 bits: 50000 x 50000 is 2500000000, above INT32_MAX, and is refused.
// Code that passed this check may compute w * h as int.
bool pic_size_ok(int w, int h) { return w > 0 && h > 0 && int64_t{w} * h <= INT32_MAX; }

/* The library's initialisation touches the anchors of the raster kit and of
 * this kit, so that programs linking the library statically keep both. */
void touch_link_anchors() {
    rux_link_aux1();
    rux_link_aux6();
}
// The flag exists for its initialiser, which sets the hook during static initialisation.
const bool gAnchorsInstalled = [] {
    rux::init_link_anchors_hook = touch_link_anchors;
    return true;
}();

} // namespace

namespace rux::dap {

bool view_pic(const Dap_t *d, PicView &v) {
    if (!d || !is_head(d) || !d->piDim || !isPic(d->piDim[0])) return false;
    // Results gather in r and reach v only after the last check, so a refused record leaves v as
    // it was.
    PicView r;
    r.code = d->piDim[0];
    r.comment = d->psNext;
    if (!r.comment || r.comment->cType != 'c' || !r.comment->pData) return false;
    r.nchan = r.code == DAP_RGB ? 3 : 1;
    Dap_t *e = r.comment;
    for (int c = 0; c < r.nchan; ++c) {
        e = e->psNext;
        // Width and height sit at piDim[2] and piDim[3], hence at least three dimensions; the
        // maximum value in a fourth is not required.
        if (!e || e->cType != 'f' || !e->pData || !e->piDim || e->piDim[0] < 3) return false;
        const int w = e->piDim[2], h = e->piDim[3];
        // The size check comes first so that w * h cannot overflow in the comparison.
        if (!pic_size_ok(w, h) || e->piDim[1] != w * h) return false;
        // Users of the view index all channels with one w and h, so differing channel sizes are
        // refused.
        if (c > 0 && (w != r.w || h != r.h)) return false;
        r.w = w;
        r.h = h;
        r.chan[c] = e;
    }
    v = r;
    return true;
}

bool view_vec(const Dap_t *d, VecView &v) {
    if (!d || !is_head(d) || !d->piDim || d->piDim[0] != DAP_VEC) return false;
    Dap_t *t = d->psNext;
    if (!t || t->cType != 'c' || !t->pData) return false;
    Dap_t *e = t->psNext;
    if (!e || e->cType != 'f' || !e->piDim || e->piDim[0] < 1 || e->piDim[1] < 0) return false;
    // Null values are accepted only for an empty vector.
    if (e->piDim[1] > 0 && !e->pData) return false;
    v.text = t;
    v.values = e;
    v.n = e->piDim[1];
    return true;
}

// The code is not examined, so a caller that needs one particular type tests it first, as RefTxt
// does.
Dap_t *text_element(const Dap_t *d) {
    if (!d || !is_head(d) || !d->piDim) return nullptr;
    Dap_t *t = d->psNext;
    return t && t->cType == 'c' && t->pData ? t : nullptr;
}

const char *tag_of(int code) { return code >= -7 && code <= -1 ? kTags[-code - 1] : nullptr; }

} // namespace rux::dap

using rux::dap::PicView;
using rux::dap::VecView;

extern "C" {

void rux_link_aux6(void) {}

// With prev, exactly k ints must follow k, the first being the value count. Returns the new
// element, so it can serve as prev of the next call, as read_picture does for its channels. The
// values are uninitialised.
Dap_t *psAppendListEl(Dap_t *prev, char type, int k, ...) {
    va_list ap;
    va_start(ap, k);
    const std::vector<int> dims = dims_from(k, ap, prev == nullptr);
    va_end(ap);
    return append(prev, type, dims, false, false);
}

// dims holds k and then k ints; without prev only dims[0] is read, as the code of a new head.
Dap_t *psAppendListEl1(Dap_t *prev, char type, const int *dims) {
    if (!dims) return nullptr;
    std::vector<int> v{dims[0]};
    if (prev)
        for (int i = 1; i <= dims[0]; ++i) v.push_back(dims[i]);
    return append(prev, type, v, false, false);
}

// Like psAppendListEl, but the values are zeroed and the steps are traced on stderr.
Dap_t *psAppendListEl2(Dap_t *prev, char type, int k, ...) {
    trace_line(__LINE__);
    va_list ap;
    va_start(ap, k);
    const std::vector<int> dims = dims_from(k, ap, prev == nullptr);
    va_end(ap);
    return append(prev, type, dims, true, true);
}

Dap_t *psReallocListEl(Dap_t *el, char type, int n) { return realloc_element(el, type, n, false); }

Dap_t *psReallocListEl2(Dap_t *el, char type, int n) { return realloc_element(el, type, n, true); }

// Copies through pData, so values that src merely references become owned by the copy, which no
// longer depends on the caller's memory.
Dap_t *NewDap(const Dap_t *src) {
    if (!src || !src->piDim) return nullptr;
    Dap_t *head = make_head(src->piDim[0]);
    if (!head) return nullptr;
    head->cType = src->cType;
    Dap_t *prev = head;
    for (const Dap_t *e = src->psNext; e; e = e->psNext) {
        const int k = e->piDim ? e->piDim[0] : 0;
        std::vector<int> dims{k};
        for (int i = 1; i <= k; ++i) dims.push_back(e->piDim[i]);
        const bool has_values = e->pData && k >= 1 && dims[1] > 0;
        // make_element negates counts without storage, so the sign is flipped beforehand: a count
        // of 6 without values goes in as -6 and is stored as 6 again.
        if (k >= 1 && !has_values) dims[1] = -dims[1];
        Dap_t *c = make_element(e->cType, dims, false, false);
        if (!c) {
            // Elements copied so far are already linked to head, so this releases them all.
            FreeDap(head);
            return nullptr;
        }
        if (has_values) std::memcpy(c->pcBuf, e->pData, value_size(e->cType) * dims[1]);
        prev->psNext = c;
        prev = c;
    }
    return head;
}

// Takes any element, not just a head, and frees from there to the end; null is fine. The reader's
// reset passes psNext to keep the head.
void FreeDap(Dap_t *d) { free_chain(d); }

int iFormat(const char *tag) {
    if (!tag) return 0;
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(tag, kTags[i]) == 0) return -(i + 1);
    return 0;
}

// The leading blank in the pattern skips white space, then exactly two characters are taken;
// whatever follows the tag stays in the stream.
int fscanFmt(FILE *fp) {
    if (!fp) return 0;
    char tag[3] = {0, 0, 0};
    if (std::fscanf(fp, " %c%c", &tag[0], &tag[1]) != 2) return 0;
    return iFormat(tag);
}

void fprintFmt(FILE *fp, int code) {
    const char *tag = rux::dap::tag_of(code);
    if (!tag) {
        rux_error("fprintFmt: illegal format: %d\n", code);
        return;
    }
    if (fp) std::fputs(tag, fp);
}

// Returns 0 for null and for elements with values; valid codes are negative, so 0 cannot be
// mistaken for one.
int iGetDapType(const Dap_t *d) { return is_head(d) && d->piDim ? d->piDim[0] : 0; }

// Only the code changes. Elements behind the head stay, and the view functions refuse them if
// their shape does not suit the new code.
Dap_t *SetDapType(Dap_t *d, int code) {
    if (!is_head(d)) return nullptr;
    if (!d->piDim) {
        d->piDim = static_cast<int *>(std::malloc(sizeof(int)));
        if (!d->piDim) return nullptr;
    }
    d->piDim[0] = code;
    d->cType = 'i';
    return d;
}

int isPic(int code) { return code == DAP_RGB || code == DAP_MONO; }
int isRgb(int code) { return code == DAP_RGB; }
int isMono(int code) { return code == DAP_MONO; }
int isVec(int code) { return code == DAP_VEC; }
int isTxt(int code) { return code == DAP_TXT; }
// True for DAP_HDR1 alone; the headers that consist of just a tag give 0.
int isHdr(int code) { return code == DAP_HDR1; }

// Compares addresses, not samples: one plane passed three times is grey, while three separate
// planes with equal contents count as colour.
int iPicType(const float *r, const float *g, const float *b) {
    return r == g && g == b ? DAP_MONO : DAP_RGB;
}

// With copy 0 the out pointers are set to the record's own storage. Otherwise they must already
// point at caller buffers, which are filled. Null out pointers are skipped in both modes.
Dap_t *RefOrGetPic(Dap_t *d, int *w, int *h, float **r, float **g, float **b, char **comment,
                   int copy) {
    PicView v;
    if (!rux::dap::view_pic(d, v)) return nullptr;
    if (w) *w = v.w;
    if (h) *h = v.h;
    float **out[3] = {r, g, b};
    const size_t n = static_cast<size_t>(v.w) * v.h;
    for (int c = 0; c < 3; ++c) {
        if (!out[c]) continue;
        /* A grey picture shows its one channel as all three. */
        const float *values = static_cast<const float *>(v.chan[v.nchan == 3 ? c : 0]->pData);
        if (!copy)
            *out[c] = const_cast<float *>(values);
        else if (*out[c] && *out[c] != values)
            std::memcpy(*out[c], values, sizeof(float) * n);
    }
    if (comment) {
        if (!copy)
            *comment = static_cast<char *>(v.comment->pData);
        else if (*comment)
            std::strcpy(*comment, v.text());
    }
    return d;
}

// The pointers handed out last only as long as the record's elements; freeing or redefining the
// record ends them.
Dap_t *RefPic(Dap_t *d, int *w, int *h, float **r, float **g, float **b, char **comment) {
    return RefOrGetPic(d, w, h, r, g, b, comment, 0);
}

// Each plane buffer needs w * h floats, and comment needs room for the whole text with its NUL. A
// first call with null buffers yields w and h alone.
Dap_t *GetPic(Dap_t *d, int *w, int *h, float *r, float *g, float *b, char *comment) {
    return RefOrGetPic(d, w, h, r ? &r : nullptr, g ? &g : nullptr, b ? &b : nullptr,
                       comment ? &comment : nullptr, 1);
}

Dap_t *DefOrSetPic(Dap_t *d, int w, int h, float *r, float *g, float *b, char *comment, int copy) {
    // All three planes are required; a grey picture is given by passing the same pointer three
    // times.
    if ((d && !is_head(d)) || !pic_size_ok(w, h) || !r || !g || !b) return nullptr;
    const int code = iPicType(r, g, b);
    const int n = w * h;
    std::vector<Dap_t *> chain;
    // A missing comment becomes an owned "#", even when the planes are only referenced.
    chain.push_back(comment ? text_element_for(comment, copy) : text_element_for("#", true));
    chain.push_back(float_element({4, n, w, h, 255}, r, copy));
    // For a grey picture r alone is stored, and RefOrGetPic later shows it as all three channels.
    if (code == DAP_RGB) {
        chain.push_back(float_element({4, n, w, h, 255}, g, copy));
        chain.push_back(float_element({4, n, w, h, 255}, b, copy));
    }
    return install(d, code, chain);
}

// The planes and the comment stay the caller's and must outlive the record's use of them.
Dap_t *DefPic(Dap_t *d, int w, int h, float *r, float *g, float *b, char *comment) {
    return DefOrSetPic(d, w, h, r, g, b, comment, 0);
}

Dap_t *SetPic(Dap_t *d, int w, int h, float *r, float *g, float *b, char *comment) {
    return DefOrSetPic(d, w, h, r, g, b, comment, 1);
}

Dap_t *NewPic(int w, int h, float *r, float *g, float *b, char *comment) {
    return DefOrSetPic(nullptr, w, h, r, g, b, comment, 1);
}

Dap_t *MakeMono(const Dap_t *d) {
    PicView v;
    if (!rux::dap::view_pic(d, v)) return nullptr;
    // Grey input is copied too, so the result is always a separate record to be freed with
    // FreeDap.
    if (v.code == DAP_MONO) return NewDap(d);
    const size_t n = static_cast<size_t>(v.w) * v.h;
    std::vector<float> grey(n);
    const auto *r = static_cast<const float *>(v.chan[0]->pData);
    const auto *g = static_cast<const float *>(v.chan[1]->pData);
    const auto *b = static_cast<const float *>(v.chan[2]->pData);
    // The factor is slightly below a third: 30, 60 and 90 give about 59.99994, not 60.
    for (size_t i = 0; i < n; ++i) grey[i] = (r[i] + g[i] + b[i]) * 0.333333f;
    const int *dims = v.chan[0]->piDim;
    // Takes k and all k dimensions, so the grey channel keeps the size and maximum value of the
    // first one.
    std::vector<int> channel_dims(dims, dims + dims[0] + 1);
    return install(
        nullptr, DAP_MONO,
        {text_element_for(v.text(), true), float_element(channel_dims, grey.data(), true)});
}

// Follows the copy rule of RefOrGetPic; an empty vector may hand out a null pointer when
// referenced.
Dap_t *RefOrGetVec(Dap_t *d, int *n, float **vec, char **text, int copy) {
    VecView v;
    if (!rux::dap::view_vec(d, v)) return nullptr;
    if (n) *n = v.n;
    if (vec) {
        if (!copy)
            *vec = v.data();
        else if (*vec && v.n > 0 && *vec != v.data())
            std::memcpy(*vec, v.data(), sizeof(float) * static_cast<size_t>(v.n));
    }
    if (text) {
        if (!copy)
            *text = static_cast<char *>(v.text->pData);
        else if (*text)
            std::strcpy(*text, static_cast<const char *>(v.text->pData));
    }
    return d;
}

Dap_t *RefVec(Dap_t *d, int *n, float **vec, char **text) {
    return RefOrGetVec(d, n, vec, text, 0);
}

Dap_t *GetVec(Dap_t *d, int *n, float *vec, char *text) {
    return RefOrGetVec(d, n, vec ? &vec : nullptr, text ? &text : nullptr, 1);
}

Dap_t *DefOrSetVec(Dap_t *d, int n, float *vec, char *text, int copy) {
    // A null vec is allowed only with n = 0.
    if ((d && !is_head(d)) || n < 0 || (n > 0 && !vec)) return nullptr;
    return install(d, DAP_VEC,
                   {text ? text_element_for(text, copy) : text_element_for("", true),
                    float_element({1, n}, vec, copy)});
}

Dap_t *DefVec(Dap_t *d, int n, float *vec, char *text) { return DefOrSetVec(d, n, vec, text, 0); }

Dap_t *SetVec(Dap_t *d, int n, float *vec, char *text) { return DefOrSetVec(d, n, vec, text, 1); }

Dap_t *NewVec(int n, float *vec, char *text) { return DefOrSetVec(nullptr, n, vec, text, 1); }

Dap_t *RefTxt(Dap_t *d, char **text) {
    // An H1 header also carries a text element, but its code is refused here.
    if (iGetDapType(d) != DAP_TXT) return nullptr;
    Dap_t *t = rux::dap::text_element(d);
    if (!t) return nullptr;
    if (text) *text = static_cast<char *>(t->pData);
    return d;
}

Dap_t *DefTxt(Dap_t *d, char *text) {
    // A null text is refused because there is nothing to refer to, whereas NewTxt turns it into an
    // empty text.
    if ((d && !is_head(d)) || !text) return nullptr;
    return install(d, DAP_TXT, {text_element_for(text, false)});
}

Dap_t *NewTxt(char *text) {
    return install(nullptr, DAP_TXT, {text_element_for(text ? text : "", true)});
}

} // extern "C"
