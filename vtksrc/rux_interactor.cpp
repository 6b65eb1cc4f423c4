/* The toolkit interactor: no event loop of its own; the window layer hands it each X event of its window, which it turns into VTK's interaction events.
 *
 * Queued pointer motion is dropped after each event and queued exposures
 * and resizes are merged, so a burst of them costs one render. While a
 * style holds a timer (joystick motion), each event is followed by a timer
 * tick and a synthetic motion event that brings the next one. */
#include "rux_interactor.h"

#include <vtkCommand.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

#include "rux_render_window.h"
#include "rux_windows.h"

namespace {

// One byte stays free for the terminator, because XLookupString does not write one; it is told of
// 19 bytes.
constexpr int kKeyText = 20;                        /* XLookupString's buffer      */
// HandleEvent sleeps this long before each tick, so its caller is blocked meanwhile and timed
// motion runs at no more than 50 steps a second.
constexpr std::chrono::milliseconds kTimerPace{20}; /* timed motion's step         */

} // namespace

vtkObjectFactoryNewMacro(vtkRuxRenderWindowInteractor);

vtkRuxRenderWindowInteractor::~vtkRuxRenderWindowInteractor() { Disable(); }

void vtkRuxRenderWindowInteractor::PrintSelf(ostream &os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
}

// Display and X window are copied here once, so the render window must have both set before this
// call.
void vtkRuxRenderWindowInteractor::Initialize() {
    if (!RenderWindow) {
        vtkErrorMacro(<< "No renderer defined!");
        return;
    }
    Initialized = 1;
    if (auto *window = vtkRuxRenderWindow::SafeDownCast(RenderWindow)) {
        DisplayId = window->GetDisplayId();
        WindowId = window->GetWindowId();
    }
    int *size = RenderWindow->GetSize();
    // Each side falls back on its own: 0 by 200 becomes 300 by 200. The values are copied before
    // SetSize, since GetSize points into the window's own storage.
    int w = size[0] < 1 ? 300 : size[0];
    int h = size[1] < 1 ? 300 : size[1];
    if (w != size[0] || h != size[1]) RenderWindow->SetSize(w, h);
    Size[0] = w;
    Size[1] = h;
    Enable();
    RenderWindow->Render();
}

void vtkRuxRenderWindowInteractor::Enable() {
    if (Enabled) return;
    Enabled = 1;
    Modified();
}

void vtkRuxRenderWindowInteractor::Disable() {
    if (!Enabled) return;
    Enabled = 0;
    Modified();
}

// No system timer is started and the duration is ignored; a count above zero is what makes
// HandleEvent tick. The answer is kept above zero because VTK takes 0 as a failure.
int vtkRuxRenderWindowInteractor::InternalCreateTimer(int timerId, int, unsigned long) {
    ++TimerCount;
    LastTimerId = timerId;
    return timerId > 0 ? timerId : 1;
}

int vtkRuxRenderWindowInteractor::InternalDestroyTimer(int) {
    // A surplus destroy leaves the count at zero; a negative count would swallow the next create.
    if (TimerCount > 0) --TimerCount;
    return 1;
}

int vtkRuxRenderWindowInteractor::DestroyTimer() {
    Superclass::DestroyTimer();
    return 1;
}

void vtkRuxRenderWindowInteractor::GetMousePosition(int *x, int *y) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // The server is asked for the pointer's present place. Without a window wx and wy stay 0,
    // which answers the top left corner.
    if (DisplayId && WindowId)
        XQueryPointer(DisplayId, WindowId, &root, &child, &rx, &ry, &wx, &wy, &mask);
    *x = wx;
    *y = Size[1] - wy - 1;
}

void vtkRuxRenderWindowInteractor::SetPosition(int x, int y, unsigned int state) {
    // The old position must be saved before it is overwritten; styles measure a drag by the
    // difference of the two.
    SetLastEventPosition(EventPosition[0], EventPosition[1]);
    SetEventPosition(x, y);
    SetControlKey((state & ControlMask) ? 1 : 0);
    SetShiftKey((state & ShiftMask) ? 1 : 0);
}

