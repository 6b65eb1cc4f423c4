/* The toolkit render window: VTK renders into an RGB-3D window of the window layer, in the layer's own OpenGL context. */
#ifndef VYR_VTK_RUX_RENDER_WINDOW_H
#define VYR_VTK_RUX_RENDER_WINDOW_H

#include <vtkGenericOpenGLRenderWindow.h>

#include <X11/Xlib.h>

/* The layer's context is a compatibility context that the OpenGL operand
 * units can draw into as well; VTK's own X window would make a core one.
 * The context is shared with the layer's drawing, so VTK's record of the GL
 * state is renewed before every render. */
class vtkRuxRenderWindow : public vtkGenericOpenGLRenderWindow {
public:
    static vtkRuxRenderWindow *New();
    vtkTypeMacro(vtkRuxRenderWindow, vtkGenericOpenGLRenderWindow);

    /* The toolkit window id; -999 for none. */
    void SetRuxWindow(int id) { RuxWindow = id; }
    int GetRuxWindow() const { return RuxWindow; }

    /* The layer's X display and the window's X window. */
    void SetDisplayId(void *display) override { DisplayId = static_cast<Display *>(display); }
    void SetWindowId(void *window) override {
        WindowId = static_cast<Window>(reinterpret_cast<uintptr_t>(window));
    }
    Display *GetDisplayId() const { return DisplayId; }
    Window GetWindowId() const { return WindowId; }
    void *GetGenericDisplayId() override { return DisplayId; }
    void *GetGenericWindowId() override { return reinterpret_cast<void *>(WindowId); }
    void *GetGenericContext() override;
    void *GetGenericDrawable() override { return reinterpret_cast<void *>(WindowId); }

    /* VTK's set-up of the layer's context, with the toolkit window current. */
    void Initialize() override;
    /* The toolkit window current around VTK's render, the noted one after. */
    void Render() override;
    void MakeCurrent() override;
    bool IsCurrent() override;
    void Frame() override;
    int SupportsOpenGL() override { return 1; }
    vtkTypeBool IsDirect() override;

protected:
    vtkRuxRenderWindow();
    ~vtkRuxRenderWindow() override = default;

    void InitializeBoundContext();

    int RuxWindow = -999;
    Display *DisplayId = nullptr;
    Window WindowId = 0;

private:
    vtkRuxRenderWindow(const vtkRuxRenderWindow &) = delete;
    void operator=(const vtkRuxRenderWindow &) = delete;
};

#endif
