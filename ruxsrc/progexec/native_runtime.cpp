/* Run-time routines that natively compiled script functions call: pointer variables made, resized and released, and the object of a class variable.
 *
 * A compiled function reaches a static pointer through the executor's
 * tables (by its negative index), so that the program sees the new block
 * and count at once; it returns the new data address, which the compiled
 * code keeps in its own copy of the pointer. A local pointer of a compiled
 * function is a C pointer with a count of its own: its blocks are zero-filled
 * C allocations that the function frees when it ends. A request that cannot
 * be served leaves the pointer as it was. */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "progexec/object_internal.h"

using namespace progexec;

namespace {

bool is_static_pointer(int v) {
    if (v >= 0 || gpStatic == nullptr || -v > gpStatic->n || gpppfStaticVar == nullptr)
        return false;
    return (*var_type_ref(v) & VAR_RESIZABLE) != 0;
}

} // namespace

extern "C" {

void *GLOBAL_NEW__fn(int v, int n) {
    if (!is_static_pointer(v)) return nullptr;
    allocate_pointer(v, n);
    return *var_slot(v);
}

void *GLOBAL_RESIZE__fn(int v, int n) {
    if (!is_static_pointer(v)) return nullptr;
    reallocate_pointer(v, n, nullptr);
    return *var_slot(v);
}

void *LOCAL_NEW__fn(void *pointer, int size, int *count, int n) {
    if (n < 1 || size < 1) {
        free(pointer);
        *count = 0;
        return nullptr;
    }
    void *block = calloc(static_cast<size_t>(n), static_cast<size_t>(size));
    if (block == nullptr) return pointer; /* kept as it was */
    free(pointer);
    *count = n;
    return block;
}

void *LOCAL_RESIZE__fn(void *pointer, int size, int *count, int n) {
    if (n < 1 || size < 1) {
        free(pointer);
        *count = 0;
        return nullptr;
    }
    const int old = pointer != nullptr && *count > 0 ? *count : 0;
    void *block = realloc(pointer, static_cast<size_t>(n) * static_cast<size_t>(size));
    if (block == nullptr) return pointer; /* kept as it was */
    if (n > old)
        memset(static_cast<char *>(block) + static_cast<size_t>(old) * static_cast<size_t>(size), 0,
               static_cast<size_t>(n - old) * static_cast<size_t>(size));
    *count = n;
    return block;
}

void *OBJ__Ptr(int v) {
    if (v < 0 ? gpStatic == nullptr || -v > gpStatic->n
              : gpCurrentFunction == nullptr || v >= gpCurrentFunction->n_vars)
        return nullptr;
    if ((*var_type_ref(v) & VK_MASK) != VK_CLASS) return nullptr;
    const class_var_t *holder = class_var(v);
    return holder != nullptr ? holder->data : nullptr;
}

void *OBJ__Bind(int v, const char *method, void **saved) {
    saved[0] = gpCurrentClassVar;
    saved[1] = reinterpret_cast<void *>(static_cast<intptr_t>(giCurrentClassIndex));
    if (v >= 0 || gpStatic == nullptr || -v > gpStatic->n ||
        (*var_type_ref(v) & VK_MASK) != VK_CLASS) {
        RuntimeException(nullptr, "badop:object", "no class variable for call of \"%s\"!",
                         method != nullptr ? method : "?");
        return nullptr;
    }
    class_var_t *holder = class_var(v);
    gpCurrentClassVar = holder;
    giCurrentClassIndex = v;
    const class_def_t *cls = holder != nullptr ? holder->class_def : nullptr;
    if (cls != nullptr && cls->resize_var != nullptr)
        *cls->resize_var = (*var_type_ref(v) & VAR_INP) != 0 ? 0 : 1;
    if (holder == nullptr || holder->refs == nullptr || *holder->refs == 0 ||
        holder->data == nullptr) {
        RuntimeException(nullptr, "badop:object",
                         "illegal operation (\"%s\") with undefined class instance!",
                         method != nullptr ? method : "?");
        return nullptr;
    }
    return holder->data;
}

void *OBJ__BindEl(int v, int i, const char *method, void **saved) {
    class_var_t *holder = nullptr;
    if (v < 0 && gpStatic != nullptr && -v <= gpStatic->n &&
        (*var_type_ref(v) & VK_MASK) == VK_CLASS)
        holder = class_var(v);
    if (holder != nullptr && holder->elements != nullptr && i >= 0 && i < holder->dim) {
        const class_array_el_t &el = holder->elements[i];
        if (el.refs != nullptr && *el.refs != 0) {
            holder->data = el.data;
            holder->refs = el.refs;
            holder->last_used = i;
            return OBJ__Bind(v, method, saved);
        }
    }
    saved[0] = gpCurrentClassVar;
    saved[1] = reinterpret_cast<void *>(static_cast<intptr_t>(giCurrentClassIndex));
    if (holder == nullptr || holder->elements == nullptr || holder->dim < 1)
        RuntimeException(nullptr, "badop:index",
                         "cannot access any element: array dimension still 0!");
    else if (i < 0 || i >= holder->dim)
        RuntimeException(nullptr, "badop:index", "index (value=%d) out of range [0..%d[!\n", i,
                         holder->dim);
    else
        RuntimeException(nullptr, "badop:object",
                         "illegal use of uninstantiated class array element #%d!", i);
    return nullptr;
}

void *OBJ__Arg(int v, int number) {
    const class_var_t *holder = nullptr;
    if (v < 0 && gpStatic != nullptr && -v <= gpStatic->n &&
        (*var_type_ref(v) & VK_MASK) == VK_CLASS)
        holder = class_var(v);
    if (holder == nullptr || holder->refs == nullptr || *holder->refs == 0 ||
        holder->data == nullptr) {
        RuntimeException(nullptr, "badarg:object", "arg #%d: class element is uninstantiated!\n",
                         number);
        return nullptr;
    }
    return holder->data;
}

void OBJ__Unbind(void **saved) {
    gpCurrentClassVar = saved[0];
    giCurrentClassIndex = static_cast<int>(reinterpret_cast<intptr_t>(saved[1]));
}

} // extern "C"
