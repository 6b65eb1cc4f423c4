/* Function pointers handed to packages: prebuilt C trampolines per slot that run a script function in a nested run, or call a built-in or package function.
 *
 * Each of the ten slots of a program has a trampoline in eight families,
 * chosen by the kind of the callee's first argument (none, int or array
 * count, float, address) and by whether the callee returns nothing. A
 * trampoline pushes the C arguments in the script form above the top that
 * the running package call exported (arrays as count word and address,
 * texts and instances as address, scalars as one float), runs the callee
 * and leaves the value stack as it found it. It works only inside the
 * package call that received it: the call marks the slots it handed over,
 * and a trampoline whose slot no call in progress has marked refuses. */
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "progexec/object_internal.h"
#include "progexec/package_call_internal.h"

using namespace progexec;

namespace {

using uchar = unsigned char;

// push_address writes a pointer across two float slots and steps by two, and CallImportedFunction1
// steps back by two. With pointers of another size, writer and reader would disagree about where
// the next argument lies.
static_assert(sizeof(void *) == 2 * sizeof(float), "an address takes two value-stack slots");

constexpr int kFirstSourceId = 30; /* function ids from here on are source functions */
// The widest argument is an array, with one count word and two address slots, so four is an upper
// bound rather than an exact size.
constexpr int kMostSlots = 4;      /* value-stack slots that one C argument may take */

const char *kRefused =
    "function pointer #%d called after the package call that received it has returned "
    "[call refused, result 0]\n";
const char *kNoInstance =
    "illegal operation: trying to call class member function \"%s\" \nwith "
    "undefined class instance!";

bool is_lower(uchar c) { return c >= 'a' && c <= 'z'; }
bool is_array_code(uchar c) { return c == '*' || c == '%' || c == '&'; }
bool is_address_code(uchar c) {
    return c == '$' || c == 0xC4 || c == '@' || c == 0xA7 || is_lower(c);
}

/* The callee of a slot in the current program. */
struct Callee {
    int id = 0;
    int class_index = 0;
    const function_t *script = nullptr;
    function_def_t *def = nullptr;
    const char *codes = "";
    bool is_void = false;
    bool builtin = false;
};

// Instances have negative indices, from -1 down to -n of the static table. Any other index yields
// null, which the callers treat as having no instance.
class_var_t *holder_of(int v) {
    if (v >= 0 || gpStatic == nullptr || -v > gpStatic->n) return nullptr;
    return class_var(v);
}

// The function id picks the table: 0 to 29 are built-ins, 30 and up are script functions (id 37 is
// functions[7]), and negative ids are package functions. The record is reset first, so a failed
// lookup leaves no fields of an earlier callee behind.
bool callee_of(int slot, Callee &c) {
    c = Callee{};
    c.id = FunctionIdFromFunPtrId(slot);
    c.class_index = ClassIndexFromFunPtrId(slot);
    if (gpProgData == nullptr) return false;
    if (c.id >= 0 && c.id < kFirstSourceId) {
        if (c.id >= PROG_BUILTIN_SLOTS || apBuiltinFunction[c.id] == nullptr) return false;
        c.builtin = true;
        c.codes = ".";
        return true;
    }
    if (c.id >= kFirstSourceId) {
        const int k = c.id - kFirstSourceId;
        if (gpProgData->functions == nullptr || k >= gpProgData->n_functions) return false;
        c.script = gpProgData->functions[k];
        if (c.script == nullptr) return false;
        c.codes = c.script->signature != nullptr ? c.script->signature : "";
        c.is_void = c.script->kind == PROG_FUN_VOID || c.script->kind == PROG_FUN_PUBLIC;
        return true;
    }
    // Package ids count down from -1, so -1 is entry 0 and -3 is entry 2. Class index 0 selects
    // the table of free functions; another index selects the methods of that instance's class.
    const int k = -c.id - 1;
    if (c.class_index == 0) {
        const prog_imports_t &im = gpProgData->imports;
        if (im.functions == nullptr || k >= im.n_functions) return false;
        c.def = im.functions[k];
    } else {
        const class_var_t *h = holder_of(c.class_index);
        const class_def_t *cls = h != nullptr ? h->class_def : nullptr;
        if (cls == nullptr || k >= cls->n_functions) return false;
        c.def = cls->functions[k];
    }
    if (c.def == nullptr) return false;
    c.codes = c.def->codes != nullptr ? c.def->codes : "";
    c.is_void = (c.def->result_type & PKG_T_VOID) != 0;
    return true;
}

// The search goes from the innermost package call outwards, so a pointer that an outer call
// received still works while a nested package call is running.
bool handed_over(int slot) {
    for (const ProgPackageCallState *s = gpPackageCall; s != nullptr; s = s->outer)
        if ((s->fun_ptr_slots & (1 << slot)) != 0) return true;
    return false;
}

// The top is the last slot in use, so the next argument may fill top + 1 to top + 4, and the last
// of these must still lie inside the stack.
bool has_room(const float *top) { return top + kMostSlots < afVarStack + PROG_STACK_SLOTS; }

// The top moves before the write because it points at an occupied slot. Writing first would
// overwrite the previous argument.
void push_float(float *&top, float x) { *++top = x; }
void push_word(float *&top, int x) { set_word_int(++top, x); }
void push_address(float *&top, const void *p) {
    // The bytes are copied because a float slot need not have the alignment that storing through a
    // pointer type requires.
    memcpy(top + 1, &p, sizeof p);
    top += 2;
}

/* Runs a script callee on the pushed arguments; the stack is left as found. */
float run_script(const Callee &c, float *top) {
    // All three records of the stack top are read before the nested run and put back after it. The
    // result travels in the return value, so nothing the script leaves on the stack is needed.
    float *const mark = get_prog_var_stack();
    float *const outer_top = pfStack;
    float *const exported = gppfCurrentStack != nullptr ? *gppfCurrentStack : nullptr;
    // The private and the exported top are both raised above the arguments, so that code which
    // reads either one sees those slots as occupied.
    pfStack = top;
    if (gppfCurrentStack != nullptr) *gppfCurrentStack = top;
    prog_data *prog = gpProgData;
    const float result = ExecuteInstructions0(0, prog->instructions, c.script->entry - 1, -1, prog);
    set_prog_var_stack(mark);
    pfStack = outer_top;
    if (gppfCurrentStack != nullptr) *gppfCurrentStack = exported;
    return result;
}

/* Pushes the arguments after the first, then runs the callee. */
float finish(int slot, const Callee &c, float *top, va_list *rest) {
    const auto *codes = reinterpret_cast<const uchar *>(c.codes);
    if (rest != nullptr && codes[0] != 0) {
        // The first C argument of an array is its count, which push_first has already pushed, so
        // its address is the first variadic one. For codes "*.;" the C call passes count, address,
        // double and int, which fill 1 + 2 + 1 + 1 = 5 slots.
        if (is_array_code(codes[0])) push_address(top, va_arg(*rest, void *));
        for (size_t i = 1; codes[i] != 0; ++i) {
            // The check in enter covers the first argument, including an array's address, so only
            // later ones are checked here. Refusing needs no clean-up, because only this
            // function's own copy of the top has moved.
            if (!has_room(top)) {
                rux_error("function pointer #%d: value stack full [call refused]\n", slot);
                return 0;
            }
            const uchar code = codes[i];
            if (is_array_code(code)) {
                push_word(top, va_arg(*rest, int));
                push_address(top, va_arg(*rest, void *));
            } else if (is_address_code(code)) {
                push_address(top, va_arg(*rest, void *));
            } else if (code == '.') {
                // C promotes a float passed through an ellipsis to double, so it must be fetched
                // as a double and narrowed afterwards.
                push_float(top, static_cast<float>(va_arg(*rest, double)));
            } else if (code == ';') {
                // Scalars travel as floats, which hold integers exactly up to 16777216; larger
                // ones may be rounded.
                push_float(top, static_cast<float>(va_arg(*rest, int)));
            } else {
                rux_fprintf(stderr, "function pointer #%d: internal error: argument code 0x%02x\n",
                            slot, code);
            }
        }
    }
    // A built-in takes one float, which push_first left at the top. Its code string is ".", so the
    // loop above adds nothing for it.
    if (c.builtin) return static_cast<float>(apBuiltinFunction[c.id](top[0]));
    if (c.script != nullptr) return run_script(c, top);
    float *const mark = get_prog_var_stack();
    // The callee pops its arguments from the local top, while the exported top is saved and
    // restored around the call.
    const float result = CallImportedFunction1(c.def, &top, c.class_index);
    set_prog_var_stack(mark);
    return result;
}

/* The checks every trampoline makes first; the exported top in *top. */
bool enter(int slot, Callee &c, float **top) {
    // The mark is tested before the callee is looked up, so a stale pointer is turned away without
    // touching the program's tables. The trampoline then returns 0 to its C caller.
    if (!handed_over(slot)) {
        rux_warning(kRefused, slot);
        return false;
    }
    if (!callee_of(slot, c)) return false;
    *top = get_prog_var_stack();
    if (*top == nullptr || !has_room(*top)) {
        rux_error("function pointer #%d: no value stack to call on [call refused]\n", slot);
        return false;
    }
    return true;
}

// A plain C function pointer carries no data, so the slot number has to be compiled into the
// function. That is why there is one instance for each slot.
template <int N, bool V>
float proto_v() {
    Callee c;
    float *top = nullptr;
    if (!enter(N, c, &top)) return 0;
    const float r = finish(N, c, top, nullptr);
    return V ? 0 : r;
}

/* The first C argument in its script form. */
void push_first(float *&top, const Callee &c, int first) {
    // An array count is stored as a raw integer word because both readers, bind_callback and
    // CallImportedFunction1, fetch it with word_int. A scalar int is stored as a float, which they
    // convert to an integer themselves.
    if (is_array_code(static_cast<uchar>(c.codes[0])))
        push_word(top, first); /* an array's element count */
    else
        push_float(top, static_cast<float>(first));
}
void push_first(float *&top, const Callee &, double first) {
    push_float(top, static_cast<float>(first));
}
void push_first(float *&top, const Callee &, void *first) { push_address(top, first); }

/* The trampolines of slot N with a first argument of type First. */
template <int N, bool V, typename First>
float proto(First first, ...) {
    Callee c;
    float *top = nullptr;
    if (!enter(N, c, &top)) return 0;
    push_first(top, c, first);
    va_list rest;
    va_start(rest, first);
    const float r = finish(N, c, top, &rest);
    va_end(rest);
    return V ? 0 : r;
}

// The index pack places the trampoline of slot N at element N, which lets SelectPrototype index
// the table directly by slot.
template <bool V, size_t... N>
std::array<prog_callback_v, PROG_FUN_PTR_SLOTS> family_v(std::index_sequence<N...>) {
    return {&proto_v<N, V>...};
}
template <typename Callback, typename First, bool V, size_t... N>
std::array<Callback, PROG_FUN_PTR_SLOTS> family(std::index_sequence<N...>) {
    return {&proto<N, V, First>...};
}

using Slots = std::make_index_sequence<PROG_FUN_PTR_SLOTS>;
const auto apPrototype_v = family_v<false>(Slots{});
const auto apPrototype_i = family<prog_callback_i, int, false>(Slots{});
const auto apPrototype_f = family<prog_callback_f, double, false>(Slots{});
const auto apPrototype_p = family<prog_callback_p, void *, false>(Slots{});
// The void tables have the same element types as the ones above, so SelectPrototype can choose
// between a pair with one conditional expression.
const auto apVPrototype_v = family_v<true>(Slots{});
const auto apVPrototype_i = family<prog_callback_i, int, true>(Slots{});
const auto apVPrototype_f = family<prog_callback_f, double, true>(Slots{});
const auto apVPrototype_p = family<prog_callback_p, void *, true>(Slots{});

/* Calls a package entry by its declared result; the result as a float. */
float call_entry(const function_def_t *def, int *dims, void **args, void *self, bool method) {
    void *const e = def->entry;
    switch (def->result_type) {
        case PKG_T_INT:
        case PKG_T_CHAR:
        case PKG_T_BYTE:
        case PKG_T_SHORT:
        case PKG_T_USHORT: {
            const int r =
                method ? reinterpret_cast<int (*)(int *, void **, void *)>(e)(dims, args, self)
                       : reinterpret_cast<int (*)(int *, void **)>(e)(dims, args);
            return static_cast<float>(r);
        }
        case PKG_T_DOUBLE: {
            const double r =
                method ? reinterpret_cast<double (*)(int *, void **, void *)>(e)(dims, args, self)
                       : reinterpret_cast<double (*)(int *, void **)>(e)(dims, args);
            return static_cast<float>(r);
        }
        case PKG_T_VOID:
            if (method)
                reinterpret_cast<void (*)(int *, void **, void *)>(e)(dims, args, self);
            else
                reinterpret_cast<void (*)(int *, void **)>(e)(dims, args);
            return 0;
        // Every result type not listed above is called as a function returning float.
        default:
            return method ? reinterpret_cast<float (*)(int *, void **, void *)>(e)(dims, args, self)
                          : reinterpret_cast<float (*)(int *, void **)>(e)(dims, args);
    }
}

} // namespace

