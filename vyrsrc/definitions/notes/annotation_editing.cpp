/* The "Edit_Note" dialog of a note and Add Note: the note follows the
 * dialog while it is open; Ok keeps the entries, Cancel brings the old
 * values back, and a note left blank on Cancel is removed. */
#include "notes/annotation_editing.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "notes/annotation_drawing.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "circuit_windows/popups.h"

using vyr::set_text_of_field;
using vyr::text_of_field;
using vyr::value_cell;

namespace {

// Percent signs meant for the dialog are doubled, since ResizeAnnotationWindow runs this text
// through snprintf first; only the two %d and the final %s are filled there. The widgets must stay
// in the order of the value and field enums below.
const char kEditNoteFormat[] =
    "%%n Note: %%74:3t %%n Comment:%%n %%80:%d:0:%dt%%2^  %%n %%0:2:0b%%lright|center|left "
    "%%0:2:1b%%lhoriz|below|above %%0:2:1b%%lshort|medium|long %%0b%%lpoint|bullet "
    "%%b%%lC-Comment %%n %%b%%lSmall|Tall %%[%%d%%lDelete%s";
const char kOkCancelRow[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kBlankTitle[] = " Title must be non-blank!%n         %R ";

/* Values of the dialog, in format order. */
enum { kLocation, kOrientation, kSize, kBullet, kCComment, kTall, kDelete, kCancel, kOk };
/* Text fields of the dialog. */
enum { kTextField = 1, kCommentField = 2 };

constexpr int kSmallHeight = 12, kTallHeight = 24;
int giCommentHeight = kSmallHeight; /* comment lines of the next dialog */
int giEditingNote = 0;              /* 1 while a note's dialog is open */

// A snapshot with its own strings, so it outlives both the record's text, which apply may free,
// and the dialog it was read from.
struct NoteEntries {
    std::string text, comment;
    int location = 0, orientation = 0, size = 0, bullet = 0, ccomment = 0;
};

bool blank(const std::string &s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

float get(unitptr dialog, int v) {
    const float *cell = value_cell(dialog, 0, v);
    return cell ? *cell : 0;
}

void put(unitptr dialog, int v, float x) {
    if (float *cell = value_cell(dialog, 0, v)) *cell = x;
}

NoteEntries of_note(int i, VyrNoteRecord_ *r) {
    NoteEntries e;
    e.text = r->text[i] ? r->text[i] : "";
    e.comment = r->comment[i] ? r->comment[i] : "";
    e.location = getAnnotationLocation(i, r);
    e.orientation = getAnnotationOrientation(i, r);
    // The stored bits are read directly because getAnnotationSize answers 3 for a framed note;
    // that 3 would be written back by apply and the chosen size lost.
    e.size = (r->flags[i] & VYR_NOTE_SIZE) >> 4;
    e.bullet = (r->flags[i] & VYR_NOTE_BULLET) != 0;
    e.ccomment = (r->flags[i] & VYR_NOTE_CCOMMENT) != 0;
    return e;
}

NoteEntries of_dialog(unitptr dialog) {
    NoteEntries e;
    const char *text = text_of_field(dialog, kTextField);
    const char *comment = text_of_field(dialog, kCommentField);
    e.text = text ? text : "";
    e.comment = comment ? comment : "";
    e.location = static_cast<int>(get(dialog, kLocation));
    e.orientation = static_cast<int>(get(dialog, kOrientation));
    e.size = static_cast<int>(get(dialog, kSize));
    e.bullet = get(dialog, kBullet) != 0;
    e.ccomment = get(dialog, kCComment) != 0;
    return e;
}

void fill(unitptr dialog, const NoteEntries &e) {
    set_text_of_field(dialog, kTextField, e.text.c_str());
    set_text_of_field(dialog, kCommentField, e.comment.c_str());
    put(dialog, kLocation, static_cast<float>(e.location));
    put(dialog, kOrientation, static_cast<float>(e.orientation));
    put(dialog, kSize, static_cast<float>(e.size));
    put(dialog, kBullet, static_cast<float>(e.bullet));
    put(dialog, kCComment, static_cast<float>(e.ccomment));
    // The switch is set from the height in use, not from the entries. If the two disagreed, the
    // loop in EditAnnotation would take it for a request to resize.
    put(dialog, kTall, giCommentHeight > kSmallHeight ? 1.0f : 0.0f);
    rux_set_widgets(dialog);
}

/* The note takes entries: text and attributes, and the comment when asked. */
void apply(int i, VyrNoteRecord_ *r, const NoteEntries &e, bool with_comment) {
    // A null text compares as empty, and an unchanged text keeps its pointer; only a real change
    // frees and replaces it.
    if (e.text != (r->text[i] ? r->text[i] : "")) {
        std::free(r->text[i]);
        r->text[i] = rux_strdup(e.text.c_str());
    }
    if (with_comment && e.comment != (r->comment[i] ? r->comment[i] : "")) {
        std::free(r->comment[i]);
        r->comment[i] = rux_strdup(e.comment.c_str());
    }
    setAnnotationAttributes(e.location, e.orientation, e.size, e.bullet, e.ccomment, i, r);
}

void redraw_note(int i, VyrNoteRecord_ *r) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    getAnnoteFrameOrBoundingBox(1, &x0, &y0, &x1, &y1, nullptr, i, r, nullptr);
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawArea(x0, y0, x1, y1);
}

// Without a hook installed the circuit counts as modifiable.
bool modifiable() { return !(gpVyrCircuitIsNotModifyable && gpVyrCircuitIsNotModifyable()); }

} // namespace

extern "C" {

int VyrIsEditingAnnotation(void) { return giEditingNote; }

unitptr ResizeAnnotationWindow(int lines, unitptr old) {
    // Two heights exist: 13 lines or more become 24, anything up to 12 becomes 12.
    if (lines > kSmallHeight) lines = kTallHeight;
    else lines = kSmallHeight;
    // Large enough because the doubled percent signs shrink to one, the button row takes the place
    // of %s, and the numbers have two digits (12 and 48, or 24 and 36).
    char format[sizeof kEditNoteFormat + sizeof kOkCancelRow + 16];
    std::snprintf(format, sizeof format, kEditNoteFormat, lines, 60 - lines, kOkCancelRow);
    const int saved = giCommentHeight;
    // Set before fill runs, which derives the Tall switch from it.
    giCommentHeight = lines;
    unitptr dialog = makeQueryWdw("Edit_Note", format);
    if (dialog && old) {
        fill(dialog, of_dialog(old));
        rux_set_widgets(dialog);
    }
    // With no new window the remembered height goes back, but old is removed all the same. The
    // caller must drop its old pointer and be ready for null.
    if (!dialog) giCommentHeight = saved;
    if (old) remove_unit(old);
    return dialog;
}

// Each pass of the loop waits for the dialog, then handles a height change, refuses a blank title,
// and writes text and attributes into the note so that it follows the dialog. The comment is
// stored only at the end. What happens to the note is decided after the loop, from the buttons and
// the kept values.
int EditAnnotation(int i, float, float, VyrNoteRecord_ *r) {
    if (!r || i < 0 || i >= r->n) return 0;
    unitptr dialog = ResizeAnnotationWindow(giCommentHeight, nullptr);
    if (!dialog) return 0;
    giEditingNote = 1;
    const NoteEntries kept = of_note(i, r);
    fill(dialog, kept);
    ctrl_unit(W_OPEN, dialog);
    for (;;) {
        exec_unit(dialog);
        const int tall = get(dialog, kTall) != 0;
        // The dialog is replaced here, so its pointer changes and the entries are carried over;
        // the next pass reads them. If no window can be made, the loop ends with a null dialog and
        // the note is treated as cancelled.
        if (tall != (giCommentHeight > kSmallHeight)) {
            dialog = ResizeAnnotationWindow(tall ? kTallHeight : kSmallHeight, dialog);
            if (!dialog) break;
            ctrl_unit(W_OPEN, dialog);
            continue;
        }
        NoteEntries e = of_dialog(dialog);
        const bool ok = get(dialog, kOk) != 0, cancel = get(dialog, kCancel) != 0;
        // Ok needs a title. Cancel is refused only when a comment was typed under a blank title,
        // and Delete alone passes. The buttons are reset so that the next pass does not see them
        // as still pressed.
        if (blank(e.text) && (ok || (cancel && !blank(e.comment)))) {
            VyrShowInfo(kBlankTitle);
            rux_bell();
            put(dialog, kOk, 0);
            put(dialog, kCancel, 0);
            put(dialog, kDelete, 0);
            rux_set_widgets(dialog);
            continue;
        }
        // A command note is held at location 0 and orientation 0. Both e and the dialog are
        // corrected, as e is what apply stores; the bell then stays quiet on later passes.
        if (StrDefinesCommand(e.text.c_str()) && (e.location != 0 || e.orientation != 0)) {
            e.location = e.orientation = 0;
            put(dialog, kLocation, 0);
            put(dialog, kOrientation, 0);
            rux_set_widgets(dialog);
            rux_bell();
        }
        // Copied before apply, which may free the old text. Comparing against it spares a redraw
        // on passes that changed nothing.
        const NoteEntries before = of_note(i, r);
        const int flags = r->flags[i];
        apply(i, r, e, false);
        if (before.text != e.text || flags != r->flags[i]) redraw_note(i, r);
        if (ok || cancel || get(dialog, kDelete) != 0) break;
    }
    const bool deleted = dialog && get(dialog, kDelete) != 0, ok = dialog && get(dialog, kOk) != 0;
    // In a circuit that may not be modified, Delete and Ok both fall through to the branches
    // below, which undo what the loop wrote or drop a note that began blank.
    if (deleted && modifiable()) {
        VyrRemoveAnnotation(i, r);
        // Removal moves the last note into slot i, so the index may now name a different note and
        // must not be used again.
        i = -1;
    } else if (ok && modifiable()) {
        // The dialog is read once more, this time with the comment, which the loop left alone.
        apply(i, r, of_dialog(dialog), true);
    } else if (blank(kept.text) && blank(kept.comment)) {
        VyrRemoveAnnotation(i, r);
        i = -1;
    } else {
        if (dialog) fill(dialog, kept);
        apply(i, r, kept, true);
    }
    if (dialog) remove_unit(dialog);
    giEditingNote = 0;
    if (i >= 0) {
        // The frame must be set before the command: setAnnotationCommand also turns the frame on,
        // and the reverse order would clear it again. For "@COMMAND ls" the first call removes the
        // frame and the second restores it.
        setAnnotationFrame(StrDefinesManpage(r->text[i]) != nullptr, i, r);
        setAnnotationCommand(StrDefinesCommand(r->text[i]) != nullptr, i, r);
    }
    // Mode -51 applies the "NAME: " notes to the container again, as the edit may have changed
    // one. The record still exists even when its last note was removed.
    ctrl_annotation_unit(-51, r->unit);
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    return i >= 0;
}

void VyrAddAnnotation(int x, int y, unitptr container) {
    if (!container) return;
    unitptr unit = VyrAnnotationUnitOf(container);
    if (!unit) unit = annotation_unit(container);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // A point on an existing note opens that note instead of stacking a new one on it.
    for (int i = 0; i < r->n; ++i)
        if (isSelectedAnnotation(fx, fy, i, r)) {
            EditAnnotation(i, fx, fy, r);
            return;
        }
    // Mode -399 builds the new note from the unit's input cells, so position and empty texts are
    // placed there first. Clearing the texts keeps an earlier value out of the new note.
    float *xy = static_cast<float *>(get_adr(unit->inp[0]->p[0]));
    float *yy = static_cast<float *>(get_adr(unit->inp[0]->p[1]));
    char *text = static_cast<char *>(get_adr(unit->inp[1]->p[0]));
    char *comment = static_cast<char *>(get_adr(unit->inp[2]->p[0]));
    if (xy) *xy = fx;
    if (yy) *yy = fy;
    if (text) text[0] = '\0';
    if (comment) comment[0] = '\0';
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) draw_sign(3, fx, fy, 0, 0);
    const int before = r->n;
    ctrl_annotation_unit(-399, unit);
    // New notes go to the end, hence index n - 1; the count stays the same when the append failed.
    if (r->n > before) EditAnnotation(r->n - 1, fx, fy, r);
    // Cancelling a blank first note leaves the unit empty, and it is not kept in that state.
    if (r->n == 0) remove_unit(unit);
}

} // extern "C"
