/* Remote icons: icons whose unit is a proxy of a unit on a unit server, named by their server, brought back to local icons, and removed when the editor ends.
 *
 * A remote icon's creation dialog names the server (first text entry) and
 * the local definition file (second text entry, its ending replaced by
 * ".RUX"). Bringing it back reads that unit block without touching the
 * file, and carries the remote unit's data to the new unit through an
 * anonymous temporary file. */
#include <cstdio>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "wires/wires.h"

namespace {

constexpr int kHostEntry = 1;       /* text entry of the server host     */
constexpr int kDefinitionEntry = 2; /* text entry of the definition file */

const char *creation_text(unitptr icon, int entry) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r && r->creation_dialog ? vyr::text_of_field(r->creation_dialog, entry) : nullptr;
}

/* The definition file: the entry's text with its ending (from the last
 * "." of its last component) replaced by ".RUX". */
std::string definition_file(const char *entry) {
    std::string name = entry ? entry : "";
    const size_t start = name.find_first_not_of(" \t");
    name = start == std::string::npos ? "" : name.substr(start);
    const size_t end = name.find_last_not_of(" \t\n");
    name = end == std::string::npos ? "" : name.substr(0, end + 1);
    const size_t dot = name.rfind('.'), slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name + ".RUX";
}

} // namespace

extern "C" {

int isRemoteIcon(unitptr icon) { return isIconUnit(icon) && rux_is_rpc_unit(VyrUnitOfIcon(icon)); }

const char *getRemoteHostOf(unitptr icon) {
    const char *host = creation_text(icon, kHostEntry);
    return host ? host : "";
}

unitptr fetch_remote_icon(unitptr icon) {
    if (!isRemoteIcon(icon) || !icon->host) return icon;
    unitptr remote = VyrUnitOfIcon(icon);
    ctrl_unit(W_GETPOS, remote);
    ctrl_unit(W_GETSIZ, remote);
    float x = 0, y = 0;
    VyrGetIconPos(&x, &y, icon);
    const std::string definition = definition_file(creation_text(icon, kDefinitionEntry));

    FILE *data = std::tmpfile();
    if (!data || save_unit(data, remote) < 0 || std::fflush(data) != 0) {
        if (data) std::fclose(data);
        rux_error("%S: failure: cannot create tmpfile \"%s\"!\n", "RestoreIcon", "tmpfile()");
        return icon;
    }
    FILE *block = std::fopen(definition.c_str(), "r");
    if (!block) {
        std::fclose(data);
        rux_error("%S: failure: cannot find tmpfile \"%s\"!\n", "RestoreIcon", definition.c_str());
        return icon;
    }
    unitptr selected = guSelectedIcon;
    guSelectedIcon = nullptr;
    load_icon_unit(block, icon->host);
    std::fclose(block);
    unitptr fresh = guSelectedIcon != icon ? guSelectedIcon : nullptr;
    guSelectedIcon = selected;
    unitptr unit = VyrUnitOfIcon(fresh);
    if (!unit) {
        std::fclose(data);
        return nullptr;
    }
    VyrDeselectIcon(fresh);
    if (selected == fresh) guSelectedIcon = nullptr;
    rux_swap_subset_of_corresponding_pins(remote, unit);
    VyrChangeWiresToNewUnit(icon, nullptr, fresh);
    VyrSetIconXY(fresh, x, y);

    std::rewind(data);
    if (datasection_of_rpcunit(data)) load_unit(data, unit);
    std::fclose(data);
    if (guSelectedIcon == icon) guSelectedIcon = nullptr;
    VyrRemoveIconWithWires(icon);
    return fresh;
}

void vyr_rpc_cleanup(unitptr unit) {
    if (!unit) return;
    for (unitptr s = unit->first; s;) {
        unitptr next = s->succ;
        if (isIconUnit(s)) {
            if (rux_is_rpc_unit(VyrUnitOfIcon(s))) {
                if (guSelectedIcon == s) guSelectedIcon = nullptr;
                remove_unit(s);
            } else {
                vyr_rpc_cleanup(s);
            }
        }
        s = next;
    }
}

} // extern "C"
