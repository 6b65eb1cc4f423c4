/* Reading a dialog unit's format directive by directive, and the values and texts its output fields hold. */
#include "dialog_variables/dialog_fields.h"

#include <cstring>

namespace vyr {

bool letter_in(char letter, const char *set) { return letter && std::strchr(set, letter); }

std::vector<Directive> directives_of(const char *format, const char *letters,
                                     bool stop_at_unknown) {
    std::vector<Directive> out;
    const char *text = format;
    while (text && *text) {
        const char *percent = std::strchr(text, '%');
        if (!percent) break;
        Directive d;
        const char *at = rux_options(text, letters, &d.count, &d.number[0], &d.number[1],
                                     &d.number[2], &d.number[3]);
        if (!at || !*at) break;
        if (at == percent && !(percent[1] == '%' && letter_in('%', letters))) {
            if (stop_at_unknown) break;
            text = percent + 1;
            continue;
        }
        d.letter = *at;
        out.push_back(d);
        text = at + 1;
    }
    return out;
}

float *value_cell(unitptr dialog, int f, int v) {
    if (!dialog || f < 0 || f >= dialog->nout || !dialog->out[f]) return nullptr;
    field *fd = dialog->out[f];
    if (v < 0 || v >= fd->np || !fd->p[v]) return nullptr;
    return static_cast<float *>(get_adr(fd->p[v]));
}

const char *text_of_field(unitptr dialog, int t) {
    if (!dialog || t < 0 || t >= dialog->nout || !dialog->out[t]) return nullptr;
    field *fd = dialog->out[t];
    if (fd->np < 1 || !fd->p[0] || rux_type_of_p(fd->p[0]) != RUX_STRING) return nullptr;
    return static_cast<const char *>(get_adr(fd->p[0]));
}

bool set_text_of_field(unitptr dialog, int t, const char *text) {
    if (!text_of_field(dialog, t)) return false;
    RuxPinStrCpy(dialog->out[t]->p[0], text ? text : "");
    return true;
}

int value_count(unitptr dialog) {
    if (!dialog || dialog->nout < 1 || !dialog->out[0]) return 0;
    return dialog->out[0]->np;
}

} // namespace vyr
