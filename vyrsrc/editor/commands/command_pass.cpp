/* The command pass: every pressed entry of the command menu carried out in the menu's fixed order, Move over two presses and Copy among them.
 *
 * A pass reads only pins greater than 0; whether a button goes back to 0
 * after the menu was read is the dialog toolkit's. Move keeps its source
 * between its two presses (the pending Move), so that a Move begun in one
 * buffer can end in another. */
#include <unistd.h>

#include <cstring>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "folders/manual_pages.h"

namespace {

/* A Move between its two presses. */
struct PendingMove {
    unitptr box = nullptr;      /* the info box shown meanwhile          */
    unitptr source = nullptr;   /* the circuit icon the icons come from  */
    int buffer = -1;            /* the buffer of the source              */
    unitptr old_root = nullptr; /* the root icon of that buffer          */
    bool autostart = false;     /* auto-start was on at the first press  */
};
PendingMove g_move;

/* The Control dialog's buttons: pins and the ctrl modes they select. */
struct ControlButton {
    int pin;
    int mode;
};
constexpr ControlButton kControlButtons[] = {
    {0, -7},    {1, -21},   {2, -3},   {3, -1},   {4, -2},   {5, -4},  /* INIT .. I_USER       */
    {6, -5},    {7, -6},                                                /* I_OPEN, I_CLOSE      */
    {8, -8},    {9, -9},    {10, -15}, {11, -14}, {12, -16}, {13, -17}, /* window controls      */
    {14, -11},  {15, -12},  {16, -10},                                  /* rescaling            */
    {17, -13},  {18, -100}, {19, -101}, {20, -98}, {21, -99},           /* special modes        */
};
constexpr int kControlNumber = 22, kControlSend = 23;
constexpr int kTargetSelected = 24, kTargetCircuit = 25, kTargetAll = 26, kControlOk = 27;

float *value_pin(unitptr dialog, int k) { return vyr::value_cell(dialog, 0, k); }
bool on(unitptr dialog, int k) {
    const float *p = value_pin(dialog, k);
    return p && *p > 0;
}
bool pressed(int k) { return on(guMenue, k); }

unitptr shown_icon() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }
VyrIconWdw_ &circuit_row() { return gasIconWdw[VYR_CIRCUIT_ROW]; }
void redraw_circuit() { VyrRedrawIconWdw(&circuit_row()); }

void remove_move_box() {
    if (g_move.box) remove_unit(g_move.box);
    g_move.box = nullptr;
}

/* Waits for the user's click in the circuit window; its position. */
void wait_for_position(int *x, int *y) {
    int px = -1, py = -1, last[3] = {-1, -1, -1};
    for (;;) {
        int buttons[3] = {0, 0, 0};
        VyrIconWdw_ *row = getIconWdw(x, y, buttons);
        const bool changed = *x != px || *y != py || std::memcmp(buttons, last, sizeof last) != 0;
        if (row == &circuit_row() && changed && buttons[0]) return;
        px = *x;
        py = *y;
        std::memcpy(last, buttons, sizeof last);
        ::usleep(10000);
    }
}

void info() {
    bool shown = false;
    if (gpcInfoHTMLFile && VyrUseNetscapeViewer()) {
        VyrDisplayHTMLManPage(gpcInfoHTMLFile);
        shown = true;
    }
    if (!shown && gpcInfoTextFile) shown = VyrDisplayNroffManPage(gpcInfoTextFile, "Info:") != 0;
    if (!shown) AlertBox("   No info available %n    ");
}

void preferences() {
    ctrl_unit(W_OPEN, guPrefs);
    VyrWarpPointerToButton(guPrefs);
    exec_unit(guPrefs);
    VyrReadPrefs();
    giPrefSaveLoadableIconsWithData = 0;
    ctrl_unit(W_CLOSE, guPrefs);
    if (circuit_row().visible) redraw_circuit();
}

std::vector<float> values_of(unitptr dialog) {
    std::vector<float> v;
    for (int k = 0; k <= kControlOk; ++k) {
        const float *p = value_pin(dialog, k);
        v.push_back(p ? *p : 0.0f);
    }
    return v;
}

