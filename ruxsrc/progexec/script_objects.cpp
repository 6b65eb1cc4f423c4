/* Script objects: instances shared by reference count, referencing and copying assignments, class arrays and member binding.
 *
 * A holder (class variable or class-array element) names its instance by a
 * data pointer and a heap counter shared by all holders; the last one to let
 * go releases the data through the class's FREE_ (or plain freeing). Member
 * variables are statics whose value-slot and dimension pointers are
 * re-pointed at the storage of the instance their holder uses. The member
 * tables of class-array elements may be shared by several elements; a count
 * of their users per table set frees them when the last element lets go. */
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "progexec/object_internal.h"
#include "progexec/package_call_internal.h"

using namespace progexec;

namespace {

const char *kEmptyArray = "cannot access any element: array dimension still 0!";
// This text is itself the format and takes the index and the dimension; the other messages here
// are passed through "%s". The upper limit is exclusive, so a dimension of 4 prints as [0..4[.
const char *kIndexRange = "index (value=%d) out of range [0..%d[!";
const char *kUninstantiatedCopy = "cannot copy uninstantiated class object!";
const char *kSameObject = "cannot copy! (both variables reference the same object)";
const char *kIncompatible =
    "cannot copy! (objects are of same class, but of incompatible structure)";

// The key is the value_slots pointer, which stands for all four blocks of a table set. new_tables
// enters it with 1, share_tables raises it and drop_tables lowers or removes it, so elements must
// change these pointers through those functions.
std::unordered_map<float ***, int> gTableUsers;

/* The instances of open class arrays that no element holds (see
 * release_first_instance): the data and the reference taken from the
 * holder when its table was first made. */
struct FirstInstance {
    void *data;
    int *refs;
};
// Keyed by the address of the holder. ResizeObjArray makes an entry, and it stays until
// release_first_instance takes it out.
std::unordered_map<const class_var_t *, FirstInstance> gFirstInstances;

int member_count(const class_var_t *var) {
    const class_def_t *c = var != nullptr ? var->class_def : nullptr;
    // Members occupy consecutive negative static indices going down from first_member. A result of
    // 0 turns the binding functions below into no-ops, so they need no checks of their own for a
    // holder without usable members.
    if (c == nullptr || c->n_members < 1 || var->first_member >= 0 || gpStatic == nullptr) return 0;
    /* every member must be a static of the program */
    if (var->first_member - (c->n_members - 1) < -gpStatic->n) return 0;
    return c->n_members;
}

void release_data(const class_def_t *c, void *data) {
    if (data == nullptr) return;
    // The class's own function takes precedence; plain free is for data of a class that has none,
    // or of no class.
    if (c != nullptr && c->free_fn != nullptr) {
        /* the signature query answers for the built-in free function meanwhile */
        gpsCurrentlyCalledFunction = gpsFREE_Function;
        c->free_fn(data);
        gpsCurrentlyCalledFunction = nullptr;
    } else
        free(data);
}

/* The release rule: counter 1 frees the instance and the counter, a higher
 * counter is decremented; returns the count left, -1 when there was none. */
int let_go(const class_def_t *c, void *&data, int *&refs) {
    // data and refs are references to the holder's own fields, so the last release clears them in
    // place. While others still hold the instance both fields keep their values, and the caller
    // must overwrite them. A counter of 2 returns 1 and frees nothing.
    if (refs == nullptr || *refs < 1) return -1;
    if (*refs == 1) {
        release_data(c, data);
        data = nullptr;
        free(refs);
        refs = nullptr;
        return 0;
    }
    return --*refs;
}

/* ---- member tables of class-array elements ---- */

void drop_tables(class_array_el_t &el) {
    if (el.value_slots == nullptr) return;
    auto found = gTableUsers.find(el.value_slots);
    // Other elements still use the blocks, so this one only forgets its pointers.
    if (found != gTableUsers.end() && --found->second > 0) {
        el.values = nullptr;
        el.dims = nullptr;
        el.value_slots = nullptr;
        el.dim_slots = nullptr;
        return;
    }
    // The entry goes along with the blocks, because the key is an address that a later allocation
    // may get again.
    if (found != gTableUsers.end()) gTableUsers.erase(found);
    free(el.values);
    free(el.dims);
    free(el.value_slots);
    free(el.dim_slots);
    el.values = nullptr;
    el.dims = nullptr;
    el.value_slots = nullptr;
    el.dim_slots = nullptr;
}

void share_tables(class_array_el_t &to, const class_array_el_t &from) {
    // Without this test an element sharing with itself as the only user would free the very tables
    // it is about to take. It also covers two elements that both have none.
    if (to.value_slots == from.value_slots) return;
    drop_tables(to);
    if (from.value_slots == nullptr) return;
    to.values = from.values;
    to.dims = from.dims;
    to.value_slots = from.value_slots;
    to.dim_slots = from.dim_slots;
    // The instance counter is not touched here; the caller raises that separately.
    ++gTableUsers[to.value_slots];
}

/* Four zero-filled blocks of n entries, the pointer tables pointing at the storage. */
bool new_tables(class_array_el_t &el, int n) {
    // The old share is given up first, even for n below 1, where the element ends without tables
    // and the call still succeeds.
    drop_tables(el);
    if (n < 1) return true;
    const size_t m = static_cast<size_t>(n);
    el.values = static_cast<float **>(calloc(m, sizeof(float *)));
    el.dims = static_cast<int *>(calloc(m, sizeof(int)));
    el.value_slots = static_cast<float ***>(calloc(m, sizeof(float **)));
    el.dim_slots = static_cast<int **>(calloc(m, sizeof(int *)));
    // After a partial failure the blocks that were obtained are freed, and the element keeps its
    // data and counter but has no tables.
    if (el.values == nullptr || el.dims == nullptr || el.value_slots == nullptr ||
        el.dim_slots == nullptr) {
        free(el.values);
        free(el.dims);
        free(el.value_slots);
        free(el.dim_slots);
        el = class_array_el_t{el.data, el.refs, nullptr, nullptr, nullptr, nullptr};
        RuntimeException(nullptr, "badop:pointer", kOutOfMemory, n);
        return false;
    }
    // Each slot starts out pointing at its own entry in values or dims. Those blocks are allocated
    // apart from the element, so the pointers stay valid when ResizeObjArray moves the element
    // array.
    for (size_t t = 0; t < m; ++t) {
        el.value_slots[t] = &el.values[t];
        el.dim_slots[t] = &el.dims[t];
    }
    gTableUsers[el.value_slots] = 1;
    return true;
}

/* An element lets go of its instance and of its share of the tables. */
int element_let_go(const class_def_t *c, class_array_el_t &el) {
    // The two counts are independent: the tables may go while the instance lives on with other
    // holders. The result is that of let_go for the instance.
    const int left = let_go(c, el.data, el.refs);
    drop_tables(el);
    return left;
}

/* ---- member binding ---- */

void bind_members(const class_var_t *to, const class_var_t *from) {
    const int n = member_count(to);
    // Holders with different member counts are left alone, since their statics could not be paired
    // one to one.
    if (n == 0 || member_count(from) != n || to == from) return;
    for (int j = 0; j < n; ++j) {
        // Pointers are copied, not values, so afterwards both holders read and write the same
        // member storage.
        gpppfStaticVar[to->first_member - j] = gpppfStaticVar[from->first_member - j];
        gppiStaticDim[to->first_member - j] = gppiStaticDim[from->first_member - j];
    }
}

/* Member j of the holder uses table entry n - 1 - j. */
void bind_members_to_element(const class_var_t *var, const class_array_el_t &el) {
    const int n = member_count(var);
    if (n == 0 || el.value_slots == nullptr) return;
    // With first_member -5 and 3 members, static -5 takes entry 2, -6 entry 1 and -7 entry 0.
    // Table entries thus rise with the static index, which UseObject relies on.
    for (int j = 0; j < n; ++j) {
        gpppfStaticVar[var->first_member - j] = el.value_slots[n - 1 - j];
        gppiStaticDim[var->first_member - j] = el.dim_slots[n - 1 - j];
    }
}

// The reverse of bind_members_to_element, with the same index mapping. Afterwards the slots point
// wherever the holder's members point, which need not be the element's own values and dims; those
// blocks are still kept for drop_tables to free.
void fill_tables_from_members(const class_var_t *var, class_array_el_t &el) {
    const int n = member_count(var);
    if (n == 0 || el.value_slots == nullptr) return;
    for (int j = 0; j < n; ++j) {
        el.value_slots[n - 1 - j] = gpppfStaticVar[var->first_member - j];
        el.dim_slots[n - 1 - j] = gppiStaticDim[var->first_member - j];
    }
}

/* Re-derives the members of var from data through the class's accessors.
 * With an element, members bound by location also fill its tables. */
void members_from_data(class_var_t *var, void *data, bool by_location, class_array_el_t *el) {
    const int n = member_count(var);
    const class_def_t *c = var->class_def;
    if (n == 0 || data == nullptr || c->member_kinds == nullptr) return;
    // Each accessor list is packed and has its own counter. For member kinds 0, 1, 2, 1 the
    // members 0 and 2 use plain accessors 0 and 1, and the members 1 and 3 use location accessors
    // 0 and 1.
    int plain = 0, located = 0;
    for (int j = 0; j < n; ++j) {
        const int m = var->first_member - j;
        const int kind = c->member_kinds[j];
        if (kind == 1) {
            if (!by_location) continue;
            if (located >= c->n_location_accessors || c->location_accessors == nullptr) continue;
            // The counter advances even when the entry is null, so that later members still meet
            // their own accessor.
            const pkg_location_accessor_t get = c->location_accessors[located++];
            if (get == nullptr) continue;
            // The accessor sets the dimension pointer and returns the address of the object's own
            // value pointer. The static then looks straight into the object, so a changed pointer
            // or size there shows without another refresh.
            void **location = get(&gppiStaticDim[m], data);
            if (location == nullptr) continue;
            gpppfStaticVar[m] = reinterpret_cast<float **>(location);
            // The element's tables must follow the new locations, or the next binding to this
            // element would bring back the old ones.
            if (el != nullptr && el->value_slots != nullptr) {
                el->value_slots[n - 1 - j] = gpppfStaticVar[m];
                el->dim_slots[n - 1 - j] = gppiStaticDim[m];
            }
            continue;
        }
        if (plain >= c->n_accessors || c->accessors == nullptr) continue;
        const pkg_accessor_t get = c->accessors[plain++];
        if (get == nullptr) continue;
        // The count starts at 0 for an accessor that does not set it, and a negative count is
        // stored as 0 below.
        int count = 0;
        void *values = get(&count, data);
        // For this kind the value slot holds a pointer to another class variable. Only its data
        // pointer is replaced; its counter is left alone, so this takes no reference.
        if (kind == 2) {
            auto *nested = reinterpret_cast<class_var_t *>(*gpppfStaticVar[m]);
            if (nested != nullptr) nested->data = values;
        } else {
            *gpppfStaticVar[m] = static_cast<float *>(values);
            *gppiStaticDim[m] = count < 0 ? 0 : count;
        }
    }
}

/* ---- index checks ---- */

bool element_index_ok(const class_var_t *var, int i, prog_instruction *at) {
    // An array without elements gets its own message, as no index could be valid for it.
    if (var->dim < 1 || var->elements == nullptr) {
        RuntimeException(at, "badop:index", "%s", kEmptyArray);
        return false;
    }
    if (i < 0 || i >= var->dim) {
        RuntimeException(at, "badop:index", kIndexRange, i, var->dim);
        return false;
    }
    return true;
}

/* ---- copies ---- */

/* Where a copy goes: a class variable, or an element of a class array. */
struct Target {
    // Set for an element too: the class definition and the members that get bound come from the
    // array's holder.
    class_var_t *holder;
    class_array_el_t *el; /* null for a class variable */
    int index;
};

bool copy_checks(const class_def_t *c, void *target_data, const int *target_refs, void *source_data,
                 const int *source_refs, prog_instruction *at) {
    // The source is tested first. Its counter is known to be non-null from here on, so the next
    // test cannot match merely because both sides are empty.
    if (source_refs == nullptr || *source_refs == 0) {
        RuntimeException(at, "badop:object", "%s", kUninstantiatedCopy);
        return false;
    }
    if (target_refs == source_refs) {
        RuntimeException(at, "badop:object", "%s", kSameObject);
        return false;
    }
    /* a target without an instance has nothing to be compatible with */
    if (c != nullptr && c->compatible_fn != nullptr && target_data != nullptr &&
        c->compatible_fn(target_data, source_data) == 0) {
        RuntimeException(at, "badop:object", "%s", kIncompatible);
        return false;
    }
    // copy_into calls copy_fn without a test of its own and relies on this check.
    if (c == nullptr || c->copy_fn == nullptr) {
        RuntimeException(at, "badop:object", "illegal operation! (class has no copy method)");
        return false;
    }
    return true;
}

/* Copies source into target (checks done); from_members: the holder whose
 * member pointers the target's members take first, or null. */
void copy_into(Target t, void *source_data, const class_var_t *from_members, int target_var) {
    class_var_t *h = t.holder;
    const class_def_t *c = h->class_def;
    // Bound as references, so the code below updates either the element or the variable without
    // telling them apart.
    void *&data = t.el != nullptr ? t.el->data : h->data;
    int *&refs = t.el != nullptr ? t.el->refs : h->refs;
    // A sole owner is overwritten: copy_fn receives the old data as its destination, and the
    // counter and tables stay in use.
    if (refs != nullptr && *refs == 1) {
        data = c->copy_fn(data, source_data);
    } else {
        // The target is empty or shares its instance. It gives up its own reference only, so other
        // holders keep the old object unchanged, and a separate copy with a new counter follows.
        if (t.el != nullptr)
            element_let_go(c, *t.el);
        else
            let_go(c, data, refs);
        data = c->copy_fn(nullptr, source_data);
        refs = first_obj_ref();
        if (t.el != nullptr) new_tables(*t.el, member_count(h));
    }
    // prog_update_all_class_variables takes its holder from this global, so it must be set before
    // that call; it is cleared again at the end.
    gpCurrentClassVar = h;
    giCurrentClassIndex = target_var;
    // The holder becomes a view of the element and its members point into the element's tables
    // before the refresh, so values written through the member pointers land in those tables.
    if (t.el != nullptr) {
        h->data = data;
        h->refs = refs;
        h->last_used = t.index;
        bind_members_to_element(h, *t.el);
    } else if (from_members != nullptr) {
        bind_members(h, from_members);
    }
    prog_update_all_class_variables();
    // The refresh gets no element and may have re-pointed members bound by location, so the
    // resulting pointers are copied back into the tables.
    if (t.el != nullptr) fill_tables_from_members(h, *t.el);
    gpCurrentClassVar = nullptr;
    giCurrentClassIndex = 0;
}

} // namespace

