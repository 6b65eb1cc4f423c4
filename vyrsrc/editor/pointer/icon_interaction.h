/* The pieces of an icon's adapt that answer the user's mouse and keys: one
 * event seen by one icon, and the gestures it starts (drag and drop, wires
 * drawn from fields, the icon buttons).
 *
 * Each gesture follows the pointer itself until its button is released, so
 * the icons asked after it see released buttons. */
#ifndef VYR_ICON_INTERACTION_H
#define VYR_ICON_INTERACTION_H

#include "editor.h"
#include "icons/icons.h"

extern "C" {

extern int giDisplayFieldInfo; /* pin information: 0 off, 1 description, 2 values */
extern int gaiShiftKeys[2];    /* the keys that count as shift for selections    */

}

namespace vyr {

/* One event as one icon sees it. */
struct IconEvent {
    unitptr icon = nullptr;
    VyrIcon_ *record = nullptr;
    RuxIconDef_ *def = nullptr;
    unitptr host = nullptr;
    int q = 0;                    /* raise of squeezed icons of the modules window */
    float x0 = 0, y0 = 0;         /* the icon's position, truncated               */
    VyrIconWdw_ *window = nullptr; /* the start window                             */
    int mx = 0, my = 0;           /* the pointer in world units                   */
    int buttons[3] = {0, 0, 0};
    float off_x = 0, off_y = 0;   /* icon position less pointer                   */
    unsigned long key = 0;        /* the key held down                            */
    bool shift = false;
    bool host_is_class = false;   /* the host exports methods                     */
    bool modifiable = false;      /* not in a class and the circuit may change    */

    bool left() const;
};

/* The window's letters hold c. */
bool window_allows(const VyrIconWdw_ *row, char c);
/* A key of gaiShiftKeys is held. */
bool shift_key_held();
/* Reads the pointer until all three buttons are up, about 1 ms apart
 * (pause_a_moment of icon_moves.h). */
void wait_for_no_button();

/* A wire drawn from a border field of the shown icon (state of the
 * background) or from a field of an icon. */
void wire_from_border(IconEvent &e, field *from);
void wire_from_field(IconEvent &e, field *from);

/* The drag of an icon from its move area, and its drop. */
void drag_icon(IconEvent &e);
/* A folder icon dropped into window drop at (x, y): the unit it makes
 * (its new icon), or null. The bell answers a window other than the
 * circuit window, an alert a class container. */
unitptr create_from_folder_icon(IconEvent &e, VyrIconWdw_ *drop, float x, float y);
/* An icon dropped into another window: a unit made from a folder icon
 * (the start window has "s") or a copy (it has "S"); the new icon or null. */
unitptr drop_from_other_window(IconEvent &e, VyrIconWdw_ *drop, float x, float y);
/* After a drop: the redraw of the windows the drag touched, and the new
 * icon told its windows and init methods. */
void redraw_after_drop(IconEvent &e, VyrIconWdw_ *drop, unitptr kept, unitptr fresh, float old_x,
                       float old_y, const float modules_box[4], const float circuit_box[4]);

/* The icon buttons and the press on an icon outside them. */
void press_on_icon(IconEvent &e);

} // namespace vyr

#endif
