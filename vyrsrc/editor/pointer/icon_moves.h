/* The room pointer/ owns what the pointer does to icons and wires in the
 * circuit window: the adapt of icons, dragging, drops and moves, the
 * highlight under the pointer, redrawing what a move touched, the buttons of
 * an icon and wires drawn by hand.
 */
/* Dragging, moving, highlighting and redrawing icons, and the bottom menu of the circuit window. */
#ifndef VYR_ICON_MOVES_H
#define VYR_ICON_MOVES_H

#include "icons/icons.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Highlighting of the icon under the pointer. */
void VyrHighlightIcon(int on, unitptr icon);
void VyrHighlightIcon1(float x, float y, unitptr icon);
int Distance(unitptr from, unitptr to);

/* The drag of an icon (and the group of selected icons) between the icon
 * windows; boxes are min x, max x, min y, max y in world units. */
void VyrDragIcon(int mx, int my, float *x, float *y, float *old_x, float *old_y, float off_x,
                 float off_y, float w, float h, float modules_box[4], float circuit_box[4],
                 VyrIconWdw_ *start_window, unitptr icon);
void draw_icon_group(float dx, float dy, float w, float h, int line_width, int colour, unitptr icon);

/* Placing a dropped icon and moving the selection with it. */
int VyrRepositionIcons(float x, float y, VyrIconWdw_ *window, unitptr icon);
int VyrTranslateSubcircuit(float dx, float dy, float width, float height, unitptr except,
                           unitptr container);

/* Redrawing what a move touched. */
void VyrRedrawAfterIconMove(unitptr icon, float old_x, float old_y, const float box[4], int row);
void RedrawOperMarkings(unitptr icon);
void RedrawWiresOf(unitptr container, unitptr icon, int colour);
void UndrawWiresOf(unitptr container, unitptr icon);

/* The bottom menu: the current folder's icons inside the circuit window
 * when the modules window is off. gfMenuHeight is the fraction of the
 * circuit window's height it takes (0.02 closed, 0.32 open). */
extern int giBottomMenuActive, giStableMenu, giPrepareDisable;
extern float gfMenuHeight, gfDelayTime;
int VyrBottomMenuActive(void);
int VyrIsInBottomMenuArea(float y);
void ClipRectangle(void);
void VyrEnableBottomMenu(void);
void PrepareDisableBottomMenu(void);
void VyrSetDelayTime(double seconds);
void VyrDisableBottomMenu(void);
/* 1: a folder icon was dragged into the circuit (*icon, and the drop
 * point in *x, *y); -1: the event was used otherwise; 0: no icon there. */
int VyrIconOp(int *x, int *y, int buttons[3], unitptr *icon);
void Arrow(int kind, float x, float y, float size);
void AddArrows(void);
void EraseArrows(void);

/* Saving an icon of the circuit into the current directory folder. */
void CopyIconIntoLoadableFolder(unitptr icon);

extern int giNoMarkings;

#ifdef __cplusplus
}

namespace vyr {

/* The height by which an icon of the modules window's folder is squeezed
 * (a line of text per giVyrSqueezeDy); 0 for every other icon. */
float icon_squeeze(unitptr icon);

/* The pause of the loops that follow the pointer between reads that found
 * nothing new: a millisecond. */
void pause_a_moment();

/* The pointer in world units over the editor window under it, which
 * becomes current; outside every editor window it is read relative to the
 * current one, so that a release there still ends a drag. */
VyrIconWdw_ *read_pointer(int *x, int *y, int buttons[3]);

/* Makes a window current for the scope and the previous one current again. */
class KeepWindow {
public:
    explicit KeepWindow(int window) : previous_(rux_winget()) {
        if (window >= 0) rux_winset(window);
    }
    ~KeepWindow() {
        if (previous_ >= 0 && previous_ != rux_winget()) rux_winset(previous_);
    }
    KeepWindow(const KeepWindow &) = delete;
    KeepWindow &operator=(const KeepWindow &) = delete;

private:
    int previous_;
};

/* Runs a unit's own exec slot and not its queue: an icon draws itself,
 * not the icons inside it. */
inline void draw_unit(unitptr u) {
    if (u && u->exec) u->exec(u);
}

/* A row that is open and shown. */
inline bool row_on_screen(const VyrIconWdw_ &row) { return row.visible && row.window >= 0; }

} // namespace vyr
#endif

#endif
