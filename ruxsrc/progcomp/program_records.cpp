/* Source functions, the type table and the teardown of a program record. */
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "progcomp/class_internal.h"
#include "progexec/call_plans.h"

function_t *gapFunction[PROG_MAX_FUNCTIONS];
int giNumFunctions = 0;

namespace {

constexpr int kInitialFrame = 100; /* entries of a new function's frame tables */

/* Index of the compiler's functions by name: names are looked up at almost
 * every identifier, so the compiler's own table is not searched linearly.
 * Entries are checked against the table before use. */
struct NameHash {
    using is_transparent = void; /* looked up by the token itself, no string made */
    size_t operator()(std::string_view name) const { /* FNV-1a: names are short */
        uint64_t h = 14695981039346656037ull;
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
std::unordered_map<std::string, int, NameHash, std::equal_to<>> gFunctionIndex;
/* The first characters of the index's names: most names looked up are no
 * function's and are turned away without hashing. */
std::bitset<256> gFunctionInitials;

char *copy_text(const char *text) {
    const size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(n));
    if (copy != nullptr) memcpy(copy, text, n);
    return copy;
}

/* The function table that lookups search: the compiler's while compiling. */
function_t **function_table(int *n) {
    if (gpProgData != nullptr && gpProgData->functions != nullptr) {
        *n = gpProgData->n_functions;
        return gpProgData->functions;
    }
    *n = giNumFunctions;
    return gapFunction;
}

} // namespace

void begin_compiler_functions() {
    for (int i = 0; i < giNumFunctions; ++i) gapFunction[i] = nullptr;
    giNumFunctions = 0;
    gFunctionIndex.clear();
    gFunctionInitials.reset();
}

function_t *insert_function(const char *name, const char *signature, int kind) {
    if (giNumFunctions >= PROG_MAX_FUNCTIONS) {
        CompError("Too many functions!");
        return nullptr;
    }
    auto *f = static_cast<function_t *>(calloc(1, sizeof(function_t)));
    if (f == nullptr) return nullptr;
    f->name = copy_text(name);
    f->signature = copy_text(signature != nullptr ? signature : "");
    f->kind = kind;
    f->n_params = static_cast<int>(strlen(f->signature));
    /* the frame tables that the body's definitions fill */
    f->storage = static_cast<float *>(calloc(kInitialFrame, sizeof(float)));
    f->offsets = static_cast<int *>(calloc(kInitialFrame, sizeof(int)));
    f->dims = static_cast<int *>(calloc(kInitialFrame, sizeof(int)));
    f->types = static_cast<int *>(calloc(kInitialFrame, sizeof(int)));
    f->storage_capacity = kInitialFrame;
    f->var_capacity = kInitialFrame;
    gFunctionIndex[f->name] = giNumFunctions;
    gFunctionInitials.set(static_cast<unsigned char>(f->name[0]));
    gapFunction[giNumFunctions++] = f;
    if (gpProgData != nullptr &&
        (gpProgData->functions == nullptr || gpProgData->functions == gapFunction)) {
        gpProgData->functions = gapFunction;
        gpProgData->n_functions = giNumFunctions;
    }
    return f;
}

int declare_function(const char *name, const char *signature, int kind) {
    function_t *known = rux_find_prog_function(name);
    if (known != nullptr)
        return known->kind == kind &&
               strcmp(known->signature, signature != nullptr ? signature : "") == 0;
    return insert_function(name, signature, kind) != nullptr;
}

function_t *rux_find_prog_function(const char *name) {
    const int i = find_index_of_source_function(name);
    int n;
    return i >= 0 ? function_table(&n)[i] : nullptr;
}

int find_index_of_source_function(const char *name) {
    if (name == nullptr) return -1;
    int n;
    function_t **table = function_table(&n);
    if (table == gapFunction) {
        if (!gFunctionInitials.test(static_cast<unsigned char>(name[0]))) return -1;
        const auto it = gFunctionIndex.find(std::string_view(name));
        if (it == gFunctionIndex.end()) return -1;
        const int i = it->second;
        if (i < n && table[i] != nullptr && strcmp(table[i]->name, name) == 0) return i;
    }
    for (int i = 0; i < n; ++i)
        if (table[i] != nullptr && strcmp(table[i]->name, name) == 0) return i;
    return -1;
}

int isDeclaredFunction(const char *name) { return find_index_of_source_function(name) >= 0; }

int isFullyDefinedFunction(const char *name) {
    const function_t *f = rux_find_prog_function(name);
    return f != nullptr && (f->entry != 0 || f->end != 0);
}

void free_function_t(function_t *f) {
    if (f == nullptr) return;
    free(f->name);
    free(f->signature);
    free_symbol_t(f->statics);
    free_symbol_t(f->autos);
    free(f->storage);
    free(f->offsets);
    /* after the body ends the type words live in the dimension block */
    const bool joined = f->types >= f->dims && f->types <= f->dims + f->n_vars;
    if (!joined) free(f->types);
    free(f->dims);
    free_prog_method_t(f->method);
    free(f);
}

void adopt_all_defined_functions(prog_data *prog) {
    const int n = giNumFunctions;
    auto *table = static_cast<function_t **>(
        calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(function_t *)));
    if (table == nullptr) return;
    memcpy(table, gapFunction, static_cast<size_t>(n) * sizeof(function_t *));
    prog->functions = table;
    prog->n_functions = n;
    begin_compiler_functions(); /* the record owns them now */
}

