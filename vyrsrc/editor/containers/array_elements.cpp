/* The editor's array_of elements: each element rebuilt by the operand icon's creation form, "$#" in its dialog standing for the element's index, loaded with the operand's data, their init methods run, and ctrl codes forwarded to the elements.
 *
 * Elements are made on the main thread inside ctrl calls. The operand's
 * data pass through an unnamed temporary file, closed on every path, and no
 * code template is recorded while the elements are made. A container
 * operand's element is a container made the same way, its subicons copied
 * in queue order and its inner wires repeated as joins; a copy whose wires
 * find no counterpart is reported and that element is not made. */
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "containers/array_elements.h"
#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_variables.h"
#include "icon_forms/form_values.h"
#include "icons/icons.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "wires/wires.h"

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

/* A copy of a named icon's unit carries the icon's name, so that its
 * init method is found like the original's. */
void name_like_icon(unitptr made, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!made || !r || !r->name) return;
    char name[VYR_NAME_MAX];
    VyrMakeName3(name, "|", "", icon);
    name[RUX_NAME_LEN] = '\0';
    rux_name_unit(name, made);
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
    if (icon) VyrCheckAndUpdateSubIcons(icon);
    const int substitute = ir ? VyrDialogWindowHasStr("$#", ir->creation_dialog) : 0;
    const int own = r->iSelected;
    for (int i = 0; i < r->iNelements; ++i) {
        rux_set_array_index(i, r);
        unitptr element =
            i == own || !icon ? mk_void_copy_of(operand, u) : CopyOrigFromIcon(icon, substitute, u);
        if (element) VyrExecInitMethodsForOrig(element);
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

/* A container like the one icon shows: a void copy with its fields, the
 * subicons' units made anew inside it and the inner wires repeated. Null,
 * reported, when a part cannot be made. */
unitptr copy_container(unitptr icon, int substitute, unitptr host) {
    unitptr original = VyrUnitOfIcon(icon);
    unitptr made = mk_void_copy_of(original, host);
    if (!made) return nullptr;
    name_like_icon(made, icon);
    made->exec = rux_exec_container;
    if (made->host != host) rux_change_host0(made, host);
    copy_input_values(original, made);
    vyr::OwnerScope owner;
    VyrResolveVarsWithSlotsOf(icon);
    bool whole = true;
    for (unitptr s = icon->first; s && whole; s = s->succ) {
        if (isIconUnit(s)) {
            const VyrIcon_ *sr = VyrIconRecord(s);
            const int own = substitute && VyrDialogWindowHasStr("$#", sr->creation_dialog);
            whole = CopyOrigFromIcon(s, own, made) != nullptr;
            VyrResolveVarsWithSlotsOf(icon);
        } else if (isWireUnit(s)) {
            whole = CopyConnectionsOfWire(s, made) != 0;
        }
    }
    if (whole) return made;
    char name[4 * VYR_LABEL_LEN + 32];
    rux_error("%S: the copy of container \"%s\" is inconsistent (its wires find no counterpart); "
              "element not made\n",
              "array_of", VyrMakeName(name, icon));
    remove_unit(made);
    return nullptr;
}

} // namespace

