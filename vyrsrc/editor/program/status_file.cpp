/* The status file ".vyr_exitstatus": the saved values of the preferences and of the load, save, code and print dialogs. */
#include <cstdio>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"

using namespace vyr;

extern "C" {

int SaveStatus(const char *path, unitptr prefs, unitptr load, unitptr save, unitptr code,
               unitptr print) {
    // Values go out through the replacing writer and count as saved only when VyrCloseFile returns
    // 0.
    FILE *fp = VyrOpenReplacing(path);
    if (!fp) return -1;
    for (unitptr u : {prefs, load, save, code, print})
        if (u) save_unit(fp, u);
    return VyrCloseFile(fp, "W") == 0 ? 0 : -1;
}

int VyrReadStatus(const char *path, unitptr prefs, unitptr load, unitptr save, unitptr code,
                  unitptr print) {
    FILE *fp = std::fopen(path, "r");
    // A file that cannot be opened gives 0 and not -1, so a first start goes on with the dialogs'
    // built-in values; vyr_main exits only on a negative result.
    if (!fp) return 0;
    // Cleared so that the checks below see only what this read reports. The dialogs are read in
    // the order SaveStatus writes them, and the first error or warning ends the loop, since the
    // file position no longer matches the next dialog.
    ERRORS_FOUND = 0;
    WARNINGS_FOUND = 0;
    for (unitptr u : {prefs, load, save, code, print}) {
        if (!u) continue;
        load_unit(fp, u);
        if (ERRORS_FOUND > 0 || WARNINGS_FOUND > 0) break;
    }
    std::fclose(fp);
    if (ERRORS_FOUND > 0 || WARNINGS_FOUND > 0) {
        std::fprintf(stderr,
                     "%c************** Version mismatch! ****************\n"
                     " remove old .vyr_exitstatus file and start again!\n"
                     "**************************************************\n",
                     '\a');
        return -1;
    }
    VyrReadPrefs();
    giPrefSaveLoadableIconsWithData = 0;
    if (float *hide = value_cell(guMenue, 0, 2)) {
        *hide = static_cast<float>(giDoHide);
        rux_set_widgets(guMenue);
    }
    return 1;
}

} // extern "C"
