/* Pick callbacks by name: the entries of a callback text call program functions, or store a value into a unit's input pin and run the unit.
 *
 * A pick can come from inside a unit that a callback runs; such a nested
 * run is refused, so that a unit naming itself cannot recurse without end. */
#include "pick_callbacks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render_engines.h"
#include "rux_units.h"

namespace {

thread_local bool gRunning = false; /* a callback text is running on this thread */

void run_engine_callbacks(unitptr unit, char *callbacks) {
    sRuxPickCB_Names_t record = {unit, callbacks};
    RuxPickCB_ByName(&record);
}

/* The toolkit engines run their callback text through this hook. */
const bool hook_set = (gpfRenderPickCallbacks = run_engine_callbacks, true);

/* Stores value into the unit's input pin, or says why it cannot. */
void store_value(unitptr u, const char *name, float value, int field, int pin) {
    if (field >= 0 && field < u->ninp && pin >= 0 && pin < npins_of(u->inp[field])) {
        struct pin *p = u->inp[field]->p[pin];
        if (t_of_p(p) == 's' && p->adr) {
            *static_cast<float *>(p->adr) = value;
            return;
        }
        // clang-format off
        rux_error("unable to copy data into callback \nunit \"%s\": incompatible input pin_%d[%d]=%c%d!\n",
                  name, field, pin, t_of_p(p), dim_of_p(p));
        // clang-format on
        return;
    }
    rux_error("illegal destination pin inp_%d[%d] \n specified for callback unit \"%s\"! \n", field,
              pin, name);
}

/* Runs one entry; the unit's result, or last when no unit ran. */
int run_entry(unitptr owner, std::string entry, int last) {
    if (entry[0] == '^' && entry.find("()") != std::string::npos) {
        const char *call = entry.c_str() + 1;
        if (!rux_dlcall(call)) rux_warning("unable to call function \"%s\"\n", call);
        return last;
    }
    float value = 0.0f;
    int field = -1, pin = 0;
    char *name = entry.data();
    const int parts = parse_callback_args(entry.data(), &name, value, field, pin);
    unitptr u = find_unit_by_name(name, owner ? owner->host : nullptr, -1);
    if (!u) {
        rux_error("unable to find callback unit \"%s\"\n", name);
        return last;
    }
    if (field >= 0 || parts >= 2) store_value(u, name, value, field, pin);
    return exec_unit(u);
}

/* Reads a number of the data part at *rest; whether one was read. */
bool read_number(char **rest, float &number) {
    char *end = *rest;
    number = rux_expr_to_double(*rest, &end, ":");
    if (end == *rest) return false;
    *rest = end;
    return true;
}

/* A field or pin number as an integer, truncated; out of int's range it
 * is no index at all. */
int to_index(float v) { return std::isfinite(v) && std::fabs(v) < 1e9f ? static_cast<int>(v) : -1; }

} // namespace

int parse_callback_args(char *text, char **rest, float &value, int &field, int &pin) {
    field = -1;
    *rest = text;
    if (!read_number(rest, value)) return 0;
    field = 0;
    pin = 0;
    if (**rest != ':') return 1;
    ++*rest;
    float number = 0.0f;
    if (!read_number(rest, number)) return 1;
    field = to_index(number);
    if (**rest != ':') return 2;
    ++*rest;
    if (!read_number(rest, number)) return 2;
    pin = to_index(number);
    if (**rest == ':') ++*rest;
    return 3;
}

void RuxPickCB_ByName(void *data) {
    auto *record = static_cast<sRuxPickCB_Names_t *>(data);
    (void)hook_set;
    if (!record || !record->names || gRunning) return;
    gRunning = true;
    /* A unit may replace the record's text while it runs: the entries are
     * read from a copy. */
    const std::string text = record->names;
    int last = 0;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string entry = text.substr(at, comma == std::string::npos ? comma : comma - at);
        if (!entry.empty()) last = run_entry(record->unit, entry, last);
        if (comma == std::string::npos || last == -254 || last == -252) break;
        at = comma + 1;
    }
    gRunning = false;
}

void Free_RuxPickCB_Names(void *data) {
    auto *record = static_cast<sRuxPickCB_Names_t *>(data);
    if (!record) return;
    std::free(record->names);
    std::free(record);
}
