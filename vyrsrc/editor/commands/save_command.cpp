/* The Save command: the Save dialog, the circuit file and the chosen data placement (same file, separate data file, or window positions only).
 *
 * Every file is written through the replacing writer of OpenFile: a file
 * is replaced only when all of it was written, so a Save that fails leaves
 * the circuit and data files as they were and says so. */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"

namespace {

using vyr::set_text_of_field;
using vyr::text_of_field;
using vyr::value_cell;

/* Numeric entries of the Save dialog, in format order. */
enum SaveEntry {
    kEntire = 0,
    kDisplayed = 1,
    kGzip = 2,
    kPlacement = 3, /* 0 same file, 1 separate file, 2 positions only */
    kCancel = 4,
    kOk = 5,
    kQuickSave = 6,
};
enum SaveText { kFileName = 1, kQuickName = 2 };

const char kWriteFailed[] = "  Error - unable to create (or write) %%n  file \"%s\" %%n       ";

bool on(unitptr dialog, int v) {
    const float *cell = value_cell(dialog, 0, v);
    return cell && *cell != 0;
}

void set_value(unitptr dialog, int v, float x) {
    if (float *cell = value_cell(dialog, 0, v)) *cell = x;
}

void title_dialog(unitptr dialog) {
    char cwd[1000];
    std::string title = "In local directory:";
    if (::getcwd(cwd, sizeof cwd)) {
        title = std::string("In directory ") + cwd + ":";
        if (title.size() > 98) title.resize(98);
    }
    rux_set_input_wdw_title(title.c_str(), dialog);
}

/* Runs the dialog until Cancel, Ok or Save; the entry pressed. */
int run_dialog(unitptr dialog) {
    for (int k : {kCancel, kOk, kQuickSave}) set_value(dialog, k, 0);
    int pressed = -1;
    while (pressed < 0) {
        exec_unit(dialog);
        for (int k : {kCancel, kOk, kQuickSave})
            if (on(dialog, k)) pressed = k;
        if (dialog->self != dialog) pressed = kCancel; /* removed while open */
    }
    for (int k : {kCancel, kOk, kQuickSave}) set_value(dialog, k, 0);
    ctrl_unit(W_CLOSE, dialog);
    return pressed;
}

void alert_write_failed(const char *file) {
    char *escaped = VyrEscapePercent(file);
    char text[2 * VYR_NAME_MAX + 100];
    std::snprintf(text, sizeof text, kWriteFailed, escaped ? escaped : "");
    std::free(escaped);
    AlertBox(text);
}

/* Closes a written stream; false after an alert when the file was not
 * replaced. */
bool close_written(FILE *stream, const char *mode, const std::string &file) {
    if (VyrCloseFile(stream, mode) == 0) return true;
    alert_write_failed(file.c_str());
    return false;
}

/* The data trailer: data sections and the end-of-file marker. */
void write_data_trailer(FILE *stream, unitptr icon) {
    SaveData(stream, icon);
    std::fprintf(stream, "\n%s\n", VYR_END_OF_FILE);
}

} // namespace

extern "C" {

int VyrWarnAboutDumbDummyUnits(void) {
    const char *text =
        " WARNING:  The selected circuit contains \"dumb\" dummy icons %n [from loading unknown "
        "units from an old-format circuit file]: %n when such dummy icons are saved, later loads "
        "will be unable to %n restore from them the original units [as it is possible for %n "
        "dummy icons loaded from the new circuit file format] %n";
    if (rux_batchmode() || VyrTestMode()) {
        rux_fprintf(stderr, "%s\n", text);
        return 1;
    }
    unitptr box = ChooseBox(text);
    if (!box) return 0;
    const int answer = QueryLoop(box);
    remove_unit(box);
    return answer != 0;
}

int VyrCmdSave(const char *name, unitptr dialog) {
    if (!dialog) return 0;
    VyrSetBusyCursor();
    title_dialog(dialog);
    const char *circuit_name = VyrGetCircuitName();
    set_text_of_field(dialog, kQuickName, *circuit_name ? circuit_name : "circuit");
    int pressed = kOk;
    if (name) {
        /* a caller that names the file needs no dialog */
        set_text_of_field(dialog, kFileName, name);
        ctrl_unit(T_GET_PINS, dialog);
    } else {
        ctrl_unit(T_GET_PINS, dialog);
        ctrl_unit(W_OPEN, dialog);
        pressed = run_dialog(dialog);
    }
    if (pressed == kCancel) {
        VyrSetNormalCursor();
        return 0;
    }
    const bool quick = pressed == kQuickSave;
    const char *entry = text_of_field(dialog, quick ? kQuickName : kFileName);
    std::string mode = quick ? "W" : "w";
    unitptr icon = on(dialog, kDisplayed) ? gasIconWdw[VYR_CIRCUIT_ROW].icon : guRootIcon;
    if (on(dialog, kGzip)) mode += "gz";

    std::string file = entry ? entry : "";
    file = file.substr(0, file.find(' '));
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".gz") == 0) file.resize(file.size() - 3);
    if (file.empty() || file.size() >= VYR_NAME_MAX || !icon) {
        VyrSetNormalCursor();
        return 0;
    }
    char circuit[2 * VYR_NAME_MAX], data[2 * VYR_NAME_MAX];
    mkFileNames(file.c_str(), circuit, data, nullptr);

    if (HasOldFormatDummyUnit(icon) && !VyrWarnAboutDumbDummyUnits()) {
        VyrSetNormalCursor();
        return 0;
    }
    char *found = nullptr;
    FILE *fp = OpenFile(circuit, &found, mode.c_str());
    const std::string circuit_path = found ? found : circuit;
    std::free(found);
    if (!fp) {
        VyrSetNormalCursor();
        return 0;
    }
    if (!VyrLoadPathOkForSave(icon, circuit_path.c_str())) {
        VyrDiscardFile(fp);
        VyrSetNormalCursor();
        return 0;
    }
    VyrSaveCircuit(fp, icon);
    VyrSetCircuitName(circuit);

    bool saved = true;
    const float *placement = value_cell(dialog, 0, kPlacement);
    const int where = placement ? static_cast<int>(*placement) : 0;
    if (where == 1) {
        const char *stamp = VyrNewPairStamp();
        std::fprintf(fp, "\n%s\n%s\n", VYR_END_OF_FILE, stamp);
        FILE *dp = nullptr;
        std::string data_path = data;
        if (std::strcmp(data, circuit) != 0) {
            char *data_found = nullptr;
            dp = OpenFile(data, &data_found, mode.c_str());
            if (data_found) data_path = data_found;
            std::free(data_found);
            if (!dp) {
                /* the data cannot be written: the old circuit file stays too */
                VyrDiscardFile(fp);
                VyrSetNormalCursor();
                return 0;
            }
            write_data_trailer(dp, icon);
            std::fprintf(dp, "%s\n", stamp);
        }
        /* both files are replaced, data first, only when both are complete */
        if (dp) {
            int circuit_failed = 0;
            saved = VyrClosePair(dp, fp, &circuit_failed) == 0;
            if (!saved) alert_write_failed(circuit_failed ? circuit_path.c_str() : data_path.c_str());
        } else {
            saved = close_written(fp, mode.c_str(), circuit_path);
        }
    } else if (where == 2) {
        VyrWritePosInfoSection(fp, icon);
        saved = close_written(fp, mode.c_str(), circuit_path);
    } else {
        write_data_trailer(fp, icon);
        saved = close_written(fp, mode.c_str(), circuit_path);
    }
    VyrSetNormalCursor();
    return saved ? 1 : 0;
}

} // extern "C"