void adopt_all_defined_methods(prog_data *prog) {
    for (int i = 0; i < prog->n_functions; ++i) {
        function_t *f = prog->functions[i];
        if (f == nullptr || f->kind != PROG_FUN_PUBLIC || f->method == nullptr) continue;
        if (prog->n_methods < PROG_MAX_METHODS) {
            prog->methods[prog->n_methods++] = f->method;
        } else {
            fprintf(stderr,
                    "Warning: could not adopt method \"%s()\"!\n(max. # (%d) of allowed methods "
                    "exceeded)!\n",
                    f->name, PROG_MAX_METHODS);
        }
    }
}

void init_type_definitions(prog_data *prog) {
    static const struct {
        const char *name;
        char pin_type;
    } kTypes[] = {{"float", 'f'}, {"scalar", 's'},  {"int", 'i'},
                  {"char", 't'},  {"byte", 'c'},    {"conststring", 't'},
                  {"const", 't'}, {"pointer", 'p'}, {"class", 'C'}};
    constexpr int n = sizeof kTypes / sizeof kTypes[0];
    auto *types = static_cast<prog_type_t *>(calloc(n + 1, sizeof(prog_type_t)));
    for (int i = 0; types != nullptr && i < n; ++i) {
        types[i].name = copy_text(kTypes[i].name);
        types[i].pin_type = kTypes[i].pin_type;
    }
    prog->types = types;
    prog->n_types = types != nullptr ? n : 0;
}

void prog_nullify_extern_references(prog_data *prog) {
    static_var_t *s = prog != nullptr ? prog->statics : nullptr;
    for (int v = -1; s != nullptr && v >= -s->n; --v)
        if ((s->type[v] & VAR_EXTERN) != 0 && (s->type[v] & VK_MASK) != VK_CLASS)
            *s->adr_loc[v] = nullptr;
}

/* The classes the program made of its structs, with their definitions. */
void free_struct_classes(prog_data *prog) {
    prog_imports_t &im = prog->imports;
    for (int i = im.n_classes - im.n_struct_classes; i >= 0 && i < im.n_classes; ++i) {
        class_def_t *c = im.classes[i];
        auto *def = c != nullptr ? static_cast<struct_def *>(c->struct_def) : nullptr;
        free_class_def(c);
        im.classes[i] = nullptr;
        free(im.class_names[i]);
        im.class_names[i] = nullptr;
        if (def != nullptr && def->refs != nullptr && --*def->refs <= 0) free_struct_def(def);
    }
    im.n_classes -= im.n_struct_classes;
    im.n_struct_classes = 0;
}

void free_prog_data0(prog_data *prog) {
    if (prog == nullptr) return;
    forget_call_plans(prog);
    set_static_var_pointers(prog);
    /* instances are released by their classes while the packages are open */
    free_all_class_vars(prog->statics);
    free_struct_classes(prog);
    ReleaseLoadlibsOf(prog);
    if (prog->instructions != nullptr)
        for (prog_instruction *ins = prog->instructions + 1; ins->kind != OP_END; ++ins) {
            if (ins->kind >= OP_PACKAGE_CALL) {
                free(ins->c.p);
                ins->c.p = nullptr;
            } else if (ins->kind == OP_PRINTF || ins->kind == OP_SPRINTF) {
                free(ins->b.p); /* the argument signature */
                ins->b.p = nullptr;
            }
        }
    prog_nullify_extern_references(prog);
    for (int i = 0; prog->types != nullptr && i < prog->n_types; ++i) free(prog->types[i].name);
    free(prog->types);
    prog->types = nullptr;
    prog->n_types = 0;
    for (int i = 0; prog->functions != nullptr && i < prog->n_functions; ++i)
        free_function_t(prog->functions[i]);
    if (prog->functions == gapFunction)
        begin_compiler_functions();
    else
        free(prog->functions);
    prog->functions = nullptr;
    prog->n_functions = 0;
    prog->n_methods = 1;
    free_static_var_t(prog->statics);
    prog->statics = nullptr;
    free(prog->instructions);
    prog->instructions = nullptr;
    set_static_var_pointers(nullptr);
}

void free_prog_data(prog_data *prog) {
    if (prog == nullptr) return;
    free_prog_data0(prog);
    free(prog->error_text);
    if (prog->methods != nullptr) free_prog_method_t(prog->methods[0]);
    free(prog->methods);
    free(prog->source);
    free(prog);
}
