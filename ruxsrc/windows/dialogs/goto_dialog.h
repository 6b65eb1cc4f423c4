/* The goto dialog as the dialog modules see it: keys handed to a text widget with the dialog as its goto function, and the dialog's life. */
#ifndef RUX_WINDOWS_GOTO_DIALOG_H
#define RUX_WINDOWS_GOTO_DIALOG_H

#include "rux_windows.h"

namespace rux::dialogs {

/* Hands a key to the text editor of the focused widget w of window (null
 * allowed): edit inserts or edits, otherwise the key only moves the view.
 * The goto dialog answers Ctrl-G; while it stays open after a step the
 * step is repeated in search mode with window redrawn, so the user can
 * search again and again until Done. Keys in the goto dialog's own field
 * go to its editor alone. */
void text_key_with_goto(int key, widget_t *w, window_t *window, unitptr requestor, bool edit,
                        bool read_only);

/* Called after a dialog's wait ran the second dialog: true when that was
 * the goto dialog of requestor and it has closed; the goto dialog is then
 * marked for removal and its requester and goto function cleared. */
bool goto_dialog_left(unitptr second, unitptr requestor);

/* The goto dialog unit (null before first use or after its removal). */
unitptr goto_dialog_unit();
/* Removes the goto dialog now; the next Ctrl-G makes a new one. */
void remove_goto_dialog();
/* A dialog unit going away: forgotten when it is the goto dialog or its
 * requester. */
void forget_goto_dialog(unitptr unit);

} // namespace rux::dialogs

#endif
