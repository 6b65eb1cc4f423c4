/* The editor's array_of elements: each element rebuilt by the operand icon's creation form, "$#" in its dialog standing for the element's index, loaded with the operand's data, and ctrl codes forwarded to the elements.
 *
 * Elements are made on the main thread inside ctrl calls. The operand's
 * data pass through an unnamed temporary file, closed on every path, and no
 * code template is recorded while the elements are made. A container
 * operand is left to the library's void copies. */
#include <cstdio>
#include <cstring>
#include <string>

#include "array_elements.h"
#include "circuit_files.h"
#include "dialog_variables.h"
#include "form_values.h"
#include "icons.h"
#include "install_icon.h"

namespace {

const char kCtrlRoutine[] = "ctrl_unit(array_of)";

array_of_t *record_of(unitptr u) {
    if (!rux_is_array_unit(u) || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<array_of_t **>(u->vq->data);
}

/* Restores the template-recording switch when it goes. */
struct NoTemplates {
    int saved = giDontAddSrcLine;
    NoTemplates() { giDontAddSrcLine = 1; }
    ~NoTemplates() { giDontAddSrcLine = saved; }
};

/* An unnamed temporary file, closed when it goes. */
struct TempFile {
    FILE *fp = std::tmpfile();
    ~TempFile() {
        if (fp) std::fclose(fp);
    }
};

/* Whether the elements are of the operand's kind: a new operand may take
 * the address of the one the elements were made for. */
bool same_kind(const array_of_t *r, unitptr operand) {
    for (int i = 0; i < r->iNelements; ++i)
        if (i != r->iSelected && !is_not_unit(r->apUnits[i]))
            return r->apUnits[i]->exec == operand->exec;
    return true;
}

/* Makes the elements of the array anew from the operand icon. */
void make_elements(unitptr u, array_of_t *r, unitptr operand) {
    unitptr icon = getIconFromOrig(operand, guIconRoot);
    VyrIcon_ *ir = VyrIconRecord(icon);
    TempFile data;
    if (!data.fp) {
        error_msg(1, "array_of", 0, "cannot create array elements [unable to open temp file]");
        return;
    }
    save_unit(data.fp, operand);
    std::fflush(data.fp);
    NoTemplates quiet;
    const int substitute = ir ? VyrDialogWindowHasStr("$#", ir->creation_dialog) : 0;
    const int own = r->iSelected;
    for (int i = 0; i < r->iNelements; ++i) {
        rux_set_array_index(i, r);
        unitptr element =
            i == own || !icon ? mk_void_copy_of(operand, u) : CopyOrigFromIcon(icon, substitute, u);
        if (unitptr old = r->apUnits[i]) remove_unit(old);
        r->apUnits[i] = nullptr;
        if (!element) {
            error_msg(0, "array_of", 0,
                      ("failure to create " + std::to_string(i) + "-th array element!").c_str());
            continue;
        }
        if (TRACE_ON) rux_printf("arr %d: created %d-ith Copy = %s \n", 2133, i, element->name);
        r->apUnits[i] = element;
        std::rewind(data.fp);
        load_unit(data.fp, element);
    }
    r->pMapped = operand;
    r->pFirst = u->first;
    r->pLast = u->last;
    u->first = u->last = nullptr;
}

} // namespace

extern "C" {

unitptr vyr_array_of(int ndims, int *dims, unitptr *elements, unitptr host) {
    unitptr u = array_of(ndims, dims, elements, host);
    if (u) u->ctrl = ctrl_vyr_array_of;
    return u;
}

int VyrDialogWindowHasStr(const char *text, unitptr dialog) {
    if (!text || !dialog) return 0;
    for (int k = 1; k < dialog->nout; ++k) {
        field *f = dialog->out[k];
        if (!f || f->np < 1 || !f->p[0] || t_of_p(f->p[0]) != 't') continue;
        const char *s = static_cast<const char *>(f->p[0]->adr);
        if (s && std::strstr(s, text)) return 1;
    }
    return 0;
}

unitptr CopyOrigFromIcon(unitptr icon, int substitute, unitptr host) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr original = r ? r->unit : nullptr;
    if (!original || !r->def || !r->def->create) return nullptr;
    unitptr dialog = r->creation_dialog;
    unitptr copy = nullptr;
    if (substitute && dialog) {
        copy = copy_of_input_window(dialog, 0, 0, ROOT);
        if (copy) {
            r->creation_dialog = copy;
            vyr::OwnerScope owner;
            VyrResolveVarsWithSlotsOf(icon->host);
            ReplaceVarsByValuesForWdw(0, "$@", copy);
        }
    }
    VyrSetIcon(icon);
    VyrSetDialogWindow(r->creation_dialog);
    unitptr made = nullptr;
    if (unitptr d = r->creation_dialog; d && d->nout > 0)
        made = r->def->create(d->out[0]->np - 2, d->nout - 1, r->def, host);
    made = vyr_finish_window_placement(made);
    if (copy) {
        r->creation_dialog = dialog;
        remove_unit(copy);
    }
    if (made && made->host != host) rux_change_host0(made, host);
    if (made) copy_input_values(original, made);
    return made;
}

int ctrl_vyr_array_of(int mode, unitptr u) {
    if (mode == -38 || mode == -51) return 0;
    array_of_t *r = record_of(u);
    if (!r || !r->apUnits) return 0;
    unitptr operand = find_operand_for_array_of(1, kCtrlRoutine, u);
    if (!operand) return 0;
    if (!(operand->flags & UNIT_PRIMITIVE)) return ctrl_array_of(mode, u);
    const bool changed = operand != r->pMapped || !same_kind(r, operand);
    if (mode == RUX_ARRAY_UPDATE && !changed) return 0;
    if (changed) {
        if (operand->nops != 0) {
            error_msg(0, kCtrlRoutine, 0, "illegal: operand is operator!");
            return 0;
        }
        make_elements(u, r, operand);
    }
    const int own = r->iSelected;
    for (int i = 0; i < r->iNelements; ++i) {
        if (i == own) continue;
        if (is_not_unit(r->apUnits[i])) {
            if (mode != RUX_ARRAY_UPDATE)
                error_msg(0, kCtrlRoutine, 0,
                          ("skipped undefined array el #" + std::to_string(i) + "!").c_str());
            continue;
        }
        ctrl_unit(mode, r->apUnits[i]);
    }
    rux_set_array_index(own, r);
    return 0;
}

} // extern "C"