/* ---- reference counting ---- */

int *first_obj_ref(void) {
    // The new count already includes the caller. If memory runs out the result is null, which the
    // rest of this code reads as no instance.
    int *refs = static_cast<int *>(malloc(sizeof(int)));
    if (refs != nullptr) *refs = 1;
    return refs;
}

void inc_obj_refs(class_var_t *var) {
    if (var == nullptr) return;
    // Without a counter this makes one that starts at 1, so the first call already stands for one
    // reference.
    if (var->refs == nullptr)
        var->refs = first_obj_ref();
    else
        ++*var->refs;
}

int dec_obj_refs(class_var_t *var) {
    if (var == nullptr) return -1;
    // Kept because let_go clears var->refs on the last release, while the comparison below still
    // needs the old address.
    int *const shared = var->refs;
    const int left = let_go(var->class_def, var->data, var->refs);
    // The holder may be only a view of its last used element, whose fields would still name the
    // freed counter and data. They are cleared without a second release; only the element's share
    // of the tables is given up.
    if (left == 0 && var->elements != nullptr && var->last_used >= 0 && var->last_used < var->dim &&
        var->elements[var->last_used].refs == shared) {
        class_array_el_t &el = var->elements[var->last_used];
        el.refs = nullptr;
        el.data = nullptr;
        drop_tables(el);
    }
    return left;
}

