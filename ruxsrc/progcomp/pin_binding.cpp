/* Binding of a scripted unit's pins to its program variables: at creation, before and after every run, and after a method call.
 *
 * Vector, text-pointer and dynamic-array pins are shared: the variable
 * addresses the pin's buffer, so nothing is copied per run. Runs of scalar
 * pins are copied in before a run and written back only where the program
 * changed them (the shadow buffers keep what was read), so a value an
 * operand wrote into an input during the run survives. Text pins are copied
 * both ways. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progcomp/prog_unit_internal.h"

using namespace progunit;

namespace {

enum class When { Create, Begin, End };

/* Where an entry's pins are: its field and first pin in the unit. */
struct Place {
    int field;
    int pin;
};

std::vector<Place> places_of(const int *pins, int n) {
    std::vector<Place> out;
    int f = -1;
    for (int k = 0; k < n; ++k) {
        if (k == 0 || pins[k] == 0) ++f;
        out.push_back({f, pins[k]});
    }
    return out;
}

pin *pin_at(unitptr u, bool input, Place at) {
    if (u == nullptr || u->self != u) return nullptr;
    const int n = input ? u->ninp : u->nout;
    field **fields = input ? u->inp : u->out;
    if (at.field < 0 || at.field >= n || fields[at.field] == nullptr) return nullptr;
    field *f = fields[at.field];
    return at.pin >= 0 && at.pin < f->np ? f->p[at.pin] : nullptr;
}

bool is_float_kind(int elem) { return elem == VK_FLOAT || elem == VK_SCALAR; }

bool is_dynarray_type(const char *t) {
    return strcmp(t, "<F>") == 0 || strcmp(t, "<I>") == 0 || strcmp(t, "<C>") == 0;
}

/* The element count slot of variable v (statics of the current program). */
int *dim_slot(int v) {
    if (v < 0) return gppiStaticDim != nullptr ? gppiStaticDim[v] : nullptr;
    return gpiAutoDim != nullptr ? &gpiAutoDim[v] : nullptr;
}
int *type_slot(int v) {
    if (v < 0) return gpiStaticType != nullptr ? &gpiStaticType[v] : nullptr;
    return gpiAutoType != nullptr ? &gpiAutoType[v] : nullptr;
}

int product_of_dims(const dynarray_t *a) {
    if (a == nullptr || a->dims == nullptr || a->ndims < 1) return 0;
    long n = 1;
    for (int i = 0; i < a->ndims; ++i) n *= a->dims[i];
    return static_cast<int>(n);
}

/* The text a variable holds: up to its first zero or its element count. */
std::string text_of_var(const float *data, int n, int elem) {
    std::string s;
    for (int k = 0; data != nullptr && k < n; ++k) {
        const int c = elem == VK_CHAR || elem == VK_BYTE
                          ? reinterpret_cast<const unsigned char *>(data)[k]
                          : static_cast<int>(data[k]);
        if (c == 0) break;
        s += static_cast<char>(c);
    }
    return s;
}

/* The pin's text into the variable: at most size - 2 characters. */
void text_into_var(pin *p, float *data, int size, int elem) {
    const char *text = p != nullptr ? static_cast<const char *>(p->adr) : nullptr;
    if (data == nullptr) return;
    if (elem == VK_CHAR || elem == VK_BYTE)
        rux_str_to_strvec(text, reinterpret_cast<char *>(data), size - 1);
    else
        rux_str_to_strvec2(text, data, size - 1);
}

/* The variable's text into a text output pin. */
void var_into_text_pin(pin *p, const float *data, int var_dim, int size, int elem) {
    if (p == nullptr) return;
    if (elem == VK_CHAR || elem == VK_BYTE) {
        RuxPinStrCpy(p, text_of_var(data, var_dim, elem).c_str());
        return;
    }
    char *buffer = RuxPinStrRealloc(p, size);
    if (buffer == nullptr || size <= 0) return;
    rux_strvec_to_str2(data, buffer, size);
    buffer[size - 1] = '\0';
}

class_var_t *holder_of(float **slot) {
    return slot != nullptr ? reinterpret_cast<class_var_t *>(*slot) : nullptr;
}

