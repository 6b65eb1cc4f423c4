/* The link from drawing to the dialog callbacks: after a widget is drawn, the callbacks that follow it learn that it changed.
 *
 * The callbacks module makes the callbacks pending; until it does, a
 * drawn widget starts no callback. */
#include "dialog_layout_internal.h"

namespace rux::dialogs {

void callbacks_after_drawing(widget_t *widget) { (void)widget; }

} // namespace rux::dialogs
