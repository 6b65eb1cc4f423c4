/* The engines scripts made and what is shown in each, so that the package's objects let go of an engine whose unit goes while a script still holds them.
 *
 * A scripted unit's container, with the engines in it, goes before the
 * script's variables are freed, and a unit may be removed on its own: the
 * actors and texts then find no engine and touch none, and the script's
 * engines and cameras answer no engine, so that their methods do nothing. */
#include <algorithm>
#include <vector>

#include "actors.h"
#include "package_internal.h"
#include "render_engines.h"
#include "render_unit_internal.h"
#include "text_set.h"

namespace vtkpkg {

namespace {

enum class Kind { kEngine, kCamera, kActor, kText };

struct Binding {
    void *object;    /* the engine, its camera, a CActor or a CText */
    Kind kind;       /* what the object is                          */
    CRender *engine; /* the engine it belongs to or is shown in     */
};

std::vector<Binding> &bindings() {
    static std::vector<Binding> list;
    return list;
}

void engine_gone(CRender *engine) {
    std::vector<Binding> &list = bindings();
    for (const Binding &b : list) {
        if (b.engine != engine) continue;
        if (b.kind == Kind::kText) {
            auto *t = static_cast<CText *>(b.object);
            t->engine = nullptr;
            t->camera = nullptr;
        } else if (b.kind == Kind::kActor) {
            static_cast<CActor *>(b.object)->engine = nullptr;
        }
    }
    std::erase_if(list, [engine](const Binding &b) { return b.engine == engine; });
}

const bool hook_set = (gpfRenderEngineGone = engine_gone, true);

void bind(void *object, Kind kind, CRender *engine) {
    (void)hook_set;
    if (object && engine) bindings().push_back({object, kind, engine});
}

bool bound(const void *object, Kind kind) {
    return object && std::any_of(bindings().begin(), bindings().end(), [&](const Binding &b) {
               return b.object == object && b.kind == kind;
           });
}

} // namespace

void bind_engine(CRender *engine) { bind(engine, Kind::kEngine, engine); }

void bind_camera(vtkCamera *camera, CRender *engine) { bind(camera, Kind::kCamera, engine); }

void bind_actor(CActor *actor) { bind(actor, Kind::kActor, actor->engine); }

void bind_text(CText *text) { bind(text, Kind::kText, text->engine); }

void unbind(void *object) {
    std::erase_if(bindings(), [object](const Binding &b) { return b.object == object; });
}

CRender *live_engine(void *engine) {
    return bound(engine, Kind::kEngine) ? static_cast<CRender *>(engine) : nullptr;
}

vtkCamera *live_camera(void *camera) {
    return bound(camera, Kind::kCamera) ? static_cast<vtkCamera *>(camera) : nullptr;
}

void camera_moved(void *camera) {
    for (const Binding &b : bindings())
        if (b.object == camera && b.kind == Kind::kCamera) {
            vtk_camera_moved(b.engine);
            return;
        }
}

} // namespace vtkpkg
