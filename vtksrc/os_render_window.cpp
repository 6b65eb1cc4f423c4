/* The off-screen render window: VTK renders into a GLX pbuffer, or a GLX pixmap where the server has none, and writes the picture as a PPM file.
 *
 * VTK draws into framebuffers of its own and blits the finished picture
 * into the drawable made here; the drawable and its context belong to this
 * window alone, on its own display connection unless one was given. */
#include "os_render_window.h"

#include <vtkObjectFactory.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using ChooseFBConfigSGIX = GLXFBConfigSGIX *(*)(Display *, int, int *, int *);
using GetVisualFromFBConfigSGIX = XVisualInfo *(*)(Display *, GLXFBConfigSGIX);
using GetFBConfigAttribSGIX = int (*)(Display *, GLXFBConfigSGIX, int, int *);
using CreateGLXPbufferSGIX = GLXPbufferSGIX (*)(Display *, GLXFBConfigSGIX, unsigned int,
                                                unsigned int, int *);
using QueryGLXPbufferSGIX = int (*)(Display *, GLXPbufferSGIX, int, unsigned int *);
using DestroyGLXPbufferSGIX = void (*)(Display *, GLXPbufferSGIX);
using CreateContextWithConfigSGIX = GLXContext (*)(Display *, GLXFBConfigSGIX, int, GLXContext,
                                                   Bool);

/* Looked up at run time, shared by all windows; null when unavailable. */
ChooseFBConfigSGIX gpfglXChooseFBConfigSGIX = nullptr;
GetVisualFromFBConfigSGIX gpfglXGetVisualFromFBConfigSGIX = nullptr;
GetFBConfigAttribSGIX gpfglXGetFBConfigAttribSGIX = nullptr;
CreateGLXPbufferSGIX gpfglXCreateGLXPbufferSGIX = nullptr;
QueryGLXPbufferSGIX gpfglXQueryGLXPbufferSGIX = nullptr;
DestroyGLXPbufferSGIX gpfglXDestroyGLXPbufferSGIX = nullptr;
/* Some configurations have no X visual (Mesa lists such first): their
 * context is made from the configuration itself. */
CreateContextWithConfigSGIX gpfglXCreateContextWithConfigSGIX = nullptr;

// Xlib's default error handler ends the process. Pbuffer creation therefore runs under
// set_error_flag, which only notes that an error came; the caller clears the flag before the
// request and reads it after XSync.
int XErrorFlag = 0;
int set_error_flag(Display *, XErrorEvent *) {
    XErrorFlag = 1;
    return 0;
}

// Room for each attribute list, end mark included. The longest one written here has 9 pairs, so 18
// words and the end mark.
constexpr int kAttributes = 50;
int gaiPBufferAttributes[kAttributes];
int gaiConfigAttributes[kAttributes];

template <class F>
void look_up(void *library, const char *name, F &pointer) {
    // The first dlerror drops an older error; otherwise the one tested after dlsym could belong to
    // an earlier call and discard a good pointer.
    dlerror();
    void *found = dlsym(library, name);
    pointer = dlerror() ? nullptr : reinterpret_cast<F>(found);
}

// Finds name as a whole word in a list separated by blanks. A plain strstr would also hit inside
// longer names: looking for "AB" in "ABC AB", the first hit is followed by 'C' and is passed over,
// the second ends the string and counts. A null list contains nothing.
bool contains(const char *list, const char *name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char *p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

/* Writes an attribute list and its end into a list of kAttributes ints. */
void fill(int *list, std::initializer_list<int> words) {
    // Nothing checks the length here: the words must number fewer than the ints in list, because
    // the end mark takes one more.
    std::copy(words.begin(), words.end(), list);
    list[words.size()] = None;
}

/* The frame-buffer configuration of one try. */
void config_attributes(int doublebuffer, int stereo) {
    // A size of 1 asks for at least one bit of that channel; the stencil size of 0 requires no
    // stencil at all.
    fill(gaiConfigAttributes,
         {GLX_RENDER_TYPE_SGIX, GLX_RGBA_BIT_SGIX, GLX_DRAWABLE_TYPE_SGIX, GLX_PIXMAP_BIT_SGIX,
          GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 1, GLX_STENCIL_SIZE,
          0, GLX_DOUBLEBUFFER, doublebuffer ? True : False, GLX_STEREO, stereo ? True : False});
}

} // namespace

vtkObjectFactoryNewMacro(vtkXOpenGLOSRenderWindow);

