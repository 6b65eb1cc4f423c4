/* The icon of top-level windows: the library's own picture, made through libXpm when that loads, and the icon name.
 *
 * libXpm is opened by name at run time, so windows work without it; the
 * picture is made once per process and shared by every window. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "windows_internal.h"

namespace rux::win {

namespace {

/* The icon picture: 58 by 45 pixels, 16 colours, " " transparent. */
const char *const rux_logo_xpm[] = {"58 45 16 1",
                                    "  c None",
                                    ". c #000000",
                                    "+ c #1f3a5f",
                                    "@ c #2e5c8a",
                                    "# c #4682b4",
                                    "$ c #87ceeb",
                                    "% c #d0e8f2",
                                    "& c #ffffff",
                                    "* c #8b0000",
                                    "= c #cd5c5c",
                                    "- c #ffa07a",
                                    "; c #228b22",
                                    "> c #7ccd7c",
                                    ", c #daa520",
                                    "' c #ffd700",
                                    ") c #808080",
                                    "                                                          ",
                                    "                                                          ",
                                    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%@@@@@%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%@@@@#@@@@%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%@@#######@@%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%@#########@%%%%%%%%%%%%%%%%%%%%%%*****%%%%%%%%+  ",
                                    "  +%%%%%@@##$$#####@@%%%%%%%%%%%%%%%%%%%%***=***%%%%%%%+  ",
                                    "  +%%%%%@@##$######@@%%%%%%%%%%%%%%%%%%%**=====**%%%%%%+  ",
                                    "  +%%%%%@###########@)%%%%%%%%%%%%%%%%%**=--====**%%%%%+  ",
                                    "  +%%%%%@@#########@@.)))))))))))))))%%**=-=====**%%%%%+  ",
                                    "  +%%%%%@@#########@@%...............))*=========*%%%%%+  ",
                                    "  +%%%%%%@#########@%%%%%%%%%%%%%%%%%..**=======**%%%%%+  ",
                                    "  +%%%%%%@@#######@@%%%%%%%%%%%%%%%%%%%**=======**%%%%%+  ",
                                    "  +%%%%%%%@@@@#@@@@%%%%%%%%%%%%%%%%%%%%%**=====**%%%%%%+  ",
                                    "  +%%%%%%%%%@@@@@%.)%%%%%%%%%%%%%%%%%%%%)***=***%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%.)%%%%%%%%%%%%%%%%%%%.%*****%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%.%%%%%%%%%%%%%%%%%%).%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%.)%%%%%%%%%%%%%%%%).%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%.)%%%%%%%%%%%%%%).%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%.)%%%%%%%%%%%%).%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%.%%%;;;;;%%%).%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%.);;;;>;;;;).%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%;;>>>>>>>;;%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%;;>>>>>>>>>;;%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%;>>>>>>>>>>>;%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%;;>>>&&>>>>>>;;%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%;;>>>&>>>>>>>;;%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%;>>>>>>>>>>>>>;%%%%%,,,,,%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%;;>>>>>>>>>>>;;%%%%,,,',,,%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%;;>>>>>>>>>>>;;))%,,&&''',,%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%;>>>>>>>>>>>;...),,&'''',,%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%;;>>>>>>>>>;;%%%.,''''''',%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%;;>>>>>>>;;%%%%%,,''''',,%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%;;;;>;;;;%%%%%%,,''''',,%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%;;;;;%%%%%%%%%,,,',,,%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%,,,,,%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  +%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%+  ",
                                    "  ++++++++++++++++++++++++++++++++++++++++++++++++++++++  ",
                                    "                                                          ",
                                    "                                                          "};

constexpr int kLogoColors = 16;

using XpmCreate = int (*)(Display *, Drawable, char **, Pixmap *, Pixmap *, void *);

enum class LogoState { untried, made, failed };
LogoState g_logo = LogoState::untried;
XWMHints *g_hints = nullptr;

void report_xpm_result(int result) {
    switch (result) {
        case -2:
            rux_dbg_printf("Error in pixmap file \"rux_logo.xpm\"\n");
            break;
        case -3:
            rux_dbg_printf("Out of memorey error when processing pixmap file \"rux_logo.xpm\"\n");
            break;
        case 1:
            rux_dbg_printf("Color error when processing pixmap file \"rux_logo.xpm\"\n");
            break;
        default:
            rux_dbg_printf("Error when processing pixmap file \"rux_logo.xpm\"\n");
            break;
    }
}

void make_logo(Drawable drawable) {
    g_logo = LogoState::failed;
    void *lib = dlopen("libXpm.so.4", RTLD_LAZY);
    if (!lib) lib = dlopen("libXpm.so", RTLD_LAZY);
    auto create =
        lib ? reinterpret_cast<XpmCreate>(dlsym(lib, "XpmCreatePixmapFromData")) : nullptr;
    if (!create) {
        rux_dbg_printf("No function XpmCreatePixmapFromData!\n[no bitmap for iconized windows]\n");
        if (lib) dlclose(lib);
        return;
    }
    /* The transparent colour takes the widget background (colour 10). */
    std::vector<std::string> lines(std::begin(rux_logo_xpm), std::end(rux_logo_xpm));
    for (int i = 1; i <= kLogoColors; ++i)
        if (lines[i].size() > 4 && lines[i].compare(lines[i].size() - 4, 4, "None") == 0)
            lines[i] = lines[i].substr(0, lines[i].size() - 4) + apcColor[10 + kColorOffset];
    std::vector<char *> data;
    for (std::string &l : lines) data.push_back(l.data());
    Pixmap picture = 0, mask = 0;
    int result = 0;
    {
        XErrorTrap trap; /* a window of another depth than the default visual's */
        result = create(pDisplay, drawable, data.data(), &picture, &mask, nullptr);
        if (trap.caught() && result == 0) result = -4;
    }
    dlclose(lib);
    if (result != 0) {
        report_xpm_result(result);
        return;
    }
    g_hints = XAllocWMHints();
    if (!g_hints) return;
    g_hints->flags = IconPixmapHint;
    g_hints->icon_pixmap = picture;
    if (mask) {
        g_hints->flags |= IconMaskHint;
        g_hints->icon_mask = mask;
    }
    g_logo = LogoState::made;
}

} // namespace

std::string icon_name_for_title(const char *title) {
    if (!title || !*title) return "Untitled";
    if (strlen(title) > 4 && (strncmp(title, "RUX:", 4) == 0 || strncmp(title, "VYR:", 4) == 0))
        return title + 4;
    return title;
}

void rux_define_logo(Rux_Wdw_t *w, const char *title) {
    if (g_logo == LogoState::untried) make_logo(w->window);
    if (g_logo == LogoState::made) XSetWMHints(pDisplay, w->window, g_hints);
    const std::string name = icon_name_for_title(title);
    XSetIconName(pDisplay, w->window, name.c_str());
}

} // namespace rux::win