/* ---- one side of a method ---- */

void bind_scalar_inputs(prog_method_t *m, int k, Place at, When when, int offsets[3]) {
    unitptr u = m->unit;
    const int size = m->input_size[k], elem = m->input_elem[k];
    float *data = *m->input_data[k];
    if (data == nullptr) return;
    if (is_float_kind(elem)) {
        float *shadow = m->float_shadow != nullptr ? m->float_shadow + offsets[0] : nullptr;
        offsets[0] += size;
        if (when == When::Create) {
            rux_float_vec_to_scalar_inp(size, data, u, at.field, at.pin);
        } else if (when == When::Begin) {
            rux_scalar_inp_to_float_vec(u, at.field, at.pin, size, data);
            if (shadow != nullptr) memcpy(shadow, data, static_cast<size_t>(size) * sizeof(float));
        } else {
            for (int j = 0; shadow != nullptr && j < size; ++j)
                if (!(data[j] == shadow[j])) /* NaN counts as changed */
                    rux_float_vec_to_scalar_inp(1, data + j, u, at.field, at.pin + j);
        }
    } else if (elem == VK_INT) {
        int *ints = reinterpret_cast<int *>(data);
        int *shadow = m->int_shadow != nullptr ? m->int_shadow + offsets[1] : nullptr;
        offsets[1] += size;
        if (when == When::Create) {
            rux_int_vec_to_scalar_inp(size, ints, u, at.field, at.pin);
        } else if (when == When::Begin) {
            rux_scalar_inp_to_int_vec(u, at.field, at.pin, size, ints);
            if (shadow != nullptr) memcpy(shadow, ints, static_cast<size_t>(size) * sizeof(int));
        } else {
            for (int j = 0; shadow != nullptr && j < size; ++j)
                if (ints[j] != shadow[j])
                    rux_int_vec_to_scalar_inp(1, ints + j, u, at.field, at.pin + j);
        }
    } else if (elem == VK_BYTE) {
        auto *bytes = reinterpret_cast<unsigned char *>(data);
        unsigned char *shadow = m->byte_shadow != nullptr ? m->byte_shadow + offsets[2] : nullptr;
        offsets[2] += size;
        if (when == When::Create) {
            rux_byte_vec_to_scalar_inp(size, bytes, u, at.field, at.pin);
        } else if (when == When::Begin) {
            rux_scalar_inp_to_byte_vec(u, at.field, at.pin, size, bytes);
            if (shadow != nullptr) memcpy(shadow, bytes, static_cast<size_t>(size));
        } else {
            for (int j = 0; shadow != nullptr && j < size; ++j)
                if (bytes[j] != shadow[j])
                    rux_byte_vec_to_scalar_inp(1, bytes + j, u, at.field, at.pin + j);
        }
    }
}

void bind_inputs(prog_method_t *m, When when) {
    int offsets[3] = {0, 0, 0};
    for (int k = 0, field = -1; k < m->n_inputs; ++k) {
        if (k == 0 || m->input_pin[k] == 0) ++field;
        const Place at{field, m->input_pin[k]};
        const char *t = m->input_type[k];
        float **slot = m->input_data[k];
        if (t == nullptr || slot == nullptr) continue;
        if (strcmp(t, "s") == 0) {
            bind_scalar_inputs(m, k, at, when, offsets);
            continue;
        }
        if (when == When::End) continue; /* only scalar runs are written back */
        pin *p = pin_at(m->unit, true, at);
        if (p == nullptr) continue;
        const int v = m->input_var[k];
        const int size = m->input_size[k];
        if (strcmp(t, "f") == 0 || strcmp(t, "i") == 0 || strcmp(t, "c") == 0) {
            if (when == When::Create && *slot != nullptr && p->adr != nullptr && *slot != p->adr) {
                const size_t bytes = static_cast<size_t>(size) * (t[0] == 'c' ? 1 : 4);
                memcpy(p->adr, *slot, bytes);
            }
            *slot = static_cast<float *>(p->adr);
        } else if (strcmp(t, "t") == 0) {
            if (when == When::Create) RuxPinStrRealloc(p, size);
            text_into_var(p, *slot, size, m->input_elem[k]);
        } else if (strcmp(t, "T") == 0) {
            *slot = static_cast<float *>(p->adr);
            m->input_size[k] = bytesize_of_p(p);
            if (int *d = dim_slot(v)) *d = m->input_size[k];
        } else if (is_dynarray_type(t)) {
            auto *a = static_cast<dynarray_t *>(p->adr);
            *slot = a != nullptr ? static_cast<float *>(a->data) : nullptr;
            m->input_size[k] = product_of_dims(a);
            if (int *d = dim_slot(v)) *d = m->input_size[k];
        } else if (t[0] == '<' && strlen(t) == 3) {
            if (when == When::Create) *slot = static_cast<float *>(p->adr);
        } else if (t[0] == '<') {
            if (when == When::Create) {
                class_var_t *h = holder_of(slot);
                if (h != nullptr && h->data != p->adr) {
                    rux_free_pindata(p);
                    p->adr = h->data;
                }
            } else {
                rux_adjust_element_vars_of(m, k, p->adr);
            }
        }
    }
}

