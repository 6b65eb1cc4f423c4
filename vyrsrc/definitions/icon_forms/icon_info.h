/* Field descriptions of icons: what creation forms state with INFO_FOR_INP, INFO_FOR_OUT and SET_INFO_FOR_METHOD. */
#ifndef VYR_ICON_INFO_H
#define VYR_ICON_INFO_H

#include "rux_all.h"

extern "C" {

#define VYR_INFO_TEXT_MAX      1000 /* one formatted description          */
#define VYR_INFO_CONTAINER_MAX 500  /* a container field's note title      */

/* The descriptions of one icon's fields and of its methods' fields. */
typedef struct VyrIconInfo {
    int n_methods, method_capacity;
    char **methods;   /* method paths, in order of first selection           */
    int current;      /* method new texts go to; -1 the unit itself          */
    int n_entries, capacity;
    char **texts;     /* one per entry                                       */
    int *keys;        /* ((method + 1) * 251 + field) * 2 + side             */
} VyrIconInfo;

void SET_INFO_FOR_METHOD(const char *method);
void INFO_FOR_INP(int field, const char *format, ...) __attribute__((format(printf, 2, 3)));
void INFO_FOR_OUT(int field, const char *format, ...) __attribute__((format(printf, 2, 3)));
void SetInfoFor(int field, int side, const char *format, va_list args);

VyrIconInfo *VyrMakeIconInfo(int capacity);
void FreeIconInfo(VyrIconInfo *info);
void **more_pointers(void **list, int *capacity);
void VyrInstallInfoForIcon(unitptr icon);
void VyrFreeInfoOfIcon(unitptr icon);
/* Texts stated by a form whose unit was not kept describe no icon. */
void VyrDiscardPendingInfo(void);
const char *VyrGetInfoFor(int field, int side, unitptr icon);
}

#endif
