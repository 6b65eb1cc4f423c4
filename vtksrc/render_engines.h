/* Render engines: one VTK scene (renderer, camera, picker, interactor style) shown in a plain VTK window, off screen, or in an RGB-3D window of the window layer. */
#ifndef VYR_VTK_RENDER_ENGINES_H
#define VYR_VTK_RENDER_ENGINES_H

#include <vector>

#include <vtkCommand.h>
#include <vtkInteractorStyle.h>
#include <vtkWeakPointer.h>

#include "rux_kernel.h"

class vtkCamera;
class vtkCellPicker;
class vtkProp;
class vtkRenderWindow;
class vtkRenderWindowInteractor;
class vtkRenderer;
class CAxes;
class CRender;
struct winfo;

/* The folder's user events, after VTK's first one. */
enum : unsigned long {
    RUX_PICKED_EVENT = vtkCommand::UserEvent + 1, /* invoked on the picked prop            */
    RUX_KEY_EVENT = vtkCommand::UserEvent + 2,    /* invoked by the style after every key  */
    RUX_MOUSE_EVENT = vtkCommand::UserEvent + 3,  /* moves and button changes of the mask  */
};

/* Flags of CRender::Update; the render itself is always done. */
enum {
    RUX_UPDATE_RENDER = 1,      /* render                                  */
    RUX_UPDATE_RESET_VIEW = 2,  /* reset the camera to the scene           */
    RUX_UPDATE_ADD_PROPS = 4,   /* pending props enter the renderer        */
    RUX_UPDATE_REMOVE_PROPS = 8 /* pending removals leave it               */
};

/* The axes sit above the engines: the axes module sets this so that an
 * update refits the registered axes to the scene. */
extern void (*gpfRenderAxesBounds)(CAxes *axes);
/* The pick callbacks by name sit above the engines too: set by their
 * module, run after each pick of a toolkit engine with callback text. */
extern void (*gpfRenderPickCallbacks)(unitptr unit, char *callbacks);
/* Told first thing when an engine goes, so that objects made outside units
 * (the scripts' actors and texts) let go of it; set by their module. */
extern void (*gpfRenderEngineGone)(CRender *engine);

class CRender {
public:
    CRender(int width, int height);
    virtual ~CRender();
    CRender(const CRender &) = delete;
    CRender &operator=(const CRender &) = delete;

    virtual void OpenWindow();
    virtual void CloseWindow();
    /* Invokes the picked event on the prop. */
    virtual void Picked(vtkProp *prop);
    /* Packed RGB of the clamped region, rows from the bottom, in a block
     * from malloc that the caller frees; null while closed. front -1: the
     * buffer that holds the last picture. */
    virtual unsigned char *GetImage(int &x0, int &y0, int &x1, int &y1, int front);

    /* Props wait until the Update with the matching flag. */
    void AddProp(vtkProp *prop);
    void RemoveProp(vtkProp *prop);
    void Update(int flags = RUX_UPDATE_RENDER);

    void SetBackground(float r, float g, float b);
    void SetPickTolerance(float tolerance);
    /* Null: the default style. */
    void SetCurrentInteractorStyle(vtkInteractorStyle *style);
    vtkInteractorStyle *GetCurrentInteractorStyle() { return currentStyle; }

    /* World coordinates to window pixels and back (z: depth). */
    void World2Win(float x, float y, float z, float &wx, float &wy, float &wz);
    void Win2World(float x, float y, float z, float &wx, float &wy, float &wz);
    void World2Win(float *in, float *out);
    void Win2World(float *in, float *out);

    /* The region as three byte planes, reallocated in the caller's
     * pointers; 0 when there is no picture. */
    int GetImage(unsigned char *&r, unsigned char *&g, unsigned char *&b, int &x0, int &y0, int &x1,
                 int &y1, int front);

    /* fn(data) after every key, or every reported mouse event; release(data)
     * when the observer goes. Null fn removes it. */
    void SetOnCharMethod(void (*fn)(void *), void *data, void (*release)(void *));
    void SetOnMouseMethod(void (*fn)(void *), void *data, void (*release)(void *));

    /* Stops the interactor without closing the window. */
    void Close();
    bool IsInited() const { return opened; }
    vtkRenderer *GetRenderer() { return renderer; }
    vtkCamera *GetCamera();
    vtkRenderWindow *GetRenderWindow() { return renderWindow; }
    vtkRenderWindowInteractor *GetInteractor() { return interactor; }
    vtkInteractorStyle *GetDefaultInteractorStyle() { return defaultStyle; }
    vtkCellPicker *GetPicker() { return picker; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

protected:
    vtkRenderer *renderer;                 /* owned for the engine's life            */
    vtkRenderWindow *renderWindow;         /* only while open                        */
    vtkRenderWindowInteractor *interactor; /* only while open, never off screen      */
    vtkInteractorStyle *defaultStyle;      /* owned                                  */
    vtkInteractorStyle *currentStyle;      /* handed to the interactor               */
    vtkCellPicker *picker;                 /* owned                                  */

public:
    CAxes *axes; /* axes fitted to the scene, set and cleared by CAxes */

protected:
    std::vector<vtkProp *> pendingAdditions; /* wait for Update(4)                    */
    std::vector<vtkProp *> pendingRemovals;  /* wait for Update(8)                    */
    int width, height;                       /* the size given at construction        */
    bool opened;                             /* the window is open                    */
    unsigned long keyTag, mouseTag;          /* observers on the current style; 0 none */
    vtkWeakPointer<vtkInteractorStyle> keyStyle, mouseStyle; /* the styles holding them */

private:
    void SetStyleMethod(unsigned long event, unsigned long &tag,
                        vtkWeakPointer<vtkInteractorStyle> &holder, void (*fn)(void *), void *data,
                        void (*release)(void *));
};

/* Renders off screen into a vtkXOpenGLOSRenderWindow. */
class COSRender : public CRender {
public:
    COSRender(int width, int height);
    ~COSRender() override;
    void OpenWindow() override;
    void CloseWindow() override;
    /* The last picture as a binary PPM file. */
    void WritePPM(const char *path);
};

/* Renders into an RGB-3D window of the window layer; its events reach the
 * interactor through the layer's event handler. */
class CRuxRender : public CRender {
public:
    CRuxRender(int width, int height);
    ~CRuxRender() override;
    void OpenWindow() override;
    void CloseWindow() override;
    /* The picked event, then the callback text's units and functions. */
    void Picked(vtkProp *prop) override;
    /* Binds the engine to the current X window of its toolkit window. */
    virtual void InitializeWindow();

    /* Written by the render unit after construction; title and callback
     * text come from malloc and are freed with free. */
    struct winfo *winfo;   /* the RGB-3D window's record, owned              */
    char *title;           /* title the window is registered with            */
    char *pickCallbacks;   /* callback text run on every pick; null or empty */
    unitptr renderUnit;    /* the unit holding the engine, not owned         */
    unsigned long xwindow; /* X window bound to the render window, 0 none    */
};

/* The picker's end-pick method: the engine's Picked with the prop found. */
void CRenderEndPickMethod(void *engine);

#endif
