/* Which engine each actor and text set made by a script is shown in, so that they let go of an engine its unit removes before the script frees them.
 *
 * A scripted unit's container, with the engines in it, goes before the
 * script's variables are freed; the objects then find no engine and touch
 * none when they are deleted. */
#include <algorithm>
#include <vector>

#include "actors.h"
#include "package_internal.h"
#include "render_engines.h"
#include "text_set.h"

namespace vtkpkg {

namespace {

struct Binding {
    void *object;    /* a CActor or a CText             */
    bool text;       /* the object is a CText           */
    CRender *engine; /* the engine it was shown in      */
};

std::vector<Binding> &bindings() {
    static std::vector<Binding> list;
    return list;
}

void engine_gone(CRender *engine) {
    std::vector<Binding> &list = bindings();
    for (const Binding &b : list) {
        if (b.engine != engine) continue;
        if (b.text) {
            auto *t = static_cast<CText *>(b.object);
            t->engine = nullptr;
            t->camera = nullptr;
        } else {
            static_cast<CActor *>(b.object)->engine = nullptr;
        }
    }
    std::erase_if(list, [engine](const Binding &b) { return b.engine == engine; });
}

const bool hook_set = (gpfRenderEngineGone = engine_gone, true);

void bind(void *object, bool text, CRender *engine) {
    (void)hook_set;
    if (object && engine) bindings().push_back({object, text, engine});
}

} // namespace

void bind_actor(CActor *actor) { bind(actor, false, actor->engine); }

void bind_text(CText *text) { bind(text, true, text->engine); }

void unbind(void *object) {
    std::erase_if(bindings(), [object](const Binding &b) { return b.object == object; });
}

} // namespace vtkpkg
