/* A folder shared object for the folder tests, built once per case: the folder name, its version pair and which exports it has come from the build's definitions. */
#include "rux_all.h"
#include "vyr_icondefs.h"

#define JOIN2(a, b) a##b
#define JOIN(a, b) JOIN2(a, b)
#define TEXT2(a) #a
#define TEXT(a) TEXT2(a)

/* FOLDER: the folder name; ICON_A, ICON_B: its icon names (ICON_B's
 * definition is left out with MISSING_DEF); VYR_V, RUX_V: the version
 * pair (none without VYR_V); NO_ICONS: no icon list; PRINT_TEXT: the text
 * that the units made from the icons print. */
#ifndef PRINT_TEXT
#define PRINT_TEXT "fixture"
#endif

/* The hooks say that they ran, where the tests read the library's output. */
void JOIN(_VyrInit_, FOLDER)(void) { rux_fprintf(stderr, "init %s\n", TEXT(FOLDER)); }
void JOIN(_VyrFini_, FOLDER)(void) { rux_fprintf(stderr, "fini %s\n", TEXT(FOLDER)); }

static unitptr make_printer(int n, int m, RuxIconDef_ *def, unitptr host) {
    (void)n;
    (void)m;
    (void)def;
    return print_field(1, PRINT_TEXT, host);
}

static const char format[] = " Count: %3i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
static const char bare[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

RuxIconDef_ JOIN(ICONDEF_, ICON_A) = {0, make_printer, 0, format, bare, TEXT(ICON_A), TEXT(ICON_A), 0};
#ifndef MISSING_DEF
RuxIconDef_ JOIN(ICONDEF_, ICON_B) = {0, make_printer, 0, format, bare, TEXT(ICON_B), TEXT(ICON_B), 0};
#endif

#ifndef NO_ICONS
/* only the icon names are read: the definitions come from ICONDEF_ */
static RuxIconDef_ marker;
VyrIconEntry_ JOIN(gasIconsOfFolder_, FOLDER)[] = {
    {TEXT(FOLDER), TEXT(ICON_A), &marker, 0, 0},
    {TEXT(FOLDER), TEXT(ICON_B), &marker, 0, 0},
    {"", "", 0, 0, 0},
};
#endif

#ifdef VYR_V
const char *JOIN(Vyr_V_of_, FOLDER)[2] = {VYR_V, RUX_V};
#endif
