/* Pin type conversions: the conversion routines, the converted buffers a
 * writer keeps for readers of other types, running them, and changing the
 * type of a vector pin.
 *
 * A typed pin holds at most three buffers (float, int, byte), each filled
 * from the pin's data by its routine; a buffer exists while some reader
 * reads it. A scalar field that feeds vectors keeps its buffers on the "s"
 * extension of its first pin, filled from all of the field's scalars. A
 * unit carries UNIT_USES_CONVERSION while any of its pins holds a buffer,
 * and the walks refresh the buffers of such units around their slots. */
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dynamic_arrays.h"
#include "exec_walks.h"
#include "kernel_internal.h"
#include "pin_sharing.h"
#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_records.h"

namespace {

using rux::ext_of;
using rux::is_vector_type;

/* Off while several pins of one field are rewired. Read by walks on any
 * thread, hence atomic. */
std::atomic<bool> gConversionsOn{true};

/* The header in front of a converted buffer: its element count, padded so
 * that the elements keep the allocator's alignment. */
struct alignas(std::max_align_t) BufferHeader {
    int32_t count;
};

/* The buffer slot of a type letter and its routine slot; "s" readers use
 * the float buffer. */
struct Slot {
    void **buffer;
    RuxConvFn *routine;
    size_t element_size;
};

bool slot_of(pinext *e, int type, Slot *s) {
    switch (type) {
        case 'f':
        case 's':
            *s = {reinterpret_cast<void **>(&e->fbuf), &e->tof, sizeof(float)};
            return true;
        case 'i':
            *s = {reinterpret_cast<void **>(&e->ibuf), &e->toi, sizeof(int32_t)};
            return true;
        case 'c':
            *s = {reinterpret_cast<void **>(&e->cbuf), &e->toc, 1};
            return true;
        default:
            return false;
    }
}

/* Floats to ints and to bytes (the int's low 8 bits) by rux::float_to_int.
 * With SSE2 the conversion runs on groups of floats: the SSE2 truncation
 * is defined for every input and gives INT32_MIN for NaN and for values
 * outside the int range, so a group in which that value appears is
 * converted again one element at a time. */
void floats_to_ints(int n, const float *s, int32_t *d) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i indefinite = _mm_set1_epi32(INT32_MIN);
    for (; k + 8 <= n; k += 8) {
        const __m128i a = _mm_cvttps_epi32(_mm_loadu_ps(s + k));
        const __m128i b = _mm_cvttps_epi32(_mm_loadu_ps(s + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + k), a);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + k + 4), b);
        const __m128i odd =
            _mm_or_si128(_mm_cmpeq_epi32(a, indefinite), _mm_cmpeq_epi32(b, indefinite));
        if (_mm_movemask_epi8(odd) != 0)
            for (int j = k; j < k + 8; ++j) d[j] = rux::float_to_int(s[j]);
    }
#endif
    for (; k < n; ++k) d[k] = rux::float_to_int(s[k]);
}

void floats_to_bytes(int n, const float *s, unsigned char *d) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i indefinite = _mm_set1_epi32(INT32_MIN);
    const __m128i low8 = _mm_set1_epi32(0xFF);
    for (; k + 16 <= n; k += 16) {
        __m128i v[4];
        __m128i odd = _mm_setzero_si128();
        for (int q = 0; q < 4; ++q) {
            v[q] = _mm_cvttps_epi32(_mm_loadu_ps(s + k + 4 * q));
            odd = _mm_or_si128(odd, _mm_cmpeq_epi32(v[q], indefinite));
            v[q] = _mm_and_si128(v[q], low8); /* 0..255: the packs keep it */
        }
        const __m128i lo = _mm_packs_epi32(v[0], v[1]);
        const __m128i hi = _mm_packs_epi32(v[2], v[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + k), _mm_packus_epi16(lo, hi));
        if (_mm_movemask_epi8(odd) != 0)
            for (int j = k; j < k + 16; ++j) d[j] = rux::float_to_byte(s[j]);
    }
#endif
    for (; k < n; ++k) d[k] = rux::float_to_byte(s[k]);
}

/* The first pin of a scalar field as a source: the field's scalars, at
 * most n of them, each read as a float (a pin without data reads 0). */
