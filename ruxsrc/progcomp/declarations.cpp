/* Variable declarations: INP, OUT, static and plain variables, arrays with initialisers, pointers and named constants, and the pins they register.
 *
 * A declaration emits no instructions (except the run-time initialiser of an
 * automatic pointer): it defines the variables in the tables, stores constant
 * initial values into their storage and binds pin variables to the method
 * being compiled. Class and struct declarations are left to the class rules. */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/class_internal.h"
#include "progcomp/comp_internal.h"
#include "progexec/exec_internal.h"

namespace {

// Checked after each value is added, so this many values still pass and one more is an error. It
// also bounds an array declared with "[]", which has no size of its own to check against.
constexpr int kMaxInitializers = 1023; /* values of one array initialiser */
// Longer names are cut without a message, so two names that differ only after this many characters
// count as the same name.
constexpr int kNameChars = 99;         /* characters of a declared name kept */

/* The direction of the declaration being compiled (VAR_INP, VAR_OUT or 0). */
int direction(int type) { return type & (VAR_INP | VAR_OUT); }

/* Whether the variable is automatic: a VAR_LOCAL declaration inside a function. */
bool is_automatic(int type) { return gpCurrentFunction != nullptr && (type & VAR_LOCAL) != 0; }

/* Defines a variable in its scope; its index, or VAR_NOT_FOUND after an error. */
int define_variable(const char *name, int size, int type) {
    // Automatic variables get indexes from 0 upwards and statics get negative ones, so the sign of
    // an index tells the two apart throughout these rules.
    int error = 0;
    if (is_automatic(type)) {
        // The index is fetched before the definition and checked after it. If 4 was promised,
        // n_vars must be 5 afterwards; any other count means that the definition did not take that
        // index.
        const int v = index_for_new_auto_var(gpCurrentFunction);
        explicit_auto_define(name, size, type, &error, gpCurrentFunction);
        if (error != 0 || gpCurrentFunction->n_vars != v + 1) {
            CompError(" illegal redefinition of variable!");
            return VAR_NOT_FOUND;
        }
        return v;
    }
    // Statics count downwards: with two defined, the next index is -3, and gpStatic->n must then
    // be 3. VAR_LOCAL is removed because it has no meaning for a static.
    const int v = index_for_new_static_var();
    explicit_static_define(name, size, type & ~VAR_LOCAL, &error, gpCurrentFunction);
    if (error != 0 || gpStatic == nullptr || gpStatic->n != -v) {
        CompError(" illegal redefinition of variable!");
        return VAR_NOT_FOUND;
    }
    return v;
}

/* Binds a static to the pins its direction asks for. */
void register_pins(int v, int type, int count, const char *pin_text) {
    // A pin is bound to the slot that holds the variable's storage address, and just statics have
    // one in gpStatic. Automatic variables, with indexes of 0 or more, are passed over silently.
    if (v >= 0 || gpStatic == nullptr) return;
    void **slot = reinterpret_cast<void **>(gpStatic->adr_loc[v]);
    if ((type & VAR_INP) != 0) add_input_variable(count, pin_text, v, slot, nullptr);
    if ((type & VAR_OUT) != 0) add_output_variable(count, pin_text, v, slot);
}

// Address of the first element. For an automatic variable, v must lie past the parameters, since
// offsets starts at the first local: with 2 parameters, variable 3 uses offsets[1]. A static
// without storage may give null, which store_element accepts.
float *data_of(int v) {
    return v < 0 ? *gpppfStaticVar[v]
                 : gpCurrentFunction->storage +
                       (gpCurrentFunction->offsets[v - gpCurrentFunction->n_auto_params]);
}

// Keeps the integer's bit pattern in a float-sized cell. A plain assignment would convert it, so
// that 1 would be stored as the bits of 1.0f and read back as a different integer.
void store_int(float *at, int value) {
    const int32_t i = value;
    memcpy(at, &i, sizeof i);
}

/* Stores value as element k of a variable of that type. */
void store_element(float *data, int type, int k, float value) {
    // A variable without storage has nothing to initialise, so this is not an error.
    if (data == nullptr) return;
    const int32_t whole = progexec::trunc_int(value); /* as the executor converts */
    // k counts bytes here and whole cells in the other two branches. The mask keeps the low eight
    // bits: 300 is stored as 44 and -1 as 255.
    if ((type & VAR_BYTES) != 0) {
        reinterpret_cast<unsigned char *>(data)[k] = static_cast<unsigned char>(whole & 0xff);
    } else if ((type & (VK_INT | VK_CONST_INT)) != 0) {
        store_int(data + k, whole);
    } else {
        data[k] = value;
    }
}

/* A constant expression; false after an error or when there is none. */
bool const_value(prog_instruction **pc, float *value, int *kind = nullptr) {
    // The result alone does not tell why it is false. Callers look at giNoErrors: 0 means that a
    // message is already out, otherwise no expression was found and the caller reports what it
    // expected.
    int type = 0;
    if (!CompConstExpr(pc, &type, value)) return false;
    if (kind != nullptr) *kind = type;
    return true;
}

int CompScalarVarDef(int type, const char *name, prog_instruction **pc) {
    if ((type & VAR_BYTES) != 0)
        return CompError("array or pointer expected! (no byte or char scalars!)");
    // The name has already been read. What follows must be the end of this declarator or "=" with
    // a constant.
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    float value = 0;
    bool initialised = false;
    if (strcmp(token, ";") == 0 || strcmp(token, ",") == 0) {
        // The separator is put back because CompVarList uses it to decide whether the list goes
        // on.
        unget_token();
    } else if (strcmp(token, "=") == 0) {
        if (!const_value(pc, &value)) {
            if (giNoErrors == 0) return 0;
            return CompError("constant initializer expected!");
        }
        // The flag has to be set before define_variable, which records the type. An initialised
        // scalar and an INP scalar both get it.
        type |= VAR_NOSAVE;
        initialised = true;
    } else {
        return CompError(" malformed declaration!");
    }
    if ((type & VAR_INP) != 0) type |= VAR_NOSAVE;
    const int v = define_variable(name, 1, type);
    if (v == VAR_NOT_FOUND) return 0;
    register_pins(v, type, 1, "+");
    // The value is written into the storage while compiling; no instruction is emitted for it.
    if (initialised) store_element(data_of(v), type, 0, value);
    return 1;
}

/* The values of a "{ ... }" initialiser after "{"; false after an error. */
bool initializer_values(prog_instruction **pc, int dim, std::vector<float> &values) {
    // "{}" is valid and gives no values. A trailing comma is not: after "{1," another constant
    // must follow.
    if (accept_token("}")) return true;
    for (;;) {
        float value = 0;
        if (!const_value(pc, &value)) {
            if (giNoErrors == 0) return false;
            CompError("constant initializer expected!");
            return false;
        }
        values.push_back(value);
        // A dim of 0 means that the size is still open, so just the general limit applies. With a
        // dim of 3, the fourth value is refused.
        if ((dim > 0 && static_cast<int>(values.size()) > dim) ||
            static_cast<int>(values.size()) > kMaxInitializers) {
            CompError("too many initializers!");
            return false;
        }
        if (accept_token("}")) return true;
        if (!accept_token(",")) {
            CompError("'}' expected!");
            return false;
        }
    }
}

// Entered after "[" has been read. dim stays 0 for "[]" until the initialiser supplies the size.
int CompArrayVarDef(int type, const char *name, prog_instruction **pc) {
    type |= VAR_ARRAY;
    const char pin_text[2] = {typechar_of(type), '\0'};
    int dim = 0;
    if (!accept_token("]")) {
        int kind = 0;
        float x = 0;
        if (!const_value(pc, &x, &kind)) {
            if (giNoErrors == 0) return 0;
            return CompError(" constant or ']' expected!");
        }
        // The tests run on the float, before the conversion to int, because converting a value
        // outside the int range is undefined. NaN fails this first test, and infinity fails the
        // upper limit.
        if (x != std::floor(x)) return CompError("non-integral dimension!");
        if (x <= 0) return CompError("dimension not positive!");
        /* no pin or block holds more; also what no int can count */
        if (!(x <= RUX_MAX_PIN_ELEMENTS)) return CompError("dimension too large!");
        dim = static_cast<int>(x);
        if (!accept_token("]")) return CompError(" constant or ']' expected!");
    }
    // No initialiser: the separator is just looked at and left for CompVarList. "[]" cannot take
    // this path, as its size is unknown, and so must go on to "=".
    if (dim > 0 && (next_token_is(",") || next_token_is(";"))) {
        if ((type & VAR_INP) != 0) type |= VAR_NOSAVE;
        const int v = define_variable(name, dim, type);
        if (v == VAR_NOT_FOUND) return 0;
        register_pins(v, type, dim, pin_text);
        return 1;
    }
    if (!accept_token("=")) return CompError("'=' expected!");
    type |= VAR_NOSAVE;
    std::vector<float> values;
    const char *token = get_token();
    if (token == nullptr) return CompError("'{' expected!");
    // A string supplies one value per character plus a closing zero, and the zero counts: "abc"
    // needs 4 elements, so a dimension of 3 is refused, unlike in C. The text belongs to this
    // function and is freed before the size check can return.
    if (token[0] == '"') {
        unget_token();
        char *text = nullptr;
        if (!CompConstStr(&text, 1)) return 0;
        for (const char *c = text; *c != '\0'; ++c) values.push_back(static_cast<signed char>(*c));
        values.push_back(0);
        free(text);
        if (dim == 0) dim = static_cast<int>(values.size());
        if (static_cast<int>(values.size()) > dim) return CompError("too many initializers!");
    } else if (strcmp(token, "{") == 0) {
        if (!initializer_values(pc, dim, values)) return 0;
        // Has an effect just for "[]", since initializer_values has already refused more values
        // than a given dimension.
        if (static_cast<int>(values.size()) > dim) dim = static_cast<int>(values.size());
        // Empty braces leave no values to keep, so a sized local array can stay automatic. With
        // values it becomes a static below.
        if (values.empty() && dim > 0 && is_automatic(type)) {
            const int v = define_variable(name, dim, type);
            return v != VAR_NOT_FOUND ? 1 : 0;
        }
    } else {
        return CompError("'{' expected!");
    }
    // Reached with 0 for "[] = {}". No message is given here; CompVarList reports the failure.
    if (dim <= 0) return 0;
    /* an initialised array keeps its values: it is a static of its scope */
    const int v = define_variable(name, dim, type & ~VAR_LOCAL);
    if (v == VAR_NOT_FOUND) return 0;
    register_pins(v, type, dim, pin_text);
    float *data = data_of(v);
    // Elements beyond the listed values are not written here: "[5] = {1, 2}" stores elements 0 and
    // 1.
    for (size_t k = 0; k < values.size(); ++k)
        store_element(data, type, static_cast<int>(k), values[k]);
    return 1;
}

/* "(" constant expression ")" of new and resize; false after an error. */
bool CompConstExpr0(prog_instruction **pc, int *kind, float *value) {
    if (!accept_token("(")) {
        CompError("'(' expected!");
        return false;
    }
    // A missing expression gets its message here, so callers just pass the failure on.
    if (!const_value(pc, value, kind)) {
        if (giNoErrors != 0) CompError("const expr expected!");
        return false;
    }
    if (!accept_token(")")) {
        CompError("')' expected!");
        return false;
    }
    return true;
}

// Carries out the assignment at compile time, directly on the variable. CompPointerVarDef calls it
// for statics; automatic pointers get instructions instead.
int CompConstPointer(int v, prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return CompError("illegal pointer assignment!");
    if (token[0] == '"') {
        unget_token();
        return CompPointerFromConstStr(v);
    }
    // Copied because the size in parentheses is read through further token calls before the word
    // is compared again.
    const std::string word = token;
    if (word == "NULL") {
        nullify_pointer(v);
        return 1;
    }
    if (word != "new" && word != "resize") return CompError("illegal pointer assignment!");
    int kind = 0;
    float x = 0;
    if (!CompConstExpr0(pc, &kind, &x)) return 0;
    // Fractions are dropped, unlike in array dimensions: 3.7 gives 3, and -0.5 gives 0 and passes
    // the sign test. A size of 0 is accepted.
    const int n = static_cast<int>(std::trunc(x));
    if (n < 0) return CompError("illegal negative dimension!");
    if (word == "new")
        allocate_pointer(v, n);
    else
        reallocate_pointer(v, n, nullptr);
    return 1;
}

const char *pointer_pin_text(int type) {
    // Kinds without a case of their own, such as float, share the default text.
    switch (type & VK_MASK) {
        case VK_BYTE:
            return "<C>";
        case VK_CHAR:
            return "T";
        case VK_INT:
            return "<I>";
        default:
            return "<F>";
    }
}

int CompPointerVarDef(int type, const char *name, prog_instruction **pc) {
    if (next_token_is("[")) return CompError("sorry - no pointer arrays permitted!");
    type |= VAR_ARRAY | VAR_RESIZABLE;
    const bool pin = direction(type) != 0;
    // A pointer pin must be a static, because register_pins skips automatic variables.
    if (pin) type &= ~VAR_LOCAL;
    // "=" is read before the definition because it changes the recorded type. The initial value
    // itself needs the index and so comes after.
    const bool initialised = accept_token("=");
    if (initialised) type |= VAR_NOSAVE;
    const int v = define_variable(name, 0, type);
    if (v == VAR_NOT_FOUND) return 0;
    if (initialised) {
        // A pin may have empty braces, which assign nothing. This is the one initialiser an INP
        // pointer accepts.
        if (pin && accept_token("{")) {
            if (!accept_token("}")) return CompError("illegal pointer initializer!");
        } else if ((type & VAR_INP) != 0) {
            return CompError("pointer of type INP * cannot be assigned initial value!");
        } else if (v < 0) {
            if (!CompConstPointer(v, pc)) return 0;
        } else {
            unget_token(); /* the "=" starts a run-time pointer assignment */
            if (!CompRestOfPointerOrVectorAssignment(v, pc)) return 0;
        }
    }
    // Pins are registered after the initialiser, so an output gets the size the pointer has by
    // then, while an input starts with 0. Each call masks out the other direction, because
    // register_pins acts on both bits.
    if ((type & VAR_INP) != 0) register_pins(v, type & ~VAR_OUT, 0, pointer_pin_text(type));
    if ((type & VAR_OUT) != 0)
        register_pins(v, type & ~VAR_INP, var_dim_of(v), pointer_pin_text(type));
    return 1;
}

/* An output declaration of a member "instance.member" of a class or struct
 * instance: the member's element variable becomes an output pin. */
int member_output(int type, bool pointer, const std::string &name) {
    // The member must already exist as a static, since this declaration adds a pin to it and
    // defines nothing new.
    const int v = index_of_symbol(name.c_str(), gpCurrentFunction);
    if (v == VAR_NOT_FOUND || v >= 0 || gpStatic == nullptr)
        return CompError("undefined member variable!\n");
    const int member = gpStatic->type[v];
    if (!CompatibleType(member, type))
        return CompError("incompatible redefinition of class member variable!\n");
    if ((type & VAR_INP) != 0) return CompError("class member var cannot be INP variable!\n");
    if ((type & VAR_OUT) == 0) return CompError("unknown error!\n");
    // The instance name ends at the last dot: "a.b.c" belongs to "a.b". The result may be null, in
    // which case no out_flags are set.
    class_var_t *instance =
        class_var_of(index_of_symbol(name.substr(0, name.rfind('.')).c_str(), gpCurrentFunction));
    std::string text;
    if (pointer) {
        /* the pin's block belongs to the instance, never to the pin */
        gpStatic->type[v] |= VAR_EXTERN;
        text = pointer_pin_text(member);
        if (instance != nullptr) instance->out_flags |= 2;
    } else if ((member & VAR_ARRAY) != 0) {
        if (!accept_token("[")) return CompError("'[' expected!\n");
        if (!accept_token("]")) return CompError("']' expected!\n");
        const class_def_t *c = instance != nullptr ? instance->class_def : nullptr;
        // A class with a resize_var may change the member's size, so an array pin of fixed size is
        // refused unless the member already carries the array-output mark.
        if (c != nullptr && c->resize_var != nullptr && (member & VAR_OUT_ARRAY_MEMBER) == 0)
            return CompError(
                "cannot declare this element var as OUT array!\n(element var might become "
                "redimensioned: \n use pointer '*var' instead of array 'var[]'!)\n");
        gpStatic->type[v] |= VAR_OUT_ARRAY_MEMBER;
        if (instance != nullptr) instance->out_flags |= 4;
        text = std::string(1, typechar_of(member));
    } else {
        text = "s";
    }
    const int count = text == "s" ? 1 : var_dim_of(v);
    add_output_variable(count, text.c_str(), v, reinterpret_cast<void **>(gpStatic->adr_loc[v]));
    return 1;
}

int CompVarDef(int type, prog_instruction **pc) {
    const bool pointer = accept_token("*");
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    const std::string name = std::string(token).substr(0, kNameChars);
    // Member names branch off before the check for a new name, because they refer to an existing
    // variable.
    if (name.find('.') != std::string::npos) return member_output(type, pointer, name);
    if (!CompNewVariableName(name.c_str())) return 0;
    if (pointer) return CompPointerVarDef(type, name.c_str(), pc);
    if (accept_token("[")) return CompArrayVarDef(type, name.c_str(), pc);
    return CompScalarVarDef(type, name.c_str(), pc);
}

int CompVarList(int type, prog_instruction **pc) {
    do {
        // type is passed by value, so flags added for one declarator, such as VAR_ARRAY, do not
        // reach the next one in the list.
        if (!CompVarDef(type, pc)) {
            if (giNoErrors != 0) CompError("definition of variable expected!");
            return 0;
        }
    } while (accept_token(","));
    if (!accept_token(";")) return CompError(" ';' expected!");
    return 1;
}

int CompRecordPart(int type, prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    if (strcmp(token, "class") == 0) return CompClassDef(type | VK_CLASS, pc);
    if (strcmp(token, "struct") == 0) return CompStructDeclaration(type | VK_CLASS, pc);
    const int bits = type_word_bits(token);
    if (bits < 0) {
        // The token goes back and no error is raised, so the caller can decide whether something
        // else may stand here.
        unget_token();
        return 0;
    }
    start_new_declaration();
    return CompVarList(type | bits, pc);
}

int CompVarDeclaration0(int is_local, prog_instruction **pc) {
    if (giNoErrors == 0 || CompEnd()) return 0;
    // Cleared on entry because the form without braces leaves it set after success; the braced
    // form clears it at its "}".
    giStartNewField = 0;
    start_new_declaration();
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string word = token;
    if (word == "INP" || word == "OUT") {
        const int type = word == "INP" ? VAR_INP : VAR_OUT;
        giStartNewField = type;
        if (accept_token("{")) {
            giStartNewField = type | VAR_NEW_FIELD;
            while (!accept_token("}")) {
                if (!CompRecordPart(type, pc)) {
                    if (giNoErrors != 0) CompError("malformed INP or OUT declaration!");
                    return 0;
                }
            }
            giStartNewField = 0;
            return 1;
        }
        if (!CompRecordPart(type, pc)) {
            if (giNoErrors != 0) CompError("malformed INP or OUT declaration!");
            return 0;
        }
        return 1;
    }
    if (word == "static") {
        // With type 0 the variable gets neither VAR_LOCAL nor VAR_NOSAVE, so it is a static even
        // inside a function.
        if (!CompRecordPart(0, pc)) {
            if (giNoErrors != 0) CompError("malformed variable declaration!");
            return 0;
        }
        return 1;
    }
    unget_token();
    // A 0 from here without an error means that the text is no declaration.
    return CompRecordPart(is_local != 0 ? VAR_NOSAVE | VAR_LOCAL : VAR_NOSAVE, pc);
}

/* A new variable name; null (after an error) when there is none. */
const char *CompNewVarIdent() {
    const char *token = get_token();
    if (token == nullptr) {
        CompError("unexpected end!");
        return nullptr;
    }
    if (!isVarIdent(token) || *token == '\0') {
        CompError("variable identifier expected!");
        return nullptr;
    }
    // Existing variables are refused as well as reserved words, so a constant cannot take over a
    // name in use.
    if (is_reserved_word_or_function(token) || is_variable(token)) {
        CompError("illegal redefinition!");
        return nullptr;
    }
    return token;
}

} // namespace

