/* Fuzz target of dialog formats: the input is cleaned, its repetition constructs are expanded, and the result is read with the input and the display set, storing and then taking the parse cache. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_quiet.h"
#include "windows/dialogs/dialogs_internal.h"

namespace {

const bool quiet = ruxfuzz::silence_diagnostics();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    (void)quiet;
    const std::string input(reinterpret_cast<const char *>(data), size);
    char *clean = rux_filtered_strcpy(input.c_str());
    if (clean == nullptr) return 0;
    char *expanded = expand_repetition_directives(clean);
    const std::string format = expanded;
    std::free(expanded);
    using rux::dialogs::Cache;
    const rux::dialogs::Metrics metrics{7, 13, 60};
    for (bool input_set : {true, false}) {
        for (Cache cache : {Cache::store, Cache::use}) {
            rux::dialogs::Reading r = rux::dialogs::read_format(format, input_set, metrics, cache);
            widget_t *copy = copy_of_g_objlist(r.newest);
            free_widgets(copy);
            free_widgets(r.newest);
        }
    }
    return 0;
}