int dec_array_obj_refs(class_var_t *var, int i) {
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return -1;
    class_array_el_t &el = var->elements[i];
    // The member tables stay with the element here, unlike in set_array_obj_null.
    return let_go(var->class_def, el.data, el.refs);
}

void set_array_obj_null(class_var_t *var, int i) {
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return;
    class_array_el_t &el = var->elements[i];
    // Decided before the release, since that can clear el.refs. The holder borrows the element's
    // counter without counting itself, so its copies must be cleared as well.
    const bool current = var->refs == el.refs;
    element_let_go(var->class_def, el);
    el.data = nullptr;
    el.refs = nullptr;
    if (current) {
        var->data = nullptr;
        var->refs = nullptr;
    }
}

void dec_array_obj_refs2(void *data, class_var_t *var, int i) {
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return;
    // This releases the data passed in, not the element's own pointer, and leaves the counter as
    // it is; the element only has to have one.
    if (var->elements[i].refs != nullptr) release_data(var->class_def, data);
}

float *new_block(int n) {
    // A count of zero or less still yields one zeroed float, so null means that memory ran out.
    return static_cast<float *>(calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(float)));
}

int dec_refs_to(float **slot) {
    if (slot == nullptr) return 0;
    free(*slot);
    *slot = nullptr;
    return 0;
}