/* The element-kind bits of a type word, or -1 when the token is none. */
int type_word_bits(const char *token) {
    // Matching is exact and case-sensitive. char and byte both carry VAR_BYTES, which makes
    // store_element address them by bytes; their VK_ kinds keep them apart for pins.
    static const struct {
        const char *word;
        int bits;
    } kTypeWords[] = {{"scalar", VK_SCALAR},
                      {"float", VAR_FLOAT},
                      {"int", VAR_INT | VK_INT},
                      {"char", VAR_BYTES | VK_CHAR},
                      {"byte", VAR_BYTES | VK_BYTE}};
    for (const auto &t : kTypeWords)
        if (strcmp(t.word, token) == 0) return t.bits;
    return -1;
}

int CompGlobalVarDeclaration(prog_instruction **pc) { return CompVarDeclaration0(0, pc); }

int CompLocalVarDeclaration(prog_instruction **pc) { return CompVarDeclaration0(1, pc); }

int CompConstScalarDef(prog_instruction **pc) {
    // Without "const" this returns 0 silently, so a caller must look at giNoErrors to tell that
    // from a failed definition.
    if (giNoErrors == 0 || !accept_token("const")) return 0;
    do {
        const char *token = CompNewVarIdent();
        if (token == nullptr) return 0;
        const std::string name = std::string(token).substr(0, kNameChars);
        if (!accept_token("=")) return CompError(" missing initializer!");
        int kind = 0;
        float value = 0;
        if (!const_value(pc, &value, &kind)) {
            if (giNoErrors == 0) return 0;
            return CompError(" const value expected!");
        }
        // The kind of the expression decides the storage: an integer constant is kept as integer
        // bits, others as a float. VAR_LOCAL is absent, so a constant declared in a function is a
        // static too.
        const int type = (kind == VK_CONST_INT ? VK_CONST_INT : VK_CONST_FLOAT) | VAR_NOSAVE;
        const int v = define_variable(name.c_str(), 1, type);
        if (v == VAR_NOT_FOUND) return 0;
        store_element(data_of(v), type, 0, value);
    } while (accept_token(","));
    if (!accept_token(";")) return CompError(" ';' expected!");
    return 1;
}
