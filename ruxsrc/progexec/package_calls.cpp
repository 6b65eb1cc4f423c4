/* Calls into package functions: arguments from the value stack to the C calling shapes, results, write-backs and store-back.
 *
 * A call walks its arguments from the last to the first, each in its
 * value-stack form, and hands scalars over by pointing into the stack
 * itself; only element-type conversions allocate. Entries are called
 * through a pointer typed by the declared result, so a double result is
 * read as a double. The per-call state lives in a record on this routine's
 * frame; when package code leaves through prog_throw or a kernel throw, the
 * call's own jump point frees its temporaries, restores the outer call's
 * state and passes the jump on to the interpreter. No object with a
 * destructor lives in a frame that such a jump crosses. */
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <utility>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"
#include "progexec/package_call_internal.h"

using namespace progexec;

// Points to a record on the native stack of a call routine. enter sets it, and leave must put the
// outer record back before that frame ends.
ProgPackageCallState *gpPackageCall = nullptr;
function_def_t *gpsCurrentlyCalledFunction = nullptr;
float **gppfCurrentStack = nullptr;
ProgSelectPrototype gpfnSelectPrototype = nullptr;

namespace {

using uchar = unsigned char;

// Sizes the argument, dimension, handle and conversion arrays, so both call routines refuse a
// larger count before they fill any of them.
constexpr int kMaxArgs = PROG_MAX_PACKAGE_ARGS;
// The value is exact in a float and has a fraction, so no whole variable index can equal it. This
// lets slots_of tell a tail scalar from a tail array by its top slot.
constexpr float kVariadicScalarMark = 999999.5f; /* on top of a scalar in a "-" or "=" tail */
// The number is 256 * 390625 and therefore exact in a float slot, which makes the equality test in
// prepare_array reliable.
constexpr int kResizableLimit = 100000000;       /* limit slot of an argument written "(&)" */
// Found in place of a class variable's index; init_call replaces it with the index of the previous
// static definition.
constexpr intptr_t kPreviousStaticDefine = -9999990;

const char *kUndefinedInstance = "illegal operation (\"%s\") with undefined class instance!";
const char *kUninstantiatedArg = "arg #%d: class element is uninstantiated!\n";
const char *kArgIndexRange = "arg #%d: array index (%d) not in legal range [0..%d[!\n";
const char *kTooManyArgs = "function \"%s()\": too many arguments (%d, at most 50)!\n";
const char *kVariadicByRef =
    "function \"%s()\": illegal (&)-operation for variadic argument #%d!\n(currently only allowed "
    "for variadic \"int ...\" parameters)";

/* ---- type codes ---- */

bool is_variadic_code(uchar c) {
    // Asked about the last code of a string, which then repeats: with codes ".+" argument 0 is a
    // scalar and arguments 1, 2 and so on all use "+".
    return c == 0x22 || c == '+' || c == '-' || c == '=' || c == ':' || c == '!' || c == '#' ||
           (c >= 'A' && c <= 'Z');
}
bool is_scalar_code(uchar c) {
    // Codes above 0x7F are compared as unsigned bytes. Passed as a plain char, which is signed on
    // many platforms, they would be negative and match nothing.
    return c == '.' || c == ';' || c == 0xF6 || c == 0xE4 || c == 0xDF || c == 0xB0 || c == 0xFC ||
           c == '|';
}
bool is_array_code(uchar c) {
    return c == '*' || c == '+' || c == '&' || c == '!' || c == '%' || c == ':' || c == '/' ||
           c == 0xB5 || c == 0xDC || c == '$' || c == 0xC4;
}
/* Array codes whose missing argument is pushed as an empty three-slot array. */
bool is_default_array_code(uchar c) {
    return c == '$' || c == '%' || c == '&' || c == '*' || c == '/' || c == 0xB5 || c == 0xC4 ||
           c == 0xD6 || c == 0xDC;
}
bool is_instance_code(uchar c) {
    return c == '@' || c == 0xA7 || (c >= 'a' && c <= 'z') || c == 0x22 || c == '#' ||
           (c >= 'A' && c <= 'Z');
}
bool is_template_code(uchar c) { return c >= 0xE6 && c <= 0xEF; }
bool is_known_code(uchar c) {
    return is_scalar_code(c) || is_array_code(c) || is_instance_code(c) || is_template_code(c) ||
           c == '-' || c == '=' || c == '^' || c == 0xD6;
}

/* Value-stack slots of one argument whose top slot is top. */
int slots_of(uchar c, const float *top) {
    // The one code whose width depends on the value: a scalar takes its value and the mark, an
    // array takes limit, start and variable. This is why arguments can be walked only from the top
    // downwards.
    if (c == '-') return *top == kVariadicScalarMark ? 2 : 3;
    if (c == '=' || c == '^') return 2;
    if (is_array_code(c) || is_instance_code(c) || is_template_code(c)) return 3;
    return 1;
}

/* ---- one call ---- */

enum class Form { Codes, Digits, Counted, Empty };

// Lives on the frame of a call routine. init_call sets the descriptive fields, bind_object the
// holder and self, and the argument walk fills args and dims. args may point into the value stack,
// into handles or into the conversion entries, all of which must last until the call is completed.
struct Call {
    prog_instruction *ins;
    function_def_t *def;
    const char *codes;
    int L;       /* length of the code string                  */
    int n;       /* arguments on the stack                     */
    intptr_t a1; /* class variable (< 0) or package index      */
    Form form;
    bool variadic;
    bool failed; /* an argument or check refused the call      */
    class_var_t *holder;
    void *self;
    int dims_room[kMaxArgs + 1]; /* dims[-1] receives an array result's count */
    void *args[kMaxArgs];
    // Room for the handles of template arguments; args[i] points at handles[i].
    prog_object_t handles[kMaxArgs];
    int *dims() { return dims_room + 1; }
};

/* The outer state a call replaces and gives back when it ends. */
struct Saved {
    void *class_var;
    int class_index;
    void *userobj;
    void (*free_userobj)(void *);
    float *fp_stack;
    float **current_stack;
    function_def_t *called;
    size_t held; /* the held blocks before the call's own */
};

bool var_ok(intptr_t v) {
    // With three static variables the indices -1, -2 and -3 are valid, while -4 is not. Static
    // indices count from 1, so there is no element 0 to reach from this side.
    if (v < 0) return gpStatic != nullptr && -v <= gpStatic->n;
    return gppfAutoVar != nullptr && gpCurrentFunction != nullptr && v < gpCurrentFunction->n_vars;
}

uchar code_of(const Call &c, int i) {
    // In these forms every argument is one plain float slot, and the code string describes the
    // form, not the single arguments.
    if (c.form == Form::Digits || c.form == Form::Counted) return '.';
    if (c.variadic && i >= c.L - 1) return static_cast<uchar>(c.codes[c.L - 1]);
    // Beyond the end of a string that does not repeat, the code is 0. slots_of counts it as one
    // slot and the conversions refuse it.
    return i < c.L ? static_cast<uchar>(c.codes[i]) : 0;
}

/* The first slot of argument 0 (one past top when there are none). */
float *base_of_args(const Call &c, float *top) {
    // With codes ".*" and two arguments the walk steps down 3 slots for the array and 1 for the
    // scalar, and the result is the scalar's slot. This is also where the call's result will be
    // placed.
    for (int i = c.n - 1; i >= 0; --i) top -= slots_of(code_of(c, i), top);
    return top + 1;
}

void internal_error(Call &c, const char *what, int code) {
    // The code may arrive sign-extended from a char, hence the mask for the hexadecimal form; what
    // cannot be printed is shown as a question mark.
    rux_error("package call: internal error: %s '%c' (0x%02x) of function \"%s()\" [kind %d]\n",
              what, code >= 0x20 && code < 0x7F ? code : '?', code & 0xFF,
              c.def->name ? c.def->name : "", c.def->kind);
    c.failed = true;
}

/* ---- conversion entries and resizable records ---- */

ProgConversion *add_conversion(ProgPackageCallState &st, void *temp, int kind, int count,
                               void *dest) {
    // When the table is full the temporary still belongs to the caller, which has to free it.
    if (st.n_conversions >= kMaxArgs) return nullptr;
    ProgConversion &e = st.conversions[st.n_conversions++];
    e.temp = temp;
    e.kind = kind;
    e.count = count;
    e.dest = dest;
    e.dbl = 0;
    return &e;
}

void write_back(const ProgConversion &e) {
    // A count of 0 marks a temporary that is only freed, such as text made from floats.
    if (e.count <= 0 || e.dest == nullptr) return;
    const size_t n = static_cast<size_t>(e.count);
    switch (e.kind) {
        case kBytesToFloats: {
            // Bytes return to a float array as signed values: 0xC8 becomes -56, not 200.
            const auto *from = static_cast<const signed char *>(e.temp);
            auto *to = static_cast<float *>(e.dest);
            for (size_t k = 0; k < n; ++k) to[k] = from[k];
            break;
        }
        case kFloatsToBytes: {
            const auto *from = static_cast<const float *>(e.temp);
            auto *to = static_cast<uchar *>(e.dest);
            // Only the low eight bits are kept: 300.0 is stored as 44 and -1.0 as 255.
            for (size_t k = 0; k < n; ++k)
                to[k] = static_cast<uchar>(static_cast<uint32_t>(trunc_int(from[k])));
            break;
        }
        case kDoublesToFloats: {
            const auto *from = static_cast<const double *>(e.temp);
            auto *to = static_cast<float *>(e.dest);
            for (size_t k = 0; k < n; ++k) to[k] = static_cast<float>(from[k]);
            break;
        }
        case kShortsToInts:
        case kUShortsToInts: {
            auto *to = static_cast<int32_t *>(e.dest);
            // The kind decides how the same 16 bits are widened: 0xFFFF becomes -1 for the signed
            // kind and 65535 for the unsigned one.
            for (size_t k = 0; k < n; ++k) {
                const int32_t x = e.kind == kShortsToInts
                                      ? static_cast<const int16_t *>(e.temp)[k]
                                      : static_cast<const uint16_t *>(e.temp)[k];
                set_word_int(to + k, x);
            }
            break;
        }
        default:
            break;
    }
}

void perform_conversion(ProgConversion &e, bool write) {
    // The double sits inside the entry itself, so there is nothing to free; its value goes back to
    // the stack slot it came from.
    if (e.kind == kDoubleToSlot) {
        if (write && e.dest != nullptr) *static_cast<float *>(e.dest) = static_cast<float>(e.dbl);
    } else if (e.temp != nullptr) {
        if (write) write_back(e);
        free(e.temp);
    }
    // Emptying the entry makes a second pass harmless: after back_convert, finish_conversions
    // finds nothing left to write or free. The dbl field keeps its value, because store_backs may
    // still read it.
    e.temp = nullptr;
    e.kind = kWriteBackNone;
    e.count = 0;
    e.dest = nullptr;
}

/* Every entry, last made first; write false frees without writing back. */
void finish_conversions(ProgPackageCallState &st, bool write) {
    for (int k = st.n_conversions - 1; k >= 0; --k) perform_conversion(st.conversions[k], write);
    st.n_conversions = 0;
}

/* ---- arguments of the full path ---- */

int range_code_size(uchar code) {
    // The element size as the package sees it, which can differ from the variable's storage. For
    // code "/" a start index of 3 gives a byte offset of 24 even when the variable holds 4-byte
    // floats.
    switch (code) {
        case '%':
        case ':':
        case '$':
        case 0xC4:
            return 1;
        case 0xB5:
        case 0xDC:
            return 2;
        case '/':
            return 8;
        default:
            return 4;
    }
}

/* An array, text or byte-array argument: three slots, v on top. */
void prepare_array(Call &c, ProgPackageCallState &st, int i, uchar code, const float *top) {
    void *&arg = c.args[i];
    int &dim = c.dims()[i];
    arg = nullptr;
    dim = 0;
    // From the top down the slots hold the variable index, the start index and the largest number
    // of elements to hand over.
    const intptr_t v = trunc_int(top[0]);
    int s = trunc_int(top[-1]);
    const int m = trunc_int(top[-2]);
    if (!var_ok(v)) {
        internal_error(c, "argument variable out of range for code", code);
        return;
    }
    if (v >= 0) s += prog_current_index_shift(static_cast<int>(v));
    // A negative start is replaced by what the warning routine returns, before any address is
    // computed from it.
    if (s < 0) s = zero_shift_and_warn(c.ins, c.def->name, i);
    // The package sees what is left after the start, cut to the limit: dimension 10 with start 4
    // leaves 6, and a limit of 3 makes it 3. The subtraction is done in 64 bits so that it cannot
    // overflow.
    int64_t count = int64_t{var_dim(v)} - s;
    if (m < count) count = m;
    const int type = var_type(v);
    float *adr = var_adr(v);
    const bool bytes = (type & VAR_BYTES) != 0;
    bool converted = false;
    /* the block stays where it is until the call returns (a callback may
     * not free or move it), also for the write-backs of a conversion */
    hold_variable_block(v);
    // Without elements or storage the package gets a null address and dimension 0.
    if (count > 0 && adr != nullptr) {
        const int n = static_cast<int>(count);
        dim = n;
        /* bytes of one element of the variable's own storage */
        size_t elem = bytes ? 1 : 4;
        // For this code a variable without VAR_FLOAT is taken to hold 8-byte elements. Likewise,
        // the 16-bit codes take 2 bytes where VAR_INT is not set.
        if (code == '/' && (type & VAR_FLOAT) == 0) elem = 8;
        if ((code == 0xB5 || code == 0xDC) && (type & VAR_INT) == 0) elem = 2;
        void *first = reinterpret_cast<uchar *>(adr) + static_cast<size_t>(s) * elem;
        auto *floats = static_cast<float *>(first);
        auto *ints = static_cast<int *>(first);
        void *temp = nullptr;
        // Every conversion is written back in full unless its case sets back to 0, as the text
        // codes and the array in a "-" tail do.
        int kind = kWriteBackNone, back = n;
        // A temporary is made only where the variable's storage differs from the type the code
        // promises. Otherwise the package works directly on the variable's block and its changes
        // need no write-back.
        switch (code) {
            case '*':
            case '+':
                if (bytes) temp = float_from_byte_vec(static_cast<uchar *>(first), n), kind = 2;
                break;
            case '%':
            case ':':
                if (!bytes) temp = byte_from_float_vec(floats, n), kind = 1;
                break;
            case '/':
                if ((type & VAR_FLOAT) != 0) temp = double_from_float_vec(floats, n), kind = 3;
                break;
            case 0xB5:
                if ((type & VAR_INT) != 0) temp = short_from_int_vec(ints, n), kind = 4;
                break;
            case 0xDC:
                if ((type & VAR_INT) != 0) temp = ushort_from_int_vec(ints, n), kind = 5;
                break;
            case '$':
            case 0xC4:
                if (!bytes) temp = str_from_float_vec(floats, n), back = 0;
                break;
            case '-':
                if (bytes) temp = float_from_byte_vec(static_cast<uchar *>(first), n), back = 0;
                break;
            default:
                break;
        }
        if (kind != kWriteBackNone || (back == 0 && temp != nullptr)) {
            converted = true;
            // A full table is handled like a failed allocation: the temporary is freed here, since
            // no entry owns it, and the call is marked as refused.
            if (temp == nullptr ||
                add_conversion(st, temp, kind, back, first) == nullptr) { /* out of memory */
                free(temp);
                RuntimeException(c.ins, "badop:pointer", kOutOfMemory, n);
                c.failed = true;
                // The dimension was set before the conversion, so it is taken back to match the
                // null address.
                dim = 0;
                return;
            }
            arg = temp;
        } else {
            arg = first;
        }
    }
    // Stands outside the block above, so a pointer that is still empty gets a record too.
    if (m == kResizableLimit && st.n_resizable < kMaxArgs) {
        const int size = range_code_size(code);
        // Keeps the address of the args entry, not its present value, so that whoever resizes the
        // block can change the address the package reads.
        st.resizable[st.n_resizable++] = {static_cast<int>(v), converted ? 1 : 0, s * size, s,
                                          &c.args[i]};
    }
}

/* An instance argument: three slots, element index, v, flag on top. */
bool instance_arg(Call &c, int i, const float *top, class_var_t **holder, void **data, int **refs) {
    const int flag = trunc_int(top[0]);
    const intptr_t v = trunc_int(top[-1]);
    const int e = trunc_int(top[-2]);
    class_var_t *h = var_ok(v) ? class_var(v) : nullptr;
    if (h == nullptr) {
        internal_error(c, "no class variable behind argument of code", code_of(c, i));
        return false;
    }
    *holder = h;
    // Flag 0 means a plain class variable, whose holder carries the instance; any other flag
    // selects element e of a class array.
    if (flag == 0) {
        *data = h->data;
        *refs = h->refs;
    } else {
        if (e < 0 || e >= h->dim || h->elements == nullptr) {
            // Arguments are counted from 1 in messages and from 0 in the code.
            RuntimeException(c.ins, "badop:index", kArgIndexRange, i + 1, e, h->dim);
            c.failed = true;
            return false;
        }
        *data = h->elements[e].data;
        *refs = h->elements[e].refs;
    }
    // Both cases end here: an instance without a count, or with a count of 0, is never handed to a
    // package.
    if (*refs == nullptr || **refs == 0) {
        RuntimeException(c.ins, "badarg:object", kUninstantiatedArg, i + 1);
        c.failed = true;
        return false;
    }
    return true;
}

void prepare_argument(Call &c, ProgPackageCallState &st, int i, uchar code, float *top) {
    void *&arg = c.args[i];
    int &dim = c.dims()[i];
    arg = nullptr;
    dim = 0;
    if (code == '-' || code == '=') {
        if (*top == kVariadicScalarMark) {
            // The value lies below the mark, so the package gets the address of that lower slot.
            arg = top - 1;
            if (code == '=') set_word_int(top - 1, trunc_int(top[-1]));
            return;
        }
        if (code == '=') { /* an "=" tail holds scalars only */
            internal_error(c, "no scalar in variadic tail of code", code);
            return;
        }
        prepare_array(c, st, i, code, top);
        return;
    }
    if (is_array_code(code)) {
        prepare_array(c, st, i, code, top);
        return;
    }
    if (is_instance_code(code) || is_template_code(code)) {
        class_var_t *holder = nullptr;
        void *data = nullptr;
        int *refs = nullptr;
        if (!instance_arg(c, i, top, &holder, &data, &refs)) return;
        // One instance counts as dimension 1, whether it is passed directly or through a handle.
        dim = 1;
        /* a template parameter's value is a handle also where the call's
         * resolved codes name the bound class */
        const char *own = c.def->codes;
        // The instruction's codes may differ from the definition's own, so the definition is
        // consulted as well, within the length of its string.
        const bool own_template = own != nullptr && i < static_cast<int>(strlen(own)) &&
                                  is_template_code(static_cast<uchar>(own[i]));
        if (is_template_code(code) || own_template) {
            c.handles[i] = {data, holder->class_def,
                            reinterpret_cast<void *>(static_cast<intptr_t>(trunc_int(*top))), refs};
            arg = &c.handles[i];
        } else {
            arg = data;
        }
        return;
    }
    switch (code) {
        case '.':
            arg = top;
            return;
        case ';':
        case 0xF6:
            // The slot is rewritten in place as an integer word and no longer holds a readable
            // float. That is fine because the arguments are dropped after the call.
            set_word_int(top, trunc_int(*top));
            arg = top;
            return;
        case 0xE4:
        case 0xDF: {
            // Going through int and uint32_t keeps the low byte for negative values too: -1 gives
            // 255 and 300 gives 44. A direct cast of a negative float to an unsigned type would be
            // undefined.
            const auto b = static_cast<uchar>(static_cast<uint32_t>(trunc_int(*top)));
            // The byte is placed at the slot's own address, where the package reads it, whatever
            // the byte order of the machine.
            memcpy(top, &b, 1);
            arg = top;
            return;
        }
        case 0xB0:
        case 0xFC: {
            // The low 16 bits are kept, so 70000 arrives as 4464.
            const auto h = static_cast<uint16_t>(static_cast<uint32_t>(trunc_int(*top)));
            memcpy(top, &h, 2);
            arg = top;
            return;
        }
        case '|': {
            // A double does not fit into a 4-byte slot, so it lives in the conversion entry. The
            // entry's address stays valid because the table is a fixed array in the call's record.
            ProgConversion *e = add_conversion(st, nullptr, kDoubleToSlot, 0, top);
            if (e == nullptr) break;
            e->dbl = *top;
            arg = &e->dbl;
            return;
        }
        case '^':
            if (gpfnSelectPrototype == nullptr) break;
            arg = gpfnSelectPrototype(trunc_int(top[0]), trunc_int(top[-1]));
            return;
        default:
            break;
    }
    // Reached by unknown codes and by the cases above that broke off for want of an entry or of
    // the trampoline routine.
    internal_error(c, "no conversion for argument code", code);
}

/* ---- calling the entry ---- */

enum class Res { Float, Double, Int, Char, Byte, Short, UShort, Void, Pointer };

bool array_result(const function_def_t *def) {
    // The array mark is the sign bit of the low 16 bits: 0x8001 reads as a negative number and
    // counts as an array result.
    return static_cast<int16_t>(def->result_type & 0xFFFF) < 0;
}

Res result_of(const function_def_t *def) {
    // The comparison relies on the order of the kinds: the constructor kind and all numbered after
    // it are called as returning an address, whatever the declared type says.
    if (def->kind >= PKG_CONSTRUCTOR || array_result(def) || def->result_type == PKG_T_CLASS)
        return Res::Pointer;
    switch (def->result_type) {
        case PKG_T_INT:
            return Res::Int;
        case PKG_T_CHAR:
            return Res::Char;
        case PKG_T_BYTE:
            return Res::Byte;
        case PKG_T_SHORT:
            return Res::Short;
        case PKG_T_USHORT:
            return Res::UShort;
        case PKG_T_DOUBLE:
            return Res::Double;
        case PKG_T_VOID:
            return Res::Void;
        default:
            return Res::Float;
    }
}

/* The entry's result: a float for scalar shapes, the address for pointers. */
struct Outcome {
    float value = 0;
    void *pointer = nullptr;
    bool pushes = true;
};

// The index list serves only to repeat the type: for 0, 1, 2 the cast yields a function of three
// float parameters. The entry thus receives true floats, not the doubles that a C variadic call
// would pass.
template <class R, size_t... I>
R call_digits(void *entry, const float *a, void *self, bool method, std::index_sequence<I...>) {
    if (method)
        return reinterpret_cast<R (*)(decltype((void)I, float())..., void *)>(entry)(a[I]..., self);
    return reinterpret_cast<R (*)(decltype((void)I, float())...)>(entry)(a[I]...);
}

template <class R, size_t N>
R call_n_digits(void *entry, const float *a, void *self, bool m) {
    return call_digits<R>(entry, a, self, m, std::make_index_sequence<N>{});
}

template <class R, size_t... N>
constexpr auto digit_callers(std::index_sequence<N...>) {
    // Builds a table at compile time whose element k calls an entry with exactly k floats, since
    // the number of C arguments cannot be chosen at run time.
    return std::array<R (*)(void *, const float *, void *, bool), sizeof...(N)>{
        call_n_digits<R, N>...};
}

/* The digit form with count floats (0 to 9), self after them for a method. */
template <class R>
R call_digits_n(void *entry, int count, const float *a, void *self, bool m) {
    static constexpr auto callers = digit_callers<R>(std::make_index_sequence<10>{});
    // The count is clamped so that the index stays within the ten callers.
    return callers[static_cast<size_t>(count < 0 ? 0 : count > 9 ? 9 : count)](entry, a, self, m);
}

template <class R>
R call_shape(Call &c, const float *values) {
    void *const entry = c.def->entry;
    const bool method = c.def->kind == PKG_METHOD || c.def->kind == PKG_OBJECT_METHOD;
    void *const self = c.self;
    // The digit form passes floats by value and the counted form a count with a pointer to them.
    // The other forms pass the dimension and address arrays, preceded by the count if variadic. A
    // method gets its object as the last argument in every form.
    switch (c.form) {
        case Form::Digits:
            return call_digits_n<R>(entry, c.codes[0] - '0', values, self, method);
        case Form::Counted:
            if (method)
                return reinterpret_cast<R (*)(int, const float *, void *)>(entry)(c.n, values,
                                                                                  self);
            return reinterpret_cast<R (*)(int, const float *)>(entry)(c.n, values);
        default:
            break;
    }
    int *dims = c.dims();
    if (c.variadic) {
        if (method)
            return reinterpret_cast<R (*)(int, int *, void **, void *)>(entry)(c.n, dims, c.args,
                                                                               self);
        return reinterpret_cast<R (*)(int, int *, void **)>(entry)(c.n, dims, c.args);
    }
    if (method) return reinterpret_cast<R (*)(int *, void **, void *)>(entry)(dims, c.args, self);
    return reinterpret_cast<R (*)(int *, void **)>(entry)(dims, c.args);
}

Outcome invoke(Call &c, const float *values) {
    Outcome out;
    // The pointer type has to match the declared result, because calling conventions return
    // floats, doubles and integers in different places or widths.
    switch (result_of(c.def)) {
        case Res::Float:
            out.value = call_shape<float>(c, values);
            break;
        case Res::Double:
            out.value = static_cast<float>(call_shape<double>(c, values));
            break;
        case Res::Int:
            // Integers beyond 2^24 lose their last digits on the float stack: 16777217 becomes
            // 16777216.
            out.value = static_cast<float>(call_shape<int>(c, values));
            break;
        case Res::Char:
            // The cast makes the result signed even on platforms where plain char is unsigned.
            out.value = static_cast<signed char>(call_shape<char>(c, values));
            break;
        case Res::Byte:
            out.value = call_shape<unsigned char>(c, values);
            break;
        case Res::Short:
            out.value = call_shape<short>(c, values);
            break;
        case Res::UShort:
            out.value = call_shape<unsigned short>(c, values);
            break;
        case Res::Void:
            call_shape<void>(c, values);
            out.pushes = false;
            break;
        case Res::Pointer:
            out.pointer = call_shape<void *>(c, values);
            out.pushes = false;
            break;
    }
    return out;
}

/* ---- store-back ---- */

/* The value at arg read as code's C type, as float (int_result false) or int. */
bool stored_value(uchar code, const void *arg, float *f, int32_t *i) {
    // A null argument gives no value, and the caller leaves the variable unchanged.
    if (arg == nullptr) return false;
    switch (code) {
        case '.':
            *f = *static_cast<const float *>(arg);
            *i = trunc_int(*f);
            return true;
        case '|': {
            const double d = *static_cast<const double *>(arg);
            *f = static_cast<float>(d);
            *i = trunc_int(d);
            return true;
        }
        case ';':
            *i = word_int(arg);
            *f = static_cast<float>(*i);
            return true;
        case 0xE4:
            *i = *static_cast<const signed char *>(arg);
            break;
        case 0xDF:
            *i = *static_cast<const uchar *>(arg);
            break;
        case 0xB0: {
            int16_t h;
            memcpy(&h, arg, 2);
            *i = h;
            break;
        }
        case 0xFC: {
            uint16_t h;
            memcpy(&h, arg, 2);
            *i = h;
            break;
        }
        // Array and instance codes end here. Temporaries of converted arrays have been freed by
        // the time complete asks for store-backs, so they must not be read through these codes.
        default:
            return false;
    }
    *f = static_cast<float>(*i);
    return true;
}

void store_back(const prog_instruction *record, uchar code, void *const *args) {
    float f = 0;
    int32_t i = 0;
    // The first operand is the argument's number, the second the variable that receives its value.
    const intptr_t a1 = record->a.i, v = record->b.i;
    if (a1 < 0 || a1 >= kMaxArgs || !var_ok(v)) return;
    if (!stored_value(code, args[a1], &f, &i)) return;
    float *slot = var_adr(v);
    if (slot == nullptr) return;
    // The record's kind, not the argument's code, decides the form stored: a double argument of
    // 2.7 goes into an integer variable as the word 2.
    if (record->kind == OP_BACKSTO)
        *slot = f;
    else
        set_word_int(slot, i);
}

bool is_store_back(const prog_instruction *p) {
    return p->kind == OP_BACKSTO || p->kind == OP_BACKSTO_INT || p->kind == OP_BACKSTO_BYTE;
}

prog_instruction *store_backs(Call &c, prog_instruction *first) {
    // Returning the instruction before the first record means that there was none; complete then
    // leaves the instruction pointer alone. With two records after the call it ends on the second.
    if (!is_store_back(first)) return first - 1;
    if (c.variadic && c.form == Form::Codes)
        return do_backstore_instructions1(c.args, c.L, c.codes, first);
    return do_backstore_instructions(c.args, c.form == Form::Codes ? c.codes : nullptr, first);
}

/* ---- the call's frame ---- */

Saved enter(ProgPackageCallState &st) {
    // The globals are read here, before bind_object and call_entry replace them. The held-block
    // mark is taken before the call holds any block of its own.
    Saved s{gpCurrentClassVar,
            giCurrentClassIndex,
            gpUserObjAdr,
            gpFreeUserObj,
            gpfVarStackForFunctionPtrs,
            gppfCurrentStack,
            gpsCurrentlyCalledFunction,
            held_blocks_mark()};
    st.outer = gpPackageCall;
    st.n_conversions = 0;
    st.n_resizable = 0;
    st.fun_ptr_slots = 0;
    gpPackageCall = &st;
    return s;
}

/* Ends a call: the outer call's state comes back; at top level the class
 * variable is cleared and the user object reset (the called function stays). */
void leave(ProgPackageCallState &st, const Saved &s) {
    // Runs after the write-backs, which still need the variables' blocks in place.
    release_held_blocks(s.held);
    gpPackageCall = st.outer;
    // The outer package function is still running and goes on using its class variable, user
    // object and stack pointers, so a nested call has to give them back.
    if (st.outer != nullptr) {
        gpCurrentClassVar = s.class_var;
        giCurrentClassIndex = s.class_index;
        rux_internal_set_userobj(s.userobj, s.free_userobj);
        gpfVarStackForFunctionPtrs = s.fp_stack;
        gppfCurrentStack = s.current_stack;
        gpsCurrentlyCalledFunction = s.called;
    } else {
        gpCurrentClassVar = nullptr;
        giCurrentClassIndex = 0;
        rux_internal_set_userobj(nullptr, nullptr);
    }
}

/* A package keeps its user object between calls. */
void keep_user_object(intptr_t a1) {
    if (gpProgData == nullptr || a1 < 0 || a1 >= gpProgData->imports.n_loadlibs) return;
    prog_imports_t &im = gpProgData->imports;
    // Has to happen before leave, which replaces the user object globals. The address is kept per
    // import, the release function with the loaded package.
    if (im.userobj != nullptr) im.userobj[a1] = gpUserObjAdr;
    if (im.loadlibs != nullptr && im.loadlibs[a1] != nullptr)
        im.loadlibs[a1]->free_userobj = gpFreeUserObj;
}

void install_user_object(intptr_t a1) {
    void *object = nullptr;
    void (*release)(void *) = nullptr;
    if (gpProgData != nullptr && a1 >= 0 && a1 < gpProgData->imports.n_loadlibs) {
        const prog_imports_t &im = gpProgData->imports;
        if (im.userobj != nullptr) object = im.userobj[a1];
        if (im.loadlibs != nullptr && im.loadlibs[a1] != nullptr)
            release = im.loadlibs[a1]->free_userobj;
    }
    // Both values are installed even when they are null, so that one package does not find the
    // user object of another.
    rux_internal_set_userobj(object, release);
}

/* Object or package of the call; false when the call is refused. */
bool bind_object(Call &c, bool check_every_kind) {
    // A first operand of 0 or above is a package index and needs no object; a negative one names a
    // static class variable.
    if (c.a1 >= 0) {
        install_user_object(c.a1);
        return true;
    }
    if (!var_ok(c.a1)) {
        internal_error(c, "no class variable for call of code", c.L > 0 ? c.codes[0] : ' ');
        return false;
    }
    class_var_t *h = class_var(c.a1);
    c.holder = h;
    gpCurrentClassVar = h;
    giCurrentClassIndex = static_cast<int>(c.a1);
    // The holder's own class comes first; the class of the definition stands in while the holder
    // has none.
    const class_def_t *cls = h != nullptr && h->class_def != nullptr ? h->class_def : c.def->owner;
    // The class is told before the call whether its pointers may be resized: 0 for a variable
    // marked VAR_INP, 1 for all others.
    if (cls != nullptr && cls->resize_var != nullptr)
        *cls->resize_var = (var_type(c.a1) & VAR_INP) != 0 ? 0 : 1;
    const bool method = c.def->kind == PKG_METHOD || c.def->kind == PKG_OBJECT_METHOD;
    // On the full path constructors may run without an instance, since they are about to make one.
    // The simple path asks for an instance from every kind.
    if ((method || check_every_kind) && (h == nullptr || h->refs == nullptr || *h->refs == 0)) {
        RuntimeException(c.ins, "badop:object", kUndefinedInstance, c.def->name);
        c.failed = true;
        return false;
    }
    c.self = h != nullptr ? h->data : nullptr;
    return true;
}

void init_call(Call &c, prog_instruction *ins, function_def_t *def) {
    c.ins = ins;
    c.def = def;
    // A code string on the instruction takes precedence over the one in the definition, so two
    // calls of one definition may use different codes.
    c.codes = ins->c.p != nullptr ? static_cast<const char *>(ins->c.p) : def->codes;
    if (c.codes == nullptr) c.codes = "";
    c.L = static_cast<int>(strlen(c.codes));
    // The number of arguments is part of the instruction kind: OP_PACKAGE_CALL + 3 is a call with
    // three.
    c.n = ins->kind - OP_PACKAGE_CALL;
    c.a1 = ins->a.i == kPreviousStaticDefine ? index_of_previous_static_define() : ins->a.i;
    const uchar first = c.L > 0 ? static_cast<uchar>(c.codes[0]) : 0;
    // The first character settles the form: "3" means three floats by value, "?" a counted float
    // array, an empty string no arguments, anything else one code per argument.
    c.form = c.L == 0                       ? Form::Empty
             : first >= '0' && first <= '9' ? Form::Digits
             : first == '?'                 ? Form::Counted
                                            : Form::Codes;
    c.variadic = c.form == Form::Codes && is_variadic_code(static_cast<uchar>(c.codes[c.L - 1]));
    c.failed = false;
    c.holder = nullptr;
    c.self = nullptr;
    // A package that returns an array without setting its count is thus read as returning none.
    c.dims_room[0] = 0;
}

/* Pushes the defaults of missing arguments; n becomes the declared count. */
void push_defaults(Call &c, float *&top, int declared) {
    // Variadic and counted calls take the number of arguments they are given, so nothing is
    // missing there.
    if (c.n >= declared || c.variadic || c.form == Form::Counted) return;
    for (int j = c.n; j < declared; ++j) {
        const float value =
            c.def->args != nullptr && j < c.def->n_args ? c.def->args[j].default_value : 0.0f;
        *++top = value;
        // A missing array gets the same three slots as a written one: the default value as limit,
        // start 0 and variable -1. With a default of 0 the limit leaves no elements, and
        // prepare_array hands over a null address.
        if (c.form == Form::Codes && is_default_array_code(static_cast<uchar>(c.codes[j]))) {
            *++top = 0;
            *++top = -1;
        }
    }
    // The pushed defaults now count as arguments, so base_of_args finds the true first slot and
    // the defaults are dropped with the rest.
    c.n = declared;
}

/* Replaces the arguments by one slot holding 0. */
void fail_stack(float *base, float **stack) {
    *base = 0;
    *stack = base;
}

void member_value(function_def_t *def, float **stack) {
    // A definition with an accessor is a value, not a function: the accessor returns its address
    // and the float there is pushed. A null address gives 0.
    const auto *p = static_cast<const float *>(def->accessor(nullptr, nullptr));
    *++*stack = p != nullptr ? *p : 0.0f;
}

int construct_struct(Call &c) {
    // Only a static class variable can receive a structure instance; anything else is answered
    // with 1 and changes nothing.
    if (!var_ok(c.a1) || c.a1 >= 0) return 1;
    class_var_t *h = class_var(c.a1);
    const class_def_t *cls = c.def->owner;
    if (h == nullptr || cls == nullptr || cls->struct_def == nullptr) return 1;
    void *data = CreateStructInstance(static_cast<struct_def *>(cls->struct_def), var_type(c.a1));
    h->data = data;
    // The new instance is also left as the returned object, as it is after an object function.
    gpReturnedClassObj = data;
    h->refs = first_obj_ref();
    return 0;
}

/* After the entry returned: write-backs, store-back and the result. */
void complete(Call &c, ProgPackageCallState &st, const Outcome &out, float *base, float **stack,
              prog_instruction **pi) {
    // Write-backs come first, so the store-backs that follow have the last word on a variable.
    // They can still read a double argument, because finishing an entry keeps its dbl value.
    finish_conversions(st, true);
    prog_instruction *last = store_backs(c, *pi + 1);
    if (last >= *pi + 1) *pi = last;
    // Every argument is dropped by going back to the slot below the first one; a result pushed
    // from here takes the first argument's place.
    float *top = base - 1;
    if (c.form == Form::Digits || c.form == Form::Counted) {
        if (c.def->kind == PKG_CONSTRUCTOR) {
            if (c.holder != nullptr) {
                c.holder->data = out.pointer;
                if (c.form == Form::Digits)
                    inc_obj_refs(c.holder);
                else
                    c.holder->refs = first_obj_ref();
            }
        } else {
            *++top = out.value;
        }
        *stack = top;
        return;
    }
    if (array_result(c.def)) {
        // The entry received dims_room + 1 as its dimension array, so what it stored at index -1
        // arrives here.
        int count = c.dims_room[0];
        void *block = out.pointer;
        if (count <= 0 || block == nullptr) {
            // A block returned with a count of 0 or less is of no use and is freed here. With a
            // positive count this branch is reached only when the block is null.
            free(count <= 0 ? block : nullptr);
            block = nullptr;
            count = 0;
        }
        PutVector(count, block, c.def->result_type, &top);
    } else if (c.def->kind == PKG_CONSTRUCTOR) {
        /* a constructor that made nothing leaves the holder without an
         * instance, so that methods called on it are refused */
        if (c.holder != nullptr) {
            c.holder->data = out.pointer;
            c.holder->refs = out.pointer != nullptr ? first_obj_ref() : nullptr;
        }
    } else if (c.def->kind == PKG_OBJECT_METHOD || c.def->kind == PKG_OBJECT_FUNCTION ||
               result_of(c.def) == Res::Pointer) {
        // An object does not go on the value stack. It stays in this global, from which the
        // instantiating instruction kinds fetch it.
        gpReturnedClassObj = out.pointer;
    } else if (out.pushes) {
        *++top = out.value;
    }
    *stack = top;
}

/* The jump point of a call: package code that throws comes back here. */
struct ThrowPoint {
    jmp_buf here;
    jmp_buf *outer;
};

/* A call that is not made: its temporaries freed, the outer state given
 * back; a failure leaves one slot holding 0 (1), a skipped call nothing (0). */
int not_made(ProgPackageCallState &st, const Saved &saved, float *base, float **stack,
             bool failed) {
    // The variables keep their contents: temporaries are freed without being written back, and
    // this is done before the blocks are let go.
    finish_conversions(st, false);
    leave(st, saved);
    if (failed) {
        fail_stack(base, stack);
        return 1;
    }
    *stack = base - 1;
    return 0;
}

/* Calls the entry with the call's own jump point armed: package code that
 * throws comes back here, the call is abandoned like a failed one and the
 * jump goes on to the interpreter. */
Outcome call_entry(Call &c, ProgPackageCallState &st, const Saved &saved, float *base,
                   float **stack, float *top, const float *values) {
    gpsCurrentlyCalledFunction = c.def;
    gpfVarStackForFunctionPtrs = top;
    export_stack_ptr(stack);
    ThrowPoint tp;
    // Copied before setjmp and not changed afterwards, so the value is still defined when the jump
    // comes back.
    tp.outer = gpReturnForProgThrow;
    // Without an outer jump point there is nowhere to pass a throw on to, so none is armed here
    // either.
    if (tp.outer != nullptr) {
        if (setjmp(tp.here) != 0) {
            // The outer point is reinstated first, so that anything thrown during the cleanup does
            // not come back to this one.
            gpReturnForProgThrow = tp.outer;
            not_made(st, saved, base, stack, true);
            longjmp(*tp.outer, 1);
        }
        // Armed only after setjmp has filled the buffer.
        gpReturnForProgThrow = &tp.here;
    }
    const Outcome out = invoke(c, values);
    // The buffer lies in this frame, so it must be disarmed before the function returns.
    gpReturnForProgThrow = tp.outer;
    if (c.a1 >= 0) keep_user_object(c.a1);
    return out;
}

/* The definition to call, or null when the call is done already: a
 * member value pushed (*rc 0) or no definition at all (*rc 1). */
function_def_t *callee(prog_instruction *ins, float **stack, int *rc) {
    auto *def = static_cast<function_def_t *>(ins->b.p);
    if (def == nullptr) {
        rux_error("package call: internal error: no definition\n");
        *rc = 1;
        return nullptr;
    }
    // An ordinary function goes on to the call; a definition with an accessor is finished here and
    // needs no call record.
    if (def->accessor == nullptr) return def;
    member_value(def, stack);
    *rc = 0;
    return nullptr;
}

} // namespace

