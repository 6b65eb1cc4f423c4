/* Symbol tables of a program: sorted name tables, static and automatic variables, lookups in scope order.
 *
 * Statics are addressed by negative indices: each per-variable array pointer
 * points one past its last slot, so growing the arrays moves the old entries
 * to the upper half of the new ones and every index keeps its meaning. Code
 * that must see later moves of a static's data holds its address location. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "progcomp/comp_internal.h"

// Maps names to integer indices and keeps the data, dimension and type behind each index. Sorted
// symbol_t tables hold the names; a negative index leads into gpStatic, one from 0 up into the
// variables of a function. A define checks its scope for the name, notes the next index, appends
// storage and then enters the name, and this order matters because appending advances the
// counters. Lookups try a function's statics, then its autos, then the top level, and the last
// result is remembered until a table changes. Storage and index arrays can move with each added
// variable, so raw addresses are short-lived.
char *gpcImplicit = nullptr;

namespace {

// Index of the latest static that explicit_static_define completed; a refused define leaves it as
// it was.
int giPreviousStaticDefine = VAR_NOT_FOUND;
// Points into the adr array. That array moves only inside add_static_symbol_storage, which sets
// this pointer again right afterwards.
float **gppfPreviousStaticAdrLoc = nullptr;
int giConstStrCounter = 0; /* names "$1", "$2", ... of string constants */

// The caller frees the copy; null means that memory ran out.
char *copy_text(const char *text) {
    const size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(n));
    if (copy != nullptr) memcpy(copy, text, n);
    return copy;
}

// Slots past old_count come back as zero. The old block is released in every case, so the caller
// must replace its pointer with the result.
template <class T>
T *grow_array(T *old, int old_count, int new_count) {
    T *block = static_cast<T *>(calloc(static_cast<size_t>(new_count), sizeof(T)));
    if (block != nullptr && old != nullptr)
        memcpy(block, old, static_cast<size_t>(std::min(old_count, new_count)) * sizeof(T));
    free(old);
    return block;
}

// Byte data are packed four to a float word and rounded up: 5 bytes take (5 + 3) / 4 = 2 words, 5
// floats take 5. Sizes below 1 take no storage.
int words_for(int size, int type) {
    if (size < 1) return 0;
    return (type & VAR_BYTES) != 0 ? (size + 3) / 4 : size;
}

