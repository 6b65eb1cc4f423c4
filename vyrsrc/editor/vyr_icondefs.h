/* vyr_icondefs.h — the records with which folders present their unit kinds to the editor.
 *
 * Plain C99: folder plug-ins include it. A folder exports one
 * VyrFolderExport_ (gsFolder_ + folder name), an array of VyrIconEntry_
 * (gasIconsOfFolder_ + folder name) ended by an entry whose definition is
 * null, and one RuxIconDef_ per kind (ICONDEF_ + icon name). The layouts
 * are a fixed interface: their words keep this order. */
#ifndef VYR_ICONDEFS_H
#define VYR_ICONDEFS_H

#include "rux_all.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One method icon form of a class container: the method's path (its name
 * after the names of enclosing class containers, each followed by ":"). */
typedef struct VyrMethodIconForm_ {
    char *path;
    char *format;     /* description dialog format            */
    char *par_format; /* parameter dialog format or null      */
    void (*par_func)(void);
    struct VyrMethodIconForm_ *next;
} VyrMethodIconForm_;

/* The editor's run-time record of one icon definition (zero-filled when
 * made, owned by the editor, freed with the object of a plug-in folder). */
typedef struct VyrIconDefRuntime_ {
    int flags;               /* VYR_DEF_* bits                                   */
    int count;               /* units made from the definition                   */
    int refs;                /* icons that use the definition                    */
    int folder;              /* row of the folder that holds it                  */
    unitptr creation_dialog; /* remembered creation dialog of the kind, or null  */
    unitptr config_dialog;   /* remembered configuration dialog, or null         */
    VyrMethodIconForm_ *methods; /* method icon forms of a class container      */
    int id_bytes[5];         /* byte size of each circuit buffer's id set, or 0  */
    unsigned char *ids[5];   /* used icon ids per buffer: id k is bit (k-1)%8 of
                                byte (k-1)/8, lowest bit first; null until used */
} VyrIconDefRuntime_;

#define VYR_DEF_MANPAGE   0x01 /* the kind has a manual page                    */
#define VYR_DEF_EXAMPLE   0x02 /* the kind has an example circuit               */
#define VYR_DEF_HIDDEN    0x08 /* its icon is taken out of the folder at start  */
#define VYR_DEF_SHARED    0x10 /* the definition comes from a shared object      */
#define VYR_DEF_CONTAINER 0x40 /* a container kind (directory folders)           */
#define VYR_DEF_FROM_FILE 0x80 /* made from a circuit file of a directory folder */

typedef struct RuxIconDef_ RuxIconDef_;

/* The icon forms: two integers (the dimension of the dialog's first output
 * field minus 2, its number of output fields minus 1), the definition, and
 * the host (creation) or the unit being configured (configuration). */
typedef unitptr (*VyrCreationForm)(int n, int m, RuxIconDef_ *def, unitptr host);
typedef int (*VyrConfigForm)(int n, int m, RuxIconDef_ *def, unitptr unit);

/* The icon definition of one unit kind, exported by a folder. */
struct RuxIconDef_ {
    VyrIconDefRuntime_ *rt;       /* null in the export; the editor fills it   */
    VyrCreationForm create;       /* _fun1_ + icon name                        */
    VyrConfigForm configure;      /* _fun2_ + icon name                        */
    const char *creation_format;  /* creation dialog format                    */
    const char *config_format;    /* configuration dialog format               */
    const char *label;            /* "|" breaks it into lines                  */
    const char *class_name;       /* the kind as circuit files name it         */
    void (*pre_dialog)(RuxIconDef_ *def); /* called before the creation dialog */
};

/* One icon of a folder; the editor chains a folder's entries. */
typedef struct VyrIconEntry_ {
    const char *folder;          /* folder name                               */
    const char *icon;            /* icon name (ICONDEF_ suffix)               */
    RuxIconDef_ *def;            /* null ends an entry array                  */
    long reserved;               /* 0                                         */
    struct VyrIconEntry_ *next;  /* 0 in the export; chained when added       */
} VyrIconEntry_;

/* How a folder presents itself. */
typedef struct VyrFolderExport_ {
    long reserved;               /* 0                                         */
    const char *name;            /* folder name                               */
    VyrIconEntry_ *entries;      /* ended by an entry with a null definition  */
} VyrFolderExport_;

#ifdef __cplusplus
}
#endif

#endif