/* ---- the call routines ---- */

int CallImportedFunction(prog_instruction **pi, float **stack) {
    int rc = 0;
    function_def_t *def = callee(*pi, stack, &rc);
    if (def == nullptr) return rc;
    Call c;
    init_call(c, *pi, def);
    // Handled before enter, as no package code runs and no outer state has to be saved.
    if (def->kind == PKG_STRUCT_CONSTR) return construct_struct(c);
    float *top = *stack;
    // The check stands before any per-argument array is written. base_of_args only reads the
    // stack, so it can still find where the surplus arguments begin.
    if (c.n > kMaxArgs) {
        RuntimeException(c.ins, "badop", kTooManyArgs, def->name, c.n);
        fail_stack(base_of_args(c, top), stack);
        return 1;
    }
    push_defaults(c, top, c.form == Form::Digits ? c.codes[0] - '0' : c.L);
    // Taken after the defaults are pushed, so it lies below them as well.
    float *const base = base_of_args(c, top);

    ProgPackageCallState st;
    const Saved saved = enter(st);
    if (bind_object(c, false)) {
        // Only the first code is tested at this point; an unknown code further on is refused by
        // prepare_argument when the walk reaches it.
        if (c.form == Form::Codes && !is_known_code(static_cast<uchar>(c.codes[0]))) {
            internal_error(c, "illegal first code", static_cast<uchar>(c.codes[0]));
        } else if (c.form == Form::Codes) {
            float *t = top;
            for (int i = c.n - 1; i >= 0; --i) {
                const uchar code = code_of(c, i);
                prepare_argument(c, st, i, code, t);
                // The width is read after the argument was prepared. This works because preparing
                // a tail scalar rewrites the slot below the mark and leaves the mark itself
                // intact. The walk also goes on after a refused argument.
                t -= slots_of(code, t);
            }
        }
    }
    // Only free functions and methods may return arrays. Any other kind is skipped: its arguments
    // are dropped, no value is pushed and 0 is returned.
    if (!c.failed && array_result(c.def) && c.def->kind != PKG_FREE_FUNCTION &&
        c.def->kind != PKG_METHOD) {
        rux_error("package call: internal error: array result of function \"%s()\" [kind %d]\n",
                  def->name, def->kind);
        return not_made(st, saved, base, stack, false);
    }
    if (c.failed) return not_made(st, saved, base, stack, true);
    // The digit form uses the topmost slots: for "2" the values start at top - 1. The counted form
    // starts at the first argument.
    const float *values = c.form == Form::Digits ? top - (c.codes[0] - '0') + 1 : base;
    const Outcome out = call_entry(c, st, saved, base, stack, top, values);
    complete(c, st, out, base, stack, pi);
    // Comes after complete, which still needs the held blocks for the write-backs and the call's
    // own record.
    leave(st, saved);
    return 0;
}