/* Whether pin k went down between two readings of the dialog. */
bool went_down(const std::vector<float> &last, const std::vector<float> &now, int k) {
    return now[static_cast<size_t>(k)] > 0 && last[static_cast<size_t>(k)] <= 0;
}

/* The Control command. The dialog returns on any of its events, and a
 * button stays down while it is held: a button counts when it went down
 * since the dialog returned last. A chosen mode is sent once after its
 * press, and again to changed targets; the last button in pin order wins. */
void control(unitptr dialog) {
    if (!dialog) return;
    for (const ControlButton &b : kControlButtons) *value_pin(dialog, b.pin) = 0;
    for (int k : {kControlSend, kControlOk}) *value_pin(dialog, k) = 0;
    rux_set_widgets(dialog);
    ctrl_unit(W_OPEN, dialog);
    VyrWarpPointerToButton(dialog);
    std::vector<float> last = values_of(dialog);
    int mode = 0;
    bool send = false;
    for (;;) {
        if (mode != 0 && send) {
            if (on(dialog, kTargetSelected) && guSelectedIcon)
                ctrl_unit(mode, VyrUnitOfIcon(guSelectedIcon));
            if (on(dialog, kTargetCircuit)) ctrl_unit(mode, VyrUnitOfIcon(shown_icon()));
            if (on(dialog, kTargetAll)) ctrl_unit(mode, VyrUnitOfIcon(guRootIcon));
        }
        exec_unit(dialog);
        if (dialog->self != dialog) return;
        const std::vector<float> now = values_of(dialog);
        send = false;
        for (const ControlButton &b : kControlButtons)
            if (went_down(last, now, b.pin)) {
                mode = b.mode;
                send = true;
            }
        if (went_down(last, now, kControlSend)) {
            mode = static_cast<int>(now[kControlNumber]);
            send = true;
        }
        for (int k : {kTargetSelected, kTargetCircuit, kTargetAll})
            if (now[k] != last[k]) send = true;
        const bool ok = went_down(last, now, kControlOk);
        last = now;
        if (ok) break;
    }
    ctrl_unit(W_CLOSE, dialog);
    redraw_circuit();
}

/* Name, Define and Add note: false when the turn ends here. */
bool name() {
    unitptr shown = shown_icon();
    if (VyrIconExportsMethods(shown)) return false;
    if (VyrCircuitIsNotModifyable()) {
        AlertBox(" Cannot change name(s) inside %n unmodifyable by-reference instance! %n          ");
        return false;
    }
    VyrSetNormalCursor();
    if (VyrNumSelectedIcons(shown) == 1) {
        VyrNameSelectedIcon();
    } else {
        unitptr box = InfoBox(" Select to-be-named icon in %n  circuit window! ");
        int x = 0, y = 0;
        wait_for_position(&x, &y);
        if (box) remove_unit(box);
        VyrNameIconAtPos(x, y);
    }
    redraw_circuit();
    return true;
}

bool define() {
    unitptr shown = shown_icon();
    if (VyrIconExportsMethods(shown)) return false;
    const VyrIconWdw_ &row = circuit_row();
    if (row.window >= 0) {
        rux_winset(row.window);
        rux_warp_pointer(row.x, static_cast<int>(-0.7 * row.height));
    }
    VyrDefineUnit(shown);
    redraw_circuit();
    return true;
}

bool add_note() {
    unitptr shown = shown_icon();
    if (pressed(VYR_CMD_HIDE) || VyrIconExportsMethods(shown)) return false;
    if (VyrCircuitIsNotModifyable()) {
        AlertBox(" Unable to add any annotations to circuit! %n [is part of circuit that is by-reference] %n            ");
        return false;
    }
    unitptr box = InfoBox(" Select location in %n  circuit window! ");
    int x = 0, y = 0;
    wait_for_position(&x, &y);
    if (box) remove_unit(box);
    VyrAddAnnotation(x, y, shown);
    if (gpsCurrentIconWdw) VyrRedrawIconWdw(gpsCurrentIconWdw);
    return true;
}

/* The second press of Move: the selected icons of the pending source go
 * into the displayed circuit. False when the turn ends here. */
