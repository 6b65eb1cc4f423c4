/* The preferences dialog as the store of the preference values: reading them into the editor's globals and writing back what a circuit sets. */
#include <cstdio>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "program/main_loop.h"

using namespace vyr;

namespace {

/* Pins of the preferences dialog's value field. */
enum PrefPin {
    kStepsOfBuffer0 = 0, /* 0 to 4: Run # Steps of buffers 0 to 4      */
    kAdaptOfBuffer0 = 5, /* 5 to 9: Do adapt? of buffers 0 to 4        */
    kHideOnRun = 10,     /* hide windows while running                 */
    kTrace = 11,         /* trace output during runs                   */
    kConfirm = 13,       /* confirm major deletes                      */
    kUserInterrupt = 14, /* install the user-break poll                */
    kPinInfoMode = 15,   /* nothing, info or data on connectors        */
    kGridSnap = 16,      /* grid snap                                  */
};

float pref(int k) {
    const float *cell = value_cell(guPrefs, 0, k);
    return cell ? *cell : 0.0f;
}

void set_pref(int k, float value) {
    if (float *cell = value_cell(guPrefs, 0, k)) *cell = value;
}

} // namespace

extern "C" {

int giPrefSteps = 0, giPrefAdapt = 0, giPrefHide = 0, giPrefTrace = 0, giPrefConfirm = 0,
    giPrefSnap = 5;
int giPrefSaveLoadableIconsWithData = 1;

void VyrReadPrefs(void) {
    if (!guPrefs) return;
    const int buffer = giCurrentCircuit;
    giPrefSteps = static_cast<int>(pref(kStepsOfBuffer0 + buffer));
    giPrefAdapt = pref(kAdaptOfBuffer0 + buffer) > 0;
    giPrefHide = pref(kHideOnRun) > 0;
    giPrefTrace = pref(kTrace) > 0;
    giPrefConfirm = pref(kConfirm) > 0;
    rux_usrbreak = pref(kUserInterrupt) > 0 ? VyrCheckUsrBreak : nullptr;
    VyrSetPinInfoMode(static_cast<int>(pref(kPinInfoMode)));
    giPrefSnap = static_cast<int>(pref(kGridSnap));
    giPrefSaveLoadableIconsWithData = 0;
}

int VyrSetNewPrefs(void) {
    if (!guPrefs) return 0;
    const int buffer = giCurrentCircuit;
    set_pref(kStepsOfBuffer0 + buffer, static_cast<float>(giPrefSteps));
    /* The steps field is the buffer's text entry too: text entries of the
     * five step fields are output fields 1 to 5. */
    char text[32];
    std::snprintf(text, sizeof text, "%d", giPrefSteps);
    set_text_of_field(guPrefs, 1 + buffer, text);
    ctrl_unit(T_GET_PINS, guPrefs);
    set_pref(kAdaptOfBuffer0 + buffer, static_cast<float>(giPrefAdapt));
    rux_set_widgets(guPrefs);
    return 0;
}

void VyrUpdatePinInfoModeInPrefs(int mode) {
    set_pref(kPinInfoMode, static_cast<float>(mode));
    if (guPrefs) rux_set_widgets(guPrefs);
}

} // extern "C"