void printf_ref(const int *counter) {
    if (counter == nullptr)
        printf("nil");
    else
        printf("%d", *counter);
}

/* ---- referencing assignments ---- */

int AssignClassEl(int a, int b, prog_instruction *at) {
    const int io = VAR_INP | VAR_OUT;
    // Only the pairing is refused: a single input/output variable on either side may take part.
    if ((var_type(a) & io) != 0 && (var_type(b) & io) != 0) {
        RuntimeException(at, "badop:object", "one input/output variable cannot reference another");
        return 0;
    }
    class_var_t *src = class_var(a), *dst = class_var(b);
    if (src == nullptr || dst == nullptr) return 0;
    return AssignClassElementInStruct(src, dst);
}

int AssignClassElementInStruct(class_var_t *src, class_var_t *dst) {
    if (src == nullptr || dst == nullptr) return 0;
    // An equal counter means both already name the same instance, or neither has one. Going on
    // with a shared counter of 1 would free the instance that is about to be assigned.
    if (src == dst || src->refs == dst->refs) return 1;
    let_go(dst->class_def, dst->data, dst->refs);
    // A live source gains one reference for dst. Otherwise dst takes the data pointer without a
    // counter, so let_go will not free that data through dst.
    if (src->refs != nullptr && *src->refs != 0) {
        ++*src->refs;
        dst->refs = src->refs;
    } else {
        dst->refs = nullptr;
    }
    dst->data = src->data;
    // No member values are copied; dst's statics now point at the storage src uses.
    bind_members(dst, src);
    return 1;
}