bool finish_move() {
    VyrIconWdw_ *handled = gpsCurrentIconWdw;
    const int window = rux_winget();
    gpsCurrentIconWdw = &circuit_row();
    if (g_move.autostart) VyrEnableAutoStart();
    unitptr destination = shown_icon();
    if (!VyrCircuitIsModifyable(destination)) {
        AlertBox(" Failure to move selected icons: %n   destination is inside an icon %n   that is by-reference and can  %n   thus not be changed! %n      ");
        return false;
    }
    if (circuit_row().window >= 0) rux_winset(circuit_row().window);
    VyrSetBusyCursor();
    VyrDisableArrayIndexSubstitution();
    const VyrCircuitBuffer_ &source_buffer = gasCircuit[g_move.buffer];
    int moved;
    if (g_move.buffer == giCurrentCircuit) {
        moved = VyrMoveIcons(g_move.source, destination, "@");
    } else {
        VyrIcon_ *new_root = VyrIconRecord(guRootIcon);
        if (!new_root || !new_root->use_window) {
            VyrCopyUserWdws(g_move.old_root, guRootIcon);
            moved = VyrMoveIcons(g_move.source, destination, "@");
        } else {
            VyrGlobalVarIcon(g_move.old_root);
            moved = VyrMoveIcons(g_move.source, destination, "$@");
            VyrGlobalVarIcon(guRootIcon);
        }
        if (moved > 0) {
            VyrReplaceToken(destination, "$EXAMPLE_DIR", source_buffer.example_dir, 0);
            VyrReplaceToken(destination, "$LOAD_DIR", source_buffer.load_dir, 0);
        }
    }
    VyrEnableArrayIndexSubstitution();
    if (moved <= 0) {
        AlertBox(" Failure to move selected icons: %n illegal destination specified! %n      ");
    } else {
        if (getNumIconsInQueue(g_move.source) == 0) {
            rux_define_filename_substitution("$LOAD_DIR", ".");
            VyrCircuitBuffer_ &b = gasCircuit[g_move.buffer];
            std::free(b.load_dir);
            b.load_dir = rux_strdup(".");
        }
        for (unitptr u = g_move.source; u && u != g_move.old_root; u = u->host) VyrIconUsesVariables(u);
        VyrMapWindowsOf(destination);
    }
    VyrForgetPendingMove();
    if (moved > 0) redraw_circuit();
    gpsCurrentIconWdw = handled;
    if (window >= 0) rux_winset(window);
    return true;
}

bool move() {
    unitptr shown = shown_icon();
    if (VyrIconExportsMethods(shown)) {
        VyrForgetPendingMove();
        AlertBox(" No Move into or out from this container! %n       [is fixed set of methods] %n            ");
        return false;
    }
    if (VyrCircuitIsNotModifyable()) {
        AlertBox(" No Move into or out from this container! %n [is part of circuit that is by-reference] %n            ");
        return false;
    }
    if (g_move.source) return finish_move();
    g_move.source = shown;
    g_move.buffer = giCurrentCircuit;
    g_move.old_root = guRootIcon;
    g_move.autostart = VyrAutoStartEnabled() != 0;
    VyrDisableAutoStart();
    g_move.box = InfoBox(" Open Destination Icon for Move, %n      then toggle `Move' again   ");
    if (g_move.box && g_move.box->ninp > 0 && g_move.box->inp[0] && g_move.box->inp[0]->np > 0)
        *static_cast<float *>(get_adr(g_move.box->inp[0]->p[0])) = 3;
    return true;
}

bool copy() {
    unitptr shown = shown_icon();
    if (VyrCircuitIsNotModifyable()) {
        AlertBox(" Destination is unmodifyable %n instance! [Copy cancelled] %n        ");
        guSourceIconForCopy = nullptr;
        return false;
    }
    unitptr source = guSourceIconForCopy ? guSourceIconForCopy : shown;
    VyrSetBusyCursor();
    VyrDisableArrayIndexSubstitution();
    VyrCopySelectedIcons(source, shown);
    VyrEnableArrayIndexSubstitution();
    guSourceIconForCopy = nullptr;
    VyrRedrawIconWdw(&gasIconWdw[VYR_WIRE_ROW]);
    VyrUpdateScopes(1, shown);
    redraw_circuit();
    return true;
}