// No display or context is touched yet; the first Initialize, Start or Render makes them.
// DoubleBuffer 0 means that single-buffered configurations are tried first.
vtkXOpenGLOSRenderWindow::vtkXOpenGLOSRenderWindow() {
    DoubleBuffer = 0;
    SetOffScreenRendering(1);
}

vtkXOpenGLOSRenderWindow::~vtkXOpenGLOSRenderWindow() {
    if (ContextId) {
        // The order matters: GL objects are released while their context is current, the renderers
        // then forget this window, and only after that does the context go. The display connection
        // comes last, since destroying the context and the drawable still needs it.
        MakeCurrent();
        CleanupGLState();
        ReleaseGraphicsResources(this);
        vtkRenderer *renderer;
        vtkCollectionSimpleIterator it;
        Renderers->InitTraversal(it);
        while ((renderer = Renderers->GetNextRenderer(it))) renderer->SetRenderWindow(nullptr);
        glFinish();
        DestroyContext();
    }
    if (DisplayId) {
        XSync(DisplayId, False);
        // A connection passed in through SetDisplayId stays open; it belongs to the caller.
        if (OwnDisplay) XCloseDisplay(DisplayId);
        DisplayId = nullptr;
    }
}

void vtkXOpenGLOSRenderWindow::PrintSelf(ostream &os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    os << indent << "Context Id: " << ContextId << "\n";
    os << indent << "Display Id: " << DisplayId << "\n";
}

// Answers whether the pbuffer path can be tried, and fills the shared function pointers on the
// way. The server must name both extensions before the library is searched.
int vtkXOpenGLOSRenderWindow::PBufferAvailable(Display *display, int screen) {
    const char *extensions = glXQueryServerString(display, screen, GLX_EXTENSIONS);
    if (!contains(extensions, "GLX_SGIX_fbconfig") || !contains(extensions, "GLX_SGIX_pbuffer"))
        return 0;
    void *library = dlopen("libGL.so", RTLD_LAZY);
    /* Without the development link only the versioned name is there. */
    if (!library) library = dlopen("libGL.so.1", RTLD_LAZY);
    if (!library) return 0;
    look_up(library, "glXChooseFBConfigSGIX", gpfglXChooseFBConfigSGIX);
    look_up(library, "glXGetVisualFromFBConfigSGIX", gpfglXGetVisualFromFBConfigSGIX);
    look_up(library, "glXGetFBConfigAttribSGIX", gpfglXGetFBConfigAttribSGIX);
    look_up(library, "glXCreateGLXPbufferSGIX", gpfglXCreateGLXPbufferSGIX);
    look_up(library, "glXQueryGLXPbufferSGIX", gpfglXQueryGLXPbufferSGIX);
    look_up(library, "glXDestroyGLXPbufferSGIX", gpfglXDestroyGLXPbufferSGIX);
    look_up(library, "glXCreateContextWithConfigSGIX", gpfglXCreateContextWithConfigSGIX);
    dlclose(library); /* the process keeps libGL through its own link */
    // Only these two pointers decide the answer. The others may still be null and are tested where
    // they are used.
    return gpfglXChooseFBConfigSGIX && gpfglXGetVisualFromFBConfigSGIX ? 1 : 0;
}

// Opens the default display on first use and decides at that moment between pbuffer and pixmap.
// After a failure DisplayId stays null, so the next call tries again.
Display *vtkXOpenGLOSRenderWindow::GetDisplayId() {
    if (!DisplayId) {
        DisplayId = XOpenDisplay(nullptr);
        if (!DisplayId) {
            vtkErrorMacro("bad X server connection.\n");
            UsePBuffer = 0;
            return nullptr;
        }
        OwnDisplay = 1;
        UsePBuffer = PBufferAvailable(DisplayId, DefaultScreen(DisplayId));
    }
    return DisplayId;
}

// The window uses the connection without owning it. With null, the next GetDisplayId opens a
// connection of its own.
void vtkXOpenGLOSRenderWindow::SetDisplayId(Display *display) {
    DisplayId = display;
    OwnDisplay = 0;
    UsePBuffer = display ? PBufferAvailable(display, DefaultScreen(display)) : 0;
}

void vtkXOpenGLOSRenderWindow::SetDisplayId(void *display) {
    SetDisplayId(static_cast<Display *>(display));
}

