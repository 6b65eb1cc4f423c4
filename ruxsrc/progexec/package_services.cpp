/* Services for package code during a call: resizing and taking over resizable arrays, the reallocation permission and the called signature.
 *
 * They read the innermost package call in progress: its resizable-argument
 * records, the called function and the current class variable. Outside a
 * call there are no records, so the array services answer 0 and NULL. */
#include "progexec/object_internal.h"
#include "progexec/package_call_internal.h"

using namespace progexec;

namespace {

/* The built-in free function that stands for a class's FREE_ while it runs. */
function_def_t gsFreeFunctionMarker{};

const char *kRedimensionConverted =
    "rux_redimension(): illegal attempt to redimension an autoconverted pointer!\n(an "
    "autoconverted pointer is a type1* pointer supplied for a type2* argument or vice versa)!\n";
const char *kReleaseConverted =
    "rux_release_pointer(): illegal attempt to release an autoconverted pointer!\n(an "
    "autoconverted pointer is a type1* pointer supplied for a type2*.\n";

// The match is on the address arg itself, not on the pointer stored in it, so a record is still
// found after the package has changed *arg.
ProgResizableArg *record_of(void **arg) {
    ProgPackageCallState *call = gpPackageCall;
    if (call == nullptr || arg == nullptr) return nullptr;
    for (int k = 0; k < call->n_resizable; ++k)
        if (call->resizable[k].arg == arg) return &call->resizable[k];
    return nullptr;
}

} // namespace

// Only the address of the marker counts: rux_signature_of_currently_called_function compares
// against it before it reads a field of the called function.
function_def_t *const gpsFREE_Function = &gsFreeFunctionMarker;

int rux_redimension(void **arg, int n) {
    ProgResizableArg *r = record_of(arg);
    if (r == nullptr) return 0;
    if (r->converted != 0) {
        // Emptying the record list before raising makes every later lookup in this call find
        // nothing, so further service requests answer 0 or NULL.
        gpPackageCall->n_resizable = 0;
        prog_throw("badop", "%s", kRedimensionConverted);
        return 0;
    }
    // The argument may begin start elements into the variable, so those are added to the wanted
    // size: n = 10 with start = 3 asks for 13, and n = -5 asks for 3. The sum is 64 bits wide
    // because two ints can overflow.
    const int64_t want = int64_t{n < 0 ? 0 : n} + r->start;
    /* the package moves the block it holds itself */
    const void *old = var_adr(r->v);
    // Blanking the hold first is what lets reallocate_pointer pass its refused_while_held check;
    // with the old address still listed it would raise the "frozen" error.
    move_held_block(old, nullptr);
    reallocate_pointer(r->v, want > INT32_MAX ? INT32_MAX : static_cast<int>(want), nullptr);
    float *adr = var_adr(r->v);
    // The blanked holds take the address the variable has now, which is the old one again if the
    // resize did not happen.
    move_held_block(nullptr, adr);
    *arg = adr != nullptr ? reinterpret_cast<unsigned char *>(adr) + r->byte_offset : nullptr;
    // The answer 1 means that a record was found, not that the size changed; the package has to
    // read *arg again.
    return 1;
}

void *rux_release_pointer(void **arg) {
    ProgResizableArg *r = record_of(arg);
    if (r == nullptr) return nullptr;
    if (r->converted != 0) {
        gpPackageCall->n_resizable = 0;
        prog_throw("badop", "%s", kReleaseConverted);
        return nullptr;
    }
    // Clearing VAR_OWNS_DATA below passes the block to the package, so the variable will not free
    // it later.
    void *given = *arg;
    *var_type_ref(r->v) &= ~VAR_OWNS_DATA;
    *var_dim_ref(r->v) = 0;
    *arg = nullptr;
    return given;
}

int rux_realloc_ok(void) {
    if (gpCurrentClassVar == nullptr) return 0;
    // Class variables have the indices -1 to -n: with n = 5, index -5 is accepted and -6 answers
    // 0.
    if (giCurrentClassIndex >= 0 || gpStatic == nullptr || -giCurrentClassIndex > gpStatic->n)
        return 0;
    return (var_type(giCurrentClassIndex) & VAR_INP) != 0 ? 0 : 1;
}

const char *rux_signature_of_currently_called_function(char *result) {
    const function_def_t *f = gpsCurrentlyCalledFunction;
    if (f == gpsFREE_Function) {
        if (result != nullptr) *result = ' ';
        return "@";
    }
    // *result stays unwritten on this path.
    if (f == nullptr) return nullptr;
    if (result != nullptr) {
        const int type = f->result_type;
        // Oneway functions and constructors are settled before the result type is looked at, so
        // their type never influences the character.
        if (f->oneway == '^') {
            *result = '^';
        } else if (f->kind == PKG_CONSTRUCTOR) {
            *result = '@';
        } else if (static_cast<int16_t>(type & 0xFFFF) < 0) {
            // Bit 15 of the type leads here and the low 12 bits select the case: 0x8004 gives 4
            // and so '&'.
            switch (type & 0xFFF) {
                case 4:
                    *result = '&';
                    break;
                case 0:
                    *result = '*';
                    break;
                case 8:
                    *result = '$';
                    break;
                case 16:
                    *result = '%';
                    break;
                // Other values leave *result as the caller set it.
                default:
                    break;
            }
        } else {
            switch (type) {
                case PKG_T_INT:
                    *result = ';';
                    break;
                case PKG_T_BYTE:
                    *result = '\xDF';
                    break;
                case PKG_T_CHAR:
                    *result = '\xE4';
                    break;
                case PKG_T_SHORT:
                    *result = '\xB0';
                    break;
                case PKG_T_USHORT:
                    *result = '\xFC';
                    break;
                case PKG_T_DOUBLE:
                    *result = '|';
                    break;
                case PKG_T_VOID:
                    *result = ' ';
                    break;
                default:
                    *result = '.';
                    break;
            }
        }
    }
    return f->marked_codes;
}