template <typename Store>
void from_scalar_field(int n, void *src, Store store) {
    field *f = f_of_p(static_cast<pin *>(src));
    if (f == nullptr || f->p == nullptr) return;
    const int count = std::min(n, f->np);
    for (int k = 0; k < count; ++k) {
        const pin *q = f->p[k];
        store(k, q != nullptr && q->adr != nullptr ? *static_cast<const float *>(q->adr) : 0.0f);
    }
}

bool pins_convert(field **fields, int count) {
    if (fields == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        field *f = fields[i];
        if (f == nullptr || f->p == nullptr) continue;
        for (int k = 0; k < f->np; ++k)
            if (uses_conversion(f->p[k])) return true;
    }
    return false;
}

/* The type letters whose routine a change of the pin's data reruns. */
const char *types_of(int t) {
    switch (t) {
        case 'c':
            return "c";
        case 'i':
            return "i";
        case 'f':
            return "f";
        case 's':
            return "s";
        default:
            return "*";
    }
}

/* Whether the pin's writer and readers stay compatible with it when it
 * takes the given type. */
bool connections_allow(pin *p, int type) {
    pinext *e = ext_of(p);
    const char old = e->type;
    e->type = static_cast<char>(type);
    pin *w = w_of(p);
    bool ok = w == nullptr || compatible_pp(w, p);
    for (pin *r = p->rdr; ok && r != nullptr; r = succr_of(r)) {
        /* The later scalars of a field fed element by element follow the
         * field's first pin, which is checked for the whole field. */
        field *f = f_of_p(r);
        if (t_of_p(r) == 's' && !is_pin0(r) && f != nullptr && w_of(f->p[0]) == p) continue;
        ok = compatible_pp(p, r);
    }
    e->type = old;
    return ok;
}

void hook_into_walks() { rux::pin_conversion_hook = do_type_conversions; }
[[maybe_unused]] const bool gHooked = (hook_into_walks(), true);

} // namespace

namespace rux {

bool switch_conversions(bool on) { return gConversionsOn.exchange(on); }

void *new_conversion_buffer(int count, size_t element_size) {
    if (count < 0) count = 0;
    const size_t bytes = sizeof(BufferHeader) + static_cast<size_t>(count) * element_size;
    auto *h = static_cast<BufferHeader *>(calloc(1, bytes));
    if (h == nullptr) return nullptr;
    h->count = count;
    return h + 1;
}

int conversion_buffer_count(const void *buffer) {
    return buffer != nullptr ? (static_cast<const BufferHeader *>(buffer) - 1)->count : 0;
}

void free_conversion_buffer(void *buffer) {
    if (buffer != nullptr) free(static_cast<BufferHeader *>(buffer) - 1);
}

void *element_in_type(pin *w, int k, int t) {
    if (w == nullptr || k < 0) return nullptr;
    const int own = t_of_p(w);
    if (t == own || own == 't' || is_void_or_special(own)) {
        if (!is_vector_type(own)) return k == 0 || own != 's' ? w->adr : nullptr;
        if (w->adr == nullptr || k >= dim_of_p(w)) return nullptr;
        return static_cast<char *>(w->adr) + static_cast<size_t>(k) * (own == 'c' ? 1 : 4);
    }
    pinext *e = ext_of(w);
    Slot s;
    if (e == nullptr || !slot_of(e, t, &s) || *s.buffer == nullptr) return nullptr;
    if (k >= conversion_buffer_count(*s.buffer)) return nullptr;
    return static_cast<char *>(*s.buffer) + static_cast<size_t>(k) * s.element_size;
}

float vector_element_as_float(pin *p, int k) {
    if (p == nullptr || p->adr == nullptr || k < 0 || k >= dim_of_p(p)) return 0.0f;
    switch (t_of_p(p)) {
        case 'c':
            return static_cast<const unsigned char *>(p->adr)[k];
        case 'i':
            return static_cast<float>(static_cast<const int32_t *>(p->adr)[k]);
        case 'f':
            return static_cast<const float *>(p->adr)[k];
        default:
            return 0.0f;
    }
}

} // namespace rux

