/* The OpenGL operator unit `OGL_op`: a class container over a RuxOGLOp prop that drives the unit after it, with one renderer slot "_REN_|n" for each render unit it draws into.
 *
 * A renderer slot remembers, in its method record's class word, the engine
 * it added the prop to, so that a rename or removal of that render unit
 * takes the prop out of exactly that engine. */
#include <cstdint>
#include <string>

#include "method_units.h"
#include "ogl_op_prop.h"
#include "render_engines.h"
#include "scene_units.h"

namespace {

RuxOGLOp *prop_of(unitptr u) { return static_cast<RuxOGLOp *>(vtk_unit_object(u)); }

void notify_slot(unitptr slot, unitptr target) { notify_prop_of_renderer(slot, target); }

} // namespace

extern "C" {

/* Only a render unit carries an engine to draw into. */
int accept_renderer_for_prop(unitptr target) { return vtk_engine_of_target(target) != nullptr; }

int notify_prop_of_renderer(unitptr slot, unitptr target) {
    if (is_not_unit(slot)) return 1;
    auto *prop = static_cast<RuxOGLOp *>(vtk_slot_owner_object(slot));
    CRender *engine = target ? vtk_engine_of_target(target) : nullptr;
    if (!prop || (target && !engine)) return 1;
    if (auto *old = reinterpret_cast<CRender *>(rux_get_class_of(slot))) {
        old->RemoveProp(prop);
        old->Update(RUX_UPDATE_REMOVE_PROPS);
    }
    if (engine) {
        engine->AddProp(prop);
        engine->Update(RUX_UPDATE_ADD_PROPS);
    }
    rux_set_class_of(slot, reinterpret_cast<intptr_t>(engine));
    return 0;
}

int prop_create_renderer_methods(unitptr u, const char *names) {
    if (is_not_unit(u) || !names || !*names) return 0;
    const std::string list = names;
    int number = 0;
    for (size_t at = 0; at < list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        const std::string name = list.substr(at, comma - at);
        at = comma + 1;
        const std::string slot_name = "_REN_|" + std::to_string(number++);
        vtk_target_slot(u, slot_name.c_str(), name.c_str(), accept_renderer_for_prop, notify_slot);
    }
    return 0;
}

/* The slots go with the default removal and take the prop out of their
 * engines while it still exists; then it is released. */
int remove_vtk_prop_op(unitptr u) {
    RuxOGLOp *prop = prop_of(u);
    rux_unname_unit(nullptr, u);
    for (unitptr s = u->first; s;) {
        unitptr next = s->succ;
        if (rux_is_virtual_method(s)) remove_unit(s);
        s = next;
    }
    vtk_clear_unit_objects(u, prop);
    if (prop) {
        prop->host = nullptr;
        prop->Delete();
    }
    return rux_remove0(u);
}

unitptr vtk_prop_op(const char *names, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "OGL_op", 2, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(0, 0, host);
    if (!u) {
        rux_warning("%S: failed to create unit!", "OGL_op");
        return nullptr;
    }
    vtk_make_class_container(u);
    u->nops = 1;
    u->nops2 = 0;
    u->remove = remove_vtk_prop_op;
    label(u, "OGL_op");
    RuxOGLOp *prop = RuxOGLOp::New();
    prop->host = u;
    if (!vtk_set_unit_object(u, prop)) {
        prop->Delete();
        return u;
    }
    prop_create_renderer_methods(u, names);
    return u;
}

} // extern "C"