int *vtkXOpenGLOSRenderWindow::GetScreenSize() {
    Display *display = GetDisplayId();
    if (display) {
        ScreenSize[0] = DisplayWidth(display, DefaultScreen(display));
        ScreenSize[1] = DisplayHeight(display, DefaultScreen(display));
    }
    // Without a display the values held before are returned unchanged.
    return ScreenSize;
}

void vtkXOpenGLOSRenderWindow::SetStereoCapableWindow(vtkTypeBool capable) {
    // Stereo is part of the visual or configuration the context is made with, so it can be chosen
    // only while there is no context.
    if (!ContextId) {
        Superclass::SetStereoCapableWindow(capable);
        return;
    }
    vtkWarningMacro(
        "Requesting a StereoCapableWindow must be performed "
        "before the window is realized, i.e. before a render.");
}

void vtkXOpenGLOSRenderWindow::MakeCurrent() {
    // Switching contexts is costly, so it is skipped when this one is already current, unless
    // ForceMakeCurrent asks for it once. The comparison looks at the context alone, not at the
    // drawable.
    if ((ContextId && ContextId != glXGetCurrentContext()) || ForceMakeCurrent) {
        if (ContextId) glXMakeCurrent(DisplayId, Drawable, ContextId);
        ForceMakeCurrent = 0;
    }
}

bool vtkXOpenGLOSRenderWindow::IsCurrent() {
    return ContextId && ContextId == glXGetCurrentContext();
}

vtkTypeBool vtkXOpenGLOSRenderWindow::IsDirect() {
    return ContextId && DisplayId && glXIsDirect(DisplayId, ContextId) ? 1 : 0;
}

void vtkXOpenGLOSRenderWindow::Initialize() { InitializeContext(); }

void vtkXOpenGLOSRenderWindow::Start() {
    if (!ContextId) InitializeContext();
    // InitializeContext reports its failure and leaves ContextId null; the superclass would then
    // issue GL calls without a context.
    if (!ContextId) return;
    MakeCurrent();
    Superclass::Start();
}

/* Without a context (no display, no drawable) there is nothing to draw with. */
void vtkXOpenGLOSRenderWindow::Render() {
    if (!ContextId) InitializeContext();
    if (!ContextId) return;
    Superclass::Render();
}

void vtkXOpenGLOSRenderWindow::Frame() {
    // Another window's context may have become current since the frame was started.
    MakeCurrent();
    Superclass::Frame();
    glFlush();
    // A single-buffered drawable is finished by the flush above. An aborted frame is not swapped,
    // so an incomplete picture does not come to the front.
    if (!AbortRender && DoubleBuffer && SwapBuffers) {
        glXSwapBuffers(DisplayId, Drawable);
        vtkDebugMacro(<< " glXSwapBuffers\n");
    }
}

void vtkXOpenGLOSRenderWindow::WindowRemap() {
    // This also makes the context current, which lets DestroyContext take its branch that releases
    // the GL resources.
    CleanupGLState();
    DestroyContext();
    InitializeContext();
}

void vtkXOpenGLOSRenderWindow::SetSize(int width, int height) {
    if (Size[0] != width || Size[1] != height) {
        Modified();
        Size[0] = width;
        Size[1] = height;
    }
    // Before there is a context the size is only recorded; InitializeContext makes the drawable
    // from it later.
    if (!ContextId) return;
    /* The drawable has the window's size: make it anew, the renderers
     * leaving the old context and joining the new one. */
    vtkRendererCollection *old = Renderers;
    // The extra reference keeps the old collection alive when Renderers gives up its own, so that
    // both loops can walk it. A new, empty collection is needed because VTK's AddRenderer ignores
    // a renderer the window already holds, and would then not attach it again.
    old->Register(this);
    Renderers->Delete();
    Renderers = vtkRendererCollection::New();
    vtkRenderer *renderer;
    vtkCollectionSimpleIterator it;
    old->InitTraversal(it);
    while ((renderer = old->GetNextRenderer(it))) renderer->SetRenderWindow(nullptr);
    DestroyContext();
    InitializeContext();
    old->InitTraversal(it);
    while ((renderer = old->GetNextRenderer(it))) AddRenderer(renderer);
    old->UnRegister(this);
}