extern "C" {

/* ---- the conversion routines ------------------------------------------ */

void Conv_c_to_c(int n, void *src, void *dst) {
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
}

void Conv_i_to_i(int n, void *src, void *dst) {
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(int32_t));
}

void Conv_f_to_f(int n, void *src, void *dst) {
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(float));
}

void Conv_f_to_s(int n, void *src, void *dst) { Conv_f_to_f(n, src, dst); }

void Conv_c_to_f(int n, void *src, void *dst) {
    const auto *s = static_cast<const unsigned char *>(src);
    auto *d = static_cast<float *>(dst);
    for (int k = 0; k < n; ++k) d[k] = s[k];
}

void Conv_c_to_s(int n, void *src, void *dst) { Conv_c_to_f(n, src, dst); }

void Conv_c_to_i(int n, void *src, void *dst) {
    const auto *s = static_cast<const unsigned char *>(src);
    auto *d = static_cast<int32_t *>(dst);
    for (int k = 0; k < n; ++k) d[k] = s[k];
}

void Conv_i_to_f(int n, void *src, void *dst) {
    const auto *s = static_cast<const int32_t *>(src);
    auto *d = static_cast<float *>(dst);
    for (int k = 0; k < n; ++k) d[k] = static_cast<float>(s[k]);
}

void Conv_i_to_s(int n, void *src, void *dst) { Conv_i_to_f(n, src, dst); }

void Conv_f_to_i(int n, void *src, void *dst) {
    floats_to_ints(n, static_cast<const float *>(src), static_cast<int32_t *>(dst));
}

void Conv_f_to_c(int n, void *src, void *dst) {
    floats_to_bytes(n, static_cast<const float *>(src), static_cast<unsigned char *>(dst));
}

void Conv_i_to_c(int n, void *src, void *dst) {
    const auto *s = static_cast<const int32_t *>(src);
    auto *d = static_cast<unsigned char *>(dst);
    for (int k = 0; k < n; ++k)
        d[k] = static_cast<unsigned char>(static_cast<uint32_t>(s[k]) & 0xFFu);
}

void Conv_s_to_f(int n, void *src, void *dst) {
    auto *d = static_cast<float *>(dst);
    from_scalar_field(n, src, [d](int k, float v) { d[k] = v; });
}

void Conv_s_to_i(int n, void *src, void *dst) {
    auto *d = static_cast<int32_t *>(dst);
    from_scalar_field(n, src, [d](int k, float v) { d[k] = rux::float_to_int(v); });
}

void Conv_s_to_c(int n, void *src, void *dst) {
    auto *d = static_cast<unsigned char *>(dst);
    from_scalar_field(n, src, [d](int k, float v) { d[k] = rux::float_to_byte(v); });
}

RuxConvFn ConversionRoutinePtr(int target, int source) {
    /* Rows: target c, i, f, s; columns: source c, i, f, s. */
    static const RuxConvFn kTable[4][4] = {
        {Conv_c_to_c, Conv_i_to_c, Conv_f_to_c, Conv_s_to_c},
        {Conv_c_to_i, Conv_i_to_i, Conv_f_to_i, Conv_s_to_i},
        {Conv_c_to_f, Conv_i_to_f, Conv_f_to_f, Conv_s_to_f},
        {Conv_c_to_s, Conv_i_to_s, Conv_f_to_s, nullptr},
    };
    static const char kLetters[] = "cifs";
    const char *row = target != 0 ? std::strchr(kLetters, target) : nullptr;
    const char *col = source != 0 ? std::strchr(kLetters, source) : nullptr;
    RuxConvFn fn =
        row != nullptr && col != nullptr ? kTable[row - kLetters][col - kLetters] : nullptr;
    if (fn == nullptr)
        rux_error("%S: illegal pin combination: '%c' and '%c'\n", "ConversionRoutinePtr", source,
                  target);
    return fn;
}

/* ---- installing, removing and running buffers -------------------------- */

