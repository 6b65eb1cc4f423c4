/* The Tcl commands of a Tcl unit's interpreter: the operand commands that drive the units after it, exit, and named_area, which embeds a drawing area of the window layer in a Tk frame.
 *
 * Every command carries its unit's record as client data, so it acts on its
 * own unit even while another unit's event loop dispatches its events. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "rux_x11.h"
#include "tcl_unit.h"

namespace {

enum class Operand { kExec, kAdapt, kInit, kReset, kExecAll };

struct OperandCommand {
    const char *name;
    Operand kind;
};

constexpr OperandCommand kOperandCommands[] = {
    {"exec_opnd", Operand::kExec},   /* executes each unit named              */
    {"adapt_opnd", Operand::kAdapt}, /* adapts each                           */
    {"init_opnd", Operand::kInit},   /* sends INIT                            */
    {"reset_opnd", Operand::kReset}, /* sends RESET                           */
    {"exec_opnds", Operand::kExecAll}, /* executes the method unit's operands */
};

/* The unit of the running method (the caller's stand-in during a call). */
unitptr method_unit(TclRecord *rec) { return rec->methods[rec->running]->unit; }

/* The unit a reference names: a nonzero integer k the unit k places on in
 * the queue, any other text a unit found by name; k for the report. */
unitptr referenced(unitptr from, const char *ref, int *k) {
    char *end = nullptr;
    const long n = std::strtol(ref, &end, 10);
    *k = static_cast<int>(n);
    if (end != ref && *end == '\0' && n != 0) return nth_successor_of(from, static_cast<int>(n));
    return find_unit_by_name(ref, from, -1);
}

void act_on(Operand kind, unitptr target, unitptr from) {
    switch (kind) {
    case Operand::kExec: exec_unit(target); break;
    case Operand::kAdapt: adapt_unit(target); break;
    case Operand::kInit: ctrl_unit(INIT, target); break;
    case Operand::kReset: ctrl_unit(RESET, target); break;
    case Operand::kExecAll: {
        unitptr t = target;
        for (int i = 0; i < from->nops && t != nullptr; ++i, t = t->succ) exec_unit(t);
        break;
    }
    }
}

/* The instruction routine of the operand commands: outputs out, the
 * operands run, inputs in again. */
int run_operands(TclRecord *rec, const char *command, Operand kind, int n, const char *const *refs) {
    tclunit::current = rec;
    const int m = rec->running;
    unitptr u = method_unit(rec);
    tclunit::outputs_from_tcl(rec, m, u);
    rux_do_all_output_type_conversions(u);
    for (int i = 0; i < n; ++i) {
        int k = 0;
        unitptr target = referenced(u, refs[i], &k);
        if (target == nullptr || is_not_unit(target)) {
            if (tclunit::operand_warnings)
                rux_error("tcl_prog (%s): no operand at position %d!\n", command, k);
            continue;
        }
        act_on(kind, target, u);
        tclunit::current = rec;
        rec->running = m;
    }
    rux_do_all_input_type_conversions(u);
    tclunit::inputs_into_tcl(rec, m, u);
    if ((kind == Operand::kExec || kind == Operand::kExecAll) && rux_XFlush != nullptr) rux_XFlush();
    return TCL_OK;
}

template <Operand kind, int index>
int operand_command(ClientData data, Tcl_Interp *interp, int argc, const char *argv[]) {
    auto *rec = static_cast<TclRecord *>(data);
    const char *name = kOperandCommands[index].name;
    if (kind == Operand::kExecAll) {
        if (argc != 1) {
            Tcl_AppendResult(interp, "wrong # args: should be \"", name, "\"", nullptr);
            return TCL_ERROR;
        }
        static const char *const kFirst[] = {"1"};
        return run_operands(rec, name, kind, 1, kFirst);
    }
    if (argc < 2) {
        Tcl_AppendResult(interp, "wrong # args: should be \"", name, " operand ?operand ...?\"", nullptr);
        return TCL_ERROR;
    }
    return run_operands(rec, name, kind, argc - 1, argv + 1);
}

int exit_command(ClientData, Tcl_Interp *, int, const char **) {
    tclunit::exit_requested = true;
    return TCL_OK;
}

/* The library's visual on Tk's connection (looked up by its id), with its
 * depth and colormap; false when the library has none. */
bool library_visual(Tk_Window frame, int kind, Visual **visual, int *depth, Colormap *colormap) {
    if (rux_XDisplay() == nullptr) rux_init_X11();
    Visual *own = kind == RUX_CMAP_WINDOW ? rux_XCMapVisual() : rux_XRGBVisual();
    if (own == nullptr) return false;
    *depth = kind == RUX_CMAP_WINDOW ? rux_XCMap_depth() : rux_XRGB_depth();
    *colormap = kind == RUX_CMAP_WINDOW ? rux_XCMap_colormap() : rux_XRGB_colormap();
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(own);
    wanted.screen = Tk_ScreenNumber(frame);
    int n = 0;
    XVisualInfo *found = XGetVisualInfo(Tk_Display(frame), VisualIDMask | VisualScreenMask, &wanted, &n);
    if (found == nullptr) return false;
    *visual = n > 0 ? found[0].visual : nullptr;
    XFree(found);
    return *visual != nullptr && *depth > 0 && *colormap != 0;
}