/* Position of the first name not below name (binary search). */
int lower_bound(const char *name, const symbol_t *table) {
    // Names before lo are below the searched one, names from hi on are not. With a, c, e and the
    // name d: mid 1 moves lo to 2, mid 2 moves hi to 2, and 2 is the place to insert. The result
    // is n if all names are below.
    int lo = 0, hi = table->n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compare_names(table->names[mid], name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// These globals are plain copies of the table's pointers, so they dangle unless this runs after
// each replacement of the arrays. gpStatic must be set.
void refresh_static_pointers() {
    static_var_t *s = gpStatic;
    gppfStaticVar = s->adr;
    gpppfStaticVar = s->adr_loc;
    gpiStaticDim = s->dim;
    gppiStaticDim = s->dim_loc;
    gpiStaticType = s->type;
    gpGlobal = s->names;
}

// Only entries with a negative index are statics and depend on the moved arrays; the data of other
// pins are left untouched.
void rebind_method(prog_method_t *m) {
    if (m == nullptr) return;
    for (int k = 0; k < m->n_inputs; ++k)
        if (m->input_var != nullptr && m->input_data != nullptr && m->input_var[k] < 0)
            m->input_data[k] = gpStatic->adr_loc[m->input_var[k]];
    for (int k = 0; k < m->n_outputs; ++k)
        if (m->output_var != nullptr && m->output_data != nullptr && m->output_var[k] < 0)
            m->output_data[k] = gpStatic->adr_loc[m->output_var[k]];
}

/* Bound pins hold the address locations of their statics: after the
 * per-variable arrays moved, they are derived again. */
void update_methods_after_realloc() {
    // Methods are reached both through the program's own list and through the functions; one found
    // in both is simply bound twice with the same result.
    if (gpProgData != nullptr && gpProgData->methods != nullptr)
        for (int i = 0; i < gpProgData->n_methods; ++i) rebind_method(gpProgData->methods[i]);
    for (int i = 0; i < giNumFunctions; ++i)
        if (gapFunction[i] != nullptr) rebind_method(gapFunction[i]->method);
}

/* Doubles the per-variable arrays; old entries keep their negative indices. */
/* The index arrays of the statics are held by a pointer to their end, as
 * indices count down from -1; one slot more, never used, keeps that
 * pointer inside its block, so the block is seen as held, not lost. */
constexpr size_t kIndexEnd = 1;

// Old entries move to the upper half. Growing from 4 to 8, index -1 was slot 3 of its block, is
// copied to slot 3 + 4 = 7, and the new end pointer block + 8 finds it at -1 again. On false the
// table is unchanged.
bool grow_static_index(static_var_t *s) {
    const int old_cap = s->capacity, new_cap = 2 * old_cap;
    const int shift = new_cap - old_cap;
    auto move = [&](auto *end, auto *&fresh) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(fresh)>>;
        T *block = static_cast<T *>(calloc(static_cast<size_t>(new_cap) + kIndexEnd, sizeof(T)));
        if (block == nullptr) return false;
        memcpy(block + shift, end - old_cap, static_cast<size_t>(old_cap) * sizeof(T));
        fresh = block + new_cap;
        return true;
    };
    float **adr = nullptr;
    float ***adr_loc = nullptr;
    int *dim = nullptr;
    int **dim_loc = nullptr;
    int *type = nullptr;
    // All five new blocks must exist before anything old is touched, so a failure can be undone by
    // releasing just the new ones.
    if (!move(s->adr, adr) || !move(s->adr_loc, adr_loc) || !move(s->dim, dim) ||
        !move(s->dim_loc, dim_loc) || !move(s->type, type)) {
        // The pointers refer to the end of their blocks; stepping back by the capacity gives the
        // address that calloc returned.
        if (adr != nullptr) free(adr - new_cap);
        if (adr_loc != nullptr) free(adr_loc - new_cap);
        if (dim != nullptr) free(dim - new_cap);
        if (dim_loc != nullptr) free(dim_loc - new_cap);
        if (type != nullptr) free(type - new_cap);
        return false;
    }
    for (int v = -1; v >= -new_cap; --v) {
        const bool old = v >= -old_cap;
        // An entry that pointed at its own slot in the old array is led to the same slot in the
        // new one, and fresh slots start that way. An entry that refers to a place elsewhere keeps
        // it.
        if (!old || adr_loc[v] == &s->adr[v]) adr_loc[v] = &adr[v];
        if (!old || dim_loc[v] == &s->dim[v]) dim_loc[v] = &dim[v];
    }
    // Released only now, because the loop above still compares against addresses inside the old
    // arrays.
    free(s->adr - old_cap);
    free(s->adr_loc - old_cap);
    free(s->dim - old_cap);
    free(s->dim_loc - old_cap);
    free(s->type - old_cap);
    s->adr = adr;
    s->adr_loc = adr_loc;
    s->dim = dim;
    s->dim_loc = dim_loc;
    s->type = type;
    s->capacity = new_cap;
    // Both calls read the arrays through gpStatic, so the new pointers have to be stored in the
    // table first.
    refresh_static_pointers();
    update_methods_after_realloc();
    return true;
}

// May be null for a function that has no statics yet; find_symbol treats that as an empty table.
symbol_t *scope_statics(function_t *function) {
    if (function != nullptr) return function->statics;
    return gpStatic != nullptr ? gpStatic->names : nullptr;
}

} // namespace

/* ---- sorted name tables ---- */

namespace {

/* Every change of any name table counts here, so that a remembered lookup
 * is only reused while no table could have changed. */
unsigned long gulTableChanges = 0;

/* The last index_of_symbol: the grammar's rules try one name after another
 * and most of them look the same name up again. */
struct SymbolMemo {
    // Differs from the counter's starting value, so the untouched memo does not match the first
    // lookup.
    unsigned long changes = ~0ul;
    const function_t *function = nullptr;
    // Statics and autos of the function and the top-level names, in search order. They belong to
    // the key because gpStatic or a function's tables can be exchanged without any table being
    // edited.
    const symbol_t *tables[3] = {};
    // May be VAR_NOT_FOUND: failed lookups are remembered as well.
    int value = VAR_NOT_FOUND;
    // Holds names of up to 47 characters; longer ones are looked up afresh each time.
    char name[48] = "";
};
SymbolMemo gLastLookup;

} // namespace

// A capacity of 0 or less gives no table, since doubling in add_symbol_name could not make it
// grow.
symbol_t *new_symbol_t(int capacity) {
    ++gulTableChanges;
    if (capacity <= 0) return nullptr;
    auto *table = static_cast<symbol_t *>(calloc(1, sizeof(symbol_t)));
    if (table == nullptr) return nullptr;
    table->capacity = capacity;
    table->values = static_cast<int *>(calloc(static_cast<size_t>(capacity), sizeof(int)));
    table->names = static_cast<char **>(calloc(static_cast<size_t>(capacity), sizeof(char *)));
    return table;
}