void bind_outputs(prog_method_t *m, When when) {
    for (int k = 0, field = -1; k < m->n_outputs; ++k) {
        if (k == 0 || m->output_pin[k] == 0) ++field;
        const Place at{field, m->output_pin[k]};
        const char *t = m->output_type[k];
        float **slot = m->output_data[k];
        if (t == nullptr || slot == nullptr) continue;
        const int v = m->output_var[k];
        const int size = m->output_size[k], elem = m->output_elem[k];
        int *dim = dim_slot(v);
        int *type = type_slot(v);
        if (strcmp(t, "s") == 0) {
            if (when == When::Begin || *slot == nullptr) continue;
            if (is_float_kind(elem))
                rux_float_vec_to_scalar_out(size, *slot, m->unit, at.field, at.pin);
            else if (elem == VK_INT)
                rux_int_vec_to_scalar_out(size, reinterpret_cast<int *>(*slot), m->unit, at.field,
                                          at.pin);
            else if (elem == VK_BYTE)
                rux_byte_vec_to_scalar_out(size, reinterpret_cast<unsigned char *>(*slot), m->unit,
                                           at.field, at.pin);
            continue;
        }
        pin *p = pin_at(m->unit, false, at);
        if (p == nullptr) continue;
        if (strcmp(t, "f") == 0 || strcmp(t, "i") == 0 || strcmp(t, "c") == 0) {
            if (when == When::End && t[0] == 'c') continue;
            if (when == When::Create) {
                const size_t bytes = static_cast<size_t>(size) * (t[0] == 'c' ? 1 : 4);
                if (*slot != nullptr && p->adr != nullptr && *slot != p->adr)
                    memcpy(p->adr, *slot, bytes);
                if (type != nullptr && (*type & VAR_OUT_ARRAY_MEMBER) != 0) {
                    rux_free_pindata(p);
                    update_rdrs(p, *slot, dim_of_p(p), "*");
                    continue;
                }
            }
            *slot = static_cast<float *>(p->adr);
        } else if (strcmp(t, "t") == 0 || strcmp(t, "T") == 0) {
            if (when == When::Begin) continue;
            const int n = dim != nullptr ? *dim : size;
            var_into_text_pin(p, *slot, n, size, t[0] == 'T' ? VK_CHAR : elem);
        } else if (is_dynarray_type(t)) {
            auto *a = static_cast<dynarray_t *>(p->adr);
            if (a == nullptr) continue;
            if (when == When::Begin) {
                if (dim != nullptr) *dim = a->dims != nullptr && a->ndims > 0 ? a->dims[0] : 0;
                *slot = static_cast<float *>(a->data);
            } else {
                /* the array owns the block from here on */
                rux_reassign_dynarray_p(p, dim != nullptr ? *dim : 0, *slot);
            }
            if (type != nullptr) *type &= ~VAR_OWNS_DATA;
        } else if (t[0] == '<') {
            class_var_t *h = holder_of(slot);
            if (h == nullptr) continue;
            if (when == When::Create) {
                if (strlen(t) > 3 && p->adr != h->data) rux_free_pindata(p);
                p->adr = h->data;
            } else if (when == When::Begin) {
                h->data = p->adr;
            } else if (p->adr != h->data) {
                p->adr = h->data;
                update_rdrs(p, h->data, 1, "<v");
            }
        }
    }
}

