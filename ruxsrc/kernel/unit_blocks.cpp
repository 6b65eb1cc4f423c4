/* Unit blocks: the slabs that the parts of units made by the creation
 * functions are cut from, and the giving up of single parts.
 *
 * A slab is a heap allocation of kSlabBytes aligned to its size, so that
 * the slab of any address is found by masking it and looking the base up.
 * Blocks are reserved from the current slab in turn; parts are cut from
 * the block open on the calling thread. A slab counts its parts still in
 * use (and one more while a block of it is open) and is set aside when the
 * count falls to zero after it stopped being the current slab. Slabs set
 * aside are taken again before new ones, so that a circuit built after
 * another was removed finds its memory mapped already; beyond kKeptSlabs
 * they go back to the heap.
 *
 * Under AddressSanitizer each part carries a hidden header with its size,
 * unused and given-up memory is poisoned, and giving a part up twice stops
 * the program with a report, as the heap's own checks would. */
#include "unit_blocks.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "rux_kernel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RUX_BLOCKS_CHECKED 1
#else
#define RUX_BLOCKS_CHECKED 0
#endif

namespace {

constexpr size_t kSlabBytes = size_t{1} << 20;
/* Empty slabs kept for reuse: room for the parts of about a million units. */
constexpr size_t kKeptSlabs = 256;
constexpr size_t kAlign = 8;
/* The hidden size header of a part in checked builds. */
constexpr size_t kPartHeader = RUX_BLOCKS_CHECKED ? 16 : 0;

struct Slab {
    std::atomic<long> live; /* parts in use, plus one per open block */
    size_t used;            /* bytes reserved, this header included    */
    bool retired;           /* blocks are no longer cut from it        */
};
constexpr size_t kSlabHeader = (sizeof(Slab) + 63) & ~size_t{63};

std::mutex gMutex;
/* Made once and never destroyed: parts may still be given up while the
 * process ends (by teardown run at exit), and the slabs set aside stay
 * reachable to the leak checker. */
std::unordered_set<uintptr_t> &gSlabs = *new std::unordered_set<uintptr_t>; /* slabs in use */
Slab *gCurrent = nullptr;
std::vector<void *> &gKept = *new std::vector<void *>; /* empty slabs set aside */

/* The block open on this thread. */
struct OpenBlock {
    char *next = nullptr;
    char *end = nullptr;
    Slab *slab = nullptr;
};
thread_local OpenBlock tBlock;

size_t round_up(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

void poison(void *p, size_t n) {
#if RUX_BLOCKS_CHECKED
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void unpoison(void *p, size_t n) {
#if RUX_BLOCKS_CHECKED
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

/* The slab holding p, or null; under gMutex. */
Slab *slab_of(const void *p) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kSlabBytes} - 1);
    return gSlabs.count(base) != 0 ? reinterpret_cast<Slab *>(base) : nullptr;
}

/* Counts one part or block hold of a slab down; under gMutex. */
void let_go(Slab *s) {
    if (s->live.fetch_sub(1) == 1 && s->retired) {
        gSlabs.erase(reinterpret_cast<uintptr_t>(s));
        s->~Slab();
        bool kept = false;
        if (gKept.size() < kKeptSlabs) {
            try {
                gKept.push_back(s);
                kept = true;
            } catch (const std::bad_alloc &) {
                /* no room to remember it: it goes back to the heap */
            }
        }
        if (kept) {
            poison(s, kSlabBytes);
        } else {
            unpoison(s, kSlabBytes);
            std::free(s);
        }
    }
}

/* A new current slab; under gMutex. False when out of memory. */
bool open_slab() {
    void *memory;
    if (!gKept.empty()) {
        memory = gKept.back();
        gKept.pop_back();
        unpoison(memory, kSlabHeader);
    } else {
        memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
        if (memory == nullptr) return false;
    }
    try {
        gSlabs.insert(reinterpret_cast<uintptr_t>(memory));
    } catch (const std::bad_alloc &) {
        unpoison(memory, kSlabBytes);
        std::free(memory);
        return false;
    }
    auto *s = new (memory) Slab{};
    s->live.store(1); /* held while current */
    s->used = kSlabHeader;
    s->retired = false;
    poison(static_cast<char *>(memory) + kSlabHeader, kSlabBytes - kSlabHeader);
    if (gCurrent != nullptr) {
        gCurrent->retired = true;
        let_go(gCurrent);
    }
    gCurrent = s;
    return true;
}

} // namespace

