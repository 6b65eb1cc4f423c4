/* Array units: the operand that follows an array_of unit stands for one of N stored copies chosen by index inputs.
 *
 * Each element is a unit record of its own. On a change of index the
 * operand's live contents (private data, subunits and behaviours) are
 * exchanged with those kept in the chosen element's record, so that the
 * operand keeps its fields, joins, name and queue place while it behaves as
 * that element. Records never move; only contents travel between them. The
 * slot of the selected element holds the contents that the operand had
 * before the first exchange (a placeholder with the operand's interface). */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/kernel_internal.h"
#include "rux_units.h"
#include "units_internal.h"

namespace rux {
void (*cyclic_swap_wdw_queue_hook)(unitptr a, unitptr b, unitptr c) = nullptr;
}

namespace {

array_of_t *record_of(unitptr u) {
    if (!rux_is_array_unit(u) || u->vq == nullptr || u->vq->data == nullptr) return nullptr;
    return *static_cast<array_of_t **>(u->vq->data);
}

float index_input(unitptr u, int i) {
    field *f = u->inp[0];
    if (i >= f->np || f->p[i] == nullptr || f->p[i]->adr == nullptr) return 0.0f;
    return *static_cast<float *>(f->p[i]->adr);
}

/* The linear index of the inputs' element, the first dimension varying
 * fastest; each index is clipped into its range after warning (format),
 * a negative one first turned to its absolute value. */
int linear_index(unitptr u, const array_of_t *r, const char *warning) {
    long long index = 0, stride = 1;
    for (int i = 0; i < r->iNdims; ++i) {
        int v = rux::float_to_int(index_input(u, i));
        const int max = r->aiDims[i] - 1;
        if (v < 0 || v > max) {
            rux_warning(warning, i, v, max);
            if (v < 0) v = v == INT_MIN ? INT_MAX : -v;
            if (v > max) v = max;
        }
        index += v * stride;
        stride *= max + 1;
    }
    return static_cast<int>(index);
}

/* The placeholder made at completion lives in the array unit's queue; the
 * kernel must never run it as a subunit. */
void detach_subunits(unitptr u, array_of_t *r) {
    if (u->first == nullptr) return;
    r->pFirst = u->first;
    r->pLast = u->last;
    u->first = u->last = nullptr;
}

pin *writer_of(pin *p) {
    pin *w = w_of(p);
    return w == &VPIN ? nullptr : w;
}

pin *pin_at(field **fields, int n, int f, int p) {
    if (f >= n || fields[f] == nullptr || p >= fields[f]->np) return nullptr;
    return fields[f]->p[p];
}

/* The slots that travel with a unit's contents. */
struct Contents {
    unitptr first, last;
    int (*remove)(unitptr);
    int (*load)(FILE *, unitptr);
    int (*save)(FILE *, unitptr);
    int (*exec)(unitptr);
    int (*ctrl)(int, unitptr);
    vqueue *vq, *vcur;
    int32_t nvq;
    uint32_t flags;
};

Contents contents_of(unitptr u) {
    return {u->first, u->last, u->remove, u->load, u->save, u->exec,
            u->ctrl,  u->vq,   u->vcur,   u->nvq,  u->flags};
}

void put_contents(unitptr u, const Contents &c) {
    u->first = c.first;
    u->last = c.last;
    u->remove = c.remove;
    u->load = c.load;
    u->save = c.save;
    u->exec = c.exec;
    u->ctrl = c.ctrl;
    u->vq = c.vq;
    u->vcur = c.vcur;
    u->nvq = c.nvq;
    u->flags = c.flags;
    for (unitptr s = u->first; s != nullptr; s = s->succ) s->host = u;
}

/* o takes b's contents, b takes a's and a takes o's. */
void cyclic_swap_unit_references(unitptr o, unitptr b, unitptr a) {
    const Contents co = contents_of(o), cb = contents_of(b), ca = contents_of(a);
    put_contents(o, cb);
    put_contents(b, ca);
    put_contents(a, co);
    if (rux::cyclic_swap_wdw_queue_hook != nullptr) rux::cyclic_swap_wdw_queue_hook(o, b, a);
}

/* Makes the operand o live as element b, whose slot then keeps what a's
 * slot kept; a's slot keeps o's former contents. */
void remap_array_units(unitptr o, unitptr a, unitptr b) {
    /* Subunits of b that read b's inputs read o's inputs from now on. */
    for (int f = 0; f < b->ninp; ++f) {
        for (int p = 0; p < b->inp[f]->np; ++p) {
            pin *to = pin_at(o->inp, o->ninp, f, p);
            if (to == nullptr) continue;
            std::vector<pin *> readers;
            for (pin *r = headr_of(b->inp[f]->p[p]); r != nullptr; r = succr_of(r))
                readers.push_back(r);
            for (pin *r : readers) join_pq_0(r, to);
        }
    }
    /* Container outputs follow the subunit outputs that feed them. */
    for (int f = 0; f < b->nout; ++f) {
        for (int p = 0; p < b->out[f]->np; ++p) {
            pin *po = pin_at(o->out, o->nout, f, p), *pa = pin_at(a->out, a->nout, f, p);
            pin *pb = b->out[f]->p[p];
            if (po == nullptr || pa == nullptr) continue;
            pin *wo = writer_of(po), *wb = writer_of(pb), *wa = writer_of(pa);
            if (wb != nullptr) join_pq_0(po, wb);
            if (wa != nullptr) join_pq_0(pb, wa);
            if (wo != nullptr) join_pq_0(pa, wo);
        }
    }
    cyclic_swap_unit_references(o, b, a);
}

void show_array_status(unitptr u, const array_of_t *r, unitptr operand, int index) {
    for (int i = 0; i < r->iNelements; ++i) {
        unitptr s = r->apUnits[i];
        if (s == nullptr) continue;
        const char *mark = i == index ? ">" : (i == r->iSelected ? "*" : " ");
        rux_printf("%s array el[%d] = \"%s\" rm=%p\n", mark, i, s->name,
                   reinterpret_cast<void *>(s->remove));
    }
    rux_printf("  operand      = \"%s\"\n", operand != nullptr ? operand->name : "NULL");
    rux_printf("iSelected=%d (pVar->iSelected=%d)\n", index, r->iSelected);
    (void)u;
}

void report_missing_element(const char *routine, int index) {
    error_msg(0, routine, index, "referenced unit (array el %d) not defined!\n");
}

/* Fills the slots: the caller's table supplies every element but the
 * selected one, which is the operand itself; its slot gets a placeholder
 * with the interface of the element after it. */
bool complete(unitptr u, array_of_t *r, int index) {
    const int n = r->iNelements;
    const int next = (index + 1) % n;
    if (next == index) {
        rux_error("%S\ncannot handle array with 1 element!", "ctrl_array_of");
        return false;
    }
    if (r->apCallerUnits != nullptr) {
        for (int i = 0; i < n; ++i)
            if (i != index) r->apUnits[i] = r->apCallerUnits[i];
    }
    unitptr model = r->apCallerUnits != nullptr ? r->apCallerUnits[next] : nullptr;
    r->apUnits[index] = rux::is_unit(model) ? mk_void_copy_of(model, u) : nullptr;
    detach_subunits(u, r);
    r->iSelected = index;
    r->iCompleted = 1;
    return true;
}

void remove_array_elements(array_of_t *r) {
    for (int i = 0; i < r->iNelements; ++i) {
        if (r->apUnits[i] != nullptr && rux::is_unit(r->apUnits[i])) remove_unit(r->apUnits[i]);
        r->apUnits[i] = nullptr;
    }
}

void free_record(array_of_t *r) {
    if (r == nullptr) return;
    free(r->apUnits);
    free(r->aiDims);
    free(r->aiCurrent);
    free(r);
}

/* The element count of valid sizes, or -1 when one is not positive or the
 * product leaves the int range. */
int element_count(int ndims, const int *dims) {
    long long n = 1;
    for (int i = 0; i < ndims; ++i) {
        if (dims[i] <= 0) return -1;
        n *= dims[i];
        if (n > INT_MAX / static_cast<long long>(sizeof(unitptr))) return -1;
    }
    return static_cast<int>(n);
}

} // namespace

