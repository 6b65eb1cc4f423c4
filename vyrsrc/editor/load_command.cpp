/* The Load command: load specifications, reading a circuit text into a circuit buffer, the trailers that follow it, and putting the loaded circuit in place.
 *
 * The circuit text is read into a fresh icon over the current buffer's
 * circuit root, so the units are made where they will stay and only the
 * icons move into the displayed circuit afterwards. What follows the
 * circuit text (data, window positions or nothing) is read in the same
 * pass over the stream. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annotation_commands.h"
#include "circuit_files.h"
#include "dialog_fields.h"
#include "folders.h"
#include "install_icon.h"
#include "main_loop.h"
#include "reader_state.h"
#include "wires.h"

extern "C" {
char *gpcInfoHTMLFile = nullptr;
char *gpcInfoTextFile = nullptr;
}

namespace {

using vyr::set_text_of_field;
using vyr::text_of_field;
using vyr::value_cell;

unitptr g_loading_box = nullptr; /* the "Loading..." info window        */
int g_read_result = 0;           /* what the last circuit read returned */

const char kLoadingText[] = "%n%n%n%n       Loading and building circuits...       %n%n%n%n%n";

bool starts_with(const std::string &line, const char *prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

unitptr displayed_icon() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }

int dialog_value(unitptr dialog, int v) {
    const float *cell = value_cell(dialog, 0, v);
    return cell ? static_cast<int>(*cell) : 0;
}

/* Runs the _init methods below icon when the buffer starts its circuits. */
void exec_init_methods(unitptr icon) {
    if (!icon || !VyrAutoStartEnabled()) return;
    VyrSetBusyCursor();
    VyrExecInitMethods0(icon);
    VyrSetNormalCursor();
}

/* The icon the reader made for a single unit block: the selected icon,
 * when it is a member of the loading icon. */
unitptr single_unit_of(unitptr loading) {
    return guSelectedIcon && guSelectedIcon->host == loading ? guSelectedIcon : nullptr;
}

/* The circuit reader goes back to where a block began: a compressed file
 * comes through a pipe, so its text is read into memory first. The stream
 * returned reads that text; the pipe is closed. */
FILE *seekable(FILE *stream, std::string &text) {
    if (!stream || stream == stdin || std::ftell(stream) >= 0) return stream;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
    VyrCloseFile(stream, "r");
    if (text.empty()) text = "\n"; /* an empty memory stream cannot be opened */
    return fmemopen(text.data(), text.size(), "r");
}

/* Whether a line of the circuit text from here on is its end marker; the
 * stream is left where it was. A stream that cannot go back counts as
 * whole. */
bool reaches_end_marker(FILE *stream) {
    const long at = std::ftell(stream);
    if (at < 0) return true;
    bool found = false;
    std::string line;
    while (!found && vyr::read_line(stream, line)) found = starts_with(line, VYR_END_OF_CIRCUIT);
    std::clearerr(stream);
    std::fseek(stream, at, SEEK_SET);
    return found;
}

void close_stream(FILE *stream) {
    if (stream && stream != stdin) VyrCloseFile(stream, "r");
}

void clear_free_flags() {
    for (VyrCircuitBuffer_ &b : gasCircuit) b.free_flag = 0;
}

/* The ten generic values go into the displayed circuit's own dialog. */
void apply_generic_values(char **args, unitptr displayed) {
    VyrIcon_ *r = VyrIconRecord(displayed);
    if (!args || !args[0] || !r || !r->use_window) return;
    int stored = 0;
    for (int k = 1; k <= 10 && args[k]; ++k)
        if (args[k][0]) stored += MkUserWdwEntry(r->use_window, k - 1, args[k]);
    if (!stored) return;
    rux_set_widgets(r->use_window);
    unitptr rebuilt = VyrModifyIcon(displayed);
    if (rebuilt && rebuilt != displayed) gasIconWdw[VYR_CIRCUIT_ROW].icon = rebuilt;
}

