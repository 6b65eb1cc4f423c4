/* The render unit's part in the window control protocol: its window id, attaching to a host window, closing, opening and redrawing, and the redraw into a connected PostScript file.
 *
 * The PostScript page is made by VTK's GL2PS exporter in a directory of
 * its own under the temporary directory, then appended to the connected
 * stream; the file and the directory are removed afterwards. */
#include <vtkGL2PSExporter.h>
#include <vtkRenderWindow.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render_unit_internal.h"
#include "render_units.h"
#include "rux_windows.h"

namespace {

/* A directory made with mkdtemp, removed with what is left in it of the
 * one file the pass writes. */
class PrivateDirectory {
public:
    /* In TMPDIR, or /tmp without it; ok() tells whether it was made. */
    PrivateDirectory() {
        const char *tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/gl2psXXXXXX";
        if (!mkdtemp(path_.data())) {
            error_ = errno;
            path_.clear();
        }
    }
    ~PrivateDirectory() {
        if (path_.empty()) return;
        if (!file_.empty()) unlink(file_.c_str());
        rmdir(path_.c_str());
    }
    PrivateDirectory(const PrivateDirectory &) = delete;
    PrivateDirectory &operator=(const PrivateDirectory &) = delete;

    bool ok() const { return !path_.empty(); }
    int error() const { return error_; }
    const std::string &path() const { return path_; }
    /* The file that is removed with the directory. */
    void holds(const std::string &file) { file_ = file; }

private:
    std::string path_;
    std::string file_;
    int error_ = 0;
};

/* Appends the file's bytes to the stream at its position; false on a
 * failure of either. */
bool append_file(const std::string &path, FILE *to) {
    FILE *from = std::fopen(path.c_str(), "rb");
    if (!from) return false;
    char buffer[1 << 16];
    bool ok = true;
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        ok = std::fwrite(buffer, 1, n, to) == n;
    ok = ok && !std::ferror(from);
    std::fclose(from);
    return ok;
}

/* The scene as one PostScript page (BSP sorted, not compressed) appended
 * to the stream; nothing is written when the page cannot be made. */
void render_to_postscript(CRuxRender *e, FILE *stream) {
    PrivateDirectory dir;
    if (!dir.ok()) {
        rux_warning("%S: no temporary directory for the PostScript page: %s\n", "render",
                    std::strerror(dir.error()));
        return;
    }
    const std::string prefix = dir.path() + "/render";
    const std::string page = prefix + ".ps"; /* the exporter's name for the page */
    dir.holds(page);
    rux_printf("temporarily rendering to file: '%s'\n", page.c_str());
    if (!e->IsInited()) return;
    vtkRenderWindow *window = e->GetRenderWindow();
    window->MakeCurrent();
    e->Update(RUX_UPDATE_RENDER); /* the scene as it is now, axes refitted */

    vtkGL2PSExporter *exporter = vtkGL2PSExporter::New();
    exporter->SetRenderWindow(window);
    exporter->SetFilePrefix(prefix.c_str());
    exporter->SetFileFormatToPS();
    exporter->SetSortToBSP();
    exporter->CompressOff();
    exporter->SimpleLineOffsetOn();
    exporter->SilentOn();
    exporter->SetTitle("VTK");
    exporter->Write();
    exporter->Delete();

    std::fflush(stream);
    if (!append_file(page, stream))
        rux_warning("%S: the PostScript page '%s' could not be copied!\n", "render", page.c_str());
}

} // namespace

extern "C" {

int ctrl_render(int mode, unitptr u) {
    CRuxRender *e = rux_engine_of(u);
    if (!e || !e->winfo) return 0;
    if (mode == RUX_CTRL_WINDOW_ID) return e->winfo->window;
    if (mode == RUX_CTRL_ATTACH_WINDOW) {
        e->CloseWindow();
        if (struct winfo *host = rux_host_for_subwindow(e->title, u)) {
            rux_free_winfo(e->winfo);
            e->winfo = host;
        }
        mode = RUX_CTRL_REDRAW_OWN;
    }
    /* An own window that closes takes the engine's GL objects with it:
     * they go first. */
    bool closed_first = false;
    if (mode == W_CLOSE && (e->winfo->open != 0) != (e->winfo->subwindow != 0)) {
        e->CloseWindow();
        closed_first = true;
    }
    const int todo = ctrl_window(mode, e->winfo, u);
    if (closed_first) return 0;
    if (todo == 0) {
        if (!e->IsInited()) e->InitializeWindow();
        return 0;
    }
    e->winfo->type = 0;
    if (!rux_begin_draw(e->winfo)) return 0;
    if (e->winfo->open) {
        if (!e->IsInited()) e->InitializeWindow();
        if (todo == W_REDRAW) {
            if (FILE *ps = rux_connected_psfile())
                render_to_postscript(e, ps);
            else
                e->Update(RUX_UPDATE_RENDER);
        }
    }
    rux_end_draw(e->winfo);
    return 0;
}

} // extern "C"