int install_type(pin *p, int type) {
    pinext *e = ext_of(p);
    if (e == nullptr) return 0;
    Slot s;
    if (!slot_of(e, type, &s)) {
        error_msg(1, "install_type", type, "illegal type char (ascii %d)");
        return 0;
    }
    if (e->type == type) return 1;
    if (*s.buffer == nullptr) {
        RuxConvFn fn = ConversionRoutinePtr(type, e->type);
        if (fn == nullptr) return 0;
        const int count = e->type == 's' ? std::max(npins_of(e->f), 1) : e->n;
        void *buffer = rux::new_conversion_buffer(count, s.element_size);
        if (buffer == nullptr) {
            rux_error("%S: out of memory for %d converted elements\n", "install_type", count);
            return 0;
        }
        *s.buffer = buffer;
        *s.routine = fn;
    }
    if (unitptr u = u_of_p(p)) u->flags |= UNIT_USES_CONVERSION;
    return 1;
}

int conversion_not_needed(pin *p, int type) {
    pinext *e = ext_of(p);
    Slot s;
    if (e == nullptr || !slot_of(e, type, &s) || *s.buffer == nullptr) return 1;
    const char *begin = static_cast<const char *>(*s.buffer);
    const char *end =
        begin + static_cast<size_t>(rux::conversion_buffer_count(*s.buffer)) * s.element_size;
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) {
        const char *a = static_cast<const char *>(r->adr);
        if (a != nullptr && a >= begin && (a < end || a == begin)) return 0;
    }
    return rux::array_view_reads(p, begin) ? 0 : 1;
}

void uninstall_type(pin *p, int type) {
    pinext *e = ext_of(p);
    Slot s;
    if (e == nullptr || !slot_of(e, type, &s)) return; /* text, void, special: none */
    if (!conversion_not_needed(p, type)) return;
    rux::free_conversion_buffer(*s.buffer);
    *s.buffer = nullptr;
    *s.routine = nullptr;
    if (uses_conversion(p)) return;
    /* One flag serves both sides of a unit: it stays while either side
     * still converts, so that no buffer goes stale. A unit being destroyed
     * (no longer valid) is left alone: its fields are going. */
    unitptr u = u_of_p(p);
    if (u != nullptr && u->self == u && !uses_input_conversion(u) && !uses_output_conversion(u))
        u->flags &= ~UNIT_USES_CONVERSION;
    if (e->type == 's' && e->n == 1 && p->adr != nullptr) restore_scalar_p(p);
}

void do_type_conversions(pin *p, const char *types) {
    if (!gConversionsOn.load(std::memory_order_relaxed)) return;
    pinext *e = ext_of(p);
    if (e == nullptr || p->adr == nullptr) return;
    const bool all = types == nullptr || types[0] == '*';
    const bool scalar = e->type == 's';
    void *src = scalar ? static_cast<void *>(p) : p->adr;
    const int n = scalar ? INT_MAX : e->n;
    auto run = [&](RuxConvFn fn, void *buffer) {
        if (fn != nullptr && buffer != nullptr)
            fn(std::min(n, rux::conversion_buffer_count(buffer)), src, buffer);
    };
    if (all || std::strchr(types, 'f') != nullptr ||
        (!scalar && std::strchr(types, 's') != nullptr))
        run(e->tof, e->fbuf);
    if (all || std::strchr(types, 'i') != nullptr) run(e->toi, e->ibuf);
    if (all || std::strchr(types, 'c') != nullptr) run(e->toc, e->cbuf);
}

void install_type_and_do_type_conversions(pin *writer, pin *reader) {
    if (!gConversionsOn.load(std::memory_order_relaxed) || writer == nullptr || reader == nullptr)
        return;
    const int t = t_of_p(reader);
    if (install_type(writer, t)) do_type_conversions(writer, types_of(t));
}

/* Kept for programs that call it; there is nothing to check. */
void check(void) {}

void rux_disable_type_conversions(void) { gConversionsOn.store(false); }
void rux_enable_type_conversions(void) { gConversionsOn.store(true); }

int set_up_conversions(pin *writer, pin *reader) {
    if (writer == nullptr || reader == nullptr) return 0;
    const int tw = t_of_p(writer);
    const int tr = t_of_p(reader);
    if (tw == tr || rux_is_scalar_float_pair(writer, reader)) return 1;
    if (rux::is_array_view_pair(writer, reader)) return rux::serve_array_view(writer) ? 1 : 0;
    if (rux::is_void_or_special(tw) || rux::is_void_or_special(tr))
        return rux::is_void_or_special(tw) && rux::is_void_or_special(tr);
    auto numeric = [](int t) { return t == 's' || is_vector_type(t); };
    if (!numeric(tw) || !numeric(tr)) return 0;
    if (tw == 's' && !promote_scalar_p(writer)) return 0;
    return install_type(writer, tr);
}

