/* Script structs: "struct" Name { elements } [variables]; — the definition becomes a class of the program, its variables are instantiated while compiling.
 *
 * Element arrays start with room for 32 elements and double while the
 * elements are read; a struct holds at most 25 elements, one location
 * accessor each. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/class_internal.h"

namespace {

// Parses one struct declaration from the token stream: either a new definition, optionally
// followed by variables, or variables of a struct type that is already known. Elements are
// gathered in a struct_def whose parallel arrays share one index per element; CompStructElements
// reads the lines and add_element stores each declarator. CompStructDeclaration owns the
// struct_def until AddStructDefToImport has returned a class for it, so each failure before that
// frees it. Variables come last because CompStructVar needs the finished class.
constexpr int kFirstCapacity = 32;
constexpr int kMaxInitializers = 1023;
constexpr int kKeptValues = 1024;

// All counts and pointers start at zero, which lets free_for_return take the result at any stage
// of filling. copy_ok starts at 1 and is cleared by the first class element that cannot be copied.
struct_def *create_struct_def(const char *name, int capacity) {
    auto *def = static_cast<struct_def *>(calloc(1, sizeof(struct_def)));
    def->name = strdup(name);
    const size_t n = static_cast<size_t>(capacity);
    def->names = static_cast<char **>(calloc(n, sizeof(char *)));
    def->types = static_cast<int *>(calloc(n, sizeof(int)));
    def->dims = static_cast<int *>(calloc(n, sizeof(int)));
    def->values = static_cast<float **>(calloc(n, sizeof(float *)));
    def->classes = static_cast<class_var_t **>(calloc(n, sizeof(class_var_t *)));
    def->refs = static_cast<int *>(calloc(1, sizeof(int)));
    def->copy_ok = 1;
    return def;
}

// realloc leaves the added slots undefined, so those in [from, to) are cleared here. With from
// equal to to nothing is cleared and the array is just trimmed; one slot is kept at least, as a
// realloc to zero bytes may free the block.
template <class T>
void resize_array(T *&a, int from, int to) {
    auto *grown = static_cast<T *>(realloc(a, static_cast<size_t>(to > 0 ? to : 1) * sizeof(T)));
    if (grown == nullptr) return;
    for (int i = from; i < to; ++i) grown[i] = T{};
    a = grown;
}

// The five arrays must keep one common length, because an element uses the same index in each of
// them.
void ReallocateStructDef(struct_def *def, int from, int capacity) {
    resize_array(def->names, from, capacity);
    resize_array(def->types, from, capacity);
    resize_array(def->dims, from, capacity);
    resize_array(def->values, from, capacity);
    resize_array(def->classes, from, capacity);
}

/* What a failing definition made: its element records (the class
 * elements' variables stay, as names of the program). */
void free_for_return(struct_def *def) {
    // values[i] is null for a class element or a pointer without initial values, which free
    // accepts.
    for (int i = 0; i < def->n; ++i) {
        free(def->names[i]);
        free(def->values[i]);
    }
    free(def->names);
    free(def->types);
    free(def->dims);
    free(def->values);
    free(def->classes);
    free(def->refs);
    free(def->name);
    free(def);
}

// The caller owns the copy; an empty vector gives null, so "no initial values" needs no block.
float *copy_float_vec(const std::vector<float> &values) {
    if (values.empty()) return nullptr;
    auto *copy = static_cast<float *>(malloc(values.size() * sizeof(float)));
    memcpy(copy, values.data(), values.size() * sizeof(float));
    return copy;
}

bool const_value(prog_instruction **pc, float *value) {
    int kind = 0;
    return CompConstExpr(pc, &kind, value) != 0;
}

/* "{" values "}" or a string constant after "=". */
bool element_initializer(prog_instruction **pc, std::vector<float> &values) {
    const char *token = get_token();
    if (token == nullptr) return CompError("'{' expected!") != 0;
    // The quote is only peeked at and handed back, since CompConstStr reads the whole constant
    // itself. The terminator becomes a value too: "ab" yields 97, 98, 0, so an array declared with
    // [] gets dimension 3.
    if (token[0] == '"') {
        unget_token();
        char *text = nullptr;
        if (!CompConstStr(&text, 1)) return false;
        // Going through signed char makes the values independent of the platform's char: byte 0xE9
        // becomes -23 everywhere.
        for (const char *c = text; *c != '\0'; ++c) values.push_back(static_cast<signed char>(*c));
        values.push_back(0);
        free(text);
        return true;
    }
    if (strcmp(token, "{") != 0) return CompError("'{' expected!") != 0;
    if (accept_token("}")) return true;
    for (;;) {
        float x = 0;
        // A failed expression fails the initializer in either case; the extra message is issued
        // only while giNoErrors is nonzero.
        if (!const_value(pc, &x))
            return giNoErrors != 0 && CompError("constant initializer expected!");
        values.push_back(x);
        // The test follows the push, so 1023 values pass and the 1024th is refused.
        if (static_cast<int>(values.size()) > kMaxInitializers)
            return CompError("too many initializers!") != 0;
        if (accept_token("}")) return true;
        if (!accept_token(",")) return CompError("'}' expected!") != 0;
    }
}