int AssignClassArrayEl0(int a, int b, int i) {
    class_var_t *src = class_var(a), *dst = class_var(b);
    if (src == nullptr || dst == nullptr || !element_index_ok(src, i, nullptr)) return 0;
    class_array_el_t &el = src->elements[i];
    // Same rule as between two variables: equal counters leave nothing to do and must not reach
    // the release below.
    if (dst->refs == el.refs) return 1;
    let_go(dst->class_def, dst->data, dst->refs);
    dst->data = el.data;
    dst->refs = el.refs;
    if (el.refs != nullptr && *el.refs != 0) {
        // The element keeps its own reference and dst gets another, so either one can be released
        // first.
        ++*el.refs;
        bind_members_to_element(dst, el);
    }
    return 1;
}

int AssignClassArrayEl1(int a, int b, int i) {
    class_var_t *src = class_var(a), *dst = class_var(b);
    if (src == nullptr || dst == nullptr || !element_index_ok(dst, i, nullptr)) return 0;
    class_array_el_t &el = dst->elements[i];
    if (el.refs == src->refs) return 1;
    // The tables go along with the old instance, since other elements may share them and must not
    // see them re-pointed.
    element_let_go(dst->class_def, el);
    el.data = src->data;
    if (src->refs != nullptr && *src->refs != 0) {
        ++*src->refs;
        // The new tables are filled with the pointers of src's members, so the element and the
        // variable show the same member storage.
        if (new_tables(el, member_count(src))) fill_tables_from_members(src, el);
        el.refs = src->refs;
    } else {
        el.refs = nullptr;
    }
    return 1;
}

int AssignClassArrayEl2(int a, int i, int b, int j) {
    class_var_t *src = class_var(a), *dst = class_var(b);
    if (src == nullptr || dst == nullptr || !element_index_ok(src, i, nullptr) ||
        !element_index_ok(dst, j, nullptr))
        return 0;
    class_array_el_t &from = src->elements[i];
    class_array_el_t &to = dst->elements[j];
    if (&from == &to || from.refs == to.refs) return 1;
    element_let_go(dst->class_def, to);
    to.data = from.data;
    if (from.refs != nullptr && *from.refs != 0) {
        ++*from.refs;
        // Both elements use one table set from now on, and gTableUsers keeps it until the last of
        // them lets go.
        share_tables(to, from);
        to.refs = from.refs;
    } else {
        to.refs = nullptr;
    }
    return 1;
}