int uses_conversion(pin *p) {
    const pinext *e = ext_of(p);
    return e != nullptr && (e->fbuf != nullptr || e->ibuf != nullptr || e->cbuf != nullptr);
}

int uses_input_conversion(unitptr u) { return u != nullptr && pins_convert(u->inp, u->ninp); }
int uses_output_conversion(unitptr u) { return u != nullptr && pins_convert(u->out, u->nout); }

void remove_conversions(pin *p) {
    pinext *e = ext_of(p);
    if (e == nullptr) return;
    rux::free_conversion_buffer(e->fbuf);
    rux::free_conversion_buffer(e->ibuf);
    rux::free_conversion_buffer(e->cbuf);
    e->fbuf = nullptr;
    e->ibuf = nullptr;
    e->cbuf = nullptr;
    e->tof = e->toi = e->toc = nullptr;
}

void *get_adr_for_ctype(int k, pin *p, int type) {
    if (p == nullptr) return nullptr;
    const int own = t_of_p(p);
    if (own != type && own != 't' && !rux::is_void_or_special(own) && ext_of(p) == nullptr) {
        rux_error("[RUX kernel error, rux1:line %d]\n", __LINE__);
        return nullptr;
    }
    return rux::element_in_type(p, k, type);
}

void *get_adr_for_type(int k, pin *p, pin *reader) {
    return get_adr_for_ctype(k, p, t_of_p(reader));
}

/* ---- changing the type of a vector pin --------------------------------- */

int change_t_of_p(pin *p, int type) {
    const int old = t_of_p(p);
    if (!is_vector_type(old) || type == old || type == 's' || type == 't' ||
        rux::is_void_or_special(type))
        return 0;
    if (!is_vector_type(type)) {
        rux_printf("change_t_of_p: warning: illegal type '%c'!\n", type);
        return 0;
    }
    pinext *e = ext_of(p);
    pin *w = w_of(p);
    if (w == &VPIN) return 0; /* the program's variable keeps its type */
    if (!connections_allow(p, type)) {
        rux_warning("%S: its connections do not allow type '%c'\n", "change_t_of_p", type);
        return 0;
    }
    const int n = e->n;
    void *data = nullptr;
    void *stale = nullptr;
    if (w == nullptr) {
        /* Own data: converted into a new array of the new type. */
        RuxConvFn fn = ConversionRoutinePtr(type, old);
        if (n > 0) {
            data = calloc(static_cast<size_t>(n), type == 'c' ? 1 : 4);
            if (data == nullptr || fn == nullptr) {
                free(data);
                return 0;
            }
            if (p->adr != nullptr) fn(n, p->adr, data);
        }
        /* Freed once the readers have left it. */
        stale = p->adr;
        e->type = static_cast<char>(type);
    } else {
        /* A reader: its writer converts to the new type instead. */
        e->type = static_cast<char>(type);
        const bool plain_writer = ext_of(w) == nullptr;
        if (t_of_p(w) != type && !rux_is_scalar_float_pair(w, p) &&
            ((plain_writer && !promote_scalar_p(w)) || !install_type(w, type))) {
            e->type = static_cast<char>(old);
            return 0;
        }
        do_type_conversions(w, types_of(type));
        data = rux::reader_address(w, p);
    }
    /* The pin's own buffers now convert from the new type; readers of the
     * old type need one. */
    for (int slot : {'f', 'i', 'c'}) {
        Slot s{};
        if (slot_of(e, slot, &s) && *s.buffer != nullptr)
            *s.routine = ConversionRoutinePtr(slot, type);
    }
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) {
        const int tr = t_of_p(r);
        if (tr != type && !rux_is_scalar_float_pair(p, r)) install_type(p, tr);
    }
    update_rdrs(p, data, n, rux::kAllPinTypes);
    rux::free_part(stale);
    /* Readers of the new type read the data directly now. */
    uninstall_type(p, type);
    if (w != nullptr) uninstall_type(w, old);
    return 1;
}

} // extern "C"