/* One non-class element: its type, name, dimension and initial values. */
int CompStructMemberVar(int *type, std::string &name, int *dim, std::vector<float> &values,
                        prog_instruction **pc) {
    const bool pointer = accept_token("*");
    const char *token = get_token();
    if (token == nullptr || !isVarIdent(token) || *token == '\0')
        return CompError(" variable identifier expected!");
    name = token;
    if (is_reserved_word_or_function(token)) return CompError(" this name is already in use!");
    // A pointer carries both bits, a plain array VAR_ARRAY alone; is_array_and_not_pointer relies
    // on that difference.
    if (pointer) *type |= VAR_RESIZABLE | VAR_ARRAY;
    if (accept_token("[")) {
        if (pointer) return CompError("no pointer arrays allowed!");
        *type |= VAR_ARRAY;
        int d = 0;
        if (!accept_token("]")) {
            float x = 0;
            if (!const_value(pc, &x))
                return giNoErrors != 0 ? CompError(" constant or ']' expected!") : 0;
            if (x != std::floor(x)) return CompError("non-integral dimension!");
            if (x <= 0) return CompError("dimension not positive!");
            // The range must be checked before the cast, because converting an out-of-range float
            // to int is undefined. Infinity passes the two tests above and stops here; NaN already
            // fails the comparison with its floor.
            if (!(x <= RUX_MAX_PIN_ELEMENTS)) return CompError("dimension too large!");
            d = static_cast<int>(x);
            if (!accept_token("]")) return CompError(" constant or ']' expected!");
        }
        if (accept_token("=") && !element_initializer(pc, values)) return 0;
        // d is still 0 after "[]", so the values decide: {1, 2, 3} gives dimension 3, and no
        // values at all lead to the error below.
        if (d == 0) d = static_cast<int>(values.size());
        if (d <= 0) return CompError("dimension not positive!");
        if (static_cast<int>(values.size()) > d) return CompError("too many initializers!");
        *dim = d;
        // Missing values are filled with zeros, but at most 1024 are stored: [5] = {1, 2} keeps 1,
        // 2, 0, 0, 0, while [5000] keeps 1024 values and still has dimension 5000.
        if (static_cast<int>(values.size()) < std::min(d, kKeptValues))
            values.resize(static_cast<size_t>(std::min(d, kKeptValues)), 0.0f);
        return 1;
    }
    if (pointer) {
        // A pointer's dimension is the number of its initial values, 0 when there is no "=".
        if (accept_token("=") && !element_initializer(pc, values)) return 0;
        *dim = static_cast<int>(values.size());
        return 1;
    }
    if ((*type & VAR_BYTES) != 0) return CompError("byte or char elements must be array!");
    *dim = 1;
    float x = 0;
    if (accept_token("=")) {
        if (!const_value(pc, &x)) return giNoErrors != 0 ? CompError(" malformed declaration!") : 0;
    } else if (!next_token_is(",") && !next_token_is(";")) {
        return CompError(" malformed declaration!");
    }
    // A scalar has exactly one value, 0 unless initialized.
    values.assign(1, x);
    return 1;
}

/* Adds one element; 0 after an error. */
int add_element(struct_def *def, int *capacity, const std::string &name, int type, int dim,
                const std::vector<float> &values, class_var_t *cls) {
    for (int i = 0; i < def->n; ++i)
        if (name == def->names[i]) return CompError("illegal multiple use of element name!");
    if (def->n >= PROG_STRUCT_MEMBERS)
        return CompError("max. nr of element variables (25) in struct exceeded!");
    if (def->n >= *capacity) {
        ReallocateStructDef(def, *capacity, 2 * *capacity);
        *capacity *= 2;
    }
    // The element counts from here on, so free_for_return will release its name and values; cls is
    // merely referenced.
    const int i = def->n++;
    def->names[i] = strdup(name.c_str());
    def->types[i] = type | VAR_STRUCT_ELEMENT;
    def->dims[i] = dim;
    def->values[i] = copy_float_vec(values);
    def->classes[i] = cls;
    return 1;
}

