/* Views of data-picture records and helpers shared by the kit's readers, writers, printf and transform driver. */
#ifndef RUX_PLOT_DAP_INTERNAL_H
#define RUX_PLOT_DAP_INTERNAL_H

#include <string>

#include "rux_plot.h"

namespace rux::dap {

/* A picture's elements, checked: comment text and one or three channels of
 * w * h floats each. */
struct PicView {
    int code = 0;
    Dap_t *comment = nullptr;
    Dap_t *chan[3] = {nullptr, nullptr, nullptr};
    int nchan = 0;
    int w = 0, h = 0;
    const char *text() const { return static_cast<const char *>(comment->pData); }
};

/* A vector's text and values. */
struct VecView {
    Dap_t *text = nullptr;
    Dap_t *values = nullptr;
    int n = 0;
    float *data() const { return static_cast<float *>(values->pData); }
};

bool view_pic(const Dap_t *d, PicView &v);
bool view_vec(const Dap_t *d, VecView &v);
/* The text element of a text or H1 header. */
Dap_t *text_element(const Dap_t *d);

/* The three words after "#@FILE:" in a comment, or false with empty words:
 * warned when the marker has fewer words, or has none and need_marker. */
bool source_file_of(const char *comment, std::string &dir, std::string &name, std::string &suffix,
                    bool need_marker);
/* The length of the run of decimal digits that ends s. */
size_t end_digits(const std::string &s);

/* The tag of a format code, or nullptr. */
const char *tag_of(int code);

} // namespace rux::dap

#endif
