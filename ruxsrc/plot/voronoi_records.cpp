/* Neighbour records: made in one block per search where the count is known
 * beforehand, singly elsewhere, and released one by one by
 * free_cell_neigbors.
 *
 * Every block is registered by its address range with the number of its
 * records still held. Releasing a record inside a block lowers that number
 * and the last one frees the block; a record outside every block was made
 * singly and is freed singly. So lists of both kinds, released whole or in
 * parts and from any thread, come out as if each record had been freed on
 * its own. */
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

#include "voronoi_internal.h"

namespace {

struct Registered {
    uintptr_t end; /* one past the block's last record */
    size_t held;   /* records not yet released */
    void *block;
};

/* Kept for the whole process, so that records can be released at any time. */
std::mutex &registry_lock() {
    static auto *lock = new std::mutex;
    return *lock;
}

std::map<uintptr_t, Registered> &registry() {
    static auto *blocks = new std::map<uintptr_t, Registered>;
    return *blocks;
}

/* Lowers the count of the block at start; frees it at 0. Under the lock. */
void release_from(uintptr_t start, size_t count) {
    auto it = registry().find(start);
    if (it == registry().end()) return;
    it->second.held -= count;
    if (it->second.held == 0) {
        free(it->second.block);
        registry().erase(it);
    }
}

} // namespace

namespace rux {

RecordBlock::RecordBlock(size_t capacity) {
    if (capacity == 0) return;
    /* Zeroed as they are taken, so that the unused end is never touched. */
    auto *block = static_cast<cell_neighbor *>(malloc(capacity * sizeof(cell_neighbor)));
    if (block == nullptr) return;
    const auto start = reinterpret_cast<uintptr_t>(block);
    try {
        const std::lock_guard<std::mutex> hold(registry_lock());
        /* Held by a count no release can reach until the search is done. */
        registry().emplace(
            start, Registered{start + capacity * sizeof(cell_neighbor), capacity + 1, block});
    } catch (const std::bad_alloc &) {
        free(block);
        return;
    }
    next_ = block;
    end_ = block + capacity;
    capacity_ = capacity;
}

RecordBlock::~RecordBlock() {
    if (capacity_ == 0) return;
    /* Unused records and the search's own hold go at once. */
    const size_t used = static_cast<size_t>(next_ - (end_ - capacity_));
    const std::lock_guard<std::mutex> hold(registry_lock());
    release_from(reinterpret_cast<uintptr_t>(end_ - capacity_), capacity_ + 1 - used);
}

cell_neighbor *RecordBlock::take() {
    if (next_ != end_) {
        *next_ = cell_neighbor{};
        return next_++;
    }
    return static_cast<cell_neighbor *>(calloc(1, sizeof(cell_neighbor)));
}

size_t record_blocks_held() {
    const std::lock_guard<std::mutex> hold(registry_lock());
    return registry().size();
}

} // namespace rux

extern "C" void free_cell_neigbors(cell_neighbor **lists, int n) {
    if (lists == nullptr) return;
    /* The block of the last record seen, and how many of its records this
     * walk has passed: its count stays above that until they are given
     * back, so the range stays valid without the lock. */
    uintptr_t start = 0, end = 0;
    size_t pending = 0;
    auto give_back = [&start, &pending] {
        if (pending == 0) return;
        const std::lock_guard<std::mutex> hold(registry_lock());
        release_from(start, pending);
        pending = 0;
    };
    for (int k = 0; k < n; ++k) {
        cell_neighbor *c = lists[k];
        lists[k] = nullptr;
        while (c != nullptr) {
            cell_neighbor *next = c->next;
            const auto at = reinterpret_cast<uintptr_t>(c);
            if (at >= start && at < end) {
                ++pending;
            } else {
                give_back();
                start = end = 0;
                bool in_block = false;
                {
                    const std::lock_guard<std::mutex> hold(registry_lock());
                    auto it = registry().upper_bound(at);
                    if (it != registry().begin() && at < (--it)->second.end) {
                        start = it->first;
                        end = it->second.end;
                        in_block = true;
                    }
                }
                if (in_block)
                    pending = 1;
                else
                    free(c);
            }
            c = next;
        }
    }
    give_back();
}
