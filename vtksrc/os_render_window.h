/* The off-screen render window: VTK renders into a GLX pbuffer, or a GLX pixmap where the server has none, and writes the picture as a PPM file. */
#ifndef VYR_VTK_OS_RENDER_WINDOW_H
#define VYR_VTK_OS_RENDER_WINDOW_H

#include <vtkOpenGLRenderWindow.h>

#include <GL/glx.h>
#include <X11/Xlib.h>

class vtkXOpenGLOSRenderWindow : public vtkOpenGLRenderWindow {
public:
    static vtkXOpenGLOSRenderWindow *New();
    vtkTypeMacro(vtkXOpenGLOSRenderWindow, vtkOpenGLRenderWindow);
    void PrintSelf(ostream &os, vtkIndent indent) override;

    /* The display, opened here when none was given; the pbuffer decision is
     * made for each display obtained. */
    Display *GetDisplayId();
    void SetDisplayId(Display *display);
    void SetDisplayId(void *display) override;
    /* There is no X window: these do nothing or answer 0. */
    void SetWindowId(void *) override {}
    void SetParentId(void *) override {}
    void SetNextWindowId(void *) override {}
    void SetWindowInfo(const char *) override {}
    void SetParentInfo(const char *) override {}
    void SetNextWindowInfo(const char *) override {}
    void HideCursor() override {}
    void ShowCursor() override {}
    void SetFullScreen(vtkTypeBool) override {}
    vtkTypeBool GetEventPending() override { return 0; }
    void *GetGenericDisplayId() override { return GetDisplayId(); }
    void *GetGenericWindowId() override { return nullptr; }
    void *GetGenericParentId() override { return nullptr; }
    void *GetGenericContext() override { return ContextId; }
    void *GetGenericDrawable() override { return reinterpret_cast<void *>(Drawable); }
    GLXDrawable GetDrawableId() const { return Drawable; }
    int *GetScreenSize() override;

    /* A new size rebuilds the drawable once there is a context. */
    void SetSize(int width, int height) override;
    void SetSize(int *size) override { SetSize(size[0], size[1]); }
    void SetStereoCapableWindow(vtkTypeBool capable) override;

    void Start() override;
    void Frame() override;
    void Render() override;
    void MakeCurrent() override;
    bool IsCurrent() override;
    vtkTypeBool IsDirect() override;
    /* The next MakeCurrent binds even when the context is current. */
    void SetForceMakeCurrent() override { ForceMakeCurrent = 1; }
    void WindowRemap() override;

    void Initialize() override;
    void Finalize() override {}
    void CreateAWindow() override { InitializeContext(); }
    void DestroyWindow() override { DestroyContext(); }

    /* The last picture as a binary PPM file, top row first; nothing before
     * the first render. */
    void WritePPM(const char *path);

    void InitGLState();
    void CleanupGLState();
    void InitializeContext();
    void DestroyContext();
    void InitializePBuffer();
    void DestroyPBuffer();
    void InitializePixmap();
    void DestroyPixmap();
    XVisualInfo *GetDesiredVisualInfo();
    /* Whether the pbuffer path is taken (recomputed per display). */
    int GetUsePBuffer() const { return UsePBuffer; }

protected:
    vtkXOpenGLOSRenderWindow();
    ~vtkXOpenGLOSRenderWindow() override;
    /* Whether the server and libGL offer SGIX pbuffers on the screen. */
    virtual int PBufferAvailable(Display *display, int screen);

    Display *DisplayId = nullptr;
    GLXContext ContextId = nullptr;
    GLXDrawable Drawable = 0;
    int ForceMakeCurrent = 0;
    int OwnDisplay = 0;
    int UsePBuffer = 1;
    GLXPbuffer PBufferId = 0;
    Pixmap XPixmap = 0;
    GLXPixmap GlxPixmap = 0;

private:
    vtkXOpenGLOSRenderWindow(const vtkXOpenGLOSRenderWindow &) = delete;
    void operator=(const vtkXOpenGLOSRenderWindow &) = delete;
};

#endif
