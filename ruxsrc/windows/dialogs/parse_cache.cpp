/* The parse cache: the option fields of one format's directives, stored in order by the first reading and taken back in the same order by the next.
 *
 * It holds RUX_PARSE_CACHE directives; a format with more is read without
 * it past that point (a store beyond the end is refused, and a retrieve
 * past the stored entries finds nothing, so the caller parses again). */
#include <array>

#include "dialogs_internal.h"

namespace {

struct Entry {
    const char *position; /* the directive letter's place in the format */
    int count;            /* option fields given                        */
    float a[4];           /* their values; only `count` of them are set */
};

std::array<Entry, RUX_PARSE_CACHE> g_entries;
int g_stored = 0;           /* entries written since the rewind */
int giParseResultIndex = 0; /* next entry to take            */

} // namespace

extern "C" {

void rux_reset_parse_results(void) {
    g_stored = 0;
    giParseResultIndex = 0;
}

int rux_store_parse_results(const char *position, int count, float a1, float a2, float a3,
                            float a4) {
    if (g_stored >= RUX_PARSE_CACHE) return 0;
    Entry &e = g_entries[static_cast<size_t>(g_stored++)];
    e.position = position;
    e.count = count < 0 ? 0 : (count > 4 ? 4 : count);
    const float values[4] = {a1, a2, a3, a4};
    for (int k = 0; k < 4; ++k) e.a[k] = k < e.count ? values[k] : 0.0f;
    return 1;
}

const char *rux_retrieve_parse_results(int *count, float *a1, float *a2, float *a3, float *a4) {
    if (giParseResultIndex >= g_stored) return nullptr;
    const Entry &e = g_entries[static_cast<size_t>(giParseResultIndex++)];
    float *out[4] = {a1, a2, a3, a4};
    for (int k = 0; k < e.count; ++k)
        if (out[k]) *out[k] = e.a[k];
    if (count) *count = e.count;
    return e.position;
}

} // extern "C"