/* ---- copying assignments ---- */

int CopyClassEl(prog_instruction *at) {
    const int b = static_cast<int>(at->b.i);
    class_var_t *src = class_var(at->a.i), *dst = class_var(b);
    if (src == nullptr || dst == nullptr) return 0;
    if (!copy_checks(dst->class_def, dst->data, dst->refs, src->data, src->refs, at)) return 0;
    // The operand a is the source and b the target. Passing src makes the target's members take
    // its pointers before the refresh.
    copy_into({dst, nullptr, 0}, src->data, src, b);
    return 1;
}

int CopyClassArrayEl0(int i, prog_instruction *at) {
    const int b = static_cast<int>(at->b.i);
    class_var_t *src = class_var(at->a.i), *dst = class_var(b);
    if (src == nullptr || dst == nullptr || !element_index_ok(src, i, at)) return 0;
    class_array_el_t &el = src->elements[i];
    if (!copy_checks(dst->class_def, dst->data, dst->refs, el.data, el.refs, at)) return 0;
    // No member source is given: the target's members keep their bindings until the refresh
    // derives them from the copied data.
    copy_into({dst, nullptr, 0}, el.data, nullptr, b);
    return 1;
}

int CopyClassArrayEl1(int i, prog_instruction *at) {
    const int b = static_cast<int>(at->b.i);
    class_var_t *src = class_var(at->a.i), *dst = class_var(b);
    if (src == nullptr || dst == nullptr || !element_index_ok(dst, i, at)) return 0;
    class_array_el_t &el = dst->elements[i];
    // The checks look at the element's data and counter, not at those of the holder, which may be
    // showing a different element.
    if (!copy_checks(dst->class_def, el.data, el.refs, src->data, src->refs, at)) return 0;
    copy_into({dst, &el, i}, src->data, nullptr, b);
    return 1;
}

int CopyClassArrayEl2(int i, int j, prog_instruction *at) {
    const int b = static_cast<int>(at->b.i);
    class_var_t *src = class_var(at->a.i), *dst = class_var(b);
    // The target index is tested first, so if both are out of range the exception names j.
    if (src == nullptr || dst == nullptr || !element_index_ok(dst, j, at) ||
        !element_index_ok(src, i, at))
        return 0;
    class_array_el_t &from = src->elements[i];
    class_array_el_t &to = dst->elements[j];
    if (!copy_checks(dst->class_def, to.data, to.refs, from.data, from.refs, at)) return 0;
    copy_into({dst, &to, j}, from.data, nullptr, b);
    return 1;
}

/* ---- new instances in class arrays ---- */

void PrepareNewClassArrayEl(int v, int i, int fresh) {
    class_var_t *var = class_var(v);
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return;
    class_array_el_t &el = var->elements[i];
    el.data = var->data;
    const int n = member_count(var);
    if (n == 0) return;
    // Existing tables are reused only if no fresh ones are requested and the element is the sole
    // owner of its instance. Otherwise new_tables drops this element's share, and elements using
    // the old set are not disturbed.
    const bool reuse =
        fresh == 0 && el.refs != nullptr && *el.refs == 1 && el.value_slots != nullptr;
    if (!reuse && !new_tables(el, n)) return;
    // From here on, what is written through the holder's members goes to the storage of this
    // element.
    bind_members_to_element(var, el);
}

namespace {

int take_new_instance(prog_instruction *at, int i, void *data) {
    class_var_t *var = class_var(at->b.i);
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return 0;
    class_array_el_t &el = var->elements[i];
    // Element and holder get the same data pointer, and last_used records which element the holder
    // now shows.
    el.data = var->data = data;
    var->last_used = i;
    // The tables must exist before the binding, and the binding must come before the refresh,
    // which writes through the bound pointers.
    if (el.value_slots == nullptr) new_tables(el, member_count(var));
    bind_members_to_element(var, el);
    members_from_data(var, data, true, &el);
    // Unless a is VAR_NOT_FOUND the instance gets a new counter of 1; otherwise the element adopts
    // the counter the holder already has. Either way it is one reference, seen from both places.
    if (at->a.i != VAR_NOT_FOUND) var->refs = first_obj_ref();
    el.refs = var->refs;
    return 1;
}

} // namespace