void free_symbol_t(symbol_t *table) {
    // Needed for the memo: a later table may get the same address, and comparing pointers would
    // not reveal the change.
    ++gulTableChanges;
    if (table == nullptr) return;
    for (int i = 0; i < table->n; ++i) free(table->names[i]);
    free(table->names);
    free(table->values);
    free(table);
}

// Returns the position of the new entry, good until the next insertion shifts it, or -1 if nothing
// was added. When duplicates are allowed, the new entry lands before its equals, so find_symbol
// finds the latest one.
int add_symbol_name(const char *name, int value, int refuse_duplicate, symbol_t *table) {
    ++gulTableChanges;
    if (table == nullptr || name == nullptr) return -1;
    const int at = lower_bound(name, table);
    if (refuse_duplicate != 0 && at < table->n && strcmp(table->names[at], name) == 0) return -1;
    if (table->n == table->capacity) {
        const int grown = 2 * table->capacity;
        table->values = grow_array(table->values, table->capacity, grown);
        table->names = grow_array(table->names, table->capacity, grown);
        table->capacity = grown;
    }
    // Opens a gap at the insertion point; with 3 entries and at = 1, entries 1 and 2 move to 2 and
    // 3. The ranges overlap, hence memmove, and both arrays must shift alike to keep names and
    // values paired.
    memmove(table->values + at + 1, table->values + at,
            static_cast<size_t>(table->n - at) * sizeof(int));
    memmove(table->names + at + 1, table->names + at,
            static_cast<size_t>(table->n - at) * sizeof(char *));
    table->values[at] = value;
    // The table owns this copy and free_symbol_t releases it, so the caller's text may vanish.
    table->names[at] = copy_text(name);
    ++table->n;
    return at;
}

// Gives the stored value, not the position in the table.
int find_symbol(const char *name, const symbol_t *table) {
    if (table == nullptr || name == nullptr) return VAR_NOT_FOUND;
    const int at = lower_bound(name, table);
    return at < table->n && compare_names(table->names[at], name) == 0 ? table->values[at]
                                                                       : VAR_NOT_FOUND;
}

/* ---- the static table ---- */

static_var_t *init_static_var(int index_capacity, int storage_words) {
    // The new table is not made current here; gpStatic and its mirrored globals are left to the
    // caller.
    auto *s = static_cast<static_var_t *>(calloc(1, sizeof(static_var_t)));
    const size_t cap = static_cast<size_t>(index_capacity);
    s->capacity = index_capacity;
    s->words_capacity = storage_words;
    // Adding cap makes each pointer refer to the end of its usable slots, so -1 is the last of
    // them and -cap the first.
    s->adr = static_cast<float **>(calloc(cap + kIndexEnd, sizeof(float *))) + cap;
    s->adr_loc = static_cast<float ***>(calloc(cap + kIndexEnd, sizeof(float **))) + cap;
    s->dim = static_cast<int *>(calloc(cap + kIndexEnd, sizeof(int))) + cap;
    s->dim_loc = static_cast<int **>(calloc(cap + kIndexEnd, sizeof(int *))) + cap;
    s->type = static_cast<int *>(calloc(cap + kIndexEnd, sizeof(int))) + cap;
    s->storage = static_cast<float *>(
        calloc(static_cast<size_t>(storage_words > 0 ? storage_words : 1), sizeof(float)));
    s->names = new_symbol_t(index_capacity);
    // Each variable starts with its own slots as address and dimension locations; only a later
    // rebinding makes them differ.
    for (int v = -1; v >= -index_capacity; --v) {
        s->adr_loc[v] = &s->adr[v];
        s->dim_loc[v] = &s->dim[v];
    }
    return s;
}

void free_static_var_t(static_var_t *s) {
    if (s == nullptr) return;
    // Only the n defined statics are visited, as slots below -n hold no data.
    for (int v = -1; v >= -s->n; --v) {
        /* a block handed to a pin is the pin's (the flag went with it); a
         * pin variable's block that no pin took, as after a compilation
         * without a unit, is still the program's */
        const int type = s->type[v];
        if ((type & VK_MASK) != VK_CLASS && (type & VAR_OWNS_DATA) != 0) free(*s->adr_loc[v]);
    }
    // Statics without VAR_OWNS_DATA normally live inside this one block and go with it.
    free(s->storage);
    // The block begins capacity slots before the stored pointer, and free needs that beginning.
    free(s->adr - s->capacity);
    free(s->adr_loc - s->capacity);
    free(s->dim - s->capacity);
    free(s->dim_loc - s->capacity);
    free(s->type - s->capacity);
    free_symbol_t(s->names);
    free(s);
}

