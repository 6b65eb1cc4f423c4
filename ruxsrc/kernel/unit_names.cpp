/* Unit names and labels. A name holding "#" counts as no name: default
 * names carry a "#" part and labels keep it. */
#include <cstdio>
#include <cstring>
#include <string>

#include "rux_kernel.h"

namespace {

constexpr size_t kNameMax = RUX_NAME_LEN - 1; /* significant characters */

void store_name(unitptr u, const std::string &name) {
    const size_t n = name.size() < kNameMax ? name.size() : kNameMax;
    std::memcpy(u->name, name.data(), n);
    u->name[n] = '\0';
}

} // namespace

extern "C" {

void label(unitptr u, const char *text) {
    if (u == nullptr) return;
    const std::string given = text != nullptr ? text : "";
    const char *hash = std::strchr(u->name, '#');
    if (hash == nullptr) {
        store_name(u, given);
    } else {
        const std::string keep = hash;
        store_name(u, given.substr(0, kNameMax - keep.size()) + keep);
    }
    if (TRACE_ON) rux_fprintf(stderr, "labeled unit with: %s\n", given.c_str());
}

void name_unit(unitptr u, const char *name) {
    if (u == nullptr || name == nullptr || std::strchr(name, '#') != nullptr) return;
    store_name(u, name);
}

int rux_is_named_unit(unitptr u) { return u != nullptr && std::strchr(u->name, '#') == nullptr; }

int rux_is_name(const char *text) { return text != nullptr && std::strchr(text, '#') == nullptr; }

} // extern "C"