int CallImportedFunctionWhenContextIsSimple(prog_instruction **pi, float **stack) {
    int rc = 0;
    function_def_t *def = callee(*pi, stack, &rc);
    if (def == nullptr) return rc;
    Call c;
    init_call(c, *pi, def);
    float *top = *stack;
    // This path handles plain code strings only. Digit, counted and variadic calls are refused
    // before any state is replaced.
    if (c.n > kMaxArgs || c.form == Form::Digits || c.form == Form::Counted || c.variadic) {
        if (c.n > kMaxArgs)
            RuntimeException(c.ins, "badop", kTooManyArgs, def->name, c.n);
        else
            internal_error(c, "no simple call for code", c.L > 0 ? c.codes[0] : ' ');
        fail_stack(base_of_args(c, top), stack);
        return 1;
    }
    // The smaller of the declared arguments and the code length, so no default is pushed without a
    // code that describes it.
    push_defaults(c, top, def->n_args > c.L ? c.L : def->n_args);
    float *const base = base_of_args(c, top);

    ProgPackageCallState st;
    const Saved saved = enter(st);
    if (bind_object(c, true)) {
        float *t = top;
        for (int i = c.n - 1; i >= 0; --i) {
            const uchar code = code_of(c, i);
            void *&arg = c.args[i];
            int &dim = c.dims()[i];
            arg = nullptr;
            dim = 0;
            if (code == '.') {
                arg = t;
            } else if (code == ';' || code == 0xF6) {
                set_word_int(t, trunc_int(*t));
                arg = t;
            } else if (code == '*' || code == '%' || code == '&' || code == '$' || code == 0xC4) {
                // Only the variable index in the top slot is used: the block is handed over from
                // its start with the full dimension. There is no element conversion, so nothing
                // has to be written back.
                const intptr_t v = trunc_int(*t);
                if (var_ok(v)) {
                    arg = var_adr(v);
                    dim = arg != nullptr ? var_dim(v) : 0;
                    hold_variable_block(v);
                } else {
                    internal_error(c, "argument variable out of range for code", code);
                }
            } else if (code == '@' || code == 0xA7 || (code >= 'a' && code <= 'z')) {
                class_var_t *holder = nullptr;
                int *refs = nullptr;
                if (instance_arg(c, i, t, &holder, &arg, &refs)) dim = 1;
            } else {
                internal_error(c, "no simple conversion for argument code", code);
            }
            t -= slots_of(code, t);
        }
    }
    /* other kinds are not called here */
    if (c.failed || (def->kind != PKG_FREE_FUNCTION && def->kind != PKG_METHOD) ||
        array_result(def))
        return not_made(st, saved, base, stack, c.failed);
    // The code form takes its arguments from args and dims, so the last parameter is not read
    // here.
    const Outcome out = call_entry(c, st, saved, base, stack, top, base);
    top = base - 1;
    // Pointer results are not kept on this path, and the instruction pointer is left on the call.
    if (out.pushes) *++top = out.value;
    *stack = top;
    leave(st, saved);
    return 0;
}