// Returns null for a slot out of range or a callee that cannot be resolved. Otherwise the callee's
// first code decides which C signature the package may use to call the pointer.
void *SelectPrototype(int slot, int class_index) {
    if (slot < 0 || slot >= PROG_FUN_PTR_SLOTS) return nullptr;
    // The class index is stored before the lookup because callee_of reads it back from the slot.
    SetFunPtrClassIndex(slot, class_index);
    Callee c;
    const bool known = callee_of(slot, c);
    // 0xFF matches none of the branches below, so an unresolved callee ends in the error branch.
    // It must differ from 0, which stands for a callee without arguments.
    const uchar first = known ? static_cast<uchar>(c.codes[0]) : 0xFF;
    void *trampoline = nullptr;
    const bool v = c.is_void;
    if (c.builtin || first == '.') {
        trampoline = reinterpret_cast<void *>(v ? apVPrototype_f[slot] : apPrototype_f[slot]);
    } else if (first == 0) {
        trampoline = reinterpret_cast<void *>(v ? apVPrototype_v[slot] : apPrototype_v[slot]);
    } else if (first == ';' || is_array_code(first)) {
        trampoline = reinterpret_cast<void *>(v ? apVPrototype_i[slot] : apPrototype_i[slot]);
    } else if (is_address_code(first)) {
        trampoline = reinterpret_cast<void *>(v ? apVPrototype_p[slot] : apPrototype_p[slot]);
    } else {
        rux_printf("aux1 %d this should not happen\n", 10120);
        return nullptr;
    }
    // Marking comes last, so a slot for which no trampoline was found is never marked. handed_over
    // looks for this bit when the pointer is called.
    if (gpPackageCall != nullptr) gpPackageCall->fun_ptr_slots |= 1 << slot;
    return trampoline;
}

