/* Script structs as classes: their class definitions, instances, member binding, copies and the text form they are saved in.
 *
 * A struct instance keeps per member an element count, a type word and a
 * data pointer; member variables reach them through one location accessor
 * per member index, so a member variable uses the instance's own fields.
 * The struct definition is shared by counting: every instance and class
 * definition that uses it holds a reference. Restoring reads counts from a
 * file, so blocks grow only with the values actually read. */
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"

using namespace progexec;

namespace {

using Instance = struct_instance_t;

constexpr int kInitialValuesMax = 1024; /* initial values copied into a member */
constexpr int kReadChunk = 4096;        /* values read per step when restoring */
constexpr int kTypeClassMember = VK_CLASS;

// These texts serve as formats for prog_throw, so the arguments must follow their order; in the
// second one the number read comes before the number expected.
const char *kUnknownStruct = "unknown struct type in file: \"%s\"\n";
const char *kCountMismatch = "read nr of items (%d) differs from expected nr (%d)\n";
const char *kBadCount = "illegal nr of items (%d) of struct member \"%s\" in file\n";

template <int I>
void **dyn_var_def(int **count, void *data) {
    auto *s = static_cast<Instance *>(data);
    *count = &s->dims[I];
    return &s->data[I];
}

template <int... I>
constexpr auto accessor_table(std::integer_sequence<int, I...>) {
    // Expands to one accessor per index, in order, so that entry i serves member i.
    return std::array<pkg_location_accessor_t, sizeof...(I)>{dyn_var_def<I>...};
}

/* DynVarDef0 .. DynVarDef24. */
constexpr auto kDynVarDef = accessor_table(std::make_integer_sequence<int, PROG_STRUCT_MEMBERS>{});

// The kind is a field within the type word, so it is masked and compared; the other flags are bits
// that may be set beside it.
bool is_class_member(int type) { return (type & VK_MASK) == kTypeClassMember; }
bool is_array_member(int type) { return (type & (VAR_ARRAY | VAR_RESIZABLE)) != 0; }
bool is_byte_member(int type) { return (type & VAR_BYTES) != 0; }
int kind_of(int type) { return type & VK_MASK; }

// Values other than bytes are handled as 4-byte words, which the allocation, reading and copying
// below all rely on.
size_t elem_bytes(int type) { return is_byte_member(type) ? 1 : 4; }

int round_to_int(float x) { return trunc_int(x < 0 ? x - 0.5f : x + 0.5f); }

/* A zeroed block of n elements of the member's type with the first
 * min(n, 1024) initial values; null for n = 0. */
void *member_block(int n, int type, const float *values) {
    if (n < 1) return nullptr;
    const size_t size = elem_bytes(type);
    // calloc gives the values not covered below their 0.
    void *block = calloc(static_cast<size_t>(n), size);
    if (block == nullptr || values == nullptr) return block;
    // values must hold at least this many numbers. A member of 2000 elements takes 1024 from it
    // and keeps 976 zeros.
    const int m = n < kInitialValuesMax ? n : kInitialValuesMax;
    for (int k = 0; k < m; ++k) {
        // The byte flag is tested before the kind, since it alone decides the element size. Going
        // through uint32_t makes values outside 0 to 255 wrap: -1 is stored as 255 and 300 as 44.
        if (is_byte_member(type))
            static_cast<unsigned char *>(block)[k] =
                static_cast<unsigned char>(static_cast<uint32_t>(round_to_int(values[k])));
        else if (kind_of(type) == VK_INT)
            set_word_int(static_cast<int32_t *>(block) + k, round_to_int(values[k]));
        else
            static_cast<float *>(block)[k] = values[k];
    }
    return block;
}

Instance *new_instance(struct_def *def) {
    auto *s = static_cast<Instance *>(calloc(1, sizeof(Instance)));
    if (s == nullptr) return nullptr;
    // At least one element is requested, because calloc may return null for a size of 0.
    const size_t n = static_cast<size_t>(def->n > 0 ? def->n : 1);
    s->dims = static_cast<int *>(calloc(n, sizeof(int)));
    s->types = static_cast<int *>(calloc(n, sizeof(int)));
    s->data = static_cast<void **>(calloc(n, sizeof(void *)));
    s->def = def;
    // The instance now counts as a user of the definition; free_tables_and_record() gives this
    // reference back. A definition without a counter is not counted.
    if (def->refs != nullptr) ++*def->refs;
    return s;
}

/* Lets go of a class member's holder and its instance. */
void release_holder(class_var_t *h) {
    if (h == nullptr) return;
    // Both calls take the holder itself, so they must come before its element array and the holder
    // are freed.
    dec_obj_refs(h);
    release_first_instance(h);
    free(h->elements);
    free(h);
}

void release_def(struct_def *def) {
    if (def == nullptr || def->refs == nullptr) return;
    // The last user frees the definition. One without a counter is left alone above, so its
    // lifetime is up to others.
    if (--*def->refs <= 0) free_struct_def(def);
}

void free_tables_and_record(Instance *s) {
    // The definition is fetched before the record that points to it is freed, and released last.
    // The members' data is not touched, so it must have been freed or handed on before.
    struct_def *def = s->def;
    free(s->dims);
    free(s->types);
    free(s->data);
    free(s);
    release_def(def);
}

/* ---- reading words ---- */

bool read_word(FILE *stream, char *word, size_t size) {
    // c is an int so that EOF differs from every byte.
    int c;
    do c = fgetc(stream);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    size_t k = 0;
    while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        // An overlong word is cut but still read to its end: with 100 bytes, a word of 150
        // characters leaves 99 and the next call starts at the following word. The blank after the
        // word is consumed too.
        if (k + 1 < size) word[k++] = static_cast<char>(c);
        c = fgetc(stream);
    }
    word[k] = '\0';
    // False means that the stream ended before a word began; word is an empty text then.
    return k > 0;
}