namespace rux {

UnitBlockScope::UnitBlockScope(size_t bytes) {
    tBlock = OpenBlock{};
    if (bytes == 0 || bytes > kSlabBytes - kSlabHeader) return;
    std::lock_guard<std::mutex> lock(gMutex);
    if ((gCurrent == nullptr || kSlabBytes - gCurrent->used < bytes) && !open_slab()) return;
    char *start = reinterpret_cast<char *>(gCurrent) + gCurrent->used;
    gCurrent->used += bytes;
    gCurrent->live.fetch_add(1); /* the open block's hold */
    tBlock = OpenBlock{start, start + bytes, gCurrent};
}

UnitBlockScope::~UnitBlockScope() {
    if (tBlock.slab != nullptr) {
        poison(tBlock.next, static_cast<size_t>(tBlock.end - tBlock.next)); /* never used */
        std::lock_guard<std::mutex> lock(gMutex);
        let_go(tBlock.slab);
    }
    tBlock = OpenBlock{};
}

size_t unit_block_bytes(const int *in_dims, const int *out_dims) {
    auto part = [](size_t bytes) { return kPartHeader + round_up(bytes); };
    size_t total = 0;
    for (const int *dims : {in_dims, out_dims}) {
        if (dims == nullptr || dims[0] == 0) continue;
        const size_t n = dims[0] < 0 ? 0u - static_cast<size_t>(dims[0]) : dims[0];
        /* A list longer than any unit may have is left to the heap: its
         * counts are not read ahead of the fields made from them. */
        if (n > RUX_MAX_FIELDS) return 0;
        total += part(n * sizeof(field *));
        for (size_t k = 1; k <= n; ++k) {
            const int d = dims[k];
            const size_t pins = d > 0 ? static_cast<size_t>(d) : 1;
            total += part(sizeof(field)) + part(pins * sizeof(pin *));
            total += pins * part(sizeof(pin));
            if (d > 0) total += pins * part(sizeof(float));
            if (total > kSlabBytes) return total; /* no block: too large */
        }
    }
    return total;
}

void *alloc_part(size_t bytes) {
    const size_t need = kPartHeader + round_up(bytes);
    OpenBlock &b = tBlock;
    if (b.slab == nullptr || static_cast<size_t>(b.end - b.next) < need)
        return std::calloc(1, bytes > 0 ? bytes : 1);
    char *part = b.next + kPartHeader;
    b.next += need;
    unpoison(part, round_up(bytes));
#if RUX_BLOCKS_CHECKED
    unpoison(part - kPartHeader, kPartHeader);
    *reinterpret_cast<size_t *>(part - kPartHeader) = round_up(bytes);
    poison(part - kPartHeader, kPartHeader);
#endif
    std::memset(part, 0, round_up(bytes));
    b.slab->live.fetch_add(1);
    return part;
}

void free_part(void *p) {
    if (p == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gSlabs.empty()) {
            if (Slab *s = slab_of(p)) {
#if RUX_BLOCKS_CHECKED
                if (__asan_address_is_poisoned(p)) {
                    std::fprintf(stderr, "free_part: part %p given up twice\n", p);
                    std::abort();
                }
                char *header = static_cast<char *>(p) - kPartHeader;
                unpoison(header, kPartHeader);
                const size_t bytes = *reinterpret_cast<size_t *>(header);
                poison(header, kPartHeader + bytes);
#endif
                let_go(s);
                return;
            }
        }
    }
    std::free(p);
}

void *realloc_part(void *p, size_t old_bytes, size_t new_bytes) {
    if (p == nullptr) return std::calloc(1, new_bytes > 0 ? new_bytes : 1);
    bool in_block;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        in_block = !gSlabs.empty() && slab_of(p) != nullptr;
    }
    if (!in_block) return std::realloc(p, new_bytes);
    void *moved = std::malloc(new_bytes > 0 ? new_bytes : 1);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, p, old_bytes < new_bytes ? old_bytes : new_bytes);
    free_part(p);
    return moved;
}

void *grow_part(void *p, size_t used_bytes, size_t need_bytes) {
    if (p != nullptr) {
        bool in_block;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            in_block = !gSlabs.empty() && slab_of(p) != nullptr;
        }
        if (!in_block && malloc_usable_size(p) >= need_bytes) return p;
    }
    /* Half as much again as needed: the spare room pays for the next steps. */
    const size_t spare = need_bytes / 2;
    const size_t wanted = need_bytes > SIZE_MAX - spare ? need_bytes : need_bytes + spare;
    if (void *grown = realloc_part(p, used_bytes, wanted)) return grown;
    return wanted != need_bytes ? realloc_part(p, used_bytes, need_bytes) : nullptr;
}

} // namespace rux
