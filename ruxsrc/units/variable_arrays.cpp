/* Element storage of variable units: index groups, nodes that grow on writing, selection of records.
 *
 * Indices come from pins and files, so every one is checked before it is
 * used: a fixed group's index against its size, a dynamic one against the
 * growth it would cause. One tree never holds more than RUX_VAR_MAX_SLOTS
 * slots, so no index can make the library reserve gigabytes. */
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "variables_internal.h"

namespace {

constexpr size_t kErrMsgMax = 200; /* characters of an index error text */

thread_local char tErrMsg[kErrMsgMax + 1] = "";

void set_errmsg(const char *format, int a, int b, int c) {
    std::snprintf(tErrMsg, sizeof tErrMsg, format, a, b, c);
}

rux::VarNode *new_node(int64_t capacity, int32_t depth, rux::VarNode *top) {
    if (capacity > RUX_VAR_MAX_SLOTS || top->slots_total + capacity > RUX_VAR_MAX_SLOTS)
        return nullptr;
    try {
        auto *n = new rux::VarNode;
        n->depth = depth;
        n->top = top;
        n->slots.assign(static_cast<size_t>(capacity), nullptr);
        top->slots_total += capacity;
        return n;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

/* The slot at index of a node: for writing the node of a dynamic group
 * grows to trunc(1 + 1.5 * index) slots. */
void **select_el(char mode, int32_t index, rux::VarNode *node, int pos, bool dynamic) {
    const size_t capacity = node->slots.size();
    if (static_cast<size_t>(index) < capacity) return &node->slots[static_cast<size_t>(index)];
    if (mode != 'w' || !dynamic) return nullptr;
    const int64_t grown = static_cast<int64_t>(1.0 + 1.5 * index);
    rux::VarNode *top = node->top;
    const int64_t added = grown - static_cast<int64_t>(capacity);
    if (top->slots_total + added > RUX_VAR_MAX_SLOTS) {
        set_errmsg("array index #%d (value=%d) exceeds the limit of %d array elements!\n", pos,
                   index, RUX_VAR_MAX_SLOTS);
        return nullptr;
    }
    try {
        node->slots.resize(static_cast<size_t>(grown), nullptr);
    } catch (const std::bad_alloc &) {
        set_errmsg("array index #%d (value=%d) exceeds the limit of %d array elements!\n", pos,
                   index, RUX_VAR_MAX_SLOTS);
        return nullptr;
    }
    top->slots_total += added;
    std::atomic_ref<int>(giTotalAllocatedArrayEls)
        .fetch_add(static_cast<int>(added), std::memory_order_relaxed);
    return &node->slots[static_cast<size_t>(index)];
}

} // namespace

extern "C" {

int giTotalAllocatedArrayEls = 0;

const char *get_array_errmsg(void) { return tErrMsg; }

} // extern "C"

namespace rux {

std::vector<int32_t> group_sizes(const std::vector<int32_t> &dims) {
    std::vector<int32_t> groups;
    int64_t run = 0;
    for (int32_t d : dims) {
        if (d == 0) {
            if (run > 0) groups.push_back(static_cast<int32_t>(run));
            groups.push_back(0);
            run = 0;
        } else {
            run = run == 0 ? d : run * d;
            if (run > RUX_VAR_MAX_SLOTS) run = RUX_VAR_MAX_SLOTS + 1;
        }
    }
    if (run > 0) groups.push_back(static_cast<int32_t>(run));
    return groups;
}

VarNode *mk_dynamic_array(const std::vector<int32_t> &groups) {
    if (groups.empty()) return nullptr;
    const int64_t capacity = groups[0] > 0 ? groups[0] : 1;
    if (capacity > RUX_VAR_MAX_SLOTS) return nullptr;
    try {
        auto *top = new VarNode;
        top->depth = static_cast<int32_t>(groups.size()) - 1;
        top->top = top;
        top->slots.assign(static_cast<size_t>(capacity), nullptr);
        top->slots_total = capacity;
        return top;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void **select_record(char mode, const int32_t *idx, const std::vector<int32_t> &groups,
                     VarNode *top) {
    tErrMsg[0] = '\0';
    if (top == nullptr) return nullptr;
    /* every index is checked before a node is made or grown */
    for (size_t g = 0; g < groups.size(); ++g) {
        const int32_t i = idx[g];
        const int pos = static_cast<int>(g);
        if (i < 0) {
            set_errmsg("illegal negative array index #%d (value=%d)!\n", pos, i, 0);
            return nullptr;
        }
        if (groups[g] > 0 && i >= groups[g]) {
            set_errmsg("array index #%d (value=%d) out of bounds (0 and %d)!\n", pos, i,
                       groups[g] - 1);
            return nullptr;
        }
        if (groups[g] == 0 && mode == 'w' && 1.0 + 1.5 * i > RUX_VAR_MAX_SLOTS) {
            set_errmsg("array index #%d (value=%d) exceeds the limit of %d array elements!\n", pos,
                       i, RUX_VAR_MAX_SLOTS);
            return nullptr;
        }
    }
    VarNode *node = top;
    for (size_t g = 0; g < groups.size(); ++g) {
        const int32_t i = idx[g];
        const int pos = static_cast<int>(g);
        void **slot = select_el(mode, i, node, pos, groups[g] == 0);
        if (slot == nullptr) return nullptr;
        if (node->depth == 0) return slot;
        if (*slot == nullptr) {
            if (mode != 'w') return nullptr;
            const int32_t next = groups[g + 1];
            *slot = new_node(next > 0 ? next : 1, node->depth - 1, top);
            if (*slot == nullptr) {
                set_errmsg("array index #%d (value=%d) exceeds the limit of %d array elements!\n",
                           pos + 1, idx[g + 1], RUX_VAR_MAX_SLOTS);
                return nullptr;
            }
        }
        node = static_cast<VarNode *>(*slot);
    }
    return nullptr;
}

void print_dynamic_array(const char *label, const VarNode *node) {
    if (node == nullptr) return;
    const std::string base = label != nullptr ? label : "";
    for (size_t k = 0; k < node->slots.size(); ++k) {
        const std::string name = base + "[" + std::to_string(k) + "]";
        const void *slot = node->slots[k];
        if (slot == nullptr)
            rux_printf("%s = %s\n", name.c_str(), "<not allocated>");
        else if (node->depth == 0)
            rux_printf("%s = %s\n", name.c_str(), "<allocated>");
        else
            print_dynamic_array(name.c_str(), static_cast<const VarNode *>(slot));
    }
}

void *new_var_record(const VarRecord &v) {
    return std::calloc(v.record_size > 0 ? static_cast<size_t>(v.record_size) : 1, 1);
}

void free_var_record(const VarRecord &v, void *record) {
    if (record == nullptr) return;
    for (int k = 0; k < v.text_count; ++k) {
        char *t = v.text_at(record, k);
        if (t != v.empty_text) std::free(t);
    }
    std::free(record);
}

} // namespace rux
