/* Records of variable units shared by their modules: the variable, its users, the element storage.
 *
 * A variable's element storage is a tree of nodes, one level per index
 * group: a run of fixed dimensions forms one group indexed linearly (first
 * index fastest), a dynamic dimension a group of its own that grows on
 * writing. The last level's slots hold element records (null until written).
 * A record holds all float values, then one text pointer per text pin
 * (aligned, read and written with memcpy), then all ints, then all bytes. */
#ifndef RUX_VARIABLES_INTERNAL_H
#define RUX_VARIABLES_INTERNAL_H

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rux_units.h"

namespace rux {

/* One level of the element storage. */
struct VarNode {
    int32_t depth = 0;         /* node levels below this one; 0: slots hold records */
    VarNode *top = nullptr;    /* the tree's top node (itself for the top)          */
    int64_t slots_total = 0;   /* in the top node: slots of the whole tree          */
    std::vector<void *> slots; /* the capacity is their count                      */
};

/* The size of one index group: the product of a run of fixed dimensions,
 * or 0 for a dynamic dimension. */
std::vector<int32_t> group_sizes(const std::vector<int32_t> &dims);

/* A new empty tree for these group sizes, null when the fixed top group
 * exceeds RUX_VAR_MAX_SLOTS. */
VarNode *mk_dynamic_array(const std::vector<int32_t> &groups);
/* Frees the tree, handing every record to free_record. */
template <typename Fn>
void free_dynamic_array(VarNode *node, Fn free_record) {
    if (node == nullptr) return;
    for (void *s : node->slots) {
        if (s == nullptr) continue;
        if (node->depth == 0)
            free_record(s);
        else
            free_dynamic_array(static_cast<VarNode *>(s), free_record);
    }
    delete node;
}

/* The slot of an element selected by one index per group ("r" reading,
 * "w" writing, which makes missing nodes and grows dynamic groups). Null
 * when an index is illegal (the text of get_array_errmsg says why) or, for
 * reading, when the element is not allocated (the text is then empty). */
void **select_record(char mode, const int32_t *idx, const std::vector<int32_t> &groups,
                     VarNode *top);

/* Prints every slot of the tree for diagnostics: "label[i] = <not
 * allocated>" for an empty slot, "<allocated>" for a record, the slots of an
 * inner node under "label[i]" with their own indices appended. */
void print_dynamic_array(const char *label, const VarNode *node);

/* The variable held by a var_def unit. */
struct VarRecord {
    std::string name;                          /* the variable's name                       */
    std::string format;                        /* normalized format of its fields           */
    int save_mode = 0;                         /* 0 not saved, 1 text ("%S"), 2 binary ("%B") */
    int read_form = 0;                         /* while loading: 1 text, 2 binary           */
    std::vector<int32_t> dims;                 /* 0: a dynamic dimension                     */
    std::vector<int32_t> groups;               /* group sizes of dims                        */
    int64_t total = 0;                         /* product of dims, 0 with a dynamic one      */
    std::vector<int32_t> extents;              /* highest index written + 1, per dimension   */
    int32_t record_size = 0;                   /* bytes of a record                          */
    int32_t text_count = 0;                    /* text pointers of a record                  */
    int32_t float_count = 0;                   /* floats of a record, from offset 0          */
    int32_t float_bytes = 0;                   /* where the text pointers start: the floats  */
                                               /* rounded up to a pointer's alignment, so    */
                                               /* that leak checkers see the texts           */
    int32_t ints_offset = 0;                   /* where the ints start                       */
    int32_t bytes_offset = 0;                  /* where the bytes start                      */
    std::vector<unsigned char> default_record; /* zeros, texts at empty_text    */
    char empty_text[1] = {'\0'};               /* shared by the default record               */
    VarNode *array = nullptr;                  /* the element storage                        */
    struct VarUse *users = nullptr;
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

    int32_t floats() const { return float_count; }
    size_t float_size() const { return 4 * static_cast<size_t>(float_count); }
    int32_t ints() const { return (bytes_offset - ints_offset) / 4; }
    int32_t bytes() const { return record_size - bytes_offset; }
    char *text_at(const void *record, int k) const {
        char *t;
        std::memcpy(&t, static_cast<const unsigned char *>(record) + float_bytes + k * sizeof t,
                    sizeof t);
        return t;
    }
    void set_text_at(void *record, int k, char *t) const {
        std::memcpy(static_cast<unsigned char *>(record) + float_bytes + k * sizeof t, &t,
                    sizeof t);
    }
};

/* The attachment of a var_set, var_get or var_info unit. */
struct VarUse {
    std::string name;         /* the variable's name or path               */
    std::string format;       /* normalized format of its data fields      */
    bool has_format = false;  /* var_info units have none                  */
    int nindex = 0;           /* index values, 0 for one linear index      */
    VarRecord *var = nullptr; /* the attached variable                     */
    VarUse *next = nullptr;   /* next user of the same variable            */
};

/* A new zeroed record of the variable, null when out of memory. */
void *new_var_record(const VarRecord &v);
/* Frees a record and its texts (never the shared empty text). */
void free_var_record(const VarRecord &v, void *record);

/* The variable of a var_def unit, or null. */
VarRecord *var_of(unitptr u);

/* The array in its saved forms: text unless binary is set, each between
 * "data_formats:" and "END_OF_ARRAY.". Saving holds the variable's lock. */
int fsave_var_array(FILE *fp, VarRecord &v, bool binary);
/* Reads an array saved by fsave_var_array in v.read_form into a new tree
 * and, only when all of it was read, puts it and its extents in place of
 * the old ones. 0, -3 for data of another format (skipped), -1 at the end
 * of the stream, -4 for corrupt data. */
int fload_var_array(FILE *fp, VarRecord &v);

} // namespace rux

#endif