/* Element lines up to "}". */
int CompStructElements(struct_def *def, prog_instruction **pc) {
    int capacity = kFirstCapacity;
    while (!accept_token("}")) {
        const char *token = get_token();
        if (token == nullptr) return CompError("unexpected end!");
        // Copied because more tokens are read before the word is last used.
        const std::string word = token;
        if (word == "class") {
            int copy_ok = 1, n_bound = 0;
            class_def_t *c = nullptr;
            if (!CompClassDef0(&copy_ok, &c, &n_bound)) {
                if (giNoErrors != 0) CompError("malformed definition of struct member!");
                return 0;
            }
            do {
                // The name is read ahead and given back: CompClassVarDef parses it again, but
                // add_element needs it afterwards.
                const char *element = get_token();
                if (element == nullptr) return CompError("unexpected end!");
                const std::string element_name = element;
                unget_token();
                int v = VAR_NOT_FOUND;
                if (!CompClassVarDef(VK_CLASS | VAR_STRUCT_ELEMENT | VAR_NOSAVE, copy_ok, c,
                                     n_bound, &v, pc)) {
                    if (giNoErrors != 0) CompError("definition of class variable expected!");
                    return 0;
                }
                class_var_t *cls = class_var_of(v);
                // A template class is judged by the flag CompClassDef0 returned, another class by
                // its copy_fn. One element that cannot be copied marks the whole struct, and
                // nothing sets the flag back.
                if (c->n_template_params > 0 ? copy_ok == 0 : c->copy_fn == nullptr)
                    def->copy_ok = 0;
                if (!add_element(def, &capacity, element_name, VK_CLASS, 1, {}, cls)) return 0;
            } while (accept_token(","));
        } else {
            const int bits = type_word_bits(word.c_str());
            if (bits < 0) return CompError("type declarator expected!");
            do {
                int type = bits, dim = 1;
                std::string name;
                std::vector<float> values;
                if (!CompStructMemberVar(&type, name, &dim, values, pc)) return 0;
                if (!add_element(def, &capacity, name, type, dim, values, nullptr)) return 0;
            } while (accept_token(","));
        }
        if (!accept_token(";")) return CompError("';' expected");
    }
    return 1;
}

int CompStructVar(int type, class_def_t *c, prog_instruction **pc) {
    const auto *def = static_cast<const struct_def *>(c->struct_def);
    int v = VAR_NOT_FOUND;
    if (next_token_is("(")) return CompError("illegal parameter list for struct variable!");
    // The variable itself is no element, so that bit is removed before the class parser sees the
    // type.
    if (!CompClassVarDef(type & ~VAR_STRUCT_ELEMENT, def->copy_ok, c, 0, &v, pc)) return 0;
    class_var_t *var = class_var_of(v);
    if (var == nullptr) return 0;
    if ((type & (VAR_INP | VAR_OUT)) != 0 && c->non_opaque >= 0) var->connector = 1;
    // The instance is built before its pin is installed, and connector is set ahead of both.
    InstantiateStruct(v);
    if ((type & (VAR_INP | VAR_OUT)) != 0) Install_IO_Pin_for(v, type);
    return 1;
}

} // namespace

int CompStructDeclaration(int type, prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr || !isFuncVarIdent(token))
        return CompError("variable identifier expected!");
    const std::string name = token;
    // Without "{" the name must be that of an existing struct, as in "struct S a, b;". A class
    // that has no struct_def is refused.
    if (!accept_token("{")) {
        class_def_t *c = FindClassDefFromName(name.c_str());
        if (c == nullptr || c->struct_def == nullptr) return CompError("unknown struct type!");
        do {
            if (!CompStructVar(type, c, pc)) return 0;
        } while (accept_token(","));
        if (!accept_token(";")) return CompError("';' expected!");
        return 1;
    }
    if (is_reserved_word_or_function(name.c_str()))
        return CompError(" this name is already in use!");
    if (is_variable(name.c_str())) return CompError(" illegal redefinition of variable!");
    if (FindClassDefFromName(name.c_str()) != nullptr)
        return CompError("a struct/class type of this name already exists!");
    struct_def *def = create_struct_def(name.c_str(), kFirstCapacity);
    if (!CompStructElements(def, pc)) {
        free_for_return(def);
        return 0;
    }
    // An empty struct creates no class, so no variables can follow it and just ";" is accepted.
    if (def->n == 0) {
        free_for_return(def);
        return accept_token(";") ? 1 : CompError("';' expected!");
    }
    // Trims the arrays to the elements really read; no slot needs clearing, as both bounds are n.
    ReallocateStructDef(def, def->n, def->n);
    class_def_t *c = AddStructDefToImport(def);
    if (c == nullptr) {
        free_for_return(def);
        return CompError("illegal struct definition!");
    }
    // From here the definition stays registered, even if one of the variables after it fails.
    if (accept_token(";")) return 1;
    do {
        if (!CompStructVar(type, c, pc)) return 0;
    } while (accept_token(","));
    if (!accept_token(";")) return CompError("';' expected!");
    return 1;
}