/* The info files of the loaded circuit for the Info command. */
void set_info_files(const char *info) {
    std::free(gpcInfoHTMLFile);
    std::free(gpcInfoTextFile);
    gpcInfoHTMLFile = gpcInfoTextFile = nullptr;
    if (!info || !*info) return;
    std::string html = std::string(info) + ".html";
    if (html[0] != '/') {
        char cwd[1001];
        if (::getcwd(cwd, sizeof cwd)) html = std::string(cwd) + "/" + html;
        if (html.size() > 1000) html.resize(1000);
    }
    if (FILE *fp = std::fopen(html.c_str(), "r")) {
        std::fclose(fp);
        gpcInfoHTMLFile = rux_strdup(html.c_str());
    }
    gpcInfoTextFile = rux_strdup(info);
}

/* Reads the data of a loaded circuit from its own file or the data file;
 * false when a unit's data failed to load. */
bool load_data(FILE *stream, const char *circuit, const char *data, unitptr loading) {
    const int follows = RuxDataFileFollows(stream, loading);
    if (follows == 1) {
        if (giIgnoreData) return true;
        if (VyrTestMode()) TestMessage(2);
        return VyrLoadDataIntoCircuit(stream, loading) != 0;
    }
    if (giIgnoreData || !data || std::strcmp(data, circuit) == 0) return true;
    const char *mode = giEmbedMode || follows == -1 ? "Rgz" : "rgz";
    FILE *fp = OpenFile(data, nullptr, mode);
    if (!fp) return true;
    if (VyrTestMode()) TestMessage(2);
    const bool ok = VyrLoadDataIntoCircuit(fp, loading) != 0;
    VyrCloseFile(fp, mode);
    return ok;
}

/* Recovery files written as a pair carry one stamp after their end
 * markers; a circuit and data file of different writes are not loaded
 * together. Files without stamps (written before stamps) still load. */
bool recovery_pair_matches(const std::string &circuit, const std::string &directory, const char *data) {
    const std::string data_path =
        std::strchr(data, '/') || directory.empty() ? data : directory + "/" + data;
    char a[128] = "", b[128] = "";
    VyrPairStampOf(circuit.c_str(), a, sizeof a);
    if (!VyrPairStampOf(data_path.c_str(), b, sizeof b) || std::strcmp(a, b) == 0) return true;
    rux_error("vyr: recovery files \"%s\" and \"%s\" were not written together: not loaded\n",
              circuit.c_str(), data_path.c_str());
    return false;
}

/* The recovery question after a load of the recovery files. */
void offer_recovery_removal(const std::string &circuit, const std::string &data) {
    const char *text = "%n Recovery complete.  %n%n Remove recovery files VYRRECOVER.xxx? %n";
    bool remove = false;
    if (rux_batchmode() || VyrTestMode()) {
        rux_fprintf(stderr, "%s\n", text);
    } else if (unitptr box = ChooseBox(text)) {
        remove = QueryLoop(box) != 0;
        remove_unit(box);
    }
    if (!remove) return;
    if (!circuit.empty()) ::unlink(circuit.c_str());
    if (!data.empty() && data != circuit) ::unlink(data.c_str());
}

} // namespace

namespace vyr {
/* The REMAKE command of notes stores its values the same way. */
void apply_generic_values(char **args, unitptr displayed) { ::apply_generic_values(args, displayed); }
} // namespace vyr

