/* The render units: construction from a window specification and options, the method tree of class containers over the engine, kind queries and removal.
 *
 * The unit and every container and method under it carry the engine at the
 * head of their vqueues; removal clears those heads before the engine goes,
 * so that a slot told of its removal afterwards finds no engine. */
#include "render_units.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "method_units.h"
#include "render_unit_internal.h"
#include "rux_prog.h"
#include "rux_units.h"
#include "rux_windows.h"

namespace {

/* The items of a window specification: what "%s %d %d %d %d" reads, the
 * defaults for the rest. */
struct WindowSpec {
    std::string name = RUX_RENDER_DEFAULT_NAME;
    int x = RUX_RENDER_DEFAULT_X;
    int y = RUX_RENDER_DEFAULT_Y;
    int width = RUX_RENDER_DEFAULT_WIDTH;
    int height = RUX_RENDER_DEFAULT_HEIGHT;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/* Reads one integer word at *at; false (and *at kept) when there is none. */
bool read_int(const char *&at, int &value) {
    const char *p = at;
    while (is_blank(*p)) ++p;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    at = end;
    return true;
}

/* Items are read in order until one is missing or malformed. */
WindowSpec read_window_spec(const char *text) {
    WindowSpec s;
    if (!text) return s;
    const char *p = text;
    while (is_blank(*p)) ++p;
    const char *word = p;
    while (*p && !is_blank(*p)) ++p;
    if (p == word) return s;
    s.name.assign(word, p);
    int *items[] = {&s.x, &s.y, &s.width, &s.height};
    for (int *item : items)
        if (!read_int(p, *item)) break;
    if (s.width < 1) s.width = RUX_RENDER_DEFAULT_WIDTH;
    if (s.height < 1) s.height = RUX_RENDER_DEFAULT_HEIGHT;
    return s;
}

/* The options "%H" and "%!callbacks". */
struct RenderOptions {
    bool hidden = false;
    bool has_callbacks = false;
    std::string callbacks;
};

RenderOptions read_options(const char *text) {
    RenderOptions o;
    while (text) {
        const char *at = rux_options(text, "!H", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (!at || !*at) break;
        if (*at == 'H') {
            o.hidden = true;
        } else if (*at == '!') {
            o.callbacks.assign(at + 1, std::strcspn(at + 1, "% \t"));
            o.has_callbacks = true;
        }
        text = at + 1;
    }
    return o;
}

/* A slot's control reaches the unit bound to it; a slot nobody bound takes
 * redraws and the like silently. */
int ctrl_event_slot(int mode, unitptr u) {
    const bool bound = rux_method_is_bound(u) && rux_ref_of_method(u) != nullptr;
    return bound && u->exec == exec_use_method ? ctrl_use_method(mode, u) : 0;
}

/* A key or mouse slot named name inside the Event container: a virtual
 * method with an empty target around a base unit of the given inputs. */
void event_slot(unitptr events, const char *name, int n_in, const char **in_types,
                RuxMethodUpdate notify) {
    if (!events) return;
    unitptr base = use_method("", n_in, in_types, 0, nullptr, "", events);
    if (!base) return;
    base->ctrl = ctrl_event_slot;
    unitptr slot = virtual_method("", base, nullptr, notify, "", events);
    if (!slot) return;
    slot->ctrl = ctrl_event_slot;
    rux_name_unit(name, slot);
}

constexpr int S1 = 1, S3 = 3, S6 = 6, TM = 16; /* pin counts of the method fields */

/* The pinless unit holding the engine inside host; without one the
 * engine goes, after the warning under the routine's name. */
unitptr engine_unit(CRender *engine, const char *routine, unitptr host) {
    unitptr u = vtk_object_unit(engine, host);
    if (!u) {
        rux_warning("%S: failed to create unit!", routine);
        delete engine;
    }
    return u;
}

/* A render engine a script makes is driven by the script's own calls, so it
 * gets no method subunits: its host is the running or building scripted
 * unit's hidden container, or a container inside it. */
bool made_by_a_script(unitptr host) {
    unitptr scripted = rux_prog_host();
    return scripted != nullptr && (host == scripted || host->host == scripted);
}

} // namespace

extern "C" {

int exec_do_nothing(unitptr) { return 0; }

void create_camera_subclass(unitptr u) {
    unitptr camera = vtk_container_in(u, "Camera");
    if (!camera) return;
    unitptr set = vtk_container_in(camera, "Set");
    vtk_method_in(set, "ViewAngle", Camera_exec_SetViewAngle, RUX_INP, RUX_SCALAR, S1);
    vtk_method_in(set, "View", Camera_exec_SetView, RUX_INP, RUX_SCALAR, S3, RUX_INP, RUX_SCALAR,
                  S3, RUX_INP, RUX_SCALAR, S3);
    vtk_method_in(set, "Orientation", Camera_exec_SetOrientation, RUX_INP, RUX_SCALAR, S3);
    vtk_method_in(set, "TM", Camera_exec_SetTM, RUX_INP, RUX_FLOAT, TM);
    unitptr get = vtk_container_in(camera, "Get");
    vtk_method_in(get, "ViewAngle", Camera_exec_GetViewAngle, RUX_OUT, RUX_SCALAR, S1);
    vtk_method_in(get, "View", Camera_exec_GetView, RUX_OUT, RUX_SCALAR, S3, RUX_OUT, RUX_SCALAR,
                  S3, RUX_OUT, RUX_SCALAR, S3);
    vtk_method_in(get, "Orientation", Camera_exec_GetOrientation, RUX_OUT, RUX_SCALAR, S3);
    vtk_method_in(get, "TM", Camera_exec_GetTM, RUX_OUT, RUX_FLOAT, TM);
    vtk_method_in(camera, "Reset", exec_RenderResetCamera);
}

void create_render_method_units(unitptr u) {
    vtk_make_class_container(u);
    vtk_method_in(u, "Update", exec_RenderUpdate);
    vtk_method_in(u, "Reset_Camera", exec_RenderResetCamera);
    unitptr set = vtk_container_in(u, "Set");
    vtk_method_in(set, "Backgnd", exec_RenderSetBackground, RUX_INP, RUX_SCALAR, S3);
    vtk_method_in(set, "ParProj", exec_RenderSetParallelProjection, RUX_INP, RUX_SCALAR, S1);
    vtk_method_in(set, "Light_FllwCam", exec_RenderSetLightFollowCamera, RUX_INP, RUX_SCALAR, S1);
    vtk_method_in(set, "PickTol", exec_RenderSetPickTolerance, RUX_INP, RUX_SCALAR, S1);
    if (set) {
        unitptr style = vtk_container_in(set, "Style");
        vtk_method_in(style, "Track", exec_RenderSetTrackStyle);
        vtk_method_in(style, "Joy", exec_RenderSetJoyStyle);
        vtk_method_in(style, "Cam", exec_RenderSetCamStyle);
        vtk_method_in(style, "Actor", exec_RenderSetActorStyle);
    }
    create_camera_subclass(u);
    vtk_method_in(u, "World2Win", exec_RenderWorld2Win, RUX_INP, RUX_SCALAR, S3, RUX_OUT,
                  RUX_SCALAR, S3);
    vtk_method_in(u, "Win2World", exec_RenderWin2World, RUX_INP, RUX_SCALAR, S3, RUX_OUT,
                  RUX_SCALAR, S3);
    vtk_method_in(u, "GetImage", exec_RenderGetImage, RUX_OUT, RUX_SPECIAL, "C");
    unitptr events = vtk_container_in(u, "Event");
    const char *char_fields[] = {"s1"};
    event_slot(events, "Char", 1, char_fields, notify_render_of_OnChar);
    const char *mouse_fields[] = {"s2", "s3"};
    event_slot(events, "Mouse", 2, mouse_fields, notify_render_of_OnMouse);
    vtk_method_in(events, "Mask", exec_RenderEventMask, RUX_INP, RUX_SCALAR, S1, RUX_INP,
                  RUX_SCALAR, S6);
}

unitptr render(const char *window, const char *options, unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    const WindowSpec spec = read_window_spec(window);
    auto *engine = new CRuxRender(spec.width, spec.height);
    const RenderOptions o = read_options(options);
    if (o.has_callbacks) engine->pickCallbacks = strdup(o.callbacks.c_str());

    unitptr u = engine_unit(engine, "render", host);
    if (!u) return nullptr;
    engine->renderUnit = u;
    u->remove = remove_render;
    if (!made_by_a_script(host)) create_render_method_units(u);
    u->ctrl = ctrl_render;
    u->load = load_render;
    u->save = save_render;
    label(u, "Render");

    engine->title = strdup(spec.name.c_str());
    engine->winfo = rux_init_rgb3d_window(spec.name.c_str(), o.hidden ? 0 : 1, spec.x, spec.y,
                                          spec.width, spec.height, nullptr, 0, 0, 1, u);
    if (engine->winfo) rux_end_draw(engine->winfo);
    engine->InitializeWindow();
    return u;
}

unitptr renderOS(int width, int height, unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    /* A picture needs pixels: a size below 1 takes the window default. */
    auto *engine = new COSRender(width < 1 ? RUX_RENDER_DEFAULT_WIDTH : width,
                                 height < 1 ? RUX_RENDER_DEFAULT_HEIGHT : height);
    unitptr u = engine_unit(engine, "render", host);
    if (!u) return nullptr;
    u->remove = remove_renderOS;
    if (!made_by_a_script(host)) {
        create_render_method_units(u);
        unitptr ppm = vtk_method_in(u, "WritePPM", exec_renderOS_WritePPM, RUX_INP, RUX_STRING, 1);
        if (ppm) RuxInpStrCpy(ppm, 0, 0, "render.ppm");
    }
    u->load = load_renderOS;
    u->save = save_renderOS;
    label(u, "Render");
    engine->OpenWindow();
    return u;
}

int rux_is_render_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_render; }

int rux_is_renderOS_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_renderOS; }

/* The windows go before the engine: freeing the engine's window record
 * gives up the unit's claim to its window, which would then be left behind;
 * and the engine lets go of its GL objects while the X window still exists. */
int remove_render(unitptr u) {
    CRuxRender *engine = rux_engine_of(u);
    if (engine && engine->winfo) rux_set_event_handler(engine->winfo->window, nullptr, nullptr);
    rux_unname_unit(nullptr, u);
    vtk_clear_unit_objects(u, static_cast<CRender *>(engine));
    if (engine) engine->CloseWindow();
    rux_remove_windows_of(u);
    delete engine;
    return rux_remove0(u);
}

int remove_renderOS(unitptr u) {
    CRender *engine = render_engine_of(u);
    rux_unname_unit(nullptr, u);
    vtk_clear_unit_objects(u, engine);
    delete engine;
    return rux_remove0(u);
}

} // extern "C"
