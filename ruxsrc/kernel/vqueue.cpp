/* A unit's private data blocks: stored as copies, read back with a cursor,
 * recycled as a bounded history, and freed from the cursor on.
 *
 * The head node's prev designates the last node (itself in a one-node
 * list); the last node's next is null. The cursor is the node the next read
 * returns and before which the next block goes; null means the end. */
#include <cstdlib>
#include <cstring>

#include "rux_kernel.h"
#include "unit_records.h"

namespace {

/* A copy of size bytes at data (zeroed when data is null). */
void *copy_block(int size, const void *data) {
    const size_t n = size > 0 ? static_cast<size_t>(size) : 1;
    void *block = calloc(n, 1);
    if (block != nullptr && data != nullptr && size > 0)
        std::memcpy(block, data, static_cast<size_t>(size));
    return block;
}

/* Frees a node's block, first the memory it points to when it owns that. */
void free_block(vqueue *node) {
    if (node->own < 0 && node->data != nullptr) free(*static_cast<void **>(node->data));
    free(node->data);
    node->data = nullptr;
}

/* A valid unit and a size of 0 or more; else reported. */
bool storable(unitptr u, int size, const char *routine) {
    if (is_not_unit(u)) {
        error_msg(2, routine, 1, nullptr);
        return false;
    }
    if (size < 0) {
        error_msg(2, routine, 2, nullptr);
        return false;
    }
    return true;
}

/* Links a detached node in before the cursor c of unit u. */
void link_before(unitptr u, vqueue *node, vqueue *c) {
    node->next = c;
    if (c == u->vq) {
        node->prev = c->prev; /* the last node */
        u->vq = node;
    } else {
        node->prev = c->prev;
        c->prev->next = node;
    }
    c->prev = node;
}

/* Links a detached node in at the end of unit u's list. */
void link_last(unitptr u, vqueue *node) {
    node->next = nullptr;
    if (u->vq == nullptr) {
        node->prev = node;
        u->vq = node;
        return;
    }
    vqueue *last = u->vq->prev;
    last->next = node;
    node->prev = last;
    u->vq->prev = node;
}

} // namespace

extern "C" {

void *v_put(unitptr u, int size, const void *data) {
    if (!storable(u, size, "v_put")) return nullptr;
    auto *node = static_cast<vqueue *>(calloc(1, sizeof(vqueue)));
    void *block = copy_block(size, data);
    if (node == nullptr || block == nullptr) {
        free(node);
        free(block);
        return nullptr;
    }
    node->data = block;
    node->own = 1;
    if (u->vcur == nullptr)
        link_last(u, node);
    else
        link_before(u, node, u->vcur);
    u->vcur = node;
    ++u->nvq;
    u->flags |= UNIT_HAS_VQUEUE;
    return block;
}

void *vp_get(unitptr u) {
    if (u == nullptr || u->vcur == nullptr) return nullptr;
    vqueue *c = u->vcur;
    u->vcur = c->next;
    return c->data;
}

void *v_rotate(unitptr u, int size, const void *data) {
    if (!storable(u, size, "v_rotate")) return nullptr;
    if (u->vq == nullptr || !(u->flags & UNIT_HAS_VQUEUE)) return nullptr;
    vqueue *last = u->vq->prev;
    void *block = copy_block(size, data);
    if (block == nullptr) return nullptr;
    free_block(last);
    last->data = block;
    last->own = 1;
    vqueue *c = u->vcur;
    if (c == nullptr) {
        u->vcur = last;
    } else if (c != last) {
        /* Take the last node off the end, then in before the cursor. */
        vqueue *before = last->prev;
        before->next = nullptr;
        u->vq->prev = before;
        link_before(u, last, c);
        u->vcur = last;
    }
    return block;
}

void erasevars(unitptr u) {
    if (u == nullptr || u->vq == nullptr) return;
    if (u->host != nullptr && u->vq == u->host->vq) return; /* the host's list */
    if (!(u->flags & UNIT_HAS_VQUEUE)) {
        free(u->vq); /* a single block stored by the unit itself */
        u->vq = nullptr;
        u->vcur = nullptr;
        return;
    }
    vqueue *c = u->vcur;
    if (c == nullptr) return;
    if (c == u->vq) {
        u->vq = nullptr;
    } else {
        vqueue *before = c->prev;
        before->next = nullptr;
        u->vq->prev = before;
    }
    while (c != nullptr) {
        vqueue *next = c->next;
        free_block(c);
        free(c);
        --u->nvq;
        c = next;
    }
    u->vcur = nullptr;
    if (u->vq == nullptr) {
        u->nvq = 0;
        u->flags &= ~UNIT_HAS_VQUEUE;
    }
}

void rux_print_vqueue(unitptr u) {
    if (u == nullptr) return;
    rux::trace_printf("vqueue of unit %s:\n", u->name);
    for (vqueue *node = u->vq; node != nullptr; node = node->next)
        rux::trace_printf("   %p <- %p -> %p \n", static_cast<void *>(node->prev),
                          static_cast<void *>(node), static_cast<void *>(node->next));
}

} // extern "C"