extern "C" {

int rux_file_type(FILE *stream) {
    if (!stream) return -1;
    for (;;) {
        const int c = skip_white_space(stream);
        if (c == EOF) return -1;
        if (c != '#') break;
        std::string line;
        vyr::read_line(stream, line);
    }
    switch (vyr::peek(stream)) {
        case '<':
        case '{':
            return 1;
        case '/':
            return 2;
        case '!':
        case '-':
        case '=':
            return 3;
        case '@':
            return 4;
        case EOF:
            return -1;
        default:
            return 0;
    }
}

int VyrParseFileSpec(const char *spec, char items[][VYR_SPEC_ITEM_LEN]) {
    const std::string s = spec ? spec : "";
    /* "-" alone is standard input, not an empty name and a withdrawal */
    if (s == "-") {
        std::strcpy(items[0], "-");
        return 1;
    }
    const bool signed_spec = !s.empty() && (s[0] == '+' || s[0] == '-');
    int n = 0;
    std::string piece;
    auto finish = [&] {
        if (n < VYR_SPEC_ITEMS) {
            std::snprintf(items[n], VYR_SPEC_ITEM_LEN, "%.*s", VYR_SPEC_ITEM_LEN - 1, piece.c_str());
            ++n;
        }
        piece.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        bool separates = false;
        if (i == 0) {
            separates = signed_spec;
        } else if (c == '+') {
            separates = true;
        } else if (c == '-' && signed_spec && n > 0 && piece.size() > 1) {
            /* a folder name is looked up without its sign */
            separates = VyrFindFolderByName(piece.c_str() + 1) != nullptr;
        }
        if (separates) finish();
        piece += c;
    }
    finish();
    return n;
}

void StartLoadingMessage(void) {
    if (g_loading_box || rux_batchmode() || giEmbedMode) return;
    g_loading_box = InfoBox(kLoadingText);
    VyrSetBusyCursor();
}

void EndLoadingMessage(void) {
    if (!g_loading_box) return;
    remove_unit(g_loading_box);
    g_loading_box = nullptr;
    VyrSetNormalCursor();
}

unitptr VyrLoadCircuitFileIntoBuffer(int ask, int autostart, FILE *stream) {
    if (!stream) return nullptr;
    unitptr wire = guSelectedWire; /* the wire window rests while reading */
    guSelectedWire = nullptr;
    set_rux_inputfilter(vyr_input_filter);
    unitptr shown = displayed_icon();
    if ((stream == stdin || rux_file_type(stream) == 1) && shown && shown->first) {
        const int n = VyrFindCircuitBuffer(nullptr);
        if (n < 0) {
            if (!VyrConfirmedClearOfCurrentCircuit(ask)) {
                guSelectedWire = wire;
                return nullptr;
            }
        } else if (n != giCurrentCircuit) {
            VyrSetCurrentCircuit(n);
        }
    }
    autostart ? VyrEnableAutoStart() : VyrDisableAutoStart();
    unitptr loading =
        icon_unit(0, 0, nullptr, nullptr, nullptr, guCircuitRoot, guIconRoot ? guIconRoot : ROOT);
    if (!loading) {
        guSelectedWire = wire;
        return nullptr;
    }
    StartLoadingMessage();
    VyrSetDesignatedHostIcon(loading);
    VyrGlobalVarIcon(loading);
    guSelectedIcon = nullptr;
    g_read_result = load_icon_unit(stream, loading);
    VyrSetDesignatedHostIcon(guRootIcon);
    VyrGlobalVarIcon(guRootIcon);
    if (!guSelectedWire) guSelectedWire = wire;
    return loading;
}

int VyrLastCircuitReadResult(void) { return g_read_result; }

int RuxDataFileFollows(FILE *stream, unitptr icon) {
    std::string line;
    while (stream && vyr::read_line(stream, line)) {
        if (starts_with(line, VYR_BGN_OF_DATA)) return 1;
        if (!starts_with(line, VYR_BGN_OF_POSINFO)) continue;
        unitptr unit = VyrUnitOfIcon(icon);
        rux_set_posinfo_file(stream);
        if (unit) {
            ctrl_unit(-54, unit);
            ctrl_unit(W_SETPOS, unit);
        }
        rux_set_posinfo_file(nullptr);
        while (vyr::read_line(stream, line))
            if (starts_with(line, VYR_END_OF_POSINFO)) break;
        return -1;
    }
    return 0;
}

int VyrCmdLoad(char **args, int mode) {
    unitptr shown = displayed_icon();
    if (VyrIconExportsMethods(shown)) {
        AlertBox(" No Load command from within this container! %n        [is fixed set of methods] %n               ");
        return 0;
    }
    const int window = rux_winget();
    char *spec = args ? args[0] : nullptr;
    const bool given = spec && *spec;
    unitptr dialog = guQueryLoadFile;
    if (!given && (!dialog || VyrQueryFile(dialog) == 0)) return 0;
    if (dialog) {
        giIgnoreData = dialog_value(dialog, 0);
        giTraceLoading = dialog_value(dialog, 1);
        giLoadWhichVersion = dialog_value(dialog, 2);
    }

    static char items[VYR_SPEC_ITEMS][VYR_SPEC_ITEM_LEN];
    const char *text = given ? spec : (dialog ? text_of_field(dialog, 3) : nullptr);
    const int n = VyrParseFileSpec(text ? text : "", items);
    if (given && dialog) {
        for (int k = 0; k < n; ++k)
            if (items[k][0]) {
                set_text_of_field(dialog, 3, items[k]);
                ctrl_unit(T_GET_PINS, dialog);
                break;
            }
    }
    if (given) spec[0] = '\0';

    int added = 0;
    for (int k = 1; k < n; ++k)
        if (VyrAppendOrWithdrawFolder(items[k]) > 0) ++added;
    if (added) guMenue = VyrUpdateMenue(guMenue, added);

    std::string name = n > 0 ? items[0] : "";
    if (name.empty()) return 0;
    if (name[0] == '@') {
        FollowScript(name.c_str() + 1);
        name.erase(0, 1);
        if (name.empty()) return 0;
    }
    const bool from_stdin = name == "-";
    char circuit[2 * VYR_NAME_MAX] = "", data[2 * VYR_NAME_MAX] = "", info[2 * VYR_NAME_MAX] = "";
    FILE *stream = nullptr;
    std::string found_path, directory, unpacked;
    if (from_stdin) {
        std::strcpy(circuit, "stdin");
        stream = stdin;
    } else {
        name = name.substr(0, name.find(' '));
        std::string suffix;
        for (const char *z : {".gz", ".Z"}) {
            const size_t k = std::strlen(z);
            if (name.size() > k && name.compare(name.size() - k, k, z) == 0) {
                suffix = z;
                name.resize(name.size() - k);
                break;
            }
        }
        mkFileNames(name.c_str(), circuit, data, info);
        std::strcat(circuit, suffix.c_str());
        std::strcat(data, suffix.c_str());
        if (VyrTestMode()) TestMessage(1);
        char *found = nullptr;
        stream = seekable(OpenFile(circuit, &found, "rgz"), unpacked);
        if (!stream) {
            std::free(found);
            return -1;
        }
        found_path = found ? found : circuit;
        std::free(found);
        char *dir = VyrPathFromFile(found_path.c_str());
        directory = dir ? dir : ".";
        std::free(dir);
        if ((mode & 16) && !recovery_pair_matches(found_path, directory, data)) {
            close_stream(stream);
            return -1;
        }
    }

    const int ask = mode & 2 ? 0 : 1;
    if (((mode & 4) && !VyrMarkCircuitBufferAsFree(1, giCurrentCircuit + 1, ask)) ||
        ((mode & 8) && !VyrMarkCircuitBufferAsFree(1, giCurrentCircuit, ask))) {
        close_stream(stream);
        clear_free_flags();
        return 0;
    }
    const bool whole_text = from_stdin || reaches_end_marker(stream);
    VyrSetFolderSourceFile(from_stdin ? "stdin" : found_path.c_str());
    unitptr loading = VyrLoadCircuitFileIntoBuffer(ask, 1, stream);
    VyrSetFolderSourceFile(nullptr);
    if (!loading) {
        close_stream(stream);
        clear_free_flags();
        return 0;
    }
    bool read_ok = g_read_result >= 0;
    if (read_ok && !whole_text) {
        /* a cut file: an editor keeps what was read, a run without a user
         * must not run a part of the circuit */
        const char *text = "load: circuit file \"%s\" is incomplete: it ends before its end marker \"%s\"\n";
        const char *file = found_path.c_str();
        if (rux_batchmode() || VyrTestMode()) {
            rux_error(text, file, VYR_END_OF_CIRCUIT);
            read_ok = false;
        } else {
            rux_warning(text, file, VYR_END_OF_CIRCUIT);
        }
    }
    rux_immediate_join();
    clear_free_flags();

    unitptr single = single_unit_of(loading);
    const bool whole = single == nullptr;
    /* data that did not load leave the circuit as a fresh one: an editor
     * keeps it, a run without a user does not run it */
    if (!load_data(stream, circuit, from_stdin ? nullptr : data, loading) &&
        (rux_batchmode() || VyrTestMode()))
        read_ok = false;
    close_stream(stream);

    if (whole)
        VyrRedefineLoadPath(from_stdin ? nullptr : directory.c_str());
    else
        VyrUpdateLoadPathFor(single, directory.empty() ? "." : directory.c_str());
    VyrSetCircuitName(circuit);

    shown = displayed_icon();
    const bool replace = (mode & (1 | 4 | 8)) != 0;
    if (replace) {
        VyrUndefineUnit(shown);
        VyrClearIconBox(shown, 1);
    }
    VyrReplaceCurrentCircuitWithBuffer(loading, shown, whole);
    VyrUndefineUnit(loading);
    remove_unit(loading);
    if (replace && whole) apply_generic_values(args, shown);
    shown = displayed_icon();

    set_info_files(info);
    EndLoadingMessage();
    rux_ctrl_use_method_warnings(0);
    if (guCircuitRoot) ctrl_unit(W_REDRAW, guCircuitRoot);
    guSelectedWire = nullptr;
    if (gasIconWdw[VYR_WIRE_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_WIRE_ROW]);
    if (unitptr unit = VyrUnitOfIcon(shown)) rux_infer_thread_safety_for(unit);
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    rux_ctrl_use_method_warnings(1);

    unitptr started = whole ? shown : single;
    if (unitptr unit = VyrUnitOfIcon(started)) ctrl_unit(-38, unit);
    exec_init_methods(started);

    if (mode & 16) offer_recovery_removal(found_path, from_stdin ? "" : data);
    if (Display *d = rux_XDisplay()) XFlush(d);
    if (window > 0 && rux_XWindow_of(window)) rux_winset(window); /* it may have gone with the old circuit */
    return read_ok ? 1 : -1;
}

const char *IconTitleFromOrig(unitptr unit, unitptr icon) {
    static char title[100];
    unitptr found = getIconFromOrig(unit, icon);
    VyrIcon_ *r = VyrIconRecord(found);
    if (!r) {
        std::snprintf(title, sizeof title, "(native RUX unit)");
        return title;
    }
    std::string label;
    for (const char *p = r->label ? r->label : ""; *p; ++p)
        if (*p != '|') label += *p;
    std::snprintf(title, sizeof title, "%s-%d", label.c_str(), std::abs(r->serial));
    return title;
}

void VyrPrintPathInfo(FILE *stream) {
    rux_fprintf(stream, "locating circuit and data files via\n");
    if (const char *path = std::getenv("RUXPATH"))
        rux_fprintf(stream, "   $RUXPATH             = %s\n", path);
    else
        rux_fprintf(stream, "warning: no $RUXPATH defined\n");
    rux_fprintf(stream, "locating folders and #import libraries via\n");
    if (const char *own = std::getenv("RUX_LD_LIBRARY_PATH"))
        rux_fprintf(stream, "   $RUX_LD_LIBRARY_PATH = %s\n", own);
    else if (const char *ld = std::getenv("LD_LIBRARY_PATH"))
        rux_fprintf(stream, "   $LD_LIBRARY_PATH     = %s\n", ld);
    else
        rux_fprintf(stream, "Warning: both $RUX_LD_LIBRARY_PATH and $LD_LIBRARY_PATH undefined!\n");
}

} // extern "C"
