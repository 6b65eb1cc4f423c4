/* Reading the unit data of a loaded circuit: each icon's unit section in queue order, containers with their members, and the data of icons loaded in another minor version skipped. */
#include <cstdio>
#include <string>

#include "circuit_files.h"

namespace {

void clear_other_minor_marks(unitptr icon) {
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->flags &= ~VYR_ICON_OTHER_MINOR;
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ)
        if (isIconUnit(u)) clear_other_minor_marks(u);
}

/* Loads an icon's data and lets its windows take the positions and sizes
 * read; the result is LoadData's. */
int load_and_place(FILE *stream, unitptr icon) {
    const int result = LoadData(stream, icon);
    if (unitptr unit = VyrUnitOfIcon(icon)) {
        rux_ctrl_use_method_warnings(0);
        ctrl_unit(W_SETPOS, unit);
        ctrl_unit(W_SETSIZ, unit);
        rux_ctrl_use_method_warnings(1);
    }
    return result;
}

} // namespace

extern "C" {

int LoadData(FILE *stream, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return 0;
    unitptr unit = r->unit;
    if (r->flags & VYR_ICON_OTHER_MINOR) {
        clear_other_minor_marks(icon);
        rux_fprintf(stderr, "unit %s-%d: ", r->label ? r->label : "", r->serial);
        const int skipped = rux_skip_data_section(stream, unit);
        rux_fprintf(stderr, "ignored data since loaded and requested minor versions differ\n");
        return skipped;
    }
    if (!isContainer(unit)) return load_unit(stream, unit);
    if (unit->flags & UNIT_DISABLED) return 0;
    const bool converts = (unit->flags & UNIT_USES_CONVERSION) != 0;
    if (converts) rux_do_all_input_type_conversions(unit);
    const int result = load_container(stream, unit);
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u)) LoadData(stream, u);
    if (converts) rux_do_all_output_type_conversions(unit);
    return result;
}

int VyrLoadDataIntoCircuit(FILE *stream, unitptr icon) {
    if (!stream || !icon) return 0;
    if (guSelectedIcon && guSelectedIcon->host == icon)
        return load_and_place(stream, guSelectedIcon) < 0 ? 0 : 1;
    /* A unit whose name differs from the section read is passed over and
     * the section stays pending for the next one; reading is forward only,
     * so when no unit takes the first section read, that section is still
     * pending after every unit: the stream holds another circuit's data and
     * nothing of it was loaded. */
    std::string first;
    bool asked = false, moved = false;
    for (unitptr u = icon->first; u; u = u->succ) {
        if (!isIconUnit(u) || !VyrUnitOfIcon(u)) continue;
        if (load_and_place(stream, u) < 0) return 0;
        const std::string pending = rux_actual_load_section();
        if (!asked) first = pending;
        moved = moved || pending != first;
        asked = true;
    }
    if (asked && !moved && !first.empty()) {
        rux_error("load: no data section matches a unit of the circuit (first section \"%s\")\n",
                  first.c_str());
        return 0;
    }
    return 1;
}

} // extern "C"
