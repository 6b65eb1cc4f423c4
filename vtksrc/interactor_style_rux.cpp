/* The toolkit interactor style: VTK's switch of joystick and trackball, camera and actor styles, with the folder's own keys and its key and mouse user events.
 *
 * Keys: a, c, j and t switch the sub-style, g picks, o toggles parallel
 * projection, R resets the view; VTK's other default keys are not offered,
 * so the sub-styles' own key handling is silenced. */
#include "interactor_style_rux.h"

#include <vtkAbstractPicker.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkInteractorStyleJoystickActor.h>
#include <vtkInteractorStyleJoystickCamera.h>
#include <vtkInteractorStyleMultiTouchCamera.h>
#include <vtkInteractorStyleTrackballActor.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "render_engines.h"

vtkObjectFactoryNewMacro(vtkInteractorStyleRux);

vtkInteractorStyleRux::vtkInteractorStyleRux() {
    MouseCommand = vtkCallbackCommand::New();
    MouseCommand->SetClientData(this);
    MouseCommand->SetCallback(vtkInteractorStyle::ProcessEvents);
    MouseCommand->PassiveObserverOn();
    /* A style with an observer of its char event hands the event to it
     * instead of running its own key table. */
    vtkCallbackCommand *swallow = vtkCallbackCommand::New();
    swallow->SetCallback([](vtkObject *, unsigned long, void *, void *) {});
    vtkInteractorStyle *subs[] = {JoystickActor, JoystickCamera, TrackballActor, TrackballCamera,
                                  MultiTouchCamera};
    for (vtkInteractorStyle *s : subs)
        if (s) s->AddObserver(vtkCommand::CharEvent, swallow);
    swallow->Delete();
}

vtkInteractorStyleRux::~vtkInteractorStyleRux() {
    if (Interactor) Interactor->RemoveObserver(MouseCommand);
    MouseCommand->Delete();
}

int vtkInteractorStyleRux::IsACameraStyle() {
    vtkInteractorStyle *s = GetCurrentStyle();
    return s && (s->IsA("vtkInteractorStyleTrackballCamera") ||
                 s->IsA("vtkInteractorStyleJoystickCamera"))
               ? 1
               : 0;
}

int vtkInteractorStyleRux::IsAJoystickStyle() {
    vtkInteractorStyle *s = GetCurrentStyle();
    return s && (s->IsA("vtkInteractorStyleJoystickCamera") ||
                 s->IsA("vtkInteractorStyleJoystickActor"))
               ? 1
               : 0;
}

/* The sub-styles grab the interactor's focus while the mouse drags, which
 * keeps every other observer from the mouse events: this style hears them
 * as a passive observer, which VTK serves first and always. */
void vtkInteractorStyleRux::SetInteractor(vtkRenderWindowInteractor *interactor) {
    if (interactor == Interactor) return;
    if (Interactor) Interactor->RemoveObserver(MouseCommand);
    Superclass::SetInteractor(interactor);
    if (!interactor) return;
    const unsigned long events[] = {
        vtkCommand::MouseMoveEvent,           vtkCommand::LeftButtonPressEvent,
        vtkCommand::LeftButtonReleaseEvent,   vtkCommand::MiddleButtonPressEvent,
        vtkCommand::MiddleButtonReleaseEvent, vtkCommand::RightButtonPressEvent,
        vtkCommand::RightButtonReleaseEvent};
    for (unsigned long e : events) interactor->AddObserver(e, MouseCommand, Priority);
    if (vtkInteractorStyle *s = GetCurrentStyle()) s->SetInteractor(interactor);
}

void vtkInteractorStyleRux::OnChar() {
    vtkRenderWindowInteractor *rwi = Interactor;
    if (!rwi) return;
    const int *at = rwi->GetEventPosition();
    switch (rwi->GetKeyCode()) {
        case 'a':
        case 'A':
        case 'c':
        case 'C':
        case 'j':
        case 'J':
        case 't':
        case 'T':
            Superclass::OnChar();
            break;
        case 'g':
        case 'G': {
            vtkInteractorStyle *s = GetCurrentStyle();
            if (s && s->GetState() != VTKIS_NONE) break;
            FindPokedRenderer(at[0], at[1]);
            rwi->StartPickCallback();
            if (vtkAbstractPicker *picker = rwi->GetPicker())
                picker->Pick(at[0], at[1], 0.0, CurrentRenderer);
            rwi->EndPickCallback();
            break;
        }
        case 'o':
        case 'O':
            FindPokedRenderer(at[0], at[1]);
            if (CurrentRenderer) {
                vtkCamera *camera = CurrentRenderer->GetActiveCamera();
                camera->SetParallelProjection(!camera->GetParallelProjection());
                rwi->Render();
            }
            break;
        case 'R':
            FindPokedRenderer(at[0], at[1]);
            if (CurrentRenderer) {
                vtkCamera *camera = CurrentRenderer->GetActiveCamera();
                camera->SetPosition(0, 0, 1);
                camera->SetFocalPoint(0, 0, 0);
                camera->SetViewUp(0, 1, 0);
                CurrentRenderer->ResetCamera();
                rwi->Render();
            }
            break;
        default:
            break;
    }
    InvokeEvent(RUX_KEY_EVENT, nullptr);
}

void vtkInteractorStyleRux::Report(unsigned int bit) {
    if (EventMask & bit) InvokeEvent(RUX_MOUSE_EVENT, nullptr);
}

void vtkInteractorStyleRux::Press(unsigned int bit) {
    if (!(EventMask & bit)) return;
    ButtonState |= bit;
    InvokeEvent(RUX_MOUSE_EVENT, nullptr);
}

void vtkInteractorStyleRux::Release(unsigned int bit, unsigned int held) {
    if (!(EventMask & bit)) return;
    ButtonState &= ~held;
    InvokeEvent(RUX_MOUSE_EVENT, nullptr);
}

void vtkInteractorStyleRux::OnMouseMove() { Report(RUX_MASK_MOVE); }
void vtkInteractorStyleRux::OnLeftButtonDown() { Press(RUX_MASK_LEFT_DOWN); }
void vtkInteractorStyleRux::OnLeftButtonUp() { Release(RUX_MASK_LEFT_UP, RUX_MASK_LEFT_DOWN); }
void vtkInteractorStyleRux::OnMiddleButtonDown() { Press(RUX_MASK_MIDDLE_DOWN); }
void vtkInteractorStyleRux::OnMiddleButtonUp() {
    Release(RUX_MASK_MIDDLE_UP, RUX_MASK_MIDDLE_DOWN);
}
void vtkInteractorStyleRux::OnRightButtonDown() { Press(RUX_MASK_RIGHT_DOWN); }
void vtkInteractorStyleRux::OnRightButtonUp() { Release(RUX_MASK_RIGHT_UP, RUX_MASK_RIGHT_DOWN); }