void load() {
    static char empty_name[1] = "";
    char *block[] = {empty_name, nullptr};
    VyrStorePointer();
    VyrCmdLoad(block, 0);
    VyrRestorePointer();
}

void redraw() {
    for (VyrIconWdw_ &row : gasIconWdw) {
        if (row.index == VYR_CLIPBOARD_ROW || !row.visible) continue;
        VyrRedrawIconWdw(&row);
        if (row.index == VYR_CIRCUIT_ROW) VyrUpdateScopes(-1, shown_icon());
    }
    if (guCircuitRoot) ctrl_unit(W_REDRAW, guCircuitRoot);
    if (guMenue) ctrl_unit(W_REDRAW, guMenue);
}

/* The pass from its second step; false when the turn ended early. */
bool commands() {
    rux_no_current_unit();
    VyrCmdHide(pressed(VYR_CMD_HIDE) ? 1 : 0, guMenue);
    if (pressed(VYR_CMD_INFO)) info();
    if (pressed(VYR_CMD_FIND)) VyrSearchPattern(guMenue);
    if (pressed(VYR_CMD_PREFS)) preferences();
    if (pressed(VYR_CMD_QUIT)) VyrQuit();
    if (pressed(VYR_CMD_STEP)) {
        VyrCmdStep(nullptr);
        if (float *step = value_pin(guMenue, VYR_CMD_STEP)) *step = 0;
        rux_set_widgets(guMenue);
    }
    if (pressed(VYR_CMD_RUN)) VyrCmdRun(giPrefSteps);
    /* Embedding mode offers nothing from Control on. */
    if (giEmbedMode) return false;
    if (pressed(VYR_CMD_CONTROL)) {
        VyrStorePointer();
        control(VyrControlDialog());
        VyrRestorePointer();
    }
    if (pressed(VYR_CMD_MAKECODE)) {
        VyrStorePointer();
        VyrCmdMakeCode();
        VyrRestorePointer();
    }
    if (pressed(VYR_CMD_NAME) && !name()) return false;
    if (pressed(VYR_CMD_DEFINE) && !define()) return false;
    if (pressed(VYR_CMD_ADD_NOTE) && !add_note()) return false;
    if (pressed(VYR_CMD_MOVE) && !pressed(VYR_CMD_HIDE) && !move()) return false;
    if (pressed(VYR_CMD_COPY) && !pressed(VYR_CMD_HIDE) && !copy()) return false;
    if (pressed(VYR_CMD_LOAD)) load();
    if (pressed(VYR_CMD_SAVE_AS)) VyrCmdSave(nullptr, VyrSaveDialog());
    if (pressed(VYR_CMD_HTML) && !pressed(VYR_CMD_HIDE)) {
        VyrGenerateHtmlDoc(shown_icon());
        return false;
    }
    if (pressed(VYR_CMD_CLEAR)) VyrCmdClear(0);
    if (pressed(VYR_CMD_REDRAW)) redraw();
    return true;
}

} // namespace

extern "C" {

void VyrCommandPass(int from_selector) {
    if (!guMenue) return;
    if (from_selector) {
        const float *selector = value_pin(guMenue, VYR_CMD_CIRCUIT);
        const int n = selector ? static_cast<int>(*selector) : giCurrentCircuit;
        if (n != giCurrentCircuit) {
            VyrSetCurrentCircuit(n);
            const int window = ctrl_unit(-50, guMenue);
            if (window >= 0) rux_winset(window);
            return;
        }
    }
    if (!commands()) return;
    guMenue = VyrDoFolderButtonAction(VYR_MENU_ENTRIES, gppcCommands, guMenue);
}

void VyrForgetPendingMove(void) {
    remove_move_box();
    g_move = PendingMove{};
}

int VyrMovePending(void) { return g_move.source != nullptr; }

void VyrCmdControl(unitptr dialog) { control(dialog); }

} // extern "C"