// With 3 statics defined the next one is -4. The answer holds until a static is added, so it must
// be fetched before the storage is requested.
int index_for_new_static_var() { return gpStatic != nullptr ? -(gpStatic->n + 1) : -1; }

// Indices of autos count up from 0, parameters first.
int index_for_new_auto_var(function_t *function) {
    return function != nullptr ? function->n_vars : 0;
}

// Appends an unnamed static and returns its zeroed data. Null does not always mean failure, as a
// size of 0 has no data either; whether n advanced tells the two apart. The returned address is
// good until the storage grows again.
float *add_static_symbol_storage(int size, int type) {
    static_var_t *s = gpStatic;
    if (s == nullptr) return nullptr;
    const int words = words_for(size, type);
    if (s->words_used + words > s->words_capacity) {
        // Doubles, or takes the exact need if that is more: capacity 100 with 90 used and 300
        // wanted gives max(200, 390) = 390.
        const int capacity = std::max(2 * s->words_capacity, s->words_used + words);
        float *old = s->storage;
        auto *storage = static_cast<float *>(calloc(static_cast<size_t>(capacity), sizeof(float)));
        if (storage == nullptr) return nullptr;
        memcpy(storage, old, static_cast<size_t>(s->words_used) * sizeof(float));
        /* statics whose data live in the storage move with it */
        for (int v = -1; v >= -s->n; --v) {
            float *adr = s->adr[v];
            // Tested against the old block, which therefore has to stay allocated until the loop
            // is done. Data outside it belong to somebody else and keep their address.
            const bool inside = adr != nullptr && adr >= old && adr < old + s->words_capacity;
            if (inside && (s->type[v] & VK_MASK) != VK_CLASS && (s->type[v] & VAR_OWNS_DATA) == 0)
                s->adr[v] = storage + (adr - old);
        }
        free(old);
        s->storage = storage;
        s->words_capacity = capacity;
    }
    if (s->n + 1 > s->capacity && !grow_static_index(s)) return nullptr;
    // n is raised first, so the first static gets -1.
    const int v = -(++s->n);
    float *data = words > 0 ? s->storage + s->words_used : nullptr;
    s->adr[v] = data;
    s->adr_loc[v] = &s->adr[v];
    s->dim[v] = size;
    s->dim_loc[v] = &s->dim[v];
    s->type[v] = type;
    gppfPreviousStaticAdrLoc = &s->adr[v];
    // Cleared explicitly, so the new variable starts at zero whatever the block held before.
    if (data != nullptr) memset(data, 0, static_cast<size_t>(words) * sizeof(float));
    s->words_used += words;
    return data;
}

// The counterpart for a function's variables, with indices from 0 up. storage_used counts bytes
// while capacity and offsets count words of 4 bytes, hence the division here and the factor 4 at
// the end.
float *add_auto_symbol_storage(int size, int type, function_t *f) {
    if (f == nullptr) return nullptr;
    const int words = words_for(size, type);
    const int used = f->storage_used / 4;
    if (used + words > f->storage_capacity) {
        // Grows fourfold or to the need: capacity 8 with 6 used and 4 wanted gives max(32, 10) =
        // 32.
        const int capacity = std::max(4 * f->storage_capacity, used + words);
        f->storage = grow_array(f->storage, f->storage_capacity, capacity);
        f->storage_capacity = capacity;
    }
    const int v = f->n_vars++;
    // Grows as soon as the count reaches the capacity, so one slot beyond the newest variable
    // stays free. A capacity of 0 becomes 2.
    if (f->n_vars >= f->var_capacity) {
        const int grown = 2 * std::max(f->var_capacity, 1);
        f->offsets = grow_array(f->offsets, f->var_capacity, grown);
        f->dims = grow_array(f->dims, f->var_capacity, grown);
        f->types = grow_array(f->types, f->var_capacity, grown);
        f->var_capacity = grown;
    }
    // The first n_auto_params variables have no offset entry, so the table is shifted by that
    // number: with 2 of them, variable 3 uses offsets[1].
    if (v >= f->n_auto_params) f->offsets[v - f->n_auto_params] = used;
    f->dims[v] = size;
    f->types[v] = type;
    float *data = words > 0 ? f->storage + used : nullptr;
    if (data != nullptr) memset(data, 0, static_cast<size_t>(words) * sizeof(float));
    f->storage_used += 4 * words;
    if (gpCurrentFunction == f) set_current_function(f); /* the tables may have moved */
    return data;
}