void skip_words(FILE *stream, int n) {
    // The buffer may be smaller than a word, since read_word() consumes the whole word in any
    // case.
    char word[100];
    for (int k = 0; k < n; ++k) read_word(stream, word, sizeof word);
}

/* Reads up to want values of the member's element type into a block that
 * grows with the values read; the count read, the block in *out. */
int read_values(FILE *stream, int want, int type, void **out) {
    const size_t size = elem_bytes(type);
    void *block = nullptr;
    int got = 0, room = 0;
    /* the room doubles as values arrive: a count the file claims is not
     * trusted for one allocation, and a long member is copied a few times
     * only, not once per chunk */
    while (got < want) {
        if (got == room) {
            // For 10000 values the room grows to 4096, 8192 and then 10000. The limit is tested as
            // want - room, because room + more could overflow an int when want is large.
            const int more = room < kReadChunk ? kReadChunk : room;
            const int next = want - room < more ? want : room + more;
            void *grown = realloc(block, static_cast<size_t>(next) * size);
            // A failed realloc leaves the old block valid, so the values so far are still returned
            // and the caller sees a count below want.
            if (grown == nullptr) break;
            block = grown;
            room = next;
        }
        const int step = room - got;
        void *at = static_cast<unsigned char *>(block) + static_cast<size_t>(got) * size;
        int read;
        if (is_byte_member(type))
            read = rux_fscanf_bytevec(stream, step, static_cast<unsigned char *>(at));
        else if (kind_of(type) == VK_INT)
            read = rux_fscanf_intvec(stream, step, static_cast<int32_t *>(at));
        else
            read = rux_fscanf_fltvec(stream, step, static_cast<float *>(at));
        got += read;
        // A short read means the stream has ended or holds something else, so the loop stops and
        // does not ask again.
        if (read < step) break;
    }
    *out = block;
    // The block belongs to the caller even when fewer values arrived. With want below 1 it is null
    // and the count 0.
    return got;
}

/* The count in "name[count]"; false when the word holds none. */
bool bracket_count(const char *word, long *count) {
    const char *open = strchr(word, '[');
    if (open == nullptr) return false;
    char *end = nullptr;
    *count = strtol(open + 1, &end, 10);
    // At least one digit must have been read and the bracket must close right after the number:
    // "x[12]" gives 12, while "x[]" and "x[12" fail. Negative and very large numbers pass here and
    // are left for the caller to reject.
    return end != open + 1 && *end == ']';
}

