/* Template instances: the process-wide registry of type-info records, one per distinct binding of a template class, shared by reference count.
 *
 * Records whose bound class names agree but whose bound structs differ in
 * layout (a struct redefined between compilations) look alike; each gets a
 * number shown after " #" so that messages tell them apart. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"
#include "progexec/package_internal.h"

// Finds or builds the record for a template class and its argument names, and takes it apart when
// its last holder lets go. CreateActualTemplateArgInfo searches the array by class, names and
// struct layout; on a miss CreateTypeInfo registers an empty record, whose bindings are then
// filled in. Displayed numbers come from positions in the array, so they are recomputed when a
// look-alike is added or a numbered record leaves. Each record holds a reference on its bound
// structs if they are counted, so a layout outlives a redefinition of its class.
type_info_t **gppTypeInfo = nullptr;
int giNumTypeInfos = 0;
int giMaxNumTypeInfos = 0;

namespace {

constexpr int kNameRoom = 100; /* characters of the text the number is appended to */

// The struct's own name takes precedence over the class name; a null class gives "", so the result
// can go straight to strcmp.
const char *bound_name(const class_def_t *c) {
    if (c == nullptr) return "";
    if (c->struct_def != nullptr) return static_cast<const struct_def *>(c->struct_def)->name;
    return plain_class_name(c);
}

/* Two records look alike: same class, equal names wherever both are bound. */
bool look_alike(const type_info_t *a, const type_info_t *b) {
    if (a == b || a->class_def != b->class_def) return false;
    for (int k = 0; k < a->n_params && k < b->n_params; ++k) {
        // An unbound slot matches anything here, whereas same_names lets it match only another
        // unbound slot.
        if (a->bound[k] == nullptr || b->bound[k] == nullptr) continue;
        if (strcmp(bound_name(a->bound[k]), bound_name(b->bound[k])) != 0) return false;
    }
    return true;
}

// Gives 0 to a record without look-alikes, else its rank among them counted from 1: with
// look-alikes at 2, 5 and 7, index 5 finds one before it and gets 2.
int NonUniqueByName(int index) {
    const type_info_t *t = gppTypeInfo[index];
    int before = 0, any = 0;
    for (int i = 0; i < giNumTypeInfos; ++i) {
        if (!look_alike(t, gppTypeInfo[i])) continue;
        ++any;
        if (i < index) ++before;
    }
    return any == 0 ? 0 : before + 1;
}

void update_typeinfo_entry(int index) {
    type_info_t *t = gppTypeInfo[index];
    t->unique = NonUniqueByName(index);
    // Cutting after the last '>' removes the number of an earlier pass, so repeated renumbering
    // does not pile up suffixes.
    char *close = strrchr(t->name, '>');
    if (close != nullptr) close[1] = '\0';
    if (t->unique <= 0) return;
    char suffix[16];
    snprintf(suffix, sizeof suffix, " #%-3d", t->unique);
    // The sum may reach 99 at most, which leaves one character for the terminator; a longer name
    // stays without its number although unique is set.
    if (strlen(t->name) + strlen(suffix) >= kNameRoom) {
        fprintf(stderr, "aux4 %d this should not happen: string too long!\n", 2818);
        return;
    }
    strcat(t->name, suffix);
}

void renumber_all() {
    for (int i = 0; i < giNumTypeInfos; ++i) update_typeinfo_entry(i);
}

bool grow_registry() {
    if (giNumTypeInfos < giMaxNumTypeInfos) return true;
    // Capacity runs 1, 2, 4, 8 and so on.
    const int capacity = giMaxNumTypeInfos < 1 ? 1 : 2 * giMaxNumTypeInfos;
    // The result is held apart from gppTypeInfo because a failed realloc leaves the old array
    // valid and still in use.
    auto *grown = static_cast<type_info_t **>(
        realloc(gppTypeInfo, static_cast<size_t>(capacity) * sizeof(type_info_t *)));
    if (grown == nullptr) return false;
    gppTypeInfo = grown;
    giMaxNumTypeInfos = capacity;
    return true;
}

