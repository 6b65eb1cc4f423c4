/* Class instances and class arrays in the saved variables text: entries written by the classes' SAVE_ functions, read back by LOAD_ and RESTORE_ under an exception guard.
 *
 * An instance shared by several holders is written once: after writing, its
 * counter is negated (the save mark), holders met later see a count below 1
 * and skip it; the marks are made positive again when a section group is
 * complete, whatever the writes returned. */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"
#include "progexec/package_internal.h"
#include "progexec/saved_class_variables.h"

using namespace progexec;

namespace {

using SaveFn = void (*)(FILE *, void *);
using LoadFn = void (*)(FILE *, void *);
using RestoreFn = void (*)(FILE *, void **);

const char *class_name(const class_def_t *c) {
    if (c->struct_def != nullptr) return static_cast<const struct_def *>(c->struct_def)->name;
    return plain_name(c->name);
}

bool has_header(const class_def_t *c) { return c->save_fn != nullptr || c->parent != nullptr; }

/* The data of the class chain: the class's SAVE_ and each parent's. */
void write_chain(FILE *f, const class_def_t *c, void *data) {
    if (c->save_fn != nullptr) reinterpret_cast<SaveFn>(c->save_fn)(f, data);
    for (const class_def_t *p = c->parent; p != nullptr; p = p->parent) {
        if (p->save_fn == nullptr) continue;
        fprintf(f, "\ndata:of:parent:class:%s:%s\n", class_name(p), "");
        reinterpret_cast<SaveFn>(p->save_fn)(f, data);
    }
}

void mark_saved(int *refs) {
    if (refs != nullptr && *refs > 0) *refs = -*refs;
}

/* Reads the chain's data into *data (RESTORE_ may create it); whether a load function ran. */
bool read_chain(FILE *f, const class_def_t *c, void **data, const std::string &who) {
    bool ran = false;
    for (const class_def_t *k = c; k != nullptr; k = k->parent) {
        if (k != c) {
            if (k->save_fn == nullptr) continue; /* a parent that wrote no data reads none */
            char line[100];
            if (fscanf(f, " %99[^\n]", line) != 1) return ran;
        }
        if (c->restore_fn != nullptr && k->restore_fn != nullptr) {
            reinterpret_cast<RestoreFn>(k->restore_fn)(f, data);
            ran = true;
        } else if (k->load_fn != nullptr) {
            if (*data == nullptr) {
                if (c->restore_fn != nullptr)
                    rux_warning(
                        "when loading data for variable \"%s\" of class \"%s\":\nparent class "
                        "\"%s\" cannot instantiate object from data! \n[would need "
                        "implementation of RESTORE() method!]\n",
                        who.c_str(), class_name(c), class_name(k));
                continue;
            }
            reinterpret_cast<LoadFn>(k->load_fn)(f, *data);
            ran = true;
        }
    }
    return ran;
}

/* The holder of a saved class entry, or null when it must be skipped. */
class_var_t *holder_for(const char *name, const char *cls, function_t *fn) {
    const int v = index_of_local_static_symbol(name, fn);
    if (v == VAR_NOT_FOUND || (var_type(v) & VK_MASK) != VK_CLASS) return nullptr;
    class_var_t *h = class_var(v);
    if (h == nullptr || h->class_def == nullptr || strcmp(class_name(h->class_def), cls) != 0)
        return nullptr;
    return h;
}

/* Element i of class array v (holder h) read from its class chain's data. */
void load_element(FILE *f, class_var_t *h, int v, int i, const std::string &who) {
    class_array_el_t &el = h->elements[i];
    if (el.refs == nullptr || *el.refs == 0) el.data = nullptr;
    const bool had = el.data != nullptr;
    void *data = el.data;
    read_chain(f, h->class_def, &data, who);
    if (data != nullptr && !had) {
        h->data = data;
        h->refs = first_obj_ref();
        el.refs = nullptr;
        PrepareNewClassArrayEl(v, i, 1);
        el.data = data;
        el.refs = h->refs;
        h->last_used = i;
    } else {
        el.data = data;
        if (h->last_used == i) h->data = data;
    }
}

void load_class_var(FILE *f, const char *name, const char *cls, function_t *fn) {
    class_var_t *h = holder_for(name, cls, fn);
    /* a class array of a function is saved as the instance of the element
     * last used, and read back into that element */
    if (h != nullptr && h->elements != nullptr && h->last_used >= 0 && h->last_used < h->dim)
        load_element(f, h, index_of_local_static_symbol(name, fn), h->last_used, name);
    if (h != nullptr && h->elements == nullptr) {
        if (h->refs == nullptr || *h->refs == 0) h->data = nullptr;
        const bool had = h->data != nullptr;
        const bool ran = read_chain(f, h->class_def, &h->data, name);
        if (h->data != nullptr && !had && h->refs == nullptr) h->refs = first_obj_ref();
        if (ran) {
            void *const previous = rux_set_current_classvar(h);
            rux_prog_update_class_variables();
            rux_set_current_classvar(previous);
        }
    }
    skip_to_end_of_class_data(f, std::string("instance:") + name + ":of:" + cls + ":end:data}\n");
}

void load_class_array_var(FILE *f, const char *name, const char *cls, int count, function_t *fn) {
    const std::string end_line = std::string("class_array:") + name + ":of:" + cls + ":end:data}\n";
    const int v = index_of_local_static_symbol(name, fn);
    class_var_t *h = holder_for(name, cls, fn);
    if (h == nullptr || h->elements == nullptr) {
        skip_to_end_of_class_data(f, end_line);
        return;
    }
    /* a shrink happens at once; growth follows the elements actually
     * present, so a damaged count allocates nothing beyond them */
    const bool refused = count < 1;
    if (refused)
        rux_error(
            "when reading data for class array \"%s[] of class \"%s\":\ncould not resize "
            "class array to dim = %d\n",
            name, cls, count);
    else if (count < h->dim)
        ResizeObjArray(count, v);
    const int want = refused ? h->dim : count;
    for (int i = 0; i < want; ++i) {
        char tag[100];
        if (fscanf(f, "%99s %*s", tag) != 1) break;
        if (i >= h->dim && (strcmp(tag, "ELEMENT") == 0 || strcmp(tag, "[VOID_ELEMENT") == 0))
            ResizeObjArray(i + 1, v);
        if (i >= h->dim) break;
        if (strcmp(tag, "[VOID_ELEMENT") == 0) continue;
        if (strcmp(tag, "ELEMENT") != 0) {
            rux_warning(
                "when reading data for class array \"%s[] of class \"%s\":\nerror in file "
                "format when expecting array el #%d\n[remaining array element entries "
                "skipped]\n",
                name, cls, i);
            break;
        }
        load_element(f, h, v, i, std::string(name) + "[" + std::to_string(i) + "]");
    }
    skip_to_end_of_class_data(f, end_line);
}

/* Runs load under a guard: a class load function that throws returns here. */
template <class Load>
void guarded(const char *name, const char *tail, Load load) {
    jmp_buf here;
    jmp_buf *const outer = gpReturnForProgThrow;
    gpReturnForProgThrow = &here;
    if (setjmp(here) == 0) {
        load();
    } else {
        const char *text = rux_prog_errtext();
        fprintf(stderr, "%cError when trying to load data for class variable %s:\n   %s%s", 7, name,
                text != nullptr ? text : "", tail);
    }
    gpReturnForProgThrow = outer;
}

} // namespace

