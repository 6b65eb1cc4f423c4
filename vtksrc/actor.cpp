/* The common actor: property setters, lookup table, position, the engine binding and the picked and drag observers. */
#include <vtkActor.h>
#include <vtkCommand.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkOldStyleCallbackCommand.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <cstdio>

#include "actors.h"
#include "render_engines.h"

namespace {

/* The actor's own pick handling, ahead of the user's observer. */
void actor_picked_callback(void *object) { static_cast<CActor *>(object)->Picked(); }

/* Replaces the observer of tag on the actor by fn(data) on event; 0 without fn. */
unsigned long replace_observer(vtkActor *actor, unsigned long event, unsigned long tag,
                               void (*fn)(void *), void *data, void (*release)(void *)) {
    if (tag) actor->RemoveObserver(tag);
    if (!fn) return 0;
    vtkOldStyleCallbackCommand *command = vtkOldStyleCallbackCommand::New();
    command->SetCallback(fn);
    command->SetClientData(data);
    command->SetClientDataDeleteCallback(release);
    const unsigned long t = actor->AddObserver(event, command, 0.0f);
    command->Delete();
    return t;
}

} // namespace

CActor::CActor()
    : actor(vtkActor::New()),
      lookupTable(vtkLookupTable::New()),
      mapper(nullptr),
      engine(nullptr),
      pickedTag(0),
      dragTag(0) {
    lookupTable->SetHueRange(0.666666, 0.0);
    vtkOldStyleCallbackCommand *own = vtkOldStyleCallbackCommand::New();
    own->SetCallback(actor_picked_callback);
    own->SetClientData(this);
    actor->AddObserver(RUX_PICKED_EVENT, own, 1.0f);
    own->Delete();
}

/* Removing the observers first runs their release functions while the
 * records they free are still the caller's. */
CActor::~CActor() {
    if (pickedTag) actor->RemoveObserver(pickedTag);
    if (dragTag) actor->RemoveObserver(dragTag);
    actor->Delete();
    lookupTable->Delete();
}

void CActor::ColorConst(float r, float g, float b) { actor->GetProperty()->SetColor(r, g, b); }

void CActor::Picked() { std::fprintf(stderr, "picked actor %p\n", static_cast<void *>(this)); }

void CActor::Render() {
    if (engine) engine->Update(RUX_UPDATE_RENDER);
}

void CActor::SetWireframe() {
    actor->GetProperty()->SetRepresentation(1);
    Render();
}

void CActor::SetSurface() {
    actor->GetProperty()->SetRepresentation(2);
    Render();
}

void CActor::SetOpacity(float v) {
    actor->GetProperty()->SetOpacity(v);
    Render();
}

void CActor::SetAmbient(float v) {
    actor->GetProperty()->SetAmbient(v);
    Render();
}

void CActor::SetDiffuse(float v) {
    actor->GetProperty()->SetDiffuse(v);
    Render();
}

void CActor::SetSpecular(float v) {
    actor->GetProperty()->SetSpecular(v);
    Render();
}

void CActor::SetPickable(int on) { actor->SetPickable(on); }

void CActor::SetDragable(int on) { actor->SetDragable(on); }

void CActor::SetPosition(float *p) { actor->SetPosition(p[0], p[1], p[2]); }

void CActor::GetPosition(float *p) {
    const double *q = actor->GetPosition();
    for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(q[k]);
}

void CActor::GetMatrix(float *m) {
    double d[16];
    actor->GetMatrix(d);
    for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(d[k]);
}

void CActor::SetLookupTable(int n, float *rgba) {
    if (n <= 0 || !rgba) {
        lookupTable->SetNumberOfTableValues(256);
        lookupTable->ForceBuild();
    } else {
        lookupTable->SetNumberOfTableValues(n);
        for (int i = 0; i < n; ++i)
            lookupTable->SetTableValue(i, rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2],
                                       rgba[4 * i + 3]);
    }
    lookupTable->Build();
}

void CActor::SetUserPickedMethod(void (*fn)(void *), void *data, void (*release)(void *)) {
    pickedTag = replace_observer(actor, RUX_PICKED_EVENT, pickedTag, fn, data, release);
}

/* Drags arrive as interaction events; the event number 40 of older scenes
 * is a warning in this VTK, and warnings must not run drag callbacks. */
void CActor::SetUserDragMethod(void (*fn)(void *), void *data, void (*release)(void *)) {
    dragTag = replace_observer(actor, vtkCommand::InteractionEvent, dragTag, fn, data, release);
}

void CActor::BindEngine(CRender *render) {
    if (engine) {
        engine->RemoveProp(actor);
        engine->Update(RUX_UPDATE_REMOVE_PROPS);
    }
    engine = render;
    if (engine) {
        engine->AddProp(actor);
        engine->Update(RUX_UPDATE_ADD_PROPS);
    }
}