float *explicit_static_define(const char *name, int size, int type, int *error_out,
                              function_t *function) {
    // A negative size or a missing static table fails without setting error_out; just a name
    // already taken reports a code.
    if (size < 0 || gpStatic == nullptr) return nullptr;
    if (function != nullptr && function->statics == nullptr) function->statics = new_symbol_t(10);
    symbol_t *scope = scope_statics(function);
    // Only the scope itself is searched, so a function's static may carry the name of a top-level
    // one.
    if (find_symbol(name, scope) != VAR_NOT_FOUND) {
        if (error_out != nullptr) *error_out = VAR_ALREADY_DEFINED;
        return nullptr;
    }
    const int v = index_for_new_static_var();
    float *data = add_static_symbol_storage(size, type);
    // The count tells success, since data is null for a size of 0 too. The name is entered only
    // after this test, so a failed define leaves none behind.
    if (gpStatic->n != -v) return nullptr; /* could not grow */
    add_symbol_name(name, v, 1, scope_statics(function));
    // Saved statics are counted for their scope and once more in the total.
    if ((type & VAR_NOSAVE) == 0) {
        if (function != nullptr)
            ++function->n_saved_statics;
        else
            ++gpStatic->n_saved_top;
        ++gpStatic->n_saved_all;
    }
    giPreviousStaticDefine = v;
    return data;
}

float *explicit_auto_define(const char *name, int size, int type, int *error_out,
                            function_t *function) {
    // An auto cannot exist outside a function, and error_out tells this case from a duplicate
    // name.
    if (function == nullptr) {
        if (error_out != nullptr) *error_out = VAR_NO_FUNCTION;
        return nullptr;
    }
    if (function->autos == nullptr)
        function->autos = new_symbol_t(function->n_params > 0 ? function->n_params : 10);
    if (find_symbol(name, function->autos) != VAR_NOT_FOUND) {
        if (error_out != nullptr) *error_out = VAR_ALREADY_DEFINED;
        return nullptr;
    }
    // Must be read before the storage is added, which raises n_vars.
    const int v = function->n_vars;
    float *data = add_auto_symbol_storage(size, type, function);
    add_symbol_name(name, v, 1, function->autos);
    return data;
}

int index_of_previous_static_define() { return giPreviousStaticDefine; }

float **adr_loc_of_previous_static_define() { return gppfPreviousStaticAdrLoc; }

// Returns 1 if name can serve as a scalar. kind_out is 0 for a variable that may be assigned and
// holds the constant bits for a constant. An array or another kind gives 0, and an unknown name
// may be defined on the spot.
int definition_of_scalar_variable(const char *name, int *kind_out, function_t *function) {
    const int v = index_of_symbol(name, function);
    if (v != VAR_NOT_FOUND) {
        const int type = var_type_of(v);
        const int kind = type & VK_MASK;
        if ((type & (VAR_ARRAY | VAR_RESIZABLE)) == 0 &&
            (kind == VK_FLOAT || kind == VK_SCALAR || kind == VK_INT)) {
            if (kind_out != nullptr) *kind_out = 0;
            return 1;
        }
        if ((kind & (VK_CONST_FLOAT | VK_CONST_INT)) != 0) {
            if (kind_out != nullptr) *kind_out = kind & (VK_CONST_FLOAT | VK_CONST_INT);
            return 1;
        }
        return 0;
    }
    // Null lets any unknown name become a variable, an empty text none. Otherwise just the listed
    // letters qualify: with "xy" the name x is created, while z and xx are errors.
    if (gpcImplicit != nullptr) {
        if (*gpcImplicit == '\0')
            return CompError(
                " undefined symbol: inside compiled function no implicit variables permitted! \n");
        if (strlen(name) != 1 || strchr(gpcImplicit, name[0]) == nullptr)
            return CompError(" not an implicit single-letter variable name! \n");
    }
    // The new variable becomes an auto inside a function and a top-level static outside.
    int error = 0;
    float *data = function != nullptr ? explicit_auto_define(name, 1, VK_SCALAR, &error, function)
                                      : explicit_static_define(name, 1, VK_SCALAR, &error, nullptr);
    if (data == nullptr) return 0;
    if (kind_out != nullptr) *kind_out = 0;
    return 1;
}

// Each call makes a new top-level static under the next "$" name, even for a text seen before. The
// length includes the terminator, so "abc" reports 4.
int definition_of_const_str(const char *text, int *index_out, int *length_out) {
    char name[24];
    snprintf(name, sizeof name, "$%d", ++giConstStrCounter);
    const int n = static_cast<int>(strlen(text)) + 1;
    int error = 0;
    float *data = explicit_static_define(name, n, 0x2108028, &error, nullptr);
    if (data == nullptr) return 0;
    memcpy(data, text, static_cast<size_t>(n));
    if (index_out != nullptr) *index_out = index_of_previous_static_define();
    if (length_out != nullptr) *length_out = n;
    return 1;
}