void restore_member(FILE *stream, Instance *s, int i) {
    // This is a copy of the type word as it was on entry; changes of ownership go to s->types[i].
    const int type = s->types[i];
    const char *name = s->def->names != nullptr ? s->def->names[i] : "";
    int read = 0;
    if (is_class_member(type)) {
        auto *h = static_cast<class_var_t *>(s->data[i]);
        const class_def_t *c = h != nullptr ? h->class_def : nullptr;
        // A restore function gets the address of the instance pointer and so can create the
        // instance; a load function gets the pointer itself and therefore needs an instance that
        // exists.
        if (c != nullptr && c->restore_fn != nullptr)
            reinterpret_cast<void (*)(FILE *, void **)>(c->restore_fn)(stream, &h->data);
        else if (c != nullptr && c->load_fn != nullptr && h->data != nullptr)
            reinterpret_cast<void (*)(FILE *, void *)>(c->load_fn)(stream, h->data);
        // No number of items is known for a class member, so the count is set to pass the check at
        // the end.
        read = s->dims[i];
    } else if (!is_array_member(type)) {
        // SaveStruct writes a single value as "int name = 5": three words come before the number.
        skip_words(stream, 3);
        if (s->data[i] != nullptr) {
            if (kind_of(type) == VK_INT) {
                int x = 0;
                // A text that is no number leaves the old value in place and read at 0, which the
                // check at the end compares with the member's count.
                read = fscanf(stream, "%d", &x) == 1 ? 1 : 0;
                if (read != 0) set_word_int(s->data[i], x);
            } else {
                float x = 0;
                read = fscanf(stream, "%f", &x) == 1 ? 1 : 0;
                if (read != 0) *static_cast<float *>(s->data[i]) = x;
            }
        }
    } else if (kind_of(type) == VK_CHAR) {
        // The saved form is "char *name" followed by the text, so two words are skipped.
        skip_words(stream, 2);
        char *text = rux_fscanf_str(stream, nullptr);
        // A text the instance does not own stays alive for its owner. The new one is owned from
        // here on, which is why the flag is set below.
        if ((type & VAR_OWNS_DATA) != 0) free(s->data[i]);
        s->data[i] = text;
        s->types[i] |= VAR_OWNS_DATA;
        // The count includes the terminator: "abc" gives 4, and a null text gives 0.
        s->dims[i] = text != nullptr ? static_cast<int>(strlen(text)) + 1 : 0;
        read = s->dims[i];
    } else {
        char word[100];
        // The type word is skipped and the next word must be "name[count]". SaveStruct writes it
        // without a blank inside, and it has to stay one word for this to work.
        skip_words(stream, 1);
        read_word(stream, word, sizeof word);
        long bracketed = 0;
        if (!bracket_count(word, &bracketed)) {
            prog_throw("badop:file", kCountMismatch, 0, s->dims[i]);
            return;
        }
        // The range is checked while the number is still a long, because the cast to int below
        // could turn a huge count into a plausible one. A count too large is reported as -1.
        if (bracketed < 0 || bracketed > INT32_MAX) {
            prog_throw("badop:file", kBadCount, static_cast<int>(bracketed < 0 ? bracketed : -1),
                       name);
            return;
        }
        const int count = static_cast<int>(bracketed);
        void *block = nullptr;
        read = read_values(stream, count, type, &block);
        // The member still has its old data at this point, so a failed read leaves it as it was.
        // The block is freed before the exception is raised, since nothing after prog_throw could
        // free it.
        if (read != count) {
            free(block);
            prog_throw("badop:file", kCountMismatch, read, count);
            return;
        }
        // With an equal count the values go into the existing block, so pointers to it, and data
        // held outside the instance, stay in use. Otherwise the new block takes its place.
        if (count != s->dims[i] || s->data[i] == nullptr) {
            // The old block is freed unless it is external, or resizable without being owned.
            // FreeStruct and CopyStruct apply the same rule, so a change here must be made there
            // as well.
            if ((type & VAR_EXTERN) == 0 &&
                ((type & VAR_RESIZABLE) == 0 || (type & VAR_OWNS_DATA) != 0))
                free(s->data[i]);
            s->data[i] = block;
            if ((type & VAR_RESIZABLE) != 0) s->types[i] |= VAR_OWNS_DATA;
            // The new block was allocated here, so the member no longer refers to external data
            // and will be freed with the instance.
            s->types[i] &= ~VAR_EXTERN;
        } else {
            // A count of 0 yields no block, and memcpy must not be given a null pointer.
            if (block != nullptr)
                memcpy(s->data[i], block, static_cast<size_t>(count) * elem_bytes(type));
            free(block);
        }
        s->dims[i] = count;
    }
    // Class members, texts and arrays have made both numbers equal by now, so this catches a
    // single value that could not be read.
    if (read != s->dims[i]) prog_throw("badop:file", kCountMismatch, read, s->dims[i]);
}

} // namespace

