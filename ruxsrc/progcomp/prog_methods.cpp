/* Method records of a program: the variables bound to a method's pins, their field formats and the interface listing.
 *
 * Each method ("main" or a public function) holds one entry per bound
 * variable on each side; an entry covers one pin, or a run of scalar pins.
 * The tables start with room for 20 entries and are cut to their counts when
 * the compilation ends. */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"

int giStartNewField = 0;

namespace {

constexpr int kMaxEntries = 20;      /* entries of one side of a method      */
constexpr int kFieldFormatMax = 999; /* characters of one field's format     */
constexpr int kOnceBit = 1 << 24;    /* giStartNewField is cleared after use */

int giSingleScalarCanBeAdded = 0; /* the last entry is a run that a "+" scalar extends */

template <class T>
T *table(int n) {
    return static_cast<T *>(calloc(static_cast<size_t>(n), sizeof(T)));
}

/* Cuts a table to n entries; an empty table becomes null. */
template <class T>
void cut(T *&t, int n) {
    if (t == nullptr) return;
    if (n <= 0) {
        free(t);
        t = nullptr;
        return;
    }
    T *smaller = static_cast<T *>(realloc(t, static_cast<size_t>(n) * sizeof(T)));
    if (smaller != nullptr) t = smaller;
}

/* The tables of one side of a method. */
struct Side {
    int &n;
    int &n_fields;
    int *&size;
    int *&var;
    int *&pin;
    char **&type;
    int *&elem;
    float ***&data;
    char **&field_text;
};

Side inputs(prog_method_t *m) {
    return {m->n_inputs,   m->n_input_fields, m->input_size, m->input_var,       m->input_pin,
            m->input_type, m->input_elem,     m->input_data, m->input_field_text};
}
Side outputs(prog_method_t *m) {
    return {m->n_outputs,   m->n_output_fields, m->output_size, m->output_var,       m->output_pin,
            m->output_type, m->output_elem,     m->output_data, m->output_field_text};
}

/* Binds variable var to the next entry of one side; 0 when the side is full. */
int add_variable(Side s, int size, const char *type, int var, void **data_slot) {
    const bool single = strcmp(type, "+") == 0 && size == 1;
    if (single && giSingleScalarCanBeAdded != 0 && s.n > 0) {
        ++s.size[s.n - 1]; /* the scalar is the next pin of the run */
        return 1;
    }
    if (s.n >= kMaxEntries || s.size == nullptr) return 0;
    giSingleScalarCanBeAdded = single ? 1 : 0;
    const char *pin_type = single ? "s" : type;
    const int k = s.n;
    int pin = 0;
    if (giStartNewField != 0 || k == 0) {
        if (s.n_fields < kMaxEntries) s.field_text[s.n_fields++] = GetCurrentComment();
        if ((giStartNewField & kOnceBit) != 0) giStartNewField = 0;
    } else {
        pin = s.pin[k - 1] + (strcmp(s.type[k - 1], "s") == 0 ? s.size[k - 1] : 1);
    }
    s.size[k] = size;
    s.var[k] = var;
    s.pin[k] = pin;
    s.type[k] = rux_strdup(pin_type);
    s.elem[k] = var_type_of(var) & VK_MASK;
    s.data[k] = reinterpret_cast<float **>(data_slot);
    ++s.n;
    return 1;
}

/* The field formats of one side: per field the joined texts of its entries. */
char **field_formats(prog_method_t *m, bool input, int *n_fields) {
    *n_fields = 0;
    if (m == nullptr) return nullptr;
    const Side s = input ? inputs(m) : outputs(m);
    if (s.n == 0) return nullptr;
    char **formats = table<char *>(s.n + 1);
    std::string field;
    auto close = [&] {
        if (field.size() > static_cast<size_t>(kFieldFormatMax)) field.resize(kFieldFormatMax);
        formats[(*n_fields)++] = rux_strdup(field.c_str());
        field.clear();
    };
    for (int k = 0; k < s.n; ++k) {
        if (k > 0 && s.pin[k] == 0) close();
        const char *type = s.type[k];
        if (type[0] == '<') {
            field += type;
        } else {
            field += static_cast<char>(tolower(static_cast<unsigned char>(type[0])));
            field += std::to_string(s.size[k]);
        }
    }
    close();
    return formats;
}

prog_method_t *method_of(int method, prog_data *prog) {
    if (prog == nullptr || method < 0 || method >= prog->n_methods || prog->methods == nullptr)
        return nullptr;
    return prog->methods[method];
}

} // namespace

prog_method_t *new_method(function_t *function) {
    auto *m = static_cast<prog_method_t *>(calloc(1, sizeof(prog_method_t)));
    if (m == nullptr) return nullptr;
    m->function = function;
    m->name = rux_strdup(function != nullptr ? function->name : "main");
    m->input_size = table<int>(kMaxEntries);
    m->output_size = table<int>(kMaxEntries);
    m->input_var = table<int>(kMaxEntries);
    m->output_var = table<int>(kMaxEntries);
    m->input_pin = table<int>(kMaxEntries);
    m->output_pin = table<int>(kMaxEntries);
    m->input_type = table<char *>(kMaxEntries + 1);
    m->output_type = table<char *>(kMaxEntries + 1);
    m->input_elem = table<int>(kMaxEntries);
    m->output_elem = table<int>(kMaxEntries);
    m->input_data = table<float **>(kMaxEntries);
    m->output_data = table<float **>(kMaxEntries);
    m->input_class = table<class_def_t *>(kMaxEntries);
    m->input_n_elements = table<int>(kMaxEntries);
    m->input_elem_dims = table<int *>(kMaxEntries);
    m->input_elem_vars = table<float **>(kMaxEntries);
    m->input_field_text = table<char *>(kMaxEntries);
    m->output_field_text = table<char *>(kMaxEntries);
    return m;
}

