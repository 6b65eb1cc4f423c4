/* The editor's information, alert and choice boxes over the library's, and the pointer kept around dialogs. */
#include <cstdio>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"

namespace {

/* A box text as plain lines: dialog line breaks become newlines and a
 * doubled "%" one. */
std::string plain_text(const char *text) {
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 'n') {
            out += '\n';
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

extern "C" {

unitptr InfoBox(const char *text) {
    unitptr box = rux_info_box(text);
    if (box && rux_get_warping(4)) rux_warp_to_button("OK|Done", box);
    return box;
}

void VyrShowInfo(const char *text) {
    if (rux_batchmode() || VyrTestMode()) {
        AlertBox(text);
        return;
    }
    if (unitptr box = InfoBox(text)) {
        /* a box of one return button, no Cancel and Ok, is run until it is
         * pressed: the query loop would end it at once, unseen */
        if (vyr::value_count(box) >= 2) QueryLoop(box);
        else exec_unit(box);
        remove_unit(box);
    }
}

int AlertBox(const char *text) {
    if (VyrTestMode()) return 1;
    if (rux_batchmode()) {
        /* A batch run has no one to wait for: the text goes to standard error. */
        std::fprintf(stderr, "%s\n", plain_text(text).c_str());
        return 1;
    }
    return rux_alert_box(text);
}

unitptr ChooseBox(const char *text) { return rux_choice_box(text); }

int VyrAskChoice(const char *text) {
    if (rux_batchmode()) {
        rux_fprintf(stderr, "%s\n", text);
        return 1;
    }
    unitptr box = ChooseBox(text);
    if (!box) return 0;
    const int answer = QueryLoop(box);
    remove_unit(box);
    return answer != 0 ? 1 : 0;
}

void VyrStorePointer(void) {
    if (rux_get_warping(2)) rux_store_pointer();
}

void VyrRestorePointer(void) {
    if (rux_get_warping(2)) rux_restore_pointer();
}

} // extern "C"