// Makes drawable and context as a pair, or neither. On success the context is current and its GL
// state set; on failure ContextId and Drawable are both 0 and a later call starts afresh.
void vtkXOpenGLOSRenderWindow::InitializeContext() {
    if (ContextId) return;
    // Each side is defaulted by itself: 0 by 480 becomes 300 by 480.
    if (Size[0] < 1) Size[0] = 300;
    if (Size[1] < 1) Size[1] = 300;
    // This must come before UsePBuffer is read, because opening the display is what sets it.
    if (!GetDisplayId()) return;
    if (UsePBuffer) {
        vtkDebugMacro(<< "creating PBuffer rendering context\n");
        InitializePBuffer();
        // Drawable repeats the id of whichever kind was made; DestroyContext compares it with
        // PBufferId to know which kind to destroy.
        Drawable = PBufferId;
    } else {
        vtkDebugMacro(<< "creating Pixmap rendering context\n");
        InitializePixmap();
        Drawable = GlxPixmap;
    }
    if (!Drawable) vtkErrorMacro("Could not get GLX drawable\n");
    if (!ContextId) vtkErrorMacro("Could not get GL context\n");
    if (!Drawable || !ContextId) {
        /* Half a pair is of no use: leave neither. */
        if (ContextId) glXDestroyContext(DisplayId, ContextId);
        ContextId = nullptr;
        DestroyPBuffer();
        DestroyPixmap();
        Drawable = 0;
        return;
    }
    Mapped = 1;
    // InitGLState issues GL calls and needs the new context to be current.
    MakeCurrent();
    InitGLState();
}

// Does nothing without a context, so it may be called twice. The display must still be open.
void vtkXOpenGLOSRenderWindow::DestroyContext() {
    if (!ContextId) return;
    if (IsCurrent()) {
        ReleaseGraphicsResources(this);
        // GLX puts off destroying a context while it is current, so it is unbound first.
        glXMakeCurrent(DisplayId, None, nullptr);
    }
    glXDestroyContext(DisplayId, ContextId);
    ContextId = nullptr;
    if (Drawable && Drawable == PBufferId)
        DestroyPBuffer();
    else
        DestroyPixmap();
    Drawable = 0;
    Mapped = 0;
    // Makes VTK's own set-up run again for the next context instead of taking it as done.
    Initialized = false;
}

void vtkXOpenGLOSRenderWindow::InitializePBuffer() {
    /* The server may grant a smaller pbuffer than asked: its size is read back. */
    fill(gaiPBufferAttributes,
         {GLX_LARGEST_PBUFFER_SGIX, True, GLX_PRESERVED_CONTENTS_SGIX, False});

    Display *display = DisplayId;
    const int screen = DefaultScreen(display);
    GLXFBConfigSGIX *configs = nullptr;
    XVisualInfo *visual = nullptr;
    // The wanted buffering is tried first, and stereo is given up before buffering is. With
    // DoubleBuffer 0 and StereoCapableWindow 1 the order is single stereo, single mono, double
    // stereo, double mono. The first pbuffer that can be made ends all three loops.
    for (int pass = 0; pass < 2 && !PBufferId; ++pass) {
        const int doublebuffer = pass == 0 ? DoubleBuffer : !DoubleBuffer;
        for (int stereo = StereoCapableWindow; stereo >= 0 && !PBufferId; --stereo) {
            for (int samples = MultiSamples; samples >= 0 && !PBufferId; --samples) {
                // Frees the list of the try before. The successful try ends the loops without
                // coming here, so its configs[0] is still there for the queries and the context
                // below.
                if (configs) XFree(configs);
                configs = nullptr;
                config_attributes(doublebuffer, stereo);
                int count = 0;
                configs = gpfglXChooseFBConfigSGIX(display, screen, gaiConfigAttributes, &count);
                if (!configs || count < 1 || !gpfglXCreateGLXPbufferSGIX) continue;
                XErrorFlag = 0;
                XErrorHandler previous = XSetErrorHandler(set_error_flag);
                GLXPbufferSGIX pbuffer = gpfglXCreateGLXPbufferSGIX(
                    display, configs[0], static_cast<unsigned>(Size[0]),
                    static_cast<unsigned>(Size[1]), gaiPBufferAttributes);
                // X reports errors asynchronously. The round trip brings an error of the creation
                // in while set_error_flag is still installed; without it the error could reach the
                // previous handler.
                XSync(display, False);
                XSetErrorHandler(previous);
                if (XErrorFlag || !pbuffer) continue;
                PBufferId = pbuffer;
                // May be null for a configuration without an X visual; the context is then made
                // from the configuration itself.
                visual = gpfglXGetVisualFromFBConfigSGIX(display, configs[0]);
                if (!visual && !gpfglXCreateContextWithConfigSGIX)
                    vtkErrorMacro("Could not get XVisualInfo from FBConfig\n");
            }
        }
    }
    // PBufferId stays 0 and no context is made; InitializeContext sees both and cleans up.
    if (!PBufferId) {
        if (configs) XFree(configs);
        vtkErrorMacro("Could not find a decent frame buffer configuration\n");
        return;
    }
    int value = 0;
    // The fallback tries may have settled for other buffering or no stereo. The fields take over
    // what was granted, because Frame and WritePPM act on DoubleBuffer. A result of 0 from the
    // query means success.
    if (gpfglXGetFBConfigAttribSGIX) {
        if (gpfglXGetFBConfigAttribSGIX(display, configs[0], GLX_STEREO, &value) == 0)
            StereoCapableWindow = value ? 1 : 0;
        if (gpfglXGetFBConfigAttribSGIX(display, configs[0], GLX_DOUBLEBUFFER, &value) == 0)
            DoubleBuffer = value ? 1 : 0;
    }
    unsigned int w = 0, h = 0;
    if (gpfglXQueryGLXPbufferSGIX &&
        gpfglXQueryGLXPbufferSGIX(display, PBufferId, GLX_WIDTH_SGIX, &w) == 0 &&
        gpfglXQueryGLXPbufferSGIX(display, PBufferId, GLX_HEIGHT_SGIX, &h) == 0 && w > 0 && h > 0) {
        // Width and height are taken over only together: if either query fails or gives 0, the
        // requested size stays. WritePPM reads as many pixels as Size says, so a request for 8000
        // by 8000 granted as 4096 by 4096 gives a picture of 4096 by 4096.
        Size[0] = static_cast<int>(w);
        Size[1] = static_cast<int>(h);
    }
    // If neither way gives a context, ContextId stays null and InitializeContext destroys the
    // pbuffer again.
    if (visual) {
        ContextId = glXCreateContext(display, visual, nullptr, True);
        XFree(visual);
    } else if (gpfglXCreateContextWithConfigSGIX) {
        ContextId = gpfglXCreateContextWithConfigSGIX(display, configs[0], GLX_RGBA_TYPE_SGIX,
                                                      nullptr, True);
    }
    XFree(configs);
}

