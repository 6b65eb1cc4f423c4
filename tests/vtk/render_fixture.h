/* Test fixture for the 3D folder's X tests: the library's display on the test's Xvfb, toolkit engines made and closed with their windows, and VTK's messages kept from the test output. */
#ifndef RUX_TEST_VTK_RENDER_FIXTURE_H
#define RUX_TEST_VTK_RENDER_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <vtkCommand.h>
#include <vtkObject.h>
#include <vtkOutputWindow.h>
#include <vtkWeakPointer.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render_engines.h"
#include "rux_kernel.h"
#include "rux_units.h"
#include "rux_windows.h"
#include "rux_x11.h"

namespace ruxtest {

/* Counts how often an object invokes one event; passive, so that it hears
 * the event also while a style holds the interactor's focus. */
class EventCounter : public vtkCommand {
public:
    static EventCounter *New() {
        auto *c = new EventCounter;
        c->PassiveObserverOn();
        return c;
    }
    void Execute(vtkObject *, unsigned long, void *data) override {
        ++count;
        if (data) last_int = *static_cast<int *>(data);
    }
    int count = 0;
    int last_int = 0;
};

/* Observes one event of an object for the life of the counter. */
struct Counted {
    Counted(vtkObject *object, unsigned long event) : object_(object) {
        counter_ = EventCounter::New();
        tag_ = object->AddObserver(event, counter_);
    }
    ~Counted() {
        if (object_) object_->RemoveObserver(tag_);
        counter_->Delete();
    }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;
    int count() const { return counter_->count; }
    int last_int() const { return counter_->last_int; }

private:
    vtkWeakPointer<vtkObject> object_; /* may go before the counter */
    EventCounter *counter_;
    unsigned long tag_ = 0;
};

/* The interface of a method: fields as "s<pins>" for scalar fields, else
 * the pin's type letter and element count. */
inline std::string fields_of(unitptr m) {
    std::string s;
    auto one = [&s](field *f) {
        pin *p = f->p[0];
        if (t_of_p(p) == 's')
            s += "s" + std::to_string(f->np);
        else if (t_of_p(p) == '<')
            s += std::string("<") + rux_typename_of(p);
        else
            s += std::string(1, static_cast<char>(t_of_p(p))) + std::to_string(dim_of_p(p));
        s += " ";
    };
    for (int i = 0; i < m->ninp; ++i) one(m->inp[i]);
    s += "->";
    for (int i = 0; i < m->nout; ++i) s += " ", one(m->out[i]), s.pop_back();
    return s;
}

class RenderTest : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        vtkObject::GlobalWarningDisplayOff();
    }

    void TearDown() override {
        for (auto &e : engines_) {
            const int id = e->winfo ? e->winfo->window : RUX_NO_WINDOW;
            e.reset();
            if (id != RUX_NO_WINDOW) close_window(id);
        }
        engines_.clear();
        vtkObject::GlobalWarningDisplayOn();
        XServerTest::TearDown();
    }

    /* The method of u at path "a:b:c", and its pins as floats. */
    static unitptr method(unitptr u, const char *path) {
        unitptr m = find_unit_by_name(path, u, 0);
        EXPECT_NE(m, nullptr) << path;
        return m;
    }
    static float &in(unitptr m, int i, int k = 0) {
        return *static_cast<float *>(m->inp[i]->p[k]->adr);
    }
    static float &out(unitptr m, int i, int k = 0) {
        return *static_cast<float *>(m->out[i]->p[k]->adr);
    }
    /* Runs the method at path with the given scalar inputs, field by field. */
    static void run(unitptr u, const char *path, std::vector<std::vector<float>> inputs = {}) {
        unitptr m = method(u, path);
        if (!m) return;
        for (size_t i = 0; i < inputs.size(); ++i)
            for (size_t k = 0; k < inputs[i].size(); ++k)
                in(m, static_cast<int>(i), static_cast<int>(k)) = inputs[i][k];
        EXPECT_EQ(exec_unit(m), 0) << path;
    }

    /* An open toolkit engine of that size; closed with its window after the test. */
    CRuxRender *engine(int w = 64, int h = 48, const char *title = "render") {
        engines_.push_back(std::make_unique<CRuxRender>(w, h));
        CRuxRender *e = engines_.back().get();
        e->title = strdup(title);
        e->OpenWindow();
        return e;
    }
    /* The engine's window colour at (x, y) from the top-left, as 0xRRGGBB. */
    unsigned long at(CRuxRender *e, int x, int y) {
        XSync(rux_XDisplay(), False);
        return rgb_at(e->xwindow, x, y);
    }

    /* Saves the engine's window as a PNG under $RUX_SCREENSHOT_DIR, when that is set. */
    void screenshot(CRuxRender *e, const std::string &name) {
        if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR")) {
            XSync(rux_XDisplay(), False);
            run_command("import -display " + std::string(std::getenv("DISPLAY")) + " -window " +
                        std::to_string(e->xwindow) + " " + dir + "/" + name + ".png");
        }
    }

private:
    std::vector<std::unique_ptr<CRuxRender>> engines_;
};

} // namespace ruxtest

#endif
