/* The mouse on notes in the circuit window: the note under the pointer is
 * highlighted, a click on its text edits it or runs its commands, and its
 * anchor is dragged, or the note deleted while "d" is held. */
#include <X11/keysym.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "notes/annotation_commands.h"
#include "notes/annotation_drawing.h"
#include "notes/annotation_editing.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"
#include "icons/icons.h"

namespace {

constexpr size_t kLongNote = 300; /* more characters than this ask before "d" deletes */
const char kDeleteQuestion[] = " Delete this annotation? %n   [has a lot of text] %n ";

bool modifiable() { return !(gpVyrCircuitIsNotModifyable && gpVyrCircuitIsNotModifyable()); }

bool shift_held() {
    unsigned long a = 0, b = 0;
    rux_XGetKeyPair(&a, &b);
    auto shift = [](unsigned long k) { return k == XK_Shift_L || k == XK_Shift_R; };
    return shift(a) || shift(b);
}

size_t length_of(int i, VyrNoteRecord_ *r) {
    return (r->text[i] ? std::strlen(r->text[i]) : 0) + (r->comment[i] ? std::strlen(r->comment[i]) : 0);
}

void wait_for_release() {
    int x, y, buttons[3] = {1, 0, 0};
    while (buttons[0]) getMouseState(&x, &y, buttons);
}

void redraw(VyrIconWdw_ *row) {
    if (row && row->visible) VyrRedrawIconWdw(row);
}

/* "d" on an anchor: long notes are confirmed first when asked to be. */
void delete_note(int k, VyrNoteRecord_ *r, VyrIconWdw_ *row) {
    if (giPrefConfirm && length_of(k, r) > kLongNote) {
        unitptr box = ChooseBox(kDeleteQuestion);
        const bool go = box && QueryLoop(box) != 0;
        if (box) remove_unit(box);
        if (!go) return;
    }
    VyrRemoveAnnotation(k, r);
    redraw(row);
}

/* The note follows the pointer while button 1 is down, drawn inverted;
 * no coordinate goes below 0. */
void drag_note(int k, VyrNoteRecord_ *r, int x, int y) {
    int buttons[3] = {1, 0, 0}, mx = x, my = y;
    const int dx = r->x[k] - x, dy = r->y[k] - y;
    rux_inverse(1);
    draw_annotation1(k, r, 7);
    for (;;) {
        getMouseState(&mx, &my, buttons);
        if (!buttons[0]) break;
        const int nx = std::max(0, mx + dx), ny = std::max(0, my + dy);
        if (nx == r->x[k] && ny == r->y[k]) {
            const timespec ms = {0, 1000000};
            nanosleep(&ms, nullptr);
            continue;
        }
        draw_annotation1(k, r, 7);
        r->x[k] = nx, r->y[k] = ny;
        draw_annotation1(k, r, 7);
    }
    draw_annotation1(k, r, 7);
    rux_inverse(0);
}

void select_after_drag(int k, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (shift_held()) {
        ToggleAnnotationSelectState(k, unit);
        return;
    }
    VyrDeselectAnnotations(unit->host, 0);
    deselectSubIcons(0, unit->host, 0);
    r->flags[k] |= VYR_NOTE_SELECTED;
}

} // namespace

extern "C" {

int adapt_annotation_unit(unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return 0;
    int x = 0, y = 0, buttons[3] = {0, 0, 0};
    VyrIconWdw_ *row = getIconWdw(&x, &y, buttons);
    if (row != &gasIconWdw[VYR_CIRCUIT_ROW]) {
        VyrSetDataForNextQuery(x, y, buttons, row);
        return 0;
    }
    if (unit->host) VyrResolveVarsWithSlotsOf(unit->host);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    int k = 0, hit = 0;
    for (; k < r->n; ++k) {
        hit = isSelectedAnnotation(fx, fy, k, r);
        if (hit) break;
        if (setAnnotationHighlight(0, k, r)) draw_annotation(k, r);
    }
    if (hit && setAnnotationHighlight(hit == 1, k, r)) draw_annotation(k, r);
    const bool editing = VyrIsEditingAnnotation() != 0;
    if (!hit && !editing) VyrSetDataForNextQuery(x, y, buttons, row);
    if (!hit || editing || !buttons[0]) return 0;
    if (hit == 1) {
        if (isAnnotationCommand(k, r)) {
            ParseAnnotationCommands(k, r);
            wait_for_release();
        } else {
            EditAnnotation(k, fx, fy, r);
            redraw(row);
        }
        return 0;
    }
    if (!modifiable()) return 0;
    if (static_cast<char>(rux_XGetKey()) == 'd') {
        delete_note(k, r, row);
        wait_for_release();
        return 0;
    }
    drag_note(k, r, x, y);
    select_after_drag(k, unit);
    redraw(row);
    return 0;
}

} // extern "C"