void vtkXOpenGLOSRenderWindow::DestroyPBuffer() {
    if (PBufferId && gpfglXDestroyGLXPbufferSGIX) gpfglXDestroyGLXPbufferSGIX(DisplayId, PBufferId);
    // Clearing the id makes a second call harmless and lets InitializePBuffer search again, as its
    // loops run only while the id is 0.
    PBufferId = 0;
}

// Finds a visual for the pixmap path, in the same order of buffering and stereo as
// InitializePBuffer. The caller frees the result with XFree; it is null when there is no display
// or no visual fits.
XVisualInfo *vtkXOpenGLOSRenderWindow::GetDesiredVisualInfo() {
    Display *display = GetDisplayId();
    if (!display) return nullptr;
    const int requested_stereo = StereoCapableWindow;
    for (int pass = 0; pass < 2; ++pass) {
        const int doublebuffer = pass == 0 ? DoubleBuffer : !DoubleBuffer;
        for (int stereo = requested_stereo; stereo >= 0; --stereo) {
            for (int samples = MultiSamples; samples >= 0; --samples) {
                int a[kAttributes];
                fill(a, {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                         GLX_DEPTH_SIZE, 1});
                // GLX_RGBA and four pairs fill a[0] to a[8], so the flags start at a[9], over the
                // end mark that fill wrote. In this kind of list they stand alone without a value:
                // with both set, they take a[9] and a[10], and the new end mark goes to a[11].
                int n = 9;
                if (doublebuffer) a[n++] = GLX_DOUBLEBUFFER;
                if (stereo) a[n++] = GLX_STEREO;
                a[n] = None;
                XVisualInfo *v = glXChooseVisual(display, DefaultScreen(display), a);
                if (v) {
                    // Only a mono visual was found although stereo was wanted, so the window stops
                    // claiming it.
                    if (requested_stereo && !stereo) StereoCapableWindow = 0;
                    return v;
                }
            }
        }
    }
    vtkErrorMacro("Could not find a decent visual\n");
    return nullptr;
}