// Gives up one reference and clears the caller's pointer; a struct without a counter is never
// freed here.
void drop_struct(struct_def *&s) {
    if (s == nullptr) return;
    if (s->refs != nullptr && --*s->refs <= 0) free_struct_def(s);
    s = nullptr;
}

/* Whether record t binds exactly these names (both unbound, or equal). */
bool same_names(const type_info_t *t, char **names) {
    for (int k = 0; k < t->n_params; ++k) {
        const bool given = names[k] != nullptr;
        if (given != (t->bound[k] != nullptr)) return false;
        if (!given) continue;
        const class_def_t *c = FindClassDefFromName(names[k]);
        const char *want = c != nullptr ? bound_name(c) : progexec::plain_name(names[k]);
        if (strcmp(want, bound_name(t->bound[k])) != 0) return false;
    }
    return true;
}

// Compares the layout each name has now with the one the record kept, which is how a redefined
// struct shows up. Names without a struct on either side count as equal.
bool same_structs(const type_info_t *t, char **names) {
    for (int k = 0; k < t->n_params; ++k) {
        if (names[k] == nullptr) continue;
        const class_def_t *c = FindClassDefFromName(names[k]);
        const auto *s = c != nullptr ? static_cast<const struct_def *>(c->struct_def) : nullptr;
        const struct_def *held = t->structs[k];
        if (s == nullptr && held == nullptr) continue;
        if (!StructDefsAreEqual(s, held)) return false;
    }
    return true;
}

} // namespace

const char *plain_class_name(const class_def_t *c) {
    return c != nullptr && c->name != nullptr ? progexec::plain_name(c->name) : "";
}

type_info_t *CreateTypeInfo(char **names, int renumber, class_def_t *c) {
    // Room is made first, so a failure here leaves no half-built record behind.
    if (!grow_registry()) return nullptr;
    auto *t = static_cast<type_info_t *>(calloc(1, sizeof(type_info_t)));
    if (t == nullptr) return nullptr;
    t->class_def = c;
    t->n_params = c != nullptr ? c->n_template_params : 0;
    // At least one slot is requested, since calloc of zero elements may return null.
    const size_t n = static_cast<size_t>(t->n_params > 0 ? t->n_params : 1);
    t->bound = static_cast<class_def_t **>(calloc(n, sizeof(class_def_t *)));
    t->structs = static_cast<struct_def **>(calloc(n, sizeof(struct_def *)));
    t->refs = static_cast<int *>(malloc(sizeof(int)));
    *t->refs = 1;
    // For class T, the names "A" and null build "T<A,,", whose last comma becomes '>' to give
    // "T<A,>"; without parameters the result is "T<>".
    std::string text = std::string(plain_class_name(c)) + "<";
    for (int k = 0; k < t->n_params; ++k)
        text += std::string(names[k] != nullptr ? names[k] : "") + ",";
    if (text.back() == ',')
        text.back() = '>';
    else
        text += ">";
    /* the name is cut to its room, never overrun */
    snprintf(t->name, sizeof t->name, "%s", text.c_str());
    gppTypeInfo[giNumTypeInfos++] = t;
    if (renumber != 0) renumber_all();
    return t;
}

