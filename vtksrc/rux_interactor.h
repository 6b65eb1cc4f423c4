/* The toolkit interactor: no event loop of its own; the window layer hands it each X event of its window, which it turns into VTK's interaction events. */
#ifndef VYR_VTK_RUX_INTERACTOR_H
#define VYR_VTK_RUX_INTERACTOR_H

#include <vtkRenderWindowInteractor.h>

#include <X11/Xlib.h>

class vtkRenderer;

class vtkRuxRenderWindowInteractor : public vtkRenderWindowInteractor {
public:
    static vtkRuxRenderWindowInteractor *New();
    vtkTypeMacro(vtkRuxRenderWindowInteractor, vtkRenderWindowInteractor);
    void PrintSelf(ostream &os, vtkIndent indent) override;

    void SetRuxWindow(int id) { RuxWindow = id; }
    void SetRenderer(vtkRenderer *renderer) { Renderer = renderer; }
    vtkRenderer *GetRenderer() const { return Renderer; }

    /* Takes the render window's display, X window and size, enables and
     * renders; without a render window: "No renderer defined!". */
    void Initialize() override;
    void Enable() override;
    void Disable() override;
    /* The style's timed motion: counted here, kept going by HandleEvent. */
    int DestroyTimer() override;
    int GetTimerCount() const { return TimerCount; }
    /* There is no loop of its own to leave. */
    void TerminateApp() override {}
    /* The pointer in the window, y counted from the bottom. */
    void GetMousePosition(int *x, int *y) override;

    /* One X event of the window. */
    void HandleEvent(XEvent *event);

protected:
    vtkRuxRenderWindowInteractor() = default;
    ~vtkRuxRenderWindowInteractor() override;
    int InternalCreateTimer(int timerId, int timerType, unsigned long duration) override;
    int InternalDestroyTimer(int platformTimerId) override;

    Display *DisplayId = nullptr;
    Window WindowId = 0;
    int RuxWindow = 0;
    vtkRenderer *Renderer = nullptr; /* not owned */
    int TimerCount = 0;
    int LastTimerId = 0; /* carried by TimerEvent */

private:
    void SetPosition(int x, int y, unsigned int state);
    vtkRuxRenderWindowInteractor(const vtkRuxRenderWindowInteractor &) = delete;
    void operator=(const vtkRuxRenderWindowInteractor &) = delete;
};

/* The window layer's event handler of a toolkit render window. */
int render_event_handler(XEvent *event, void *interactor);

#endif