float CallImportedFunction1(function_def_t *def, float **top_place, int class_index) {
    float *top = *top_place;
    const auto *codes = reinterpret_cast<const uchar *>(def->codes != nullptr ? def->codes : "");
    const int n = static_cast<int>(strlen(reinterpret_cast<const char *>(codes)));
    if (n > PROG_MAX_PACKAGE_ARGS) return 0;
    // The entry receives dims + 1, so dims[i] there belongs to args[i], and one zero element lies
    // in front of the first.
    int dims[PROG_MAX_PACKAGE_ARGS + 1] = {};
    void *args[PROG_MAX_PACKAGE_ARGS] = {};
    // The last argument is on top, so the arguments are taken off backwards. For codes "*." the
    // float comes off first, then the address from the two slots below it, then the count word
    // beneath, leaving the top where it was before the pushes.
    for (int i = n - 1; i >= 0; --i) {
        const uchar code = codes[i];
        if (code == '$' || code == 0xC4) {
            args[i] = slot_pointer(top - 1);
            // A text's dimension includes its closing zero byte, so "abc" gives 4, and a null text
            // gives 0.
            dims[i + 1] =
                args[i] != nullptr ? static_cast<int>(strlen(static_cast<char *>(args[i]))) + 1 : 0;
            top -= 2;
        } else if (code == '@' || code == 0xA7 || is_lower(code)) {
            args[i] = slot_pointer(top - 1);
            dims[i + 1] = 1;
            top -= 2;
        } else if (is_array_code(code)) {
            args[i] = slot_pointer(top - 1);
            dims[i + 1] = word_int(top - 2);
            top -= 3;
        } else if (code == '.') {
            // Scalars are passed by the address of their stack slot, so these slots must stay
            // intact until the entry returns, although the top has already moved below them.
            args[i] = top--;
        } else if (code == ';') {
            // The entry reads this argument as an int, so the float in the slot is replaced by an
            // integer word: 3.0 becomes the int 3.
            set_word_int(top, trunc_int(*top));
            args[i] = top--;
        } else {
            rux_printf("package callback: internal error: argument code 0x%02x of \"%s()\"\n", code,
                       def->name != nullptr ? def->name : "");
        }
    }
    *top_place = top;
    if (def->kind == PKG_FREE_FUNCTION || class_index >= 0)
        return call_entry(def, dims + 1, args, nullptr, false);
    // The current instance is saved and restored around the call, so a method that leads to
    // another method call finds its own instance again afterwards.
    void *const saved_var = gpCurrentClassVar;
    const int saved_index = giCurrentClassIndex;
    class_var_t *holder = holder_of(class_index);
    gpCurrentClassVar = holder;
    giCurrentClassIndex = class_index;
    float result = 0;
    // A missing holder, a missing counter and a count of zero all mean there is no live instance.
    // The entry is then not called and the result stays 0.
    if (holder == nullptr || holder->refs == nullptr || *holder->refs == 0)
        RuntimeException(nullptr, "badop:object", kNoInstance,
                         def->name != nullptr ? def->name : "");
    else
        result = call_entry(def, dims + 1, args, holder->data, true);
    gpCurrentClassVar = saved_var;
    giCurrentClassIndex = saved_index;
    return result;
}

namespace {
// The initialiser runs during static initialisation and installs the function in its hook. The
// constant itself is not read, hence the attribute.
[[maybe_unused]] const bool kInstalled = [] {
    gpfnSelectPrototype = SelectPrototype;
    return true;
}();
} // namespace
