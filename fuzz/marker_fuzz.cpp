/* Fuzz target of the shapes package's saved data: the input is the data block of a marker set, a shape or a polynomial, read into an object of the kind the first byte chooses.
 *
 * Whatever the block holds, the object that read it must save a block that
 * reads back into a fresh object of the same kind as the same object: the
 * two saved texts are compared and a difference aborts. */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_quiet.h"
#include "markerkit_internal.h"

extern "C" {
void *po_polynomial(int *dims, void **args);
void po_FREE_polynomial(void *object);
void po_SAVE_polynomial(FILE *f, void *data);
void po_LOAD_polynomial(FILE *f, void *data);
}

namespace {

/* Options of the marker sets: none, one or two direction sets, boxes. */
const char *const kSetOptions[] = {"", "%d", "%D", "%d%d", "%B%d", "%A%D"};
/* Options of the polynomials: plain, centred, parametric, spline, closed spline. */
const char *const kPolyOptions[] = {"", "%T", "%P", "%S", "%S0"};
constexpr int kSetKinds = sizeof kSetOptions / sizeof *kSetOptions;
constexpr int kPolyKinds = sizeof kPolyOptions / sizeof *kPolyOptions;

struct Object {
    void *data = nullptr;
    bool poly = false;
};

Object make(int kind, int order) {
    if (kind < kSetKinds)
        return {markerkit::new_marker_set(nullptr, kSetOptions[kind], markerkit::kMove), false};
    std::string options = kPolyOptions[(kind - kSetKinds) % kPolyKinds];
    int dims[3] = {0, 1, static_cast<int>(options.size() + 1)};
    void *args[3] = {nullptr, &order, options.data()};
    return {po_polynomial(dims, args), true};
}

void release(const Object &o) {
    if (o.poly)
        po_FREE_polynomial(o.data);
    else
        markerkit::free_marker_set(static_cast<markerkit::MarkerSet *>(o.data));
}

void load(const Object &o, const std::string &text) {
    std::string copy = text.empty() ? std::string(" ") : text;
    FILE *f = fmemopen(copy.data(), copy.size(), "r");
    if (!f) return;
    if (o.poly)
        po_LOAD_polynomial(f, o.data);
    else
        markerkit::load_marker_set(f, static_cast<markerkit::MarkerSet *>(o.data));
    std::fclose(f);
}

std::string save(const Object &o) {
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    if (!f) return {};
    if (o.poly)
        po_SAVE_polynomial(f, o.data);
    else
        markerkit::save_marker_set(f, static_cast<markerkit::MarkerSet *>(o.data));
    std::fclose(f);
    std::string out(text ? text : "", size);
    std::free(text);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics() && (init_rux(), true);
    (void)ready;
    if (size < 2) return 0;
    const int kind = data[0] % (kSetKinds + kPolyKinds);
    const int order = 2 + data[1] % 8;
    const std::string block(reinterpret_cast<const char *>(data) + 2, size - 2);

    const Object first = make(kind, order);
    if (!first.data) return 0;
    load(first, block);
    const std::string once = save(first);
    release(first);

    const Object second = make(kind, order);
    if (!second.data) return 0;
    load(second, once);
    const std::string twice = save(second);
    release(second);
    if (once != twice) {
        std::fprintf(stderr, "saved block does not read back:\n--- first\n%s--- again\n%s",
                     once.c_str(), twice.c_str());
        std::abort();
    }
    return 0;
}
