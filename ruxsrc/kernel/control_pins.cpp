/* Control pins: the input pin whose value a unit reads as its control value. */
#include "rux_kernel.h"
#include "unit_records.h"

extern "C" {

int rux_def_ctlpin(unitptr u, int field_index, int pin_index) {
    if (is_not_unit(u)) {
        error_msg(0, "def_ctlpin", field_index, "illegal unit");
        return 0;
    }
    const int resolved = field_index < 0 ? u->ninp + field_index : field_index;
    field *f = rux::field_of(u, resolved, 0);
    if (f == nullptr) {
        error_msg(0, "def_ctlpin", resolved, "specified input field %d does not exist!");
        return 0;
    }
    if (pin_index < 0 || pin_index >= f->np) {
        error_msg(0, "def_ctlpin", resolved, "specified pin of input field %d does not exist!");
        return 0;
    }
    pin *p = f->p[pin_index];
    /* The value is read and written as a float: a pin without room for one
     * (no data, a short byte vector, void data) cannot serve. */
    if (p == nullptr || p->adr == nullptr || bytesize_of_p(p) < static_cast<int>(sizeof(float))) {
        error_msg(0, "def_ctlpin", resolved,
                  "specified pin of input field %d holds no float value!");
        return 0;
    }
    f->flags |= FIELD_CONTROL;
    u->ctl = static_cast<float *>(p->adr);
    return 1;
}

int rux_init_ctlpin(unitptr u, int field_index, int pin_index) {
    const int done = rux_def_ctlpin(u, field_index, pin_index);
    if (!is_not_unit(u) && u->ctl != nullptr) *u->ctl = 1.0f;
    return done;
}

} // extern "C"