int AssignClassArrayEl3(prog_instruction *at, int i) {
    class_var_t *var = class_var(at->b.i);
    // The instance is the one the holder already shows; any earlier instance of the element is not
    // released here.
    return var != nullptr ? take_new_instance(at, i, var->data) : 0;
}

int AssignClassArrayEl4(prog_instruction *at, int i) {
    class_var_t *var = class_var(at->b.i);
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return 0;
    class_array_el_t &el = var->elements[i];
    // Only the instance is let go. The element keeps its tables, which take_new_instance then
    // finds and uses again.
    let_go(var->class_def, el.data, el.refs);
    return take_new_instance(at, i, gpReturnedClassObj);
}

int AssignClassArrayEl5(prog_instruction *at, void *data, int *counter, int i) {
    class_var_t *var = class_var(at->b.i);
    if (var == nullptr || var->elements == nullptr || i < 0 || i >= var->dim) return 0;
    class_array_el_t &el = var->elements[i];
    el.data = var->data = data;
    // The counter comes from the caller and is raised once below, for the element; the holder
    // merely looks at it.
    el.refs = var->refs = counter;
    var->last_used = i;
    // With null data or a null counter the fields are still set, but no reference is taken and the
    // members stay as bound.
    if (data != nullptr && counter != nullptr) {
        ++*counter;
        if (el.value_slots == nullptr) new_tables(el, member_count(var));
        bind_members_to_element(var, el);
        members_from_data(var, data, true, &el);
    }
    return 1;
}

/* ---- class arrays ---- */

int ResizeObjArray(int n, int v) {
    class_var_t *var = class_var(v);
    if (var == nullptr || n < 1) return 0;
    if (n == var->dim) return 1;
    // The tail is released while its entries still exist, as realloc drops them: going from 5 to 3
    // elements releases 3 and 4.
    for (int i = n; i < var->dim; ++i) set_array_obj_null(var, i);
    auto *table = static_cast<class_array_el_t *>(
        realloc(var->elements, static_cast<size_t>(n) * sizeof(class_array_el_t)));
    // A failed realloc leaves the old table valid, so var->elements stays in use.
    if (table == nullptr) {
        RuntimeException(nullptr, "badop:pointer", kOutOfMemory, n);
        if (n < var->dim) var->dim = n; /* the released tail is gone either way */
        return 1;
    }
    if (var->elements == nullptr && var->refs != nullptr && gFirstInstances.count(var) == 0) {
        /* The holder's own instance, made for its members while the array
         * had no elements: the new elements start empty and the holder's
         * view moves on to them, so the array keeps the reference. The
         * holder still shows the data (its members point there) but holds
         * no instance. */
        gFirstInstances[var] = FirstInstance{var->data, var->refs};
        var->refs = nullptr;
    }
    // realloc does not clear added memory, and stray pointers there would be taken for counters
    // and tables. When shrinking, this loop does not run.
    for (int i = var->dim; i < n; ++i) table[i] = class_array_el_t{};
    var->elements = table;
    var->dim = n;
    // Keeps last_used within the table, as an index to an element that no longer exists would be
    // meaningless.
    if (var->last_used >= n) var->last_used = 0;
    return 1;
}

void progexec::release_first_instance(class_var_t *var) {
    auto found = gFirstInstances.find(var);
    if (found == gFirstInstances.end()) return;
    // The entry is copied and erased before the release, so let_go works on local pointers and a
    // second call for the same holder finds nothing.
    FirstInstance first = found->second;
    gFirstInstances.erase(found);
    let_go(var->class_def, first.data, first.refs);
}

// Gives -1 after an error, 0 for an empty element and 1 for one with an instance. Callers must
// test for a negative value, since -1 also counts as true.
int ObjArrayElExists(int i, prog_instruction *at) {
    class_var_t *var = class_var(at->b.i);
    if (var == nullptr) return -1;
    if (var->dim < 1 || var->elements == nullptr) {
        RuntimeException(at, "badop:index", "%s", kEmptyArray);
        return -1;
    }
    if (i < 0 || i >= var->dim) {
        RuntimeException(at, "badop:index", "index (%d) of class array not in range [0..%d]!", i,
                         var->dim - 1);
        return -1;
    }
    const int *refs = var->elements[i].refs;
    return refs != nullptr && *refs != 0 ? 1 : 0;
}