extern "C" {

/* The array_of icon a dialog belongs to: the icon before the dialog's
 * icon in its container's queue, or its designated predecessor; for an
 * icon inside a container operand, the one before that container. An icon
 * still being made stands outside the icon tree, so only its designated
 * predecessor tells which array it follows. */
unitptr ArrayIconForIndexSubstInWdw(unitptr dialog, unitptr icon) {
    if (!dialog || !icon) return nullptr;
    if (const VyrIcon_ *r = VyrIconRecord(icon)) {
        if (r->creation_dialog == dialog || r->define_window == dialog || r->use_window == dialog ||
            r->config_dialog == dialog) {
            for (unitptr at = icon, next; at && isIconUnit(at); at = next) {
                const VyrIcon_ *ar = VyrIconRecord(at);
                const bool placed = at->host && (at->host == guIconRoot || isIconUnit(at->host));
                unitptr before = placed && at->pred && isIconUnit(at->pred) ? at->pred : ar->prev_icon;
                unitptr unit = VyrUnitOfIcon(before);
                if (unit && rux_current_array_index(unit)) return before;
                /* the container an icon being made goes into is the one
                 * being loaded */
                next = placed ? at->host : at == icon ? VyrDesignatedHostIcon() : nullptr;
                if (next == at) break;
            }
            return nullptr;
        }
    }
    for (unitptr s = icon->first; s; s = s->succ)
        if (isIconUnit(s))
            if (unitptr found = ArrayIconForIndexSubstInWdw(dialog, s)) return found;
    return nullptr;
}

char *VyrSubstituteArrayIndexToken(unitptr dialog) {
    /* the icons of the circuit, then one that is being made (it lives in
     * ROOT until its unit exists) */
    unitptr array_icon = ArrayIconForIndexSubstInWdw(dialog, guIconRoot);
    if (!array_icon && dialog)
        for (unitptr s = ROOT->first; s && !array_icon; s = s->succ)
            if (isIconUnit(s) && VyrIconRecord(s)) array_icon = ArrayIconForIndexSubstInWdw(dialog, s);
    unitptr unit = VyrUnitOfIcon(array_icon);
    const int *index = unit ? rux_current_array_index(unit) : nullptr;
    if (!index) return rux_strdup("$#");
    const int dims = unit->ninp > 0 && unit->inp[0] ? unit->inp[0]->np : 1;
    std::string text;
    for (int k = 0; k < dims; ++k) text += (k ? "," : "") + std::to_string(index[k]);
    return rux_strdup(text.c_str());
}

int CopyConnectionsOfWire(unitptr wire, unitptr made) {
    VyrWire_ *w = VyrWireRecord(wire);
    unitptr container = wire ? wire->host : nullptr;
    if (!w || !w->def || !container || !made) return 0;
    /* the i-th icon of the container stands for the i-th unit of its copy */
    auto copy_of = [&](unitptr end) -> unitptr {
        if (end == container) return made;
        unitptr unit = made->first;
        for (unitptr s = container->first; s && unit; s = s->succ) {
            if (!isIconUnit(s)) continue;
            if (s == end) return unit;
            unit = unit->succ;
        }
        return nullptr;
    };
    unitptr source = copy_of(w->src_icon), dest = copy_of(w->dst_icon);
    field *from = nullptr, *to = nullptr;
    getFieldsFromWireVarptr(&from, &to, w);
    field *copy_from = source && from ? findCopyOfField(from, source) : nullptr;
    field *copy_to = dest && to ? findCopyOfField(to, dest) : nullptr;
    if (!copy_from || !copy_to) return 0;
    for (int k = 0; k < w->def->n; ++k)
        if (w->def->owner[k] == wire && w->def->src[k] >= 0) joinpins_ff(copy_from, copy_to, w->def->src[k], k);
    return 1;
}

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
    if (original && VyrIsContainerOrThreadBox(original)) return copy_container(icon, substitute, host);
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
    name_like_icon(made, icon);
    return made;
}

/* A new array_of unit in the place of an old one stands for the element
 * the operand now lives as, when that element exists in both; its
 * elements are then made anew for that slot. */
void VyrSwapParametersForArrayOf(unitptr a, unitptr b) {
    array_of_t *ra = record_of(a), *rb = record_of(b);
    if (!ra || !rb || ra == rb) return;
    if (ra->iSelected < 0 || ra->iSelected >= rb->iNelements || rb->iSelected < 0 ||
        rb->iSelected >= ra->iNelements)
        return;
    std::swap(ra->iSelected, rb->iSelected);
    rux_set_array_index(ra->iSelected, ra);
    rux_set_array_index(rb->iSelected, rb);
    ra->pMapped = rb->pMapped = nullptr;
}

int ctrl_vyr_array_of(int mode, unitptr u) {
    if (mode == -38 || mode == -51) return 0;
    array_of_t *r = record_of(u);
    if (!r || !r->apUnits) return 0;
    unitptr operand = find_operand_for_array_of(1, kCtrlRoutine, u);
    if (!operand) return 0;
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
