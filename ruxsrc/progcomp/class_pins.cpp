/* Pins of whole class and struct instances declared INP or OUT: one opaque pin for the instance, or a field of pins for its element variables. */
#include <cstdio>
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"

namespace {

/* The qualified class name: the namespace and class name, or "struct." and the struct's. */
std::string qualified_name(const class_def_t *c) {
    if (c->struct_def != nullptr)
        return std::string("struct.") + static_cast<const struct_def *>(c->struct_def)->name;
    // A class without a package, or a package without a prefix, gives the plain name alone.
    const char *prefix =
        c->package != nullptr && c->package->prefix != nullptr ? c->package->prefix : "";
    return std::string(prefix) + plain_class_name(c);
}

// Gives the pin text for an element variable, or null if its type has none, as for a single char
// or byte. Pointer is tested before array, so a variable with both bits gets the pointer text.
const char *element_pin_text(int type) {
    const bool pointer = (type & VAR_RESIZABLE) != 0;
    const bool array = (type & VAR_ARRAY) != 0;
    switch (type & VK_MASK) {
        case VK_INT:
            return pointer ? "<I>" : array ? "i" : "+";
        case VK_CHAR:
            return pointer ? "T" : array ? "c" : nullptr;
        case VK_BYTE:
            return pointer ? "<C>" : array ? "c" : nullptr;
        case VK_FLOAT:
        case VK_SCALAR:
            return pointer ? "<F>" : array ? "f" : "+";
        default:
            return nullptr;
    }
}

void add_pin(bool input, int size, const char *text, int v, class_def_t *c, void **slot = nullptr) {
    // By default the pin is tied to the address of variable v. Install_IO_Pin_for passes the
    // instance's data pointer instead. The class c reaches input pins only.
    if (slot == nullptr) slot = reinterpret_cast<void **>(gpStatic->adr_loc[v]);
    if (input)
        add_input_variable(size, text, v, slot, c);
    else
        add_output_variable(size, text, v, slot);
}

/* One new field whose pins are the element variables of instance v. */
void AddElementVarsToField(int v, bool input) {
    const class_var_t *var = class_var_of(v);
    // Element variables have negative indices, so a first_member of zero or more means there are
    // none to show.
    if (var == nullptr || var->first_member >= 0) return;
    // Set before the first pin and cleared after the last, so that later declarations do not open
    // a field as well.
    giStartNewField = (input ? VAR_INP : VAR_OUT) | VAR_NEW_FIELD;
    const char *previous = "+";
    const int n = NumAllVarDefsOfClass(var->class_def);
    for (int j = 0; j < n; ++j) {
        // Members lie at descending indices: with first_member -5 they are -5, -6, -7. The next
        // line stops before an index beyond the gpStatic->n statics.
        const int m = var->first_member - j;
        if (-m > gpStatic->n) break;
        const int type = gpStatic->type[m];
        start_new_declaration();
        // A member that is itself an instance becomes one opaque pin with its class name and is
        // not opened up further.
        if ((type & VK_MASK) == VK_CLASS) {
            const class_var_t *member = class_var_of(m);
            const std::string text =
                "<" + (member != nullptr ? qualified_name(member->class_def) : std::string()) + ">";
            add_pin(input, 1, text.c_str(), m, nullptr);
            continue;
        }
        const char *text = element_pin_text(type);
        if (text == nullptr) {
            fprintf(stderr, "aux %d this should not happen!\n", 1);
            text = previous;
        }
        // A scalar pin has size 1; arrays and pointers take the dim of their variable.
        const int size = strcmp(text, "+") == 0 ? 1 : gpStatic->dim[m];
        add_pin(input, size, text, m, nullptr);
        previous = text;
    }
    giStartNewField = 0;
    start_new_declaration();
}

} // namespace

// Returns 1 when the instance got a single opaque pin. It returns 0 both when nothing could be
// installed and when a field of element pins was made instead.
int Install_IO_Pin_for(int v, int type) {
    class_var_t *var = class_var_of(v);
    if (var == nullptr || var->class_def == nullptr) return 0;
    class_def_t *c = var->class_def;
    const bool input = (type & VAR_INP) != 0;
    const bool is_struct = c->struct_def != nullptr;
    // Structs need no registration as a pin data type; other classes do.
    if (!is_struct && c->pin_data_type == 0) {
        rux_warning(
            "class \"%s\": could not make %s pin for instance! \n(class not registered as "
            "RUX pin data type) \n",
            plain_class_name(c), input ? "INP" : "OUT");
        return 0;
    }
    // A connector replaces the opaque pin by pins for the element variables.
    if (var->connector != 0) {
        AddElementVarsToField(v, input);
        return 0;
    }
    const std::string text = "<" + qualified_name(c) + ">";
    add_pin(input, 1, text.c_str(), v, input ? c : nullptr, &var->data);
    return 1;
}
