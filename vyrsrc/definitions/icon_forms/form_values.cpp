/* Dialog values for icon forms: the current dialog window, the accessors IVAL, FVAL, TVAL and HASVAR, the code-template recorder behind SRCLINE, and the filling of the library's hooks.
 *
 * Forms read the dialog their own definition describes, so the accessors
 * check no index; the current dialog and the template buffer are set by
 * whoever calls a form, on the main thread. */
#include "icon_forms/form_values.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"

extern "C" {

unitptr guDialogWindow = nullptr;
char **gppcSrcLine = nullptr;
int giDontAddSrcLine = 0;
unitptr guUnitForSrcLine = nullptr;

void VyrSetDialogWindow(unitptr unit) { guDialogWindow = unit; }

int IVAL(int i) {
    const float *cell = vyr::value_cell(guDialogWindow, 0, i);
    return cell ? static_cast<int>(*cell) : 0; /* truncation toward zero */
}

float FVAL(int i) {
    const float *cell = vyr::value_cell(guDialogWindow, 0, i);
    return cell ? *cell : 0.0f;
}

char *TVAL(int i) { return pcTVAL ? pcTVAL(guDialogWindow, i) : nullptr; }

int HASVAR(int i) {
    const char *text = vyr::text_of_field(guDialogWindow, i + 1);
    return text && std::strpbrk(text, "$@") ? 1 : 0;
}

char *SRCLINE_internal(const char *format, ...) {
    static char line[VYR_SRCLINE_MAX];
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    /* A line that does not fit is warned about and recorded whole. */
    std::vector<char> longer;
    const char *text = line;
    if (n >= VYR_SRCLINE_MAX) {
        std::fprintf(stderr,
                     "vyr1 %d WARNING: SRCLINE() command contained too long string:\n"
                     "        wrote %d bytes into buf of size %d bytes!\n",
                     3498, n, VYR_SRCLINE_MAX);
        longer.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(longer.data(), longer.size(), format, again);
        text = longer.data();
    }
    va_end(again);
    if (!gppcSrcLine) return nullptr;
    if (giDontAddSrcLine || n <= 0) return *gppcSrcLine;
    const size_t have = *gppcSrcLine ? std::strlen(*gppcSrcLine) : 0;
    char *grown = static_cast<char *>(std::realloc(*gppcSrcLine, have + static_cast<size_t>(n) + 2));
    if (!grown) return *gppcSrcLine;
    std::memcpy(grown + have, text, static_cast<size_t>(n) + 1);
    *gppcSrcLine = grown;
    return grown;
}

void VyrInitFunctions(void) {
    vyr_window_placement = window_placement;
    VyrOpenFile = OpenFile;
    VyrSetTVALPointer();
    SRCLINE = SRCLINE_internal;
    rux_set_vyr_varfinder(VyrFindVariable);
}

} // extern "C"