/* ---- lookups ---- */

int var_type_of(int v) { return v < 0 ? gpiStaticType[v] : gpiAutoType[v]; }

// Statics are read through their dimension location, so one redirected elsewhere shows its current
// size. The index must be a real one; callers rule out VAR_NOT_FOUND first.
int var_dim_of(int v) { return v < 0 ? *gppiStaticDim[v] : gpiAutoDim[v]; }

// With a function the search ends at its own two tables; the top level is consulted only when
// there is none.
int index_of_local_symbol(const char *name, function_t *function) {
    if (function != nullptr) {
        const int v = find_symbol(name, function->statics);
        return v != VAR_NOT_FOUND ? v : find_symbol(name, function->autos);
    }
    return find_symbol(name, gpStatic != nullptr ? gpStatic->names : nullptr);
}

int index_of_global_symbol(const char *name) {
    const symbol_t *top = gpStatic != nullptr ? gpStatic->names : nullptr;
    const int v = find_symbol(name, top);
    if (v != VAR_NOT_FOUND) return v;
    // A qualified name is tried whole first, then without the part up to its first dot: "u.a"
    // falls back to "a", "u.a.b" to "a.b".
    const char *dot = name != nullptr ? strchr(name, '.') : nullptr;
    return dot != nullptr ? find_symbol(dot + 1, top) : VAR_NOT_FOUND;
}

int index_of_symbol(const char *name, function_t *function) {
    SymbolMemo &memo = gLastLookup;
    const symbol_t *const tables[3] = {function != nullptr ? function->statics : nullptr,
                                       function != nullptr ? function->autos : nullptr,
                                       gpStatic != nullptr ? gpStatic->names : nullptr};
    // A hit needs the same function, the same three tables and no table change since the lookup
    // was stored.
    const bool same_scope = memo.changes == gulTableChanges && memo.function == function &&
                            std::equal(tables, tables + 3, memo.tables);
    if (same_scope && name != nullptr && compare_names(memo.name, name) == 0) return memo.value;
    int v = index_of_local_symbol(name, function);
    // Without a function the local lookup has already searched the top level.
    if (v == VAR_NOT_FOUND && function != nullptr) v = index_of_global_symbol(name);
    // A null name counts as too long and is not remembered. strnlen also stops at the buffer size,
    // so long names are not scanned to their end.
    const size_t length = name != nullptr ? strnlen(name, sizeof memo.name) : sizeof memo.name;
    if (length < sizeof memo.name) {
        memo.changes = gulTableChanges;
        memo.function = function;
        std::copy(tables, tables + 3, memo.tables);
        memo.value = v;
        memcpy(memo.name, name, length + 1);
    }
    return v;
}

// Among entries of the same name the lowest index wins, which is the static defined last: of -3
// and -7 it returns -7. VAR_NOT_FOUND is tested separately because it must not be compared as if
// it were an index.
int index_of_local_static_symbol(const char *name, function_t *function) {
    const symbol_t *table = scope_statics(function);
    int found = VAR_NOT_FOUND;
    for (int i = 0; table != nullptr && i < table->n; ++i)
        if (strcmp(table->names[i], name) == 0 &&
            (found == VAR_NOT_FOUND || table->values[i] < found))
            found = table->values[i];
    return found;
}

namespace {
char acNameBuffer[64];
// Rewrites the shared buffer on every call, so a name function can return readable text even for
// an unknown variable.
const char *unknown_name() {
    strcpy(acNameBuffer, "??");
    return acNameBuffer;
}
// The table is sorted by name, so a value can be found only by going through it. A name that is
// found still belongs to the table and lasts as long as its entry.
const char *name_with_value(const symbol_t *table, int value) {
    for (int i = 0; table != nullptr && i < table->n; ++i)
        if (table->values[i] == value) return table->names[i];
    return unknown_name();
}
} // namespace

// Looks at the top-level names alone, because explicit_static_define enters a function's statics
// in the function's own table.
const char *name_of_var(int index, prog_data *prog) {
    return name_with_value(
        prog != nullptr && prog->statics != nullptr ? prog->statics->names : nullptr, index);
}

const char *name_of_auto_var(int index, function_t *function) {
    return name_with_value(function != nullptr ? function->autos : nullptr, index);
}

const char *name_of_var2(const float *address, prog_data *prog) {
    const static_var_t *s = prog != nullptr ? prog->statics : nullptr;
    const symbol_t *names = s != nullptr ? s->names : nullptr;
    // Compares with where each static's data are at present, so an address noted before the
    // storage moved no longer matches.
    for (int i = 0; names != nullptr && i < names->n; ++i)
        if (*s->adr_loc[names->values[i]] == address) return names->names[i];
    return unknown_name();
}