type_info_t *CreateActualTemplateArgInfo(class_def_t *c, char **names) {
    if (c == nullptr || c->n_template_params < 1) return nullptr;
    // Every name is checked before the registry is touched, so an unknown class changes nothing.
    for (int k = 0; k < c->n_template_params; ++k)
        if (names[k] != nullptr && FindClassDefFromName(names[k]) == nullptr) {
            CompError("illegal template parameter: no such class!\n");
            return nullptr;
        }
    bool renumber = false;
    type_info_t *t = nullptr;
    for (int i = 0; i < giNumTypeInfos && t == nullptr; ++i) {
        type_info_t *r = gppTypeInfo[i];
        if (r->class_def != c || !same_names(r, names)) continue;
        if (same_structs(r, names)) {
            t = r;
            ++*t->refs;
        } else {
            // Same names but another layout: if no later record matches, the new one will need a
            // number.
            renumber = true;
        }
    }
    if (t == nullptr) {
        // Renumbering is held back because the bound slots are still null and would look like
        // every record of this class.
        t = CreateTypeInfo(names, 0, c);
        if (t == nullptr) return nullptr;
        for (int k = 0; k < c->n_template_params; ++k) {
            class_def_t *b = names[k] != nullptr ? FindClassDefFromName(names[k]) : nullptr;
            t->bound[k] = b;
            auto *s = b != nullptr ? static_cast<struct_def *>(b->struct_def) : nullptr;
            // The new reference is taken before the old one is dropped, so a struct present on
            // both sides could not reach zero in between.
            if (s != nullptr && s->refs != nullptr) ++*s->refs;
            drop_struct(t->structs[k]);
            t->structs[k] = s;
        }
        if (renumber) renumber_all();
    }
    return t;
}

// Returns the same pointer, so each copy must be matched by its own FreeTypeInfo.
type_info_t *CopyOfTypeInfo(type_info_t *t) {
    if (t != nullptr) ++*t->refs;
    return t;
}

void FreeTypeInfo(type_info_t *t) {
    if (t == nullptr || --*t->refs > 0) return;
    int at = -1;
    for (int i = 0; i < giNumTypeInfos; ++i)
        if (gppTypeInfo[i] == t) at = i;
    if (at < 0) {
        fprintf(stderr, "aux4 %d this should not happen!\n", 2846);
    } else {
        // The last record fills the gap, so array order is not kept and ranks among look-alikes
        // can change.
        gppTypeInfo[at] = gppTypeInfo[--giNumTypeInfos];
        if (t->unique > 0) renumber_all();
    }
    for (int k = 0; k < t->n_params; ++k) drop_struct(t->structs[k]);
    free(t->bound);
    free(t->structs);
    free(t->refs);
    free(t);
}

// Fields must agree in order as well as in name and type.
int StructDefsAreEqual(const struct_def *a, const struct_def *b) {
    if (a == b) return 1;
    if (a == nullptr || b == nullptr) return 0;
    if (a->n != b->n) return 0;
    for (int i = 0; i < a->n; ++i) {
        if (strcmp(a->names[i], b->names[i]) != 0) return 0;
        const int ta = a->types[i], tb = b->types[i];
        if ((ta & 0xfff) != (tb & 0xfff) || (ta & 0x1c0000) != (tb & 0x1c0000)) return 0;
        // Class fields are told apart only when both sides know their class; missing information
        // counts as equal.
        if ((ta & VK_MASK) == VK_CLASS && a->classes != nullptr && b->classes != nullptr &&
            a->classes[i] != nullptr && b->classes[i] != nullptr &&
            a->classes[i]->class_def != b->classes[i]->class_def)
            return 0;
        // Dimensions matter only for arrays of fixed size; a resizable one may differ.
        const bool plain_array = (ta & VAR_ARRAY) != 0 && (ta & VAR_RESIZABLE) == 0;
        if (plain_array && a->dims[i] != b->dims[i]) return 0;
    }
    return 1;
}

// Compares class pointers, not names, over the slots both records have; two null records do not
// differ.
int TemplateBindingsDiffer(int n, const type_info_t *a, const type_info_t *b) {
    if (a == nullptr) return b != nullptr ? 1 : 0;
    if (b == nullptr) return 1;
    for (int k = 0; k < n && k < a->n_params && k < b->n_params; ++k)
        if (a->bound[k] != b->bound[k]) return 1;
    return 0;
}

// The text comes from strdup, so the caller must free it. A null record gives "<>", and an unbound
// slot leaves its place empty, as in "<A,>".
char *ExpandTemplateArgs(int n, const type_info_t *t) {
    std::string text = "<";
    for (int k = 0; t != nullptr && k < n && k < t->n_params; ++k) {
        if (k > 0) text += ",";
        text += bound_name(t->bound[k]);
    }
    text += ">";
    return strdup(text.c_str());
}
