/* Saving, loading and removal of scripted units: the program's variables after "@VARIABLES", and the release of data that pins share with the program.
 *
 * Before a prog unit goes, every pin whose data the program owns, or whose
 * data the program addresses, is detached, so that neither side frees what
 * the other still uses. */
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "progcomp/comp_internal.h"
#include "progcomp/prog_unit_internal.h"
#include "rux_units.h"

using namespace progunit;

namespace {

const char *const kVariablesMark = "@VARIABLES";

void begin_all(prog_data *prog) {
    for (int i = 0; i < prog->n_methods; ++i) rux_begin_prog(i, prog);
}
void end_all(prog_data *prog) {
    for (int i = 0; i < prog->n_methods; ++i) rux_end_prog(i, prog);
}

/* The default data, then the next non-blank character: true when it is
 * "@" (the word behind it is read), else it is put back. */
bool default_data_then_mark(FILE *stream, unitptr u, int *result) {
    *result = ivread(stream, FFMT, u);
    if (*result < 0) return false;
    int c;
    while ((c = fgetc(stream)) != EOF && isspace(c)) {
    }
    if (c != '@') {
        if (c != EOF) ungetc(c, stream);
        return false;
    }
    char word[100];
    if (fscanf(stream, "%99s", word) != 1) return false;
    return true;
}

bool is_dynarray_type(const char *t) {
    return strcmp(t, "<F>") == 0 || strcmp(t, "<I>") == 0 || strcmp(t, "<C>") == 0;
}

void free_record(prog_unit_rec *rec, unitptr u) {
    if (rec == nullptr) return;
    for (unitptr s = u != nullptr ? u->first : nullptr; s != nullptr; s = s->succ)
        if (reinterpret_cast<prog_unit_rec *>(s->vq) == rec) s->vq = nullptr;
    if (rec->prog != nullptr) {
        const bool locked = !this_thread_runs();
        if (locked) lock_runs();
        free_prog_data(rec->prog);
        if (locked) unlock_runs();
    }
    free(rec->diagnostics);
    free(rec);
}

} // namespace

namespace progunit {

void protect_pindata_from_free(pin *p) {
    if (p == nullptr) return;
    if (w_of(p) != nullptr && w_of(p) != &VPIN) {
        rux_error("protect_pindata_from_free(): illegal call for connected pin!");
        return;
    }
    p->link = &VPIN;
    p->flags &= ~PIN_LINK_IS_READER;
}

void withdraw_extern_references(prog_data *prog) {
    if (prog == nullptr) return;
    const bool locked = !this_thread_runs();
    if (locked) lock_runs();
    set_static_var_pointers(prog);
    prog_nullify_extern_references(prog);
    for (int i = 0; i < prog->n_methods; ++i) {
        prog_method_t *m = prog->methods[i];
        if (m == nullptr || m->unit == nullptr || m->unit->self != m->unit) continue;
        for (int k = 0; k < m->n_outputs; ++k) {
            const char *t = m->output_type[k];
            pin *p = pin_of_entry(m, false, k);
            if (t == nullptr || p == nullptr || m->output_data[k] == nullptr) continue;
            const int v = m->output_var[k];
            const int type = v < 0 && gpiStaticType != nullptr ? gpiStaticType[v] : 0;
            if ((type & VAR_OUT_ARRAY_MEMBER) != 0) {
                p->adr = nullptr;
            } else if (is_dynarray_type(t)) {
                const int n = v < 0 && gppiStaticDim != nullptr ? *gppiStaticDim[v] : 0;
                rux_reassign_dynarray_p(p, n, *m->output_data[k]);
                if (v < 0) gpiStaticType[v] &= ~VAR_OWNS_DATA;
            } else if (t[0] == '<') {
                protect_pindata_from_free(p);
            }
        }
        for (int k = 0; k < m->n_inputs; ++k) {
            const char *t = m->input_type[k];
            if (t == nullptr || t[0] != '<' || is_dynarray_type(t)) continue;
            pin *p = pin_of_entry(m, true, k);
            if (p == nullptr) continue;
            rux_adjust_element_vars_of(m, k, p->adr);
            if (w_of(p) == nullptr) protect_pindata_from_free(p);
        }
    }
    if (locked) unlock_runs();
}

int remove_untranslated_prog_unit(unitptr u) {
    prog_unit_rec *rec = record_of(u);
    u->vq = nullptr;
    u->vcur = nullptr;
    free_record(rec, u);
    return rux_remove0(u);
}

int protect_shared_references(unitptr u) {
    withdraw_extern_references(prog_of(u));
    return rux_remove0(u);
}

} // namespace progunit

extern "C" {

int save_prog_unit(FILE *stream, unitptr u) {
    const int r = ivwrite(stream, FFMT, u);
    if (r < 0) return r;
    prog_data *prog = prog_of(u);
    if (prog == nullptr) return 0;
    const bool locked = !this_thread_runs();
    if (locked) lock_runs();
    begin_all(prog);
    if (prog_variables_to_save(prog) > 0) {
        fprintf(stream, "\n%s\n", kVariablesMark);
        prog_save_variables(stream, prog);
    }
    end_all(prog);
    if (locked) unlock_runs();
    return 0;
}

int load_prog_unit(FILE *stream, unitptr u) {
    int r = 0;
    if (!default_data_then_mark(stream, u, &r)) return r < 0 ? r : 0;
    prog_data *prog = prog_of(u);
    if (prog == nullptr) {
        fstrstr0(stream, "\nend data");
        return 0;
    }
    const bool locked = !this_thread_runs();
    if (locked) lock_runs();
    begin_all(prog);
    prog_load_variables(stream, prog);
    end_all(prog);
    if (locked) unlock_runs();
    return 0;
}

int skip_prog_data(FILE *stream, unitptr u) {
    int r = 0;
    if (default_data_then_mark(stream, u, &r)) fstrstr0(stream, "\nend data");
    return r < 0 ? r : 0;
}

int remove_prog_unit(unitptr u) {
    prog_unit_rec *rec = record_of(u);
    if (rec != nullptr && rec->prog != nullptr && rec->prog->n_methods == 1)
        withdraw_extern_references(rec->prog);
    u->vq = nullptr;
    u->vcur = nullptr;
    for (unitptr s = u->first; s != nullptr; s = s->succ) rux_unname_unit(nullptr, s);
    free_record(rec, u);
    rux_remove0(u);
    return 0;
}

} // extern "C"