void vtkRuxRenderWindowInteractor::HandleEvent(XEvent *event) {
    if (!Enabled) return;
    switch (event->type) {
        case KeyPress:
        case KeyRelease: {
            char text[kKeyText] = {0};
            ::KeySym sym = NoSymbol;
            // A key without text, such as an arrow, leaves the buffer empty and the key code 0.
            XLookupString(&event->xkey, text, kKeyText - 1, &sym, nullptr);
            SetPosition(event->xkey.x, Size[1] - event->xkey.y - 1, event->xkey.state);
            SetKeyCode(text[0]);
            SetRepeatCount(1);
            if (event->type == KeyPress) {
                // A press carries the typed text as its symbol, a release the X name: the space
                // bar gives " " and then "space".
                SetKeySym(text);
                Modified();
                InvokeEvent(vtkCommand::KeyPressEvent, nullptr);
                InvokeEvent(vtkCommand::CharEvent, nullptr);
            } else {
                // A symbol X has no name for leaves the previous one in place.
                if (const char *name = XKeysymToString(sym)) SetKeySym(name);
                Modified();
                InvokeEvent(vtkCommand::KeyReleaseEvent, nullptr);
            }
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            SetPosition(event->xbutton.x, Size[1] - event->xbutton.y - 1, event->xbutton.state);
            SetKeyCode(0);
            SetRepeatCount(0);
            Modified();
            const bool press = event->type == ButtonPress;
            switch (event->xbutton.button) {
                case Button1:
                    InvokeEvent(press ? vtkCommand::LeftButtonPressEvent
                                      : vtkCommand::LeftButtonReleaseEvent,
                                nullptr);
                    break;
                case Button2:
                    InvokeEvent(press ? vtkCommand::MiddleButtonPressEvent
                                      : vtkCommand::MiddleButtonReleaseEvent,
                                nullptr);
                    break;
                case Button3:
                    InvokeEvent(press ? vtkCommand::RightButtonPressEvent
                                      : vtkCommand::RightButtonReleaseEvent,
                                nullptr);
                    break;
                // Other buttons update position and modifiers but raise no VTK event.
                default:
                    break;
            }
            break;
        }
        case MotionNotify: {
            int x = 0, y = 0;
            // The event's own coordinates are not used: the synthetic motion sent below carries
            // none.
            GetMousePosition(&x, &y);
            SetPosition(x, y, event->xmotion.state);
            SetKeyCode(0);
            SetRepeatCount(0);
            Modified();
            InvokeEvent(vtkCommand::MouseMoveEvent, nullptr);
            break;
        }
        case EnterNotify:
        case LeaveNotify:
            SetPosition(event->xcrossing.x, Size[1] - event->xcrossing.y - 1,
                        event->xcrossing.state);
            SetKeyCode(0);
            SetRepeatCount(0);
            Modified();
            InvokeEvent(
                event->type == EnterNotify ? vtkCommand::EnterEvent : vtkCommand::LeaveEvent,
                nullptr);
            break;
        case Expose: {
            XEvent later;
            while (DisplayId && XCheckTypedWindowEvent(DisplayId, WindowId, Expose, &later)) {
            }
            if (Enabled) Render();
            break;
        }
        case MapNotify:
            if (RenderWindow && RenderWindow->GetNeverRendered()) Render();
            break;
        case ConfigureNotify: {
            XEvent last = *event, later;
            while (DisplayId &&
                   XCheckTypedWindowEvent(DisplayId, WindowId, ConfigureNotify, &later))
                last = later;
            const int w = last.xconfigure.width, h = last.xconfigure.height;
            // Moving a window also brings ConfigureNotify; with the size unchanged nothing is
            // rendered. Size must follow the window, as every flip of y relies on it.
            if (w != Size[0] || h != Size[1]) {
                UpdateSize(w, h);
                if (Enabled) {
                    InvokeEvent(vtkCommand::ConfigureEvent, nullptr);
                    Render();
                }
            }
            break;
        }
        default:
            break;
    }
    // An observer may have called Disable during the event; then no tick follows.
    if (!Enabled) return;
    // This must come before the synthetic motion is sent, or it could remove that event and stall
    // the timed motion.
    rux_remove_events(PointerMotionMask, RuxWindow);
    if (TimerCount > 0 && DisplayId && WindowId) {
        std::this_thread::sleep_for(kTimerPace);
        // Observers get a pointer to this copy, which stays the same if one of them starts another
        // timer.
        int id = LastTimerId;
        InvokeEvent(vtkCommand::TimerEvent, &id);
        XEvent motion{};
        motion.xmotion.type = MotionNotify;
        motion.xmotion.display = DisplayId;
        motion.xmotion.window = WindowId;
        motion.xmotion.same_screen = True;
        // Its arrival calls HandleEvent again, which ticks again while the count is above zero. A
        // timer destroyed during the tick still gets this one last motion.
        XSendEvent(DisplayId, WindowId, False, PointerMotionMask, &motion);
        XFlush(DisplayId);
    }
}

// The pointer must be the interactor itself, as CRuxRender registers it. The answer is 1 even when
// a disabled interactor ignores the event.
int render_event_handler(XEvent *event, void *interactor) {
    static_cast<vtkRuxRenderWindowInteractor *>(interactor)->HandleEvent(event);
    return 1;
}