// Inside a function the top level is not consulted, which lets a local variable hide a top-level
// one.
int is_variable(const char *name) {
    return index_of_local_symbol(name, gpCurrentFunction) != VAR_NOT_FOUND;
}

// Here 0 means success and -1 means unknown or not constant, unlike the yes/no functions around
// it.
int adr_of_const_variable(const char *name, int *index_out) {
    const int v = index_of_symbol(name, gpCurrentFunction);
    if (v == VAR_NOT_FOUND || (var_type_of(v) & (VK_CONST_FLOAT | VK_CONST_INT)) == 0) return -1;
    if (index_out != nullptr) *index_out = v;
    return 0;
}

// -1 marks an unknown name, as 0 is a valid dimension.
int dim_of_variable(const char *name) {
    const int v = index_of_symbol(name, gpCurrentFunction);
    return v == VAR_NOT_FOUND ? -1 : var_dim_of(v);
}

int is_array_variable(const char *name, int *is_array_parameter_out) {
    const int v = index_of_symbol(name, gpCurrentFunction);
    if (v == VAR_NOT_FOUND || (var_type_of(v) & VAR_ARRAY) == 0) return 0;
    // Parameters hold the lowest auto indices, so any index from 0 to n_params - 1 is one. The
    // output is written only if the variable is an array.
    if (is_array_parameter_out != nullptr)
        *is_array_parameter_out =
            v >= 0 && gpCurrentFunction != nullptr && v < gpCurrentFunction->n_params;
    return 1;
}

int is_array_and_not_pointer(const char *name) {
    const int v = index_of_symbol(name, gpCurrentFunction);
    // Both bits are masked but only VAR_ARRAY may remain, which excludes pointers because they
    // carry VAR_RESIZABLE too.
    return v != VAR_NOT_FOUND && (var_type_of(v) & (VAR_ARRAY | VAR_RESIZABLE)) == VAR_ARRAY;
}

int is_pointer_variable(const char *name) {
    const int v = index_of_symbol(name, gpCurrentFunction);
    return v != VAR_NOT_FOUND && (var_type_of(v) & VAR_RESIZABLE) != 0;
}

int is_resizeable_variable(const char *name) { return is_pointer_variable(name); }

// Constants share the letter of the matching variable kind, and kinds not listed give 'x'.
char typechar_of(int type) {
    switch (type & VK_MASK) {
        case 0:
        case VK_CONST_FLOAT:
            return 'f';
        case VK_SCALAR:
            return 's';
        case VK_INT:
        case VK_CONST_INT:
            return 'i';
        case VK_CHAR:
        case VK_CONST_TEXT:
            return 't';
        case VK_BYTE:
            return 'c';
        case VK_CLASS:
            return 'C';
        default:
            return 'x';
    }
}

// Without an element type in a, the two bits tested first decide, then equal kinds. Otherwise the
// element types must agree, and byte data must also agree on char or byte. The order of arguments
// matters, as a alone selects the branch.
int CompatibleType(int a, int b) {
    const int element_types = VAR_FLOAT | VAR_INT | VAR_BYTES;
    if ((a & element_types) == 0) {
        if ((a & 4) != 0) return (b & 4) != 0;
        if ((a & 0x400) != 0) return (b & 0x400) != 0;
        return (a & VK_MASK) == (b & VK_MASK);
    }
    if ((a & element_types) != (b & element_types)) return 0;
    if ((a & VAR_BYTES) != 0) return (a & (VK_CHAR | VK_BYTE)) == (b & (VK_CHAR | VK_BYTE));
    return 1;
}

// The same test by which definition_of_scalar_variable accepts a variable: neither array nor
// pointer, and a numeric kind.
int isModifyableScalarType(int type) {
    const int kind = type & VK_MASK;
    return (type & (VAR_ARRAY | VAR_RESIZABLE)) == 0 &&
           (kind == VK_FLOAT || kind == VK_SCALAR || kind == VK_INT);
}

/* ---- reserved words ---- */

