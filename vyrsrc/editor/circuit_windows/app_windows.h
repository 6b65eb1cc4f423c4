/* Application windows of icons: the dialog windows their units open at run
 * time, registered by window name with the widget that ends the wait for
 * the user, and the icon that owns a window the pointer entered. */
#ifndef VYR_APP_WINDOWS_H
#define VYR_APP_WINDOWS_H

#include "rux_all.h"

extern "C" {

/* One registration; a record without a name is free for reuse. */
typedef struct VyrAppWindow_ {
    char *name;   /* window name (owned), null for a free record     */
    char *widget; /* auto-exit widget text (owned), or null          */
    unitptr icon;
    struct VyrAppWindow_ *next;
} VyrAppWindow_;

extern VyrAppWindow_ *gpFirstAppWindow; /* newest first; records are never freed */
extern int *gpiRegisteredWindows;

/* text: "name [widget]"; 1 without effect for a null icon or a blank text. */
int VyrRegisterAppWindow(const char *text, unitptr icon);
void VyrUnregisterAppIcon(unitptr icon);
void VyrReregisterAppWindow(unitptr old_icon, unitptr new_icon);
void NotifyRegistrationOfWindow(int window);
int ActivateAutoExit(int window, VyrAppWindow_ *record);
void VyrActivateAutoExit(unitptr icon);
/* The caller's n slots, then the ids of the registered windows that exist;
 * returns n plus their number. */
int VyrUpdateArrayOfRegisteredWindows(int n);
int *VyrArrayOfRegisteredWindows(void);
unitptr VyrSelectedAppIcon(int window);
int IsSubunitOf(unitptr a, unitptr b);
}

#endif