int UseObject(int i, prog_instruction *at) {
    // Used for its range check alone; an exception has then already been raised.
    if (ObjArrayElExists(i, at) < 0) return 0;
    class_var_t *var = class_var(at->b.i);
    class_array_el_t &el = var->elements[i];
    if (el.refs == nullptr || *el.refs == 0) {
        RuntimeException(at, "badop:object",
                         "illegal use of uninstantiated class array element #%d!", i);
        return 0;
    }
    // The holder becomes a view of the element: data here and the counter at the end are copied
    // without raising the count.
    var->data = el.data;
    var->last_used = i;
    const intptr_t m = at->a.i;
    const int n = member_count(var);
    // t is the distance of m from the lowest member static. With first_member -5 and 3 members the
    // lowest is -7, so m = -6 gives entry 1, as in bind_members_to_element. Only this one member
    // is bound, and an m outside the range binds none.
    const intptr_t t = m - (var->first_member - (n - 1));
    if (m < 0 && n > 0 && t >= 0 && t < n && el.value_slots != nullptr) {
        gpppfStaticVar[m] = el.value_slots[t];
        gppiStaticDim[m] = el.dim_slots[t];
    }
    var->refs = el.refs;
    return 1;
}

/* ---- member refresh ---- */

void rux_prog_update_class_variables(void) {
    auto *var = static_cast<class_var_t *>(gpCurrentClassVar);
    // Members bound by location are skipped: their pointers already lead into the object, and only
    // values handed out by plain accessors are fetched again.
    if (var != nullptr) members_from_data(var, var->data, false, nullptr);
}

void prog_update_all_class_variables(void) {
    auto *var = static_cast<class_var_t *>(gpCurrentClassVar);
    // Location-bound members are looked up again as well, which is needed when data names a
    // different instance than before.
    if (var != nullptr) members_from_data(var, var->data, true, nullptr);
}

/* ---- template parameter values ---- */

namespace {
prog_object_t *new_handle() {
    // The zeroed handle starts without data, class or counter, which the functions here treat as
    // no instance.
    return static_cast<prog_object_t *>(calloc(1, sizeof(prog_object_t)));
}
} // namespace

prog_object_t *INC_REFS_OF_T(prog_object_t *t) {
    if (t == nullptr) return nullptr;
    // The first reference creates the counter at 1; later ones raise it.
    if (t->refs == nullptr)
        t->refs = first_obj_ref();
    else
        ++*t->refs;
    return t;
}

void FREE_T(prog_object_t *t) {
    if (t == nullptr) return;
    // The instance goes only with its last reference, but the handle itself is freed every time,
    // so t must not be used afterwards.
    let_go(t->class_def, t->data, t->refs);
    free(t);
}

prog_object_t *OBJ_T(prog_object_t *t) { return t; }

void *TYPEINFO_T(void) {
    const auto *var = static_cast<const class_var_t *>(gpCurrentClassVar);
    // Depends on the class variable current at the time of the call; without one the result is
    // null.
    return var != nullptr ? var->template_info : nullptr;
}

prog_object_t *BY_REF_COPY_T(prog_object_t *dst, prog_object_t *src) {
    // dst is freed before src is read, so the two must be different handles.
    FREE_T(dst);
    if (src == nullptr) return nullptr;
    prog_object_t *copy = new_handle();
    if (copy == nullptr) return nullptr;
    // Raised before the struct is copied: if src had no counter yet, the copy would otherwise miss
    // the one created here.
    INC_REFS_OF_T(src);
    *copy = *src;
    return copy;
}

prog_object_t *COPY_T(prog_object_t *t) {
    if (t == nullptr) return nullptr;
    prog_object_t *copy = new_handle();
    if (copy == nullptr) return nullptr;
    const class_def_t *c = t->class_def;
    // An independent instance with its own counter of 1. If the class has no copy function the
    // handle is still returned, with null data.
    copy->data = c != nullptr && c->copy_fn != nullptr ? c->copy_fn(nullptr, t->data) : nullptr;
    copy->class_def = t->class_def;
    copy->refs = first_obj_ref();
    return copy;
}

int REFS_T(prog_object_t *t) { return t != nullptr && t->refs != nullptr ? *t->refs : 0; }

// The pointer is only lent: no reference is taken, so it is valid only as long as some holder
// keeps the instance.
void *ADR_OF_T(prog_object_t *t) { return t != nullptr ? t->data : nullptr; }