void vtkXOpenGLOSRenderWindow::InitializePixmap() {
    XVisualInfo *v = GetDesiredVisualInfo();
    if (!v) return;
    Display *display = DisplayId;
    // The pixmap must have the depth of the visual, or GLX cannot wrap it as a drawable.
    XPixmap = XCreatePixmap(display, RootWindow(display, v->screen), static_cast<unsigned>(Size[0]),
                            static_cast<unsigned>(Size[1]), static_cast<unsigned>(v->depth));
    GlxPixmap = glXCreateGLXPixmap(display, v, XPixmap);
    ContextId = glXCreateContext(display, v, nullptr, True);
    XFree(v);
    // A GLX pixmap has no buffers to swap, whatever visual was found. With 0 here Frame skips the
    // swap and WritePPM reads the front buffer.
    DoubleBuffer = 0;
}

void vtkXOpenGLOSRenderWindow::DestroyPixmap() {
    // The GLX pixmap goes before the X pixmap it was made from. Each is tested by itself, because
    // InitializeContext also calls this after a creation that got only partway.
    if (GlxPixmap) glXDestroyGLXPixmap(DisplayId, GlxPixmap);
    if (XPixmap) XFreePixmap(DisplayId, XPixmap);
    GlxPixmap = 0;
    XPixmap = 0;
}

/* The fixed-function state that OpenGL operand units draw with, then VTK's
 * own initialisation of the context. */
void vtkXOpenGLOSRenderWindow::InitGLState() {
    // RuxOGLOp pushes a matrix without choosing a mode first and pops it in modelview mode, so
    // that mode is the one to leave selected.
    glMatrixMode(GL_MODELVIEW);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (PointSmoothing)
        glEnable(GL_POINT_SMOOTH);
    else
        glDisable(GL_POINT_SMOOTH);
    if (LineSmoothing)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
    if (PolygonSmoothing)
        glEnable(GL_POLYGON_SMOOTH);
    else
        glDisable(GL_POLYGON_SMOOTH);
    // Rescales normals to unit length after the modelview transformation; scaled geometry would
    // otherwise be lit too brightly or too darkly.
    glEnable(GL_NORMALIZE);
    // Sets only the comparison, which lets fragments with alpha above 0 pass; the test itself is
    // not enabled here.
    glAlphaFunc(GL_GREATER, 0);
    OpenGLInit(); /* depth test, blending and the state cache */
}

void vtkXOpenGLOSRenderWindow::CleanupGLState() {
    if (!ContextId) return;
    MakeCurrent();
    // OpenGL guarantees at least eight lights, with consecutive names from GL_LIGHT0 to GL_LIGHT7.
    for (int i = 0; i < 8; ++i) glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
}

// Writes the current picture as binary RGB. Without a context no file is made; an existing file at
// path is replaced.
void vtkXOpenGLOSRenderWindow::WritePPM(const char *path) {
    if (!ContextId) return;
    MakeCurrent();
    const int w = Size[0], h = Size[1];
    // The corners are inclusive, hence the -1: 300 by 200 pixels run from (0, 0) to (299, 199). A
    // single-buffered window is read from its front buffer. The array returned belongs to this
    // method, so each way out below deletes it.
    unsigned char *pixels = GetPixelData(0, 0, w - 1, h - 1, !DoubleBuffer, 0);
    if (!pixels) {
        vtkErrorMacro("Couldn't retrieve pixel data\n");
        return;
    }
    FILE *file = std::fopen(path, "w");
    if (!file) {
        vtkErrorMacro("Couldn't open image file: " << path << "\n");
        delete[] pixels;
        return;
    }
    std::fprintf(file, "P6\n");
    std::fprintf(file, "# ppm-file created by %s\n", "vtkXOpenGLOSRenderWindow");
    std::fprintf(file, "%i %i\n", w, h);
    std::fprintf(file, "255\n");
    std::fclose(file);
    // The header was written in text mode and closed, which flushes it. The pixels follow in
    // binary append mode, where no byte is translated and the header is kept.
    file = std::fopen(path, "ab");
    if (!file) {
        vtkErrorMacro("Couldn't append to image file: " << path << "\n");
        delete[] pixels;
        return;
    }
    const size_t row = static_cast<size_t>(w) * 3;
    // OpenGL delivers the bottom row first, while PPM starts at the top. For 300 by 200 pixels a
    // row has 900 bytes, and the first one written is y = 199, at offset 179100.
    for (int y = h - 1; y >= 0; --y)
        std::fwrite(pixels + static_cast<size_t>(y) * row, 1, row, file);
    std::fclose(file);
    delete[] pixels;
}