/* After a call exchanged or lent pins: the outputs address their pins'
 * data again. After a call a dynamic array gives its whole element count
 * and an object output shows the object's data; when the unit's fields were
 * exchanged (finish), an array gives its first dimension and the object
 * takes the pin's data. */
void repoint_outputs(prog_method_t *m, unitptr u, bool finish) {
    const std::vector<Place> out = places_of(m->output_pin, m->n_outputs);
    for (int k = 0; k < m->n_outputs; ++k) {
        const char *t = m->output_type[k];
        pin *p = pin_at(u, false, out[k]);
        float **slot = m->output_data[k];
        if (t == nullptr || p == nullptr || slot == nullptr) continue;
        if (strcmp(t, "f") == 0 || strcmp(t, "i") == 0 || strcmp(t, "c") == 0) {
            *slot = static_cast<float *>(p->adr);
        } else if (is_dynarray_type(t)) {
            auto *a = static_cast<dynarray_t *>(p->adr);
            if (a == nullptr) continue;
            *slot = static_cast<float *>(a->data);
            int *d = dim_slot(m->output_var[k]);
            if (finish) {
                if (d != nullptr) *d = a->dims != nullptr && a->ndims > 0 ? a->dims[0] : 0;
            } else {
                m->output_size[k] = product_of_dims(a);
                if (d != nullptr) *d = m->output_size[k];
            }
        } else if (t[0] == '<') {
            class_var_t *h = holder_of(slot);
            if (h == nullptr) continue;
            if (finish)
                h->data = p->adr;
            else
                p->adr = h->data;
        }
    }
}

} // namespace

namespace progunit {

pin *pin_of_entry(prog_method_t *m, bool input, int k) {
    if (m == nullptr || m->unit == nullptr) return nullptr;
    const int n = input ? m->n_inputs : m->n_outputs;
    if (k < 0 || k >= n) return nullptr;
    const std::vector<Place> places = places_of(input ? m->input_pin : m->output_pin, n);
    return pin_at(m->unit, input, places[k]);
}

void create_input_buffers(prog_data *prog) {
    for (int i = 0; prog != nullptr && i < prog->n_methods; ++i) {
        prog_method_t *m = prog->methods[i];
        if (m == nullptr) continue;
        int n[3] = {0, 0, 0};
        for (int k = 0; k < m->n_inputs; ++k) {
            if (m->input_type[k] == nullptr || strcmp(m->input_type[k], "s") != 0) continue;
            const int elem = m->input_elem[k];
            n[is_float_kind(elem) ? 0 : elem == VK_INT ? 1 : 2] += m->input_size[k];
        }
        free(m->float_shadow);
        free(m->int_shadow);
        free(m->byte_shadow);
        m->float_shadow = n[0] > 0 ? static_cast<float *>(calloc(n[0], sizeof(float))) : nullptr;
        m->int_shadow = n[1] > 0 ? static_cast<int *>(calloc(n[1], sizeof(int))) : nullptr;
        m->byte_shadow = n[2] > 0 ? static_cast<unsigned char *>(calloc(n[2], 1)) : nullptr;
    }
}

void protect_operands_of(prog_method_t *m) {
    if (m == nullptr || m->flags == 0 || m->unit == nullptr) return;
    constexpr uint32_t kSkips = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
    unitptr u = m->unit;
    const int n = u->nops < 0 ? -u->nops : u->nops;
    unitptr o = u->succ;
    for (int i = 0; i < n && o != nullptr; ++i, o = o->succ) o->flags |= kSkips;
    if (u->host != nullptr) {
        o = u->host->succ;
        for (int i = 0; i < u->nops2 && o != nullptr; ++i, o = o->succ) o->flags |= kSkips;
    }
}

} // namespace progunit