void free_prog_method_t(prog_method_t *m) {
    if (m == nullptr) return;
    for (int k = 0; m->input_type != nullptr && k < m->n_inputs; ++k) free(m->input_type[k]);
    for (int k = 0; m->output_type != nullptr && k < m->n_outputs; ++k) free(m->output_type[k]);
    for (int k = 0; m->input_field_text != nullptr && k < m->n_input_fields; ++k)
        free(m->input_field_text[k]);
    for (int k = 0; m->output_field_text != nullptr && k < m->n_output_fields; ++k)
        free(m->output_field_text[k]);
    void *tables[] = {m->name,
                      m->input_size,
                      m->output_size,
                      m->input_var,
                      m->output_var,
                      m->input_pin,
                      m->output_pin,
                      m->input_type,
                      m->output_type,
                      m->input_elem,
                      m->output_elem,
                      m->input_data,
                      m->output_data,
                      m->input_class,
                      m->input_n_elements,
                      m->input_elem_dims,
                      m->input_elem_vars,
                      m->float_shadow,
                      m->int_shadow,
                      m->byte_shadow,
                      m->input_field_text,
                      m->output_field_text};
    for (void *t : tables) free(t);
    free(m);
}

void resize_prog_method_t(prog_method_t *m) {
    if (m == nullptr) return;
    const int ni = m->n_inputs, no = m->n_outputs;
    cut(m->input_size, ni);
    cut(m->output_size, no);
    cut(m->input_var, ni);
    cut(m->output_var, no);
    cut(m->input_pin, ni);
    cut(m->output_pin, no);
    cut(m->input_type, ni);
    cut(m->output_type, no);
    cut(m->input_elem, ni);
    cut(m->output_elem, no);
    cut(m->input_data, ni);
    cut(m->output_data, no);
    cut(m->input_class, ni);
    cut(m->input_n_elements, ni);
    cut(m->input_elem_dims, ni);
    cut(m->input_elem_vars, ni);
    cut(m->input_field_text, m->n_input_fields);
    cut(m->output_field_text, m->n_output_fields);
}

void resize_all_methods(prog_data *prog) {
    for (int i = 0; prog != nullptr && prog->methods != nullptr && i < prog->n_methods; ++i)
        resize_prog_method_t(prog->methods[i]);
}

prog_method_t *find_current_method() {
    if (gpCurrentFunction != nullptr && gpCurrentFunction->method != nullptr)
        return gpCurrentFunction->method;
    if (gpProgData == nullptr || gpProgData->methods == nullptr) return nullptr;
    return gpProgData->methods[0];
}

void start_new_declaration() { giSingleScalarCanBeAdded = 0; }

int add_input_variable(int size, const char *type, int var, void **data_slot,
                       class_def_t *class_def) {
    prog_method_t *m = find_current_method();
    if (m == nullptr || type == nullptr) return 0;
    const int before = m->n_inputs;
    if (!add_variable(inputs(m), size, type, var, data_slot)) return 0;
    if (class_def != nullptr && m->n_inputs > before) {
        const int k = m->n_inputs - 1;
        m->input_class[k] = class_def;
        m->input_n_elements[k] = NumAllVarDefsOfClass(class_def);
        if (var < 0 && gpStatic != nullptr) {
            m->input_elem_dims[k] = &gpStatic->dim[var];
            m->input_elem_vars[k] = &gpStatic->adr[var];
        }
    }
    return 1;
}

int add_output_variable(int size, const char *type, int var, void **data_slot) {
    prog_method_t *m = find_current_method();
    if (m == nullptr || type == nullptr) return 0;
    return add_variable(outputs(m), size, type, var, data_slot);
}

int NumAllVarDefsOfClass(const class_def_t *c) {
    int n = 0;
    for (int k = 0; c != nullptr && k < c->n_functions; ++k) {
        const function_def_t *def = c->functions[k];
        if (def != nullptr && (def->accessor != nullptr || def->location_accessor != nullptr)) ++n;
    }
    return n;
}

char **rux_inpdesc_of(int method, int *n_fields, prog_data *prog) {
    return field_formats(method_of(method, prog), true, n_fields);
}

char **rux_outdesc_of(int method, int *n_fields, prog_data *prog) {
    return field_formats(method_of(method, prog), false, n_fields);
}

void print_interface(prog_data *prog) {
    if (prog == nullptr) return;
    printf("%d methods:\n", prog->n_methods);
    for (int i = 0; i < prog->n_methods; ++i) {
        const prog_method_t *m = prog->methods[i];
        if (m == nullptr) continue;
        printf("method \"%s\":\n", m->name);
        for (int k = 0; k < m->n_inputs; ++k)
            printf("inp_%d:  %s%d\n", k, m->input_type[k], m->input_size[k]);
        for (int k = 0; k < m->n_outputs; ++k)
            printf("out_%d:  %s%d\n", k, m->output_type[k], m->output_size[k]);
    }
}