extern "C" {

unitptr array_of(int ndims, int *dims, unitptr *elements, unitptr host) {
    if (!rux::is_unit(host)) {
        error_msg(2, "array_of", 1, nullptr);
        return nullptr;
    }
    if (ndims < 0 || (ndims > 0 && dims == nullptr)) {
        error_msg(2, "array_of", 2, nullptr);
        return nullptr;
    }
    const int n = element_count(ndims, dims);
    if (n < 0) {
        error_msg(27, "array_of", 2, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(2, ndims, 1, 0, host);
    if (u == nullptr) {
        error_msg(30, "array_of", 1, nullptr);
        return nullptr;
    }
    auto *r = static_cast<array_of_t *>(calloc(1, sizeof(array_of_t)));
    if (r != nullptr) {
        r->apUnits = static_cast<unitptr *>(calloc(static_cast<size_t>(n), sizeof(unitptr)));
        r->aiDims = static_cast<int *>(calloc(static_cast<size_t>(ndims) + 1, sizeof(int)));
        r->aiCurrent = static_cast<int *>(calloc(static_cast<size_t>(ndims) + 1, sizeof(int)));
    }
    if (r == nullptr || r->apUnits == nullptr || r->aiDims == nullptr || r->aiCurrent == nullptr ||
        v_put(u, sizeof r, &r) == nullptr) {
        free_record(r);
        remove_unit(u);
        error_msg(30, "array_of", 1, nullptr);
        return nullptr;
    }
    r->apCallerUnits = elements;
    r->iNdims = ndims;
    r->iNelements = n;
    if (ndims > 0) memcpy(r->aiDims, dims, static_cast<size_t>(ndims) * sizeof(int));
    if (elements != nullptr) memcpy(r->apUnits, elements, static_cast<size_t>(n) * sizeof(unitptr));
    *static_cast<float *>(u->inp[1]->p[0]->adr) = 1.0f;
    u->nops = 1;
    u->exec = exec_array_of;
    u->remove = remove_array_of;
    u->ctrl = ctrl_array_of;
    u->load = load_array_of;
    u->save = save_array_of;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "array_of");
    return u;
}

int rux_is_array_unit(unitptr u) { return u != nullptr && u->remove == remove_array_of ? 1 : 0; }

int rux_dim_of_array_unit(unitptr u) {
    return rux_is_array_unit(u) && u->ninp > 0 ? u->inp[0]->dim : 0;
}

int *rux_current_array_index(unitptr u) {
    array_of_t *r = record_of(u);
    return r != nullptr ? r->aiCurrent : nullptr;
}

void rux_set_array_index(int index, array_of_t *r) {
    if (r == nullptr || r->iNdims == 0) return;
    if (index < 0) index = 0;
    int i = 0;
    if (r->aiDims[0] != 0) {
        for (;; ++i) {
            const int size = r->aiDims[i];
            r->aiCurrent[i] = index % size;
            index = (index - r->aiCurrent[i]) / size;
            if (i + 1 >= r->iNdims || r->aiDims[i + 1] == 0) {
                ++i;
                break;
            }
        }
    }
    for (; i < r->iNdims; ++i) r->aiCurrent[i] = 0;
}

unitptr find_operand_for_array_of(int report, const char *routine, unitptr array) {
    unitptr o = array != nullptr ? array->succ : nullptr;
    while (o != nullptr && rux_is_virtual_unit(o)) {
        unitptr t = getOperandOf(o);
        if (t == nullptr || t == o) break;
        o = t;
    }
    if (o == nullptr) {
        if (report) {
            error_msg(0, routine, 0, "no operand to use!");
            if (array_of_t *r = record_of(array)) remove_array_elements(r);
        }
        return nullptr;
    }
    if (isOperator(o)) {
        error_msg(1, routine, 0, "array element cannot be operator!");
        return nullptr;
    }
    return o;
}

unitptr mk_void_copy_of(unitptr unit, unitptr host) {
    if (!rux::is_unit(unit)) return nullptr;
    std::vector<char *> formats;
    for (int i = 0; i < unit->ninp; ++i) formats.push_back(fmt_of_f(unit->inp[i]));
    for (int i = 0; i < unit->nout; ++i) formats.push_back(fmt_of_f(unit->out[i]));
    unitptr u = nullptr;
    bool complete_formats = true;
    for (char *f : formats) complete_formats = complete_formats && f != nullptr;
    if (complete_formats) {
        std::vector<const char *> in(formats.begin(), formats.begin() + unit->ninp);
        std::vector<const char *> out(formats.begin() + unit->ninp, formats.end());
        u = void_unit3(unit->ninp, in.data(), unit->nout, out.data(), host);
    }
    for (char *f : formats) free(f);
    return u;
}

void copy_input_values(unitptr from, unitptr to) {
    if (!rux::is_unit(from) || !rux::is_unit(to)) return;
    for (int i = 0; i < from->ninp && i < to->ninp; ++i) {
        for (int j = 0; j < from->inp[i]->np && j < to->inp[i]->np; ++j) {
            pin *p = from->inp[i]->p[j], *q = to->inp[i]->p[j];
            const int type = t_of_p(p);
            if (type != t_of_p(q)) {
                error_msg(0, "copy_input_values", j, "pins %d differ in type! [ignored]");
                continue;
            }
            if (writer_of(q) != nullptr || p->adr == nullptr || q->adr == nullptr) continue;
            switch (type) {
                case 's':
                    *static_cast<float *>(q->adr) = *static_cast<float *>(p->adr);
                    break;
                case 'c':
                case 'f':
                case 'i':
                    memcpy(q->adr, p->adr,
                           static_cast<size_t>(std::min(bytesize_of_p(q), bytesize_of_p(p))));
                    break;
                case 't':
                    RuxInpStrCpy(to, i, j, static_cast<const char *>(p->adr));
                    break;
                default:
                    break;
            }
        }
    }
}

int ctrl_array_of(int mode, unitptr u) {
    array_of_t *r = record_of(u);
    if (r == nullptr) return 0;
    detach_subunits(u, r);
    if (r->apUnits == nullptr || r->iNelements == 0) return 0;
    if (mode == RUX_ARRAY_UPDATE) {
        unitptr o = find_operand_for_array_of(0, "ctrl_unit(array_of)", u);
        const int index = linear_index(
            u, r,
            "ctrl_unit(array_of): array index %d (value=%d) out of bounds!\n(clipped to range "
            "[0,%d])\n");
        if (!r->iCompleted && !complete(u, r, index)) return 0;
        if (r->iSelected != index) {
            if (!rux::is_unit(o)) {
                rux_warning("%S:\n successor of %s is undefined [update incomplete]!\n",
                            "ctrl_unit(array_of)", u->name);
                return 0;
            }
            if (!rux::is_unit(r->apUnits[index]) || !rux::is_unit(r->apUnits[r->iSelected])) {
                report_missing_element("array_of", index);
                return 0;
            }
            unitptr a = r->apUnits[r->iSelected], b = r->apUnits[index];
            r->iSelected = index;
            r->pMapped = o;
            remap_array_units(o, a, b);
        } else {
            r->pMapped = o;
        }
        if (TRACE_ON) show_array_status(u, r, o, index);
    }
    for (int i = 0; i < r->iNelements; ++i) {
        if (i == r->iSelected) continue;
        unitptr s = r->apUnits[i];
        if (rux::is_unit(s))
            ctrl_unit(mode, s);
        else if (mode != RUX_ARRAY_UPDATE)
            error_msg(0, "ctrl_unit(array_of)", i, "skipped undefined array el #%d!");
    }
    return 0;
}

int exec_array_of(unitptr u) {
    array_of_t *r = record_of(u);
    if (r == nullptr) return 0;
    unitptr o = find_operand_for_array_of(1, "exec_array_of", u);
    if (o == nullptr) {
        r->pMapped = nullptr;
        return 0;
    }
    const int index = linear_index(
        u, r,
        "exec_unit(array_of): array index %d (value=%d) out of bounds!\n(clipped to range "
        "[0,%d])\n");
    detach_subunits(u, r);
    if (TRACE_ON) show_array_status(u, r, o, index);
    if (o != r->pMapped) {
        ctrl_unit(RUX_ARRAY_UPDATE, u);
        if (index == r->iSelected) {
            rux_set_array_index(index, r);
            return 0;
        }
    } else if (index == r->iSelected) {
        return 0;
    }
    unitptr a = r->apUnits[r->iSelected], b = r->apUnits[index];
    if (!rux::is_unit(b) || !rux::is_unit(a)) {
        report_missing_element("array_of", index);
        return 0;
    }
    const int former = r->iSelected;
    r->iSelected = index;
    remap_array_units(o, a, b);
    if (TRACE_ON) {
        rux_printf("arr %d RESTORED SLOT OF FORMER OPND #%d:\n", 358, former);
        describe_unit(b, -3);
        rux_printf("arr %d OPERAND AFTER NEW REMAP to ARR EL #%d:\n", 360, index);
        describe_unit(o, -3);
        show_array_status(u, r, o, index);
    }
    rux_set_array_index(r->iSelected, r);
    r->pMapped = o;
    return 0;
}

int save_array_of(FILE *fp, unitptr u) {
    ctrl_unit(RUX_ARRAY_UPDATE, u);
    array_of_t *r = record_of(u);
    const int rc = ivwrite(fp, FFMT, u);
    if (rc < 0) return rc;
    if (r == nullptr) return 0;
    int k = 0;
    for (int i = 0; i < r->iNelements; ++i) k += r->apUnits[i] != nullptr;
    if (k < r->iNelements)
        error_msg(0, "save_unit(array_of)", r->iNelements - k,
                  "will omit %d uninstantiated elements from save!");
    fprintf(fp, "\n%d # nr of saved units that follow\n", k);
    fprintf(fp, "\n%d # nr of currently selected unit\n", r->iSelected);
    for (int i = 0; i < r->iNelements; ++i) {
        if (i == r->iSelected) continue;
        if (r->apUnits[i] == nullptr) {
            error_msg(0, "save_unit(array_of)", i, "skipping undefined array element #%d!");
            continue;
        }
        const int s = save_unit(fp, r->apUnits[i]);
        if (s < 0) return s;
    }
    fputs("\n# end of array_of-unit\n", fp);
    return 0;
}

int load_array_of(FILE *fp, unitptr u) {
    ctrl_unit(RUX_ARRAY_UPDATE, u);
    const int rc = ivread(fp, FFMT, u);
    if (rc < 0) return rc;
    array_of_t *r = record_of(u);
    if (r == nullptr) return 0;
    int n = 0;
    if (fscanf_i(fp, &n) != 1) {
        error_msg(1, "load_unit(array_of)", 0, "illegal token - trying to continue...");
        n = r->iNelements;
    }
    skip_comments(fp, '#');
    int s = 0;
    if (fscanf_i(fp, &s) != 1) {
        error_msg(1, "load_unit(array_of)", 0, "illegal token - trying to continue...");
        s = r->iSelected;
    }
    if (s < 0 || s >= r->iNelements || r->apUnits[s] == nullptr) {
        report_missing_element("load array_of", s);
        return 0;
    }
    if (s != r->iSelected) {
        unitptr o = find_operand_for_array_of(0, "load array_of", u);
        unitptr a = r->apUnits[r->iSelected];
        if (!rux::is_unit(o) || !rux::is_unit(a)) {
            error_msg(0, "load array_of", 0, "instantiation error!\n");
            return 0;
        }
        r->iSelected = s;
        r->pMapped = o;
        remap_array_units(o, a, r->apUnits[s]);
    }
    skip_comments(fp, '#');
    if (n != r->iNelements) {
        error_msg(0, "load array_of", n,
                  "read nr (value=%d) of array elements differs from specified nr!");
        if (n > r->iNelements) n = r->iNelements;
    }
    for (int i = 0; i < n; ++i) {
        if (!rux::is_unit(r->apUnits[i])) {
            error_msg(1, "load array_of", i, "unable to load data - uninstantiated array el #%d!");
            return -99;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (i == r->iSelected) continue;
        skip_comments(fp, '#');
        const int l = load_unit(fp, r->apUnits[i]);
        if (l < 0) return l;
    }
    skip_comments(fp, '#');
    return 0;
}

int remove_array_of(unitptr u) {
    array_of_t *r = record_of(u);
    if (r != nullptr) {
        remove_array_elements(r);
        free_record(r);
        *static_cast<array_of_t **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

} // extern "C"