namespace {
// The order has no meaning because the words are hashed, but each added or removed word must be
// matched in the static_assert at the end.
const char *apcReservedWords[] = {"for",
                                  "while",
                                  "do",
                                  "if",
                                  "else",
                                  "PI",
                                  "M_PI",
                                  "NaN",
                                  "__LINE__",
                                  "__NAME__",
                                  "case",
                                  "break",
                                  "switch",
                                  "default",
                                  "continue",
                                  "return",
                                  "cos",
                                  "sin",
                                  "acos",
                                  "asin",
                                  "cosh",
                                  "sinh",
                                  "acosh",
                                  "asinh",
                                  "tan",
                                  "tanh",
                                  "atan",
                                  "atanh",
                                  "exp",
                                  "log",
                                  "erf",
                                  "erfc",
                                  "abs",
                                  "noneg",
                                  "rint",
                                  "floor",
                                  "isnan",
                                  "fermi",
                                  "ceil",
                                  "log10",
                                  "rnd",
                                  "sqrt",
                                  "srand",
                                  "grnd",
                                  "step",
                                  "sgn",
                                  "NX",
                                  "NY",
                                  "NZ",
                                  "NT",
                                  "exec_opnds",
                                  "exec_container_opnds",
                                  "adapt_opnds",
                                  "adapt_container_opnds",
                                  "strlen",
                                  "system",
                                  "strdup",
                                  "printf",
                                  "sprintf",
                                  "bgnof",
                                  "endof",
                                  "dimof",
                                  "dim_from_mask",
                                  "NULL",
                                  "new",
                                  "resize",
                                  "INP",
                                  "OUT",
                                  "public",
                                  "char",
                                  "byte",
                                  "int",
                                  "static",
                                  "float",
                                  "class",
                                  "struct",
                                  "SHARED",
                                  "scalar",
                                  "exec_opnd",
                                  "adapt_opnd",
                                  "reset_opnd",
                                  "init_opnd",
                                  "exec_unit",
                                  "adapt_unit",
                                  "reset_unit",
                                  "init_unit",
                                  "ctrl_unit",
                                  "ctrl_opnd",
                                  "main",
                                  "sync_ports"};
constexpr size_t kReservedWords = sizeof apcReservedWords / sizeof apcReservedWords[0];

/* The reserved words in an open-addressed hash table: the compiler asks for
 * nearly every name it reads, so one hash and mostly one comparison. */
class ReservedWordTable {
public:
    ReservedWordTable() {
        // A word whose slot is taken goes to the next free one, wrapping from 255 to 0. With 90
        // words in 256 slots a free one is found in every case.
        for (const char *word : apcReservedWords) {
            size_t at = hash(word) & kMask;
            while (slots_[at] != nullptr) at = (at + 1) & kMask;
            slots_[at] = word;
        }
    }
    bool contains(const char *name) const {
        // The first empty slot proves the name absent: words are never removed, so no gap can open
        // between a word and its hashed place. The same empty slots guarantee that the loop ends.
        for (size_t at = hash(name) & kMask; slots_[at] != nullptr; at = (at + 1) & kMask)
            if (compare_names(slots_[at], name) == 0) return true;
        return false;
    }

private:
    static constexpr size_t kMask = 255; /* room for the 90 words, mostly one probe */
    static size_t hash(const char *text) {
        // This is the 32-bit FNV-1a scheme, xor first and then multiply. The cast keeps bytes
        // above 127 from being sign-extended.
        uint32_t h = 2166136261u;
        for (; *text != '\0'; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 16777619u;
        // Folds higher bits into the low eight, the only ones the mask keeps.
        return h ^ (h >> 15);
    }
    const char *slots_[kMask + 1] = {};
};
} // namespace

int is_reserved_word(const char *name) {
    if (name == nullptr) return 0;
    // Built on the first call and then shared; the language makes this initialization run once
    // even with several threads.
    static const ReservedWordTable table;
    return table.contains(name) ? 1 : 0;
}

// The reserved words come first, so for them neither function lookup is made.
int is_reserved_word_or_function(const char *name) {
    return is_reserved_word(name) || isDeclaredFunction(name) ||
           FindLoadedFunctionDef(name) != nullptr;
}

// Returns 1 if name may be declared in the current scope, else the result of CompError for the
// first rule broken. Since is_variable is local, hiding a top-level variable is allowed inside a
// function.
int CompNewVariableName(const char *name) {
    if (!isVarIdent(name) || *name == '\0') return CompError(" variable identifier expected!");
    if (is_reserved_word_or_function(name)) return CompError(" this name is already in use!");
    if (is_variable(name)) return CompError(" illegal redefinition of variable!");
    return 1;
}

void print_symbols() {
    const symbol_t *names = gpStatic != nullptr ? gpStatic->names : nullptr;
    // Prints in alphabetical order, not in order of definition; adr is the variable's negative
    // index, not a memory address.
    for (int i = 0; names != nullptr && i < names->n; ++i)
        printf("static symbol[%d] = \"%s\" (adr=%d)\n", i, names->names[i], names->values[i]);
}

// Stops the build when the list changes length, so that this number is adjusted deliberately; the
// hash table relies on the count staying below its 256 slots.
static_assert(kReservedWords == 90, "the language has 90 reserved words");