extern "C" {

// Frees the definition whatever its counter says; release_def() calls it once the last reference
// is gone. Tables that are null are accepted, so a partly filled definition can be passed.
void free_struct_def(struct_def *def) {
    if (def == nullptr) return;
    for (int i = 0; i < def->n; ++i) {
        if (def->names != nullptr) free(def->names[i]);
        if (def->values != nullptr) free(def->values[i]);
        // A class member's holder in the definition is a template with its own instance count, so
        // it goes through release_holder() and not through free().
        if (def->classes != nullptr) release_holder(def->classes[i]);
    }
    free(def->names);
    free(def->values);
    free(def->classes);
    free(def->types);
    free(def->dims);
    free(def->refs);
    free(def->name);
    free(def);
}

class_def_t *CreateClassDefFromStructDef(struct_def *def) {
    // There is one accessor per index up to PROG_STRUCT_MEMBERS, so a larger struct would index
    // past the table below.
    if (def == nullptr || def->n < 1 || def->n > PROG_STRUCT_MEMBERS) return nullptr;
    const int n = def->n;
    auto *c = static_cast<class_def_t *>(calloc(1, sizeof(class_def_t)));
    c->name = strdup_with_extra_bytes(def->name, "struct");
    // Entry 0 is the constructor, and member i is entry i + 1; a struct with 3 members has 4
    // functions.
    c->n_functions = n + 1;
    c->functions = static_cast<function_def_t **>(
        calloc(static_cast<size_t>(n + 1), sizeof(function_def_t *)));
    auto *ctor = static_cast<function_def_t *>(calloc(1, sizeof(function_def_t)));
    ctor->name = strdup_with_extra_bytes(def->name, "struct");
    ctor->codes = strdup("");
    ctor->marked_codes = strdup("");
    ctor->kind = PKG_STRUCT_CONSTR;
    ctor->result_type = PKG_T_CLASS;
    // The constructor's result class is the struct's own name, copied so that the class definition
    // does not depend on the lifetime of def->name.
    ctor->result_class = strdup(def->name);
    ctor->owner = c;
    c->functions[0] = ctor;
    c->n_location_accessors = n;
    c->n_members = n;
    c->location_accessors = static_cast<pkg_location_accessor_t *>(
        calloc(static_cast<size_t>(n), sizeof(pkg_location_accessor_t)));
    c->member_kinds = static_cast<unsigned char *>(calloc(static_cast<size_t>(n), 1));
    for (int i = 0; i < n; ++i) {
        auto *m = static_cast<function_def_t *>(calloc(1, sizeof(function_def_t)));
        const int type = def->types[i];
        m->name = strdup_with_extra_bytes(def->names[i], "struct");
        m->result_type = is_class_member(type)         ? 0x2000800
                         : (type & VAR_RESIZABLE) != 0 ? type | 0x12020000
                                                       : type | VAR_NOSAVE;
        // The same accessor is stored in the member's function entry and in the class's table, so
        // both ways lead to field i of the instance.
        m->location_accessor = kDynVarDef[static_cast<size_t>(i)];
        m->owner = c;
        c->functions[i + 1] = m;
        c->location_accessors[i] = kDynVarDef[static_cast<size_t>(i)];
        c->member_kinds[i] = 1;
    }
    // With these functions a struct behaves like any class: CopyStruct reaches nested structs
    // through copy_fn, and restore_member does so through restore_fn.
    c->free_fn = FreeStruct;
    c->copy_fn = CopyStruct;
    // The pointer's type is lost here, and restore_member casts restore_fn back to a function of
    // (FILE *, void **). The signature of RestoreStruct must not change without that cast.
    c->save_fn = reinterpret_cast<void *>(SaveStruct);
    c->restore_fn = reinterpret_cast<void *>(RestoreStruct);
    c->non_opaque = 1;
    c->struct_def = def;
    // The class definition holds a reference of its own, so the struct definition outlives its
    // last instance while the class exists.
    if (def->refs != nullptr) ++*def->refs;
    return c;
}

class_def_t *AddStructDefToImport(struct_def *def) {
    class_def_t *c = CreateClassDefFromStructDef(def);
    // Without a current program the class is returned unregistered, and def gets no letter.
    if (c == nullptr || gpProgData == nullptr) return c;
    prog_imports_t &im = gpProgData->imports;
    const size_t n = static_cast<size_t>(im.n_classes) + 1;
    // Each grown array is stored at once, because the old pointer is dead after a successful
    // realloc even if the second one fails. The number of classes is raised only after both have
    // succeeded, so a failure leaves a consistent table with spare room.
    auto *classes = static_cast<class_def_t **>(realloc(im.classes, n * sizeof(class_def_t *)));
    if (classes != nullptr) im.classes = classes;
    auto *names = static_cast<char **>(realloc(im.class_names, n * sizeof(char *)));
    if (names != nullptr) im.class_names = names;
    if (classes == nullptr || names == nullptr) {
        free_class_def(c);
        return nullptr;
    }
    im.classes[n - 1] = c;
    im.class_names[n - 1] = strdup(def->name);
    im.n_classes = static_cast<int>(n);
    // Letters follow the order of registration: the first struct gets 'a', the third 'c'. The
    // letter is formed before the counter is raised, so it matches the index
    // FindClassDefFromArgChar computes.
    def->letter = static_cast<char>('a' + im.n_struct_classes);
    def->owned = 1;
    ++im.n_struct_classes;
    return c;
}

class_def_t *FindClassDefFromArgChar(int letter) {
    if (gpProgData == nullptr) return nullptr;
    const prog_imports_t &im = gpProgData->imports;
    const int i = letter - 'a';
    // A character that no registered struct has been given yields null, so any int may be passed.
    if (i < 0 || i >= im.n_struct_classes || im.classes == nullptr) return nullptr;
    // The struct classes are taken to be the last ones in the table: with 10 classes, 3 of them
    // structs, 'b' gives index 10 - 3 + 1 = 8. A different class appended after a struct would
    // shift this lookup.
    return im.classes[im.n_classes - im.n_struct_classes + i];
}

void *CreateStructInstance(struct_def *def, int holder_type) {
    if (def == nullptr) return nullptr;
    Instance *s = new_instance(def);
    if (s == nullptr) return nullptr;
    for (int i = 0; i < def->n; ++i) {
        // The type word is copied, so the flags added below belong to this instance and leave the
        // shared definition as it is.
        int type = def->types[i];
        const int n = def->dims[i];
        const float *values = def->values != nullptr ? def->values[i] : nullptr;
        if (is_class_member(type)) {
            // A class member starts with a holder of its own that has the class but no instance
            // yet.
            s->data[i] = def->classes != nullptr && def->classes[i] != nullptr
                             ? UninstantiatedCopyOfClassVar(def->classes[i])
                             : nullptr;
        } else if (kind_of(type) == VK_FLOAT || kind_of(type) == VK_SCALAR ||
                   kind_of(type) == VK_INT || kind_of(type) == VK_CHAR ||
                   kind_of(type) == VK_BYTE || is_byte_member(type)) {
            // Members of other kinds keep the null pointer from calloc.
            s->data[i] = member_block(n, type, values);
        }
        // An array block was allocated just now for this instance, and the flag is what lets
        // FreeStruct free a resizable one.
        if (is_array_member(type)) type |= VAR_OWNS_DATA;
        // The input property of the variable that holds the struct is passed on to each member.
        if ((holder_type & VAR_INP) != 0) type |= VAR_INP;
        s->dims[i] = n;
        s->types[i] = type;
    }
    return s;
}

void *AdrOfStructMember(int i, void *instance) {
    auto *s = static_cast<Instance *>(instance);
    if (s == nullptr || s->def == nullptr || i < 0 || i >= s->def->n) return nullptr;
    return s->data[i];
}

class_var_t *UninstantiatedCopyOfClassVar(const class_var_t *holder) {
    if (holder == nullptr) return nullptr;
    auto *copy = static_cast<class_var_t *>(malloc(sizeof(class_var_t)));
    if (copy == nullptr) return nullptr;
    *copy = *holder;
    // The struct assignment also copied the pointers to the original's instance and elements. They
    // are cleared and a new counter is started; otherwise releasing the copy would let go of what
    // the original still uses.
    copy->data = nullptr;
    copy->elements = nullptr;
    copy->refs = first_obj_ref();
    return copy;
}

void ReferenceStructElements(int v, void *instance, int *refs) {
    // Variables that hold classes have negative numbers here, from -1 down to -gpStatic->n;
    // anything else is ignored.
    if (v >= 0 || gpStatic == nullptr || -v > gpStatic->n) return;
    class_var_t *h = class_var(v);
    if (h == nullptr) return;
    // The holder only points to the instance and its counter from now on; the counter is not
    // raised here.
    h->data = instance;
    h->refs = refs;
    // A value of 0 or more marks members that have no variables yet. They are taken to follow the
    // holder directly, at v - 1 and below.
    if (h->first_member >= 0) h->first_member = v - 1;
    // The update works with the two globals set to this holder. They are put back afterwards, so a
    // caller that is itself busy with a class variable finds its own there again.
    void *const previous = gpCurrentClassVar;
    const int previous_index = giCurrentClassIndex;
    gpCurrentClassVar = h;
    giCurrentClassIndex = v;
    prog_update_all_class_variables();
    gpCurrentClassVar = previous;
    giCurrentClassIndex = previous_index;
}

void InitializeStructArrayEl(int i, class_var_t *holder, int holder_type) {
    if (holder == nullptr || holder->elements == nullptr || i < 0 || i >= holder->dim) return;
    const class_def_t *c = holder->class_def;
    auto *def = c != nullptr ? static_cast<struct_def *>(c->struct_def) : nullptr;
    // A class that was not made from a struct has no definition here, and its element is left
    // alone.
    if (def == nullptr) return;
    class_array_el_t &el = holder->elements[i];
    auto *s = static_cast<Instance *>(CreateStructInstance(def, holder_type));
    if (s == nullptr) return;
    const size_t n = static_cast<size_t>(def->n);
    el.data = s;
    el.refs = first_obj_ref();
    el.values = static_cast<float **>(calloc(n, sizeof(float *)));
    el.dims = static_cast<int *>(calloc(n, sizeof(int)));
    el.value_slots = static_cast<float ***>(calloc(n, sizeof(float **)));
    el.dim_slots = static_cast<int **>(calloc(n, sizeof(int *)));
    // Without the slot tables the element keeps its instance, but no slots are filled in.
    if (el.value_slots == nullptr || el.dim_slots == nullptr) return;
    for (size_t t = 0; t < n; ++t) {
        // The slots run backwards through the members: with 3 members, slot 0 leads to member 2
        // and slot 2 to member 0. They point into the instance's own tables, so they become
        // invalid when the instance is freed.
        el.value_slots[t] = reinterpret_cast<float **>(&s->data[n - 1 - t]);
        el.dim_slots[t] = &s->dims[n - 1 - t];
    }
}

int InstantiateStruct(int v) {
    if (v >= 0 || gpStatic == nullptr || -v > gpStatic->n) return 0;
    // The kind is checked before class_var() is used, so a variable that holds no class gives 0
    // without an error message.
    if ((var_type(v) & VK_MASK) != VK_CLASS) return 0;
    class_var_t *h = class_var(v);
    const class_def_t *c = h != nullptr ? h->class_def : nullptr;
    auto *def = c != nullptr ? static_cast<struct_def *>(c->struct_def) : nullptr;
    if (h == nullptr || def == nullptr) {
        rux_error("InstantiateStruct(): internal error: no data or no struct definition\n");
        return 0;
    }
    const int type = var_type(v);
    /* members defined already are only re-read from the instance */
    const char *name =
        h->first_member >= 0 && gpProgData != nullptr ? name_of_var(v, gpProgData) : nullptr;
    if (h->elements != nullptr) {
        // Element 0 becomes the current one, in step with the data and counter copied from it
        // below.
        h->last_used = 0;
        for (int i = 0; i < h->dim; ++i) InitializeStructArrayEl(i, h, type);
        if (h->dim > 0) {
            // The holder shares instance and counter with element 0, so code that knows nothing of
            // arrays works on the first element.
            h->data = h->elements[0].data;
            h->refs = h->elements[0].refs;
        }
    } else {
        h->data = CreateStructInstance(def, type);
        h->refs = first_obj_ref();
    }
    const int first = RegisterElementVarsFor(name, (type & VAR_INP) != 0 ? 1 : 0, v);
    // When no variables were registered, the previous first_member stays valid.
    if (first != VAR_NOT_FOUND) h->first_member = first;
    return 1;
}

void FreeRestOfStruct(void *instance) {
    // Frees the tables and the record and gives back the reference to the definition, but not the
    // members' data; a caller that still needs the blocks must have taken their pointers before.
    if (instance != nullptr) free_tables_and_record(static_cast<Instance *>(instance));
}

void FreeStruct(void *instance) {
    auto *s = static_cast<Instance *>(instance);
    if (s == nullptr) return;
    // The number of members comes from the definition, so the definition has to stay referenced
    // until the loop is done.
    const int n = s->def != nullptr ? s->def->n : 0;
    for (int i = n - 1; i >= 0; --i) {
        const int type = s->types[i];
        if (is_class_member(type)) {
            // A class member marked as output is not released here, only forgotten.
            if ((type & VAR_OUT) == 0) release_holder(static_cast<class_var_t *>(s->data[i]));
        } else if ((type & VAR_EXTERN) == 0 &&
                   !((type & VAR_RESIZABLE) != 0 && (type & VAR_OWNS_DATA) == 0)) {
            // Single values and owned arrays are freed. External data and resizable blocks without
            // the ownership flag belong to someone else and stay.
            free(s->data[i]);
        }
        s->data[i] = nullptr;
    }
    // The type words decide what is freed above, so the tables go last.
    free_tables_and_record(s);
}

void *CopyStruct(void *dst, void *src) {
    auto *from = static_cast<Instance *>(src);
    // Copying from null gives null. It is reported as an error only if there is no target either,
    // and an existing target is left unchanged.
    if (from == nullptr) {
        if (dst == nullptr) rux_error("CopyStruct(): internal error: nothing to copy\n");
        return nullptr;
    }
    auto *to = static_cast<Instance *>(dst);
    if (to == nullptr)
        to = new_instance(from->def);
    else if (to->def != from->def) {
        // The two definitions differ, so dropping the target's old one cannot free the one about
        // to be shared.
        release_def(to->def);
        to->def = from->def;
        if (to->def != nullptr && to->def->refs != nullptr) ++*to->def->refs;
    }
    if (to == nullptr) return nullptr;
    const int n = from->def != nullptr ? from->def->n : 0;
    for (int i = 0; i < n; ++i) {
        const int type = from->types[i];
        if (is_class_member(type)) {
            auto *h = static_cast<class_var_t *>(from->data[i]);
            // The target's old holder is released before its place is overwritten. A new instance
            // has null there, so the step is needed only for an existing target.
            if (dst != nullptr) release_holder(static_cast<class_var_t *>(to->data[i]));
            class_var_t *copy = UninstantiatedCopyOfClassVar(h);
            // The nested instance is duplicated by its own class, so nested structs are copied in
            // depth. A class without a copy function leaves the copy without an instance.
            if (copy != nullptr && h != nullptr && h->data != nullptr && h->class_def != nullptr &&
                h->class_def->copy_fn != nullptr)
                copy->data = h->class_def->copy_fn(nullptr, h->data);
            to->data[i] = copy;
        } else {
            const size_t bytes = static_cast<size_t>(from->dims[i]) * elem_bytes(type);
            // A block with the right count is reused, which keeps pointers to the target's data
            // valid; otherwise it is replaced by one of the source's size.
            if (to->data[i] == nullptr || to->dims[i] != from->dims[i]) {
                // Whether the old block may be freed depends on the target's type word, not on the
                // source's, so it is read before it is overwritten below.
                const int old = to->types[i];
                if (to->data[i] != nullptr && (old & VAR_EXTERN) == 0 &&
                    !((old & VAR_RESIZABLE) != 0 && (old & VAR_OWNS_DATA) == 0))
                    free(to->data[i]);
                to->data[i] = bytes > 0 ? malloc(bytes) : nullptr;
            }
            if (bytes > 0 && to->data[i] != nullptr && from->data[i] != nullptr)
                memcpy(to->data[i], from->data[i], bytes);
        }
        to->dims[i] = from->dims[i];
        to->types[i] = is_array_member(type) ? (type | VAR_OWNS_DATA) & ~VAR_EXTERN : type;
    }
    return to;
}

void SaveStruct(FILE *stream, void *instance) {
    auto *s = static_cast<Instance *>(instance);
    if (stream == nullptr || s == nullptr || s->def == nullptr) return;
    const struct_def *def = s->def;
    // The reader depends on this layout word by word: RestoreStruct takes "struct", the name and
    // "{" as three words, and restore_member counts the words before each value.
    fprintf(stream, "struct %s {\n", def->name);
    for (int i = 0; i < def->n; ++i) {
        const int type = s->types[i];
        const char *name = def->names[i];
        const int n = s->dims[i];
        const void *data = s->data[i];
        if (is_class_member(type)) continue;
        // A single value is written as type, name, "=" and number. %g keeps six significant
        // digits, so a float such as 0.1234567 comes back as 0.123457.
        if (!is_array_member(type)) {
            if (data == nullptr) continue;
            if (kind_of(type) == VK_INT)
                fprintf(stream, "   int %s = %d\n", name, word_int(data));
            else if (kind_of(type) == VK_FLOAT || kind_of(type) == VK_SCALAR)
                fprintf(stream, "   float %s = %g\n", name, *static_cast<const float *>(data));
        } else if (kind_of(type) == VK_CHAR) {
            // The star is joined to the name, so that two words stand before the text.
            fprintf(stream, "   char *%s  ", name);
            rux_fprintf_str(stream, static_cast<const char *>(data));
        } else if (kind_of(type) == VK_INT) {
            // Name and count form one word, as bracket_count() expects: a member x with 12 values
            // gives "x[12]".
            fprintf(stream, "   int   %s[%d]  ", name, n);
            rux_fprintf_intvec(stream, n, static_cast<const int32_t *>(data));
        } else if (is_byte_member(type)) {
            fprintf(stream, "   byte %s[%d]  ", name, n);
            rux_fprintf_bytevec(stream, n, static_cast<const unsigned char *>(data));
        } else if (kind_of(type) == VK_FLOAT || kind_of(type) == VK_SCALAR) {
            fprintf(stream, "   float %s[%d]  ", name, n);
            rux_fprintf_fltvec(stream, n, static_cast<const float *>(data));
        }
    }
    // No line end follows the brace; it belongs to whoever writes the text around the struct.
    fprintf(stream, "}");
}

void RestoreStruct(FILE *stream, void **place) {
    if (stream == nullptr || place == nullptr) return;
    char word[100], name[100];
    // The words "struct" and "{" are read past without being compared; only the name between them
    // is used.
    read_word(stream, word, sizeof word);
    read_word(stream, name, sizeof name);
    read_word(stream, word, sizeof word);
    // The name is used only to create an instance. An existing one is filled according to its own
    // definition, whatever name the file gives.
    if (*place == nullptr) {
        const class_def_t *c = FindClassDefFromName(name);
        auto *def = c != nullptr ? static_cast<struct_def *>(c->struct_def) : nullptr;
        if (def == nullptr) {
            prog_throw("badop:file", kUnknownStruct, name);
            return;
        }
        *place = CreateStructInstance(def, 0);
        if (*place == nullptr) return;
    }
    auto *s = static_cast<Instance *>(*place);
    const int n = s->def != nullptr ? s->def->n : 0;
    // Members must come in the order of the definition, since their names in the file are skipped
    // and not matched. The instance is already stored in *place, so an exception in the middle
    // leaves it with the caller, partly restored, and not lost.
    for (int i = 0; i < n; ++i) restore_member(stream, s, i);
    // Consumes the closing "}", so that the stream stands behind this struct for the next reader,
    // such as the member loop of an enclosing struct.
    read_word(stream, word, sizeof word);
}

} // extern "C"