/* A frame of a named area that the script destroys takes the window
 * layer's record with it, so that nothing draws into a window that is gone. */
void area_destroyed(ClientData data, XEvent *event) {
    if (event->type != DestroyNotify) return;
    auto *rec = static_cast<TclRecord *>(data);
    for (auto it = rec->areas.begin(); it != rec->areas.end(); ++it)
        if (it->xwindow == event->xdestroywindow.window) {
            tclunit::release_area(*it);
            rec->areas.erase(it);
            return;
        }
}

int named_area_command(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
    auto *unit = static_cast<unitptr>(data);
    TclRecord *rec = tclunit::record_of(unit);
    if (rec == nullptr || !tclunit::has_main_window(rec)) return TCL_ERROR;
    if (objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "widget=area width height");
        return TCL_ERROR;
    }
    const std::string spec = Tcl_GetString(objv[1]);
    const size_t eq = spec.find('=');
    if (eq == std::string::npos) {
        Tcl_AppendResult(interp, "named_area: \"widget=area\" expected, got \"", spec.c_str(), "\"", nullptr);
        return TCL_ERROR;
    }
    int width = 0, height = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &width) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &height) != TCL_OK)
        return TCL_ERROR;
    const std::string path = spec.substr(0, eq);
    int kind = RUX_CMAP_WINDOW;
    size_t at = eq + 1;
    if (spec.compare(at, 2, "::") == 0) {
        kind = RUX_RGB3D_WINDOW;
        at += 2;
    } else if (spec.compare(at, 1, ":") == 0) {
        kind = RUX_RGB_WINDOW;
        at += 1;
    }
    const std::string area = spec.substr(at);
    if (tclunit::eval_words(interp, {"frame", path, "-width", std::to_string(width), "-height",
                                     std::to_string(height), "-relief", "sunken", "-borderwidth",
                                     "1"}) != TCL_OK)
        return TCL_ERROR;
    Tk_Window frame = Tk_NameToWindow(interp, path.c_str(), rec->main_window);
    if (frame == nullptr) return TCL_ERROR;
    Tk_MakeWindowExist(rec->main_window);
    Tk_MakeWindowExist(Tk_Parent(frame));
    Visual *visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    if (!library_visual(frame, kind, &visual, &depth, &colormap) ||
        Tk_SetWindowVisual(frame, visual, depth, colormap) == 0)
        rux_error(kind == RUX_RGB_WINDOW
                      ? "unable to set RGB visual for named area \"%s\"! (widget \"%s\")!\n"
                      : "unable to set RGB 3d visual for named area \"%s\"! (widget \"%s\")!\n",
                  area.c_str(), path.c_str());
    Tk_MakeWindowExist(frame);
    tclunit::process_pending_events();
    Tcl_ResetResult(interp);
    XSync(Tk_Display(frame), False);
    Display *display = rux_XDisplay();
    if (display == nullptr) return TCL_OK;
    GC gc = XCreateGC(display, Tk_WindowId(frame), 0, nullptr);
    const int id = rux_import_subwindow(kind, Tk_WindowId(frame), gc, width, height, area.c_str(), -1);
    if (id < 0) {
        XFreeGC(display, gc);
        return TCL_OK;
    }
    if (wdw_qentry *e = find_wdw_qentry(id)) e->embeddor = unit;
    rec->areas.push_back(TclArea{id, Tk_WindowId(frame), gc});
    Tk_CreateEventHandler(frame, StructureNotifyMask, area_destroyed, rec);
    return TCL_OK;
}

template <int... I>
void register_operand_commands(TclRecord *rec, std::integer_sequence<int, I...>) {
    (Tcl_CreateCommand(rec->interp, kOperandCommands[I].name,
                       operand_command<kOperandCommands[I].kind, I>, rec, nullptr),
     ...);
}

} // namespace

namespace tclunit {

void release_area(const TclArea &area) {
    if (find_wdw_qentry(area.window) != nullptr) rux_winremove(area.window);
    if (rux_XDisplay() != nullptr) XFreeGC(rux_XDisplay(), static_cast<GC>(area.gc));
}

void register_commands(TclRecord *rec) {
    register_operand_commands(rec, std::make_integer_sequence<int, 5>());
    Tcl_CreateCommand(rec->interp, "exit", exit_command, rec, nullptr);
}

void register_named_area(TclRecord *rec, unitptr unit) {
    Tcl_CreateObjCommand(rec->interp, "named_area", named_area_command, unit, nullptr);
}

} // namespace tclunit
