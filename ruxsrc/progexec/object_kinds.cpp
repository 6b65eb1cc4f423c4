/* Instruction kinds on class variables and class arrays: assignments, copies, construction, release and use.
 *
 * The interpreter remembers two things between instructions: the element of
 * a class array prepared for a new instance (and its array), and the
 * variable named by the last release marker; the instantiating kinds that
 * follow consume them. A prepared element has let go of its previous
 * instance already, so the instantiating kinds do not release it again. */
#include "progexec/object_internal.h"

using namespace progexec;

namespace {

using Result = ProgKindResult;

// Written by prepare_element once its index check has passed and read by new_element. It is not
// cleared after use, so it has meaning only between a prepare instruction and the instantiating
// instruction that follows it.
int giRememberedElement = 0;         /* element prepared for a new instance */
// Set by remember_var and put back to VAR_NOT_FOUND by ins_class_new and ins_template_new, so one
// marker leads to one release at most.
int giRememberedVar = VAR_NOT_FOUND; /* variable of the last release marker */

// Common end of the handlers. The instruction pointer moves on even when an exception is pending,
// and reading giException here is what lets a handler call a helper that may raise without testing
// its outcome.
Result next(prog_instruction **ip) {
    ++*ip;
    return giException != 0 ? Result::Exception : Result::Next;
}

// The operands are variable indices: zero and above name automatic variables, negative ones static
// variables.
int a1(prog_instruction **ip) { return static_cast<int>((*ip)->a.i); }
int a2(prog_instruction **ip) { return static_cast<int>((*ip)->b.i); }
// Reads the top slot first and lowers the stack pointer afterwards; the fraction is cut off by
// trunc_int.
int pop_int(float **sp) { return trunc_int(*(*sp)--); }

void clear_current_class_var() {
    gpCurrentClassVar = nullptr;
    giCurrentClassIndex = 0;
}

/* The index check of the element kinds, made before the array is touched. */
bool element_ok(const class_var_t *var, int i, prog_instruction *at) {
    // A missing holder, dimension 0 and a missing element table share one message. Testing them
    // first also keeps the range message below from ever printing an empty range.
    if (var == nullptr || var->dim < 1 || var->elements == nullptr) {
        RuntimeException(at, "badop:index", "cannot access any element: array dimension still 0!");
        return false;
    }
    // With dim 3 the indices 0, 1 and 2 pass, while -1 and 3 raise the exception.
    if (i < 0 || i >= var->dim) {
        RuntimeException(at, "badop:index", "index (value=%d) out of range [0..%d[!\n", i,
                         var->dim);
        return false;
    }
    return true;
}

/* Members of v re-read from its instance. */
void register_members(int v) { RegisterElementVarsFor(nullptr, 0, v); }

Result asn_class(prog_instruction **ip, float **, int) {
    AssignClassEl(a1(ip), a2(ip), *ip);
    return next(ip);
}

Result copy_by_class(prog_instruction **ip, float **sp, int) {
    class_var_t *src = class_var(a1(ip)), *dst = class_var(a2(ip));
    if (src == nullptr || dst == nullptr || dst->class_def == nullptr) return next(ip);
    const class_def_t *c = dst->class_def;
    // Compatibility is asked only when the target already has an instance. The question comes
    // before anything is written, so a refused assignment leaves the target and the stack as they
    // were.
    if (c->compatible_fn != nullptr && dst->data != nullptr &&
        c->compatible_fn(dst->data, src->data) == 0) {
        RuntimeException(*ip, "badop:object",
                         "illegal assignment: incompatible instances of same class!");
        return Result::Exception;
    }
    **sp = 0;
    ++*sp;
    // The copy function receives the target's present instance and returns the address to keep,
    // which may differ from the old one. Without a copy function the target keeps its data.
    if (c->copy_fn != nullptr) dst->data = c->copy_fn(dst->data, src->data);
    // The target is made the current class variable just for the update that follows, and the
    // setting is cleared again right after it.
    gpCurrentClassVar = dst;
    giCurrentClassIndex = a2(ip);
    prog_update_all_class_variables();
    clear_current_class_var();
    return next(ip);
}

Result copy_class(prog_instruction **ip, float **sp, int) {
    // The kind tells how many indices lie on the stack: none for 270, one for 271 and 272, two for
    // 273.
    switch ((*ip)->kind) {
        case OP_KIND_270:
            CopyClassEl(*ip);
            break;
        case OP_KIND_271:
            CopyClassArrayEl0(pop_int(sp), *ip);
            break;
        case OP_KIND_272:
            CopyClassArrayEl1(pop_int(sp), *ip);
            break;
        default: {
            // The source index is on top and is popped first, the target index lies below it.
            // Swapping these two lines would swap the elements being copied.
            const int source = pop_int(sp);
            const int target = pop_int(sp);
            CopyClassArrayEl2(source, target, *ip);
            break;
        }
    }
    return next(ip);
}

Result assign_element(prog_instruction **ip, float **sp, int) {
    if ((*ip)->kind == OP_ASN2_CLASS) {
        // The top index belongs to the variable in the first operand, the one below it to the
        // variable in the second.
        const int i = pop_int(sp);
        const int j = pop_int(sp);
        AssignClassArrayEl2(a1(ip), i, a2(ip), j);
    } else {
        const int i = pop_int(sp);
        if ((*ip)->kind == OP_ASN0_CLASS)
            AssignClassArrayEl0(a1(ip), a2(ip), i);
        else
            AssignClassArrayEl1(a1(ip), a2(ip), i);
    }
    // The assignment routines above are not given the instruction, so the place of an error is
    // recorded here, before next() turns the exception into a result.
    if (giException != 0) rux_set_prog_errinstruc(*ip);
    return next(ip);
}

Result prepare_element(prog_instruction **ip, float **sp, int) {
    const int i = pop_int(sp);
    class_var_t *var = class_var(a2(ip));
    // Refused before the element is touched, so a bad index releases nothing and leaves the
    // remembered element unchanged.
    if (!element_ok(var, i, *ip)) return Result::Exception;
    class_array_el_t &el = var->elements[i];
    // The count has to be lowered while the element still points to it; the two pointers are
    // cleared only afterwards.
    dec_array_obj_refs(var, i);
    /* the element holds its previous instance no longer */
    el.refs = nullptr;
    el.data = nullptr;
    PrepareNewClassArrayEl(a2(ip), i, 0);
    giRememberedElement = i;
    return next(ip);
}

Result new_element(prog_instruction **ip, float **, int) {
    const int kind = (*ip)->kind;
    if (kind == OP_ASN3_CLASS) {
        AssignClassArrayEl3(*ip, giRememberedElement);
    } else if (kind == OP_ASN4_CLASS) {
        AssignClassArrayEl4(*ip, giRememberedElement);
    } else {
        // For this kind the returned object is a handle that carries both the data address and the
        // count. A null handle passes null for both.
        const auto *h = static_cast<const prog_object_t *>(gpReturnedClassObj);
        AssignClassArrayEl5(*ip, h != nullptr ? h->data : nullptr, h != nullptr ? h->refs : nullptr,
                            giRememberedElement);
        clear_current_class_var();
    }
    return next(ip);
}

Result class_free(prog_instruction **ip, float **, int) {
    class_var_t *var = class_var(a2(ip));
    dec_obj_refs(var);
    // This kind also empties the holder, after which test_instance gives 0 and check refuses the
    // variable. For OP_CLASS_FREE the fields are left as dec_obj_refs leaves them.
    if ((*ip)->kind == OP_KIND_307 && var != nullptr) {
        var->data = nullptr;
        var->refs = nullptr;
    }
    return next(ip);
}

Result element_null(prog_instruction **ip, float **sp, int) {
    const int i = pop_int(sp);
    class_var_t *var = class_var(a2(ip));
    if (!element_ok(var, i, *ip)) return Result::Exception;
    set_array_obj_null(var, i);
    return next(ip);
}

Result class_new(prog_instruction **ip, float **, int) {
    register_members(a2(ip));
    return next(ip);
}

Result remember_var(prog_instruction **ip, float **, int) {
    giRememberedVar = a2(ip);
    return next(ip);
}

class_var_t *remembered_var() {
    // The "no marker" value must not reach class_var, which would use it as an index into the
    // variable tables.
    if (giRememberedVar == VAR_NOT_FOUND) return nullptr;
    return class_var(giRememberedVar);
}

Result ins_class_new(prog_instruction **ip, float **, int) {
    class_var_t *var = class_var(a2(ip));
    // The old instance is released before the holder is overwritten. If the marker names the
    // variable being filled, a later release would hit the new instance instead of the old one.
    dec_obj_refs(remembered_var());
    giRememberedVar = VAR_NOT_FOUND;
    if (var != nullptr) {
        // A first operand of VAR_NOT_FOUND keeps the count pointer the holder already has;
        // otherwise the new instance gets a count of its own.
        if ((*ip)->a.i != VAR_NOT_FOUND) var->refs = first_obj_ref();
        // The address must be stored before register_members, which re-reads the members from the
        // instance.
        var->data = gpReturnedClassObj;
        register_members(a2(ip));
    }
    clear_current_class_var();
    return next(ip);
}

Result ins_template_new(prog_instruction **ip, float **, int) {
    class_var_t *var = class_var(a2(ip));
    // The returned object is treated as a handle here, not as the instance itself as in
    // ins_class_new.
    const auto *h = static_cast<const prog_object_t *>(gpReturnedClassObj);
    // Nothing was returned: the remembered instance is still let go, and the holder ends up
    // without an instance.
    if (h == nullptr) {
        dec_obj_refs(remembered_var());
        if (var != nullptr) {
            var->data = nullptr;
            var->refs = nullptr;
        }
    } else if (var != nullptr && h->data != var->data) {
        // Reached only when the handle names another instance than the holder has. Assigning a
        // variable its own instance therefore neither releases nor counts it, and the marker is
        // merely dropped.
        dec_obj_refs(remembered_var());
        var->data = h->data;
        // The holder shares the handle's count and adds itself to it, in contrast to
        // ins_class_new, which can start a new count.
        var->refs = h->refs;
        inc_obj_refs(var);
        register_members(a2(ip));
    }
    giRememberedVar = VAR_NOT_FOUND;
    clear_current_class_var();
    return next(ip);
}

Result test_instance(prog_instruction **ip, float **sp, int) {
    const class_var_t *var = class_var(a2(ip));
    *++*sp = var != nullptr && var->refs != nullptr && *var->refs != 0 ? 1.0f : 0.0f;
    return next(ip);
}

Result check(prog_instruction **ip, float **, int) {
    const class_var_t *var = class_var(a2(ip));
    // A holder whose count has dropped to 0 is refused like one that never had an instance, even
    // if its data address is still set. The instruction pointer stays on the refused instruction.
    if (var == nullptr || var->refs == nullptr || *var->refs == 0) {
        RuntimeException(*ip, "badop:object", "illegal use of uninstantiated class variable!\n");
        return Result::Exception;
    }
    return next(ip);
}

Result index_limit(prog_instruction **ip, float **sp, int) {
    const class_var_t *var = class_var(a2(ip));
    *++*sp = static_cast<float>(var != nullptr ? var->dim : 0);
    return next(ip);
}

Result element_exists(prog_instruction **ip, float **sp, int) {
    // The index is read without popping, and its slot takes the answer, so the stack height stays
    // the same. A result of 0 or below becomes 0.
    const int r = ObjArrayElExists(trunc_int(**sp), *ip);
    **sp = r > 0 ? 1.0f : 0.0f;
    return next(ip);
}

Result use_obj(prog_instruction **ip, float **sp, int) {
    if (UseObject(pop_int(sp), *ip) == 0) return Result::Exception;
    return next(ip);
}

Result resize_array(prog_instruction **ip, float **sp, int) {
    // The new dimension stays in its slot, which is then overwritten with 0 as the instruction's
    // value.
    if (ResizeObjArray(trunc_int(**sp), a2(ip)) == 0) {
        RuntimeException(*ip, "badop:array", "can only resize to positive dimension!\n");
        return Result::Exception;
    }
    **sp = 0;
    return next(ip);
}

// The initialiser of this constant runs during start-up and fills the handler table as a side
// effect. Handlers entered for several kinds read the kind from the instruction to tell them
// apart.
[[maybe_unused]] const bool kInstalled = [] {
    gaKindHandler[OP_ASN_CLASS] = asn_class;
    gaKindHandler[OP_KIND_177] = copy_by_class;
    gaKindHandler[OP_KIND_270] = copy_class;
    gaKindHandler[OP_KIND_271] = copy_class;
    gaKindHandler[OP_KIND_272] = copy_class;
    gaKindHandler[OP_KIND_273] = copy_class;
    gaKindHandler[OP_ASN0_CLASS] = assign_element;
    gaKindHandler[OP_ASN1_CLASS] = assign_element;
    gaKindHandler[OP_ASN2_CLASS] = assign_element;
    gaKindHandler[OP_KIND_262] = prepare_element;
    gaKindHandler[OP_KIND_281] = prepare_element;
    gaKindHandler[OP_KIND_304] = prepare_element;
    gaKindHandler[OP_ASN3_CLASS] = new_element;
    gaKindHandler[OP_ASN4_CLASS] = new_element;
    gaKindHandler[OP_KIND_305] = new_element;
    gaKindHandler[OP_CLASS_FREE] = class_free;
    gaKindHandler[OP_KIND_307] = class_free;
    gaKindHandler[OP_KIND_308] = element_null;
    gaKindHandler[OP_CLASS_NEW] = class_new;
    gaKindHandler[OP_INS_CLASS_FREE0] = remember_var;
    gaKindHandler[OP_INS_TEMPLATE_FREE] = remember_var;
    gaKindHandler[OP_INS_CLASS_NEW0] = ins_class_new;
    gaKindHandler[OP_INS_TEMPLATE_NEW] = ins_template_new;
    gaKindHandler[OP_TEST_INSTANCE] = test_instance;
    gaKindHandler[OP_CHECK] = check;
    gaKindHandler[OP_INDEX_LIMIT] = index_limit;
    gaKindHandler[OP_TEST_INSTANCE_ARRAY] = element_exists;
    gaKindHandler[OP_USE_OBJ] = use_obj;
    gaKindHandler[OP_KIND_276] = resize_array;
    return true;
}();

} // namespace
