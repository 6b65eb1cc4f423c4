/* Loading the example circuit of a unit kind: found in "man/examples" of its folder's package path, read into a free circuit buffer with its data, and started there.
 *
 * The example's directory becomes the buffer's "$EXAMPLE_DIR" and
 * "$LOAD_DIR", so that the example names its data files relative to
 * itself wherever it is installed. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/define_windows.h"
#include "editor.h"
#include "folders/folders.h"
#include "icons/icons.h"
#include "folders/manual_pages.h"
#include "wires/operator_scopes.h"

namespace {

std::string owned(char *text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

/* The name the icon's example goes by: its definition's class name, or
 * the icon name for a kind whose class name is empty. */
std::string class_of(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    RuxIconDef_ *def = r ? r->def : nullptr;
    if (!def || !def->class_name) return "";
    if (*def->class_name) return def->class_name;
    const char *kind = getIconNameByDef(def);
    return kind ? kind : "";
}

/* The reader goes back to where a block began: a compressed example
 * comes through a pipe, so its text is read into memory first. */
FILE *seekable(FILE *stream, std::string &text) {
    if (!stream || std::ftell(stream) >= 0) return stream;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
    VyrCloseFile(stream, "r");
    if (text.empty()) text = "\n";
    return fmemopen(text.data(), text.size(), "r");
}

void close_stream(FILE *stream) {
    if (stream) VyrCloseFile(stream, "r");
}

/* The data that follow the circuit text, or those of the data file of the
 * same name with the extension in lower case. */
void load_example_data(FILE *stream, const std::string &circuit, unitptr loading) {
    const int follows = RuxDataFileFollows(stream, loading);
    if (follows == 1) {
        VyrLoadDataIntoCircuit(stream, loading);
        return;
    }
    const std::string data = circuit.substr(0, circuit.size() - 4) + ".rux";
    if (FILE *fp = OpenFile(data.c_str(), nullptr, "Rgz")) {
        std::string text;
        FILE *read = seekable(fp, text);
        VyrLoadDataIntoCircuit(read, loading);
        close_stream(read);
    }
}

} // namespace

extern "C" {

void VyrLoadExampleFor(unitptr icon, void *folder) {
    const std::string cls = class_of(icon);
    if (cls.empty()) return;
    VyrFolderRow_ *row = static_cast<VyrFolderRow_ *>(folder);
    const char *packages = row ? VyrPackagePathOfFolder(row) : gacVyrHome;
    if (!packages || !*packages) packages = gacVyrHome;
    std::string file = owned(VyrFindFile(cls.c_str(), ".RUX", packages, "man/examples"));
    if (file.empty()) {
        file = owned(VyrFindFile(cls.c_str(), ".RUX.gz", packages, "man/examples"));
        if (file.empty()) return; /* the kind has no example */
        file.resize(file.size() - 3);
    }
    /* a directory of that name opens but reads as nothing */
    struct stat st{};
    const std::string opened = std::filesystem::exists(file) ? file : file + ".gz";
    const bool regular = ::stat(opened.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string text;
    FILE *stream = regular ? seekable(OpenFile(file.c_str(), nullptr, "Rgz"), text) : nullptr;
    if (!stream) {
        const char format[] = " Unable to load example %%n %s[.gz] %%n";
        std::vector<char> alert(sizeof format + file.size());
        std::snprintf(alert.data(), alert.size(), format, file.c_str());
        AlertBox(alert.data());
        return;
    }
    const int n = VyrFindCircuitBuffer(nullptr);
    if (n < 0) {
        if (!VyrConfirmedClearOfCurrentCircuit(1)) {
            close_stream(stream);
            return;
        }
    } else if (n != giCurrentCircuit) {
        VyrSetCurrentCircuit(n);
    }
    const std::string dir = owned(VyrPathFromFile(file.c_str()));
    VyrRedefineExamplePath(dir.empty() ? "." : dir.c_str());
    VyrRedefineLoadPath(dir.empty() ? "." : dir.c_str());

    unitptr loading = VyrLoadCircuitFileIntoBuffer(1, 1, stream);
    if (!loading) {
        close_stream(stream);
        return;
    }
    rux_immediate_join();
    const bool whole = !(guSelectedIcon && guSelectedIcon->host == loading);
    load_example_data(stream, file, loading);
    close_stream(stream);
    VyrSetCircuitName(file.c_str());

    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    VyrReplaceCurrentCircuitWithBuffer(loading, shown, whole);
    VyrUndefineUnit(loading);
    remove_unit(loading);
    EndLoadingMessage();
    shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    rux_ctrl_use_method_warnings(0);
    if (guCircuitRoot) {
        ctrl_unit(W_REDRAW, guCircuitRoot);
        ctrl_unit(W_SETPOS, guCircuitRoot);
        ctrl_unit(W_SETSIZ, guCircuitRoot);
    }
    rux_ctrl_use_method_warnings(1);
    VyrUpdateScopes(0, shown);
    if (gasIconWdw[VYR_WIRE_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_WIRE_ROW]);
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    if (unitptr unit = VyrUnitOfIcon(shown)) ctrl_unit(-38, unit); /* windows find their hosts */
    if (VyrAutoStartEnabled()) {
        VyrSetBusyCursor();
        VyrExecInitMethods0(shown);
        VyrSetNormalCursor();
    }
    if (Display *d = rux_XDisplay()) XFlush(d);
}

} // extern "C"