namespace progexec {

void skip_to_end_of_class_data(FILE *f, const std::string &end_line) {
    char line[200];
    while (fgets(line, sizeof line, f) != nullptr) {
        const char *p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (end_line == p) return;
    }
    rux_error("unexpected end of file!\n");
}

int save_class_var(FILE *f, const char *name, class_var_t *h, bool instance_form) {
    if (h == nullptr || h->class_def == nullptr) return 0;
    const class_def_t *c = h->class_def;
    if (h->elements != nullptr && instance_form) {
        if (h->last_used < 0 || h->last_used >= h->dim) return 0;
        class_array_el_t &el = h->elements[h->last_used];
        if (el.data == nullptr || el.refs == nullptr || *el.refs < 1) return 0;
        int r = 0;
        const bool header = has_header(c);
        if (header) fprintf(f, "instance %s of %s bgn:data{\n", name, class_name(c));
        write_chain(f, c, el.data);
        if (header) r = fprintf(f, "\ninstance:%s:of:%s:end:data}\n\n", name, class_name(c));
        mark_saved(el.refs);
        return r;
    }
    if (h->elements != nullptr) {
        if (h->data == nullptr) return 0;
        const bool header = has_header(c);
        if (header)
            fprintf(f, "\nclass_array %s[%d] of %s bgn:data{\n", name, h->dim, class_name(c));
        for (int i = 0; i < h->dim; ++i) {
            class_array_el_t &el = h->elements[i];
            if (el.refs == nullptr || *el.refs < 1 || el.data == nullptr) {
                if (header) fprintf(f, "\n[VOID_ELEMENT %d]\n", i);
                continue;
            }
            if (header) fprintf(f, "\nELEMENT %d:\n", i);
            write_chain(f, c, el.data);
            fputc('\n', f);
            mark_saved(el.refs);
        }
        if (header) return fprintf(f, "\nclass_array:%s:of:%s:end:data}\n\n", name, class_name(c));
        return 0;
    }
    if (h->data == nullptr || h->refs == nullptr || *h->refs < 1) return 0;
    int r = 0;
    const bool header = has_header(c);
    if (header) fprintf(f, "instance %s of %s bgn:data{\n", name, class_name(c));
    write_chain(f, c, h->data);
    if (header) r = fprintf(f, "\ninstance:%s:of:%s:end:data}\n\n", name, class_name(c));
    mark_saved(h->refs);
    return r;
}

void clear_save_marks(const symbol_t *names) {
    for (int i = 0; names != nullptr && i < names->n; ++i) {
        const int v = names->values[i];
        if ((var_type(v) & VK_MASK) == VK_CLASS) clear_save_mark_of(class_var(v));
    }
}

void load_class_entry(FILE *f, bool is_array, const char *name, const char *cls, int count,
                      function_t *fn) {
    if (is_array)
        guarded(name, "\n[skipped]\n", [&] { load_class_array_var(f, name, cls, count, fn); });
    else
        guarded(name, "   [data ignored]\n", [&] { load_class_var(f, name, cls, fn); });
}

} // namespace progexec