extern "C" {

void rux_init_prog_interface(unitptr u, int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    if (m == nullptr) return;
    set_static_var_pointers(prog);
    m->unit = u;
    bind_inputs(m, When::Create);
    bind_outputs(m, When::Create);
}

void rux_init_prog_interface0(unitptr u, int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    if (m == nullptr) return;
    set_static_var_pointers(prog);
    m->unit = u;
    const std::vector<Place> in = places_of(m->input_pin, m->n_inputs);
    for (int k = 0; k < m->n_inputs; ++k) {
        const char *t = m->input_type[k];
        pin *p = pin_at(u, true, in[k]);
        if (t == nullptr || p == nullptr || m->input_data[k] == nullptr) continue;
        if (strcmp(t, "f") == 0 || strcmp(t, "i") == 0 || strcmp(t, "c") == 0)
            *m->input_data[k] = static_cast<float *>(p->adr);
        else if (is_dynarray_type(t))
            *m->input_data[k] = p->adr != nullptr
                                    ? static_cast<float *>(static_cast<dynarray_t *>(p->adr)->data)
                                    : nullptr;
        else if (t[0] == '<')
            rux_adjust_element_vars_of(m, k, p->adr);
    }
    repoint_outputs(m, u, false);
}

void rux_begin_prog(int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    if (m == nullptr || m->unit == nullptr) return; /* a method without a subunit is never used */
    guCurrentProgMethod = m->unit;
    prog_method_t *main = method_of(prog, 0);
    guCurrentProgHost = main != nullptr && main->unit != nullptr ? main->unit->first : nullptr;
    set_static_var_pointers(prog);
    bind_inputs(m, When::Begin);
    bind_outputs(m, When::Begin);
    protect_operands_of(m);
}

void rux_end_prog(int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    if (m == nullptr || m->unit == nullptr) return;
    set_static_var_pointers(prog);
    bind_inputs(m, When::End);
    bind_outputs(m, When::End);
    guCurrentProgMethod = nullptr;
    guCurrentProgHost = nullptr;
}

void rux_finish_prog(unitptr u) {
    prog_data *prog = prog_of(u);
    prog_method_t *m = nullptr;
    for (int i = 0; prog != nullptr && i < prog->n_methods; ++i)
        if (prog->methods[i] != nullptr && prog->methods[i]->unit == u) m = prog->methods[i];
    if (m == nullptr) {
        rux_warning("rux_finish_prog(): could not find associated method for unit!\n");
        return;
    }
    const bool locked = !this_thread_runs();
    if (locked) lock_runs();
    set_static_var_pointers(prog);
    repoint_outputs(m, u, true);
    if (locked) unlock_runs();
}

void rux_adjust_element_vars_of(prog_method_t *m, int k, void *data) {
    if (m == nullptr || k < 0 || k >= m->n_inputs || m->input_data[k] == nullptr) return;
    class_var_t *h = holder_of(m->input_data[k]);
    const int n = m->input_n_elements != nullptr ? m->input_n_elements[k] : 0;
    if (h != nullptr) h->data = data;
    if (n < 1 || h == nullptr) return;
    class_def_t *c = m->input_class != nullptr ? m->input_class[k] : nullptr;
    int **dims = m->input_elem_dims != nullptr ? &m->input_elem_dims[k] : nullptr;
    float ***vars = m->input_elem_vars != nullptr ? &m->input_elem_vars[k] : nullptr;
    if (c == nullptr || dims == nullptr || vars == nullptr || *dims == nullptr || *vars == nullptr)
        return;
    /* the element variables are the statics just before the class variable */
    for (int e = 1; e <= n && e <= c->n_accessors + c->n_location_accessors; ++e) {
        int *dim = (*dims) - e;
        float **value = (*vars) - e;
        const int kind = c->member_kinds != nullptr ? c->member_kinds[n - e] : 0;
        if (kind == 1 && c->location_accessors != nullptr) {
            int *count = dim;
            void **loc = c->location_accessors[n - e](&count, data);
            *value = loc != nullptr ? static_cast<float *>(*loc) : nullptr;
        } else if (c->accessors != nullptr) {
            void *result = c->accessors[n - e](dim, data);
            if (kind == 2) {
                if (class_var_t *eh = reinterpret_cast<class_var_t *>(*value)) eh->data = result;
            } else {
                *value = static_cast<float *>(result);
            }
        }
    }
}

} // extern "C"