void back_convert(int k) {
    // An index outside the entries in use, or no call in progress, is ignored.
    if (gpPackageCall == nullptr || k < 0 || k >= gpPackageCall->n_conversions) return;
    perform_conversion(gpPackageCall->conversions[k], true);
}

prog_instruction *do_backstore_instructions(void **args, const char *codes,
                                            prog_instruction *first) {
    prog_instruction *p = first;
    const int L = codes != nullptr ? static_cast<int>(strlen(codes)) : 0;
    for (; is_store_back(p); ++p) {
        // Skipped without storing, yet still passed over, so the returned position lies behind it.
        if (p->kind == OP_BACKSTO_BYTE) continue; /* what to store for a "%" is open */
        const intptr_t a1 = p->a.i;
        /* digit and counted forms hand over floats */
        const uchar code = codes == nullptr ? '.' : a1 >= 0 && a1 < L ? codes[a1] : 0;
        store_back(p, code, args);
    }
    // The last record handled, or first - 1 when the loop found none.
    return p - 1;
}

prog_instruction *do_backstore_instructions1(void **args, int ncodes, const char *codes,
                                             prog_instruction *first) {
    prog_instruction *p = first;
    const uchar last = ncodes > 0 ? static_cast<uchar>(codes[ncodes - 1]) : 0;
    for (; is_store_back(p); ++p) {
        if (p->kind == OP_BACKSTO_BYTE) continue;
        const intptr_t a1 = p->a.i;
        uchar code = 0;
        // Arguments before the tail have codes of their own: with "..=" arguments 0 and 1 are read
        // as floats, and from 2 on the tail's rule applies.
        if (a1 < ncodes - 1) {
            code = a1 >= 0 ? static_cast<uchar>(codes[a1]) : 0;
        } else if (last == '=') {
            // Scalars of a "=" tail were turned into integer words when they were prepared, so
            // they are read back as such; those of a "-" tail stayed floats.
            code = ';';
        } else if (last == '-') {
            code = '.';
        } else if (last == '!' || last == '+' || last == ':') {
            // Tails of arrays have no scalar to store back. The call stands directly before the
            // first record, which is how its definition's name is found for the message.
            const auto *def = static_cast<const function_def_t *>((first - 1)->b.p);
            RuntimeException(first - 1, "badop", kVariadicByRef, def != nullptr ? def->name : "",
                             static_cast<int>(a1));
            // Only this record is dropped; the ones after it are still handled.
            continue;
        } else if (a1 < ncodes) {
            code = static_cast<uchar>(codes[a1]);
        }
        store_back(p, code, args);
    }
    return p - 1;
}

void export_stack_ptr(float **top) { gppfCurrentStack = top; }

namespace {
// Runs during start-up and hands both routines to the interpreter through its function pointers.
[[maybe_unused]] const bool kInstalled = [] {
    gpfnCallImportedFunction = CallImportedFunction;
    gpfnCallImportedFunctionWhenContextIsSimple = CallImportedFunctionWhenContextIsSimple;
    return true;
}();
} // namespace
