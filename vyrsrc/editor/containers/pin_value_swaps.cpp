/* The exchange of pin values between two units, so that the values of
 * unconnected pins survive when an icon gets a new unit in place of its
 * old one (and when that is cancelled). Values of different types are
 * converted to the other pin's type. */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor.h"
#include "wires/wires.h"

namespace {

int element_size(int type) { return type == 'c' ? 1 : 4; }

bool numeric(int type) { return type == 'c' || type == 'i' || type == 'f'; }

// Only pairs of these kinds pass the dimension check in SwapValuesOfPinPair with unequal
// dimensions; texts, for instance, are then cut to the smaller capacity by swap_texts.
bool same_kind(int a, int b) {
    auto special = [](int t) { return t == '<' || t == 'x'; };
    return (a == 't' && b == 't') || (a == 'v' && b == 'v') || (special(a) && special(b));
}

// For a text pin the extension's n bounds the buffer, terminator included. A pin without the
// extension flag gives 0, which makes swap_texts leave both texts alone.
int capacity(pin *p) {
    if (!(p->flags & PIN_HAS_EXTENSION)) return 0;
    return static_cast<pinext *>(p->owner)->n;
}

/* Writes the value of `from` converted to `to`'s type into `to`'s data. */
void store_converted(pin *to, const std::vector<unsigned char> &value) {
    const int t = t_of_p(to);
    if (!numeric(t)) {
        error_msg(0, "SwapValuesOfPins", 0, "illegal type!");
        return;
    }
    if (!value.empty() && to->adr) std::memcpy(to->adr, value.data(), value.size());
}

// The result is a copy holding no more elements than the smaller of the two pins, so it fits the
// target. An empty vector, from a non-numeric target or a null address, makes store_converted
// write nothing.
std::vector<unsigned char> converted(pin *from, pin *to) {
    const int t = t_of_p(to);
    if (!numeric(t)) return {};
    void *adr = get_adr_for_ctype(0, from, t);
    if (!adr) return {};
    const size_t n = static_cast<size_t>(std::min(dim_of_p(from), dim_of_p(to)));
    const auto *bytes = static_cast<const unsigned char *>(adr);
    return std::vector<unsigned char>(bytes, bytes + n * static_cast<size_t>(element_size(t)));
}

void swap_texts(pin *p, pin *q) {
    const int m = std::min(capacity(p), capacity(q));
    auto *a = static_cast<char *>(p->adr);
    auto *b = static_cast<char *>(q->adr);
    // A capacity of 0 has to stop here, because m - 1 would turn into a huge size_t below.
    if (m <= 0 || !a || !b) return;
    // Both texts are copied out before either buffer is written. With capacities 8 and 4 and the
    // texts "abcdefg" and "xyz", m is 4 and keep is 3: p receives "xyz" and q receives "abc", each
    // with its terminator.
    const std::string ta(a, strnlen(a, static_cast<size_t>(capacity(p))));
    const std::string tb(b, strnlen(b, static_cast<size_t>(capacity(q))));
    const size_t keep = static_cast<size_t>(m - 1);
    const std::string na = tb.substr(0, keep), nb = ta.substr(0, keep);
    std::memcpy(a, na.c_str(), na.size() + 1);
    std::memcpy(b, nb.c_str(), nb.size() + 1);
}

} // namespace

extern "C" {

void SwapValuesOfPinPair(pin *p, pin *q) {
    if (!p || !q || !compatible_pp(p, q)) {
        error_msg(1, "SwapValuesOfPinPair", 0, "pins are not compatible!");
        return;
    }
    const int tp = t_of_p(p), tq = t_of_p(q);
    if (dim_of_p(p) != dim_of_p(q) && !same_kind(tp, tq)) {
        error_msg(1, "SwapValuesOfPinPair", 0, "pins have different dimensions!");
        return;
    }
    if (tp != tq) {
        install_type(p, tq);
        install_type(q, tp);
        do_type_conversions(p, "*");
        do_type_conversions(q, "*");
        // Both converted values are held in vectors before the first store, since storing into p
        // first would change what q is given.
        const std::vector<unsigned char> for_p = converted(q, p), for_q = converted(p, q);
        store_converted(p, for_p);
        store_converted(q, for_q);
        return;
    }
    switch (tp) {
    case 'c':
    case 'i':
    case 'f': {
        // The dimensions are known to be equal here, so the size computed from p also holds for q.
        const size_t n = static_cast<size_t>(dim_of_p(p)) * static_cast<size_t>(element_size(tp));
        if (!p->adr || !q->adr) return;
        std::vector<unsigned char> tmp(n);
        std::memcpy(tmp.data(), p->adr, n);
        std::memcpy(p->adr, q->adr, n);
        std::memcpy(q->adr, tmp.data(), n);
        return;
    }
    case 's':
        if (p->adr && q->adr) std::swap(*static_cast<float *>(p->adr), *static_cast<float *>(q->adr));
        return;
    case 't': swap_texts(p, q); return;
    case '<':
    case 'v':
    case 'x': return;
    default: error_msg(0, "SwapValuesOfPins", 0, "illegal type!");
    }
}

// Only a's connections are tested, by writer for inputs and by first reader for outputs. Fields
// and pins beyond the smaller count keep their values. A second call with the same units swaps
// back, except that text cut by a smaller capacity stays cut.
void SwapValuesOfCorrespondingPinsIfFreeOnArg1(unitptr a, unitptr b) {
    if (!a || !b) return;
    for (int i = 0; i < std::min(a->ninp, b->ninp); ++i) {
        field *fa = a->inp[i], *fb = b->inp[i];
        for (int k = 0; k < std::min(fa->np, fb->np); ++k)
            if (!w_of(fa->p[k])) SwapValuesOfPinPair(fa->p[k], fb->p[k]);
    }
    for (int i = 0; i < std::min(a->nout, b->nout); ++i) {
        field *fa = a->out[i], *fb = b->out[i];
        for (int k = 0; k < std::min(fa->np, fb->np); ++k)
            if (!headr_of(fa->p[k])) SwapValuesOfPinPair(fa->p[k], fb->p[k]);
    }
}

} // extern "C"
