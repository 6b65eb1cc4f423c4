/* A unit's private data blocks: put, read back, rotate and erase. */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

class VQueue : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        u = primitive_unit(0, 0, ROOT);
        ASSERT_NE(u, nullptr);
    }
    void put(int v) { v_put(u, sizeof v, &v); }
    /* The values from the head to the end, checking the links. */
    std::vector<int> values() {
        std::vector<int> out;
        vqueue *prev = u->vq != nullptr ? u->vq->prev : nullptr;
        vqueue *last = nullptr;
        for (vqueue *n = u->vq; n != nullptr; last = n, n = n->next) {
            if (n != u->vq) {
                EXPECT_EQ(n->prev, last);
            }
            out.push_back(*static_cast<int *>(n->data));
        }
        EXPECT_EQ(prev, last);
        EXPECT_EQ(u->nvq, static_cast<int>(out.size()));
        return out;
    }
    unitptr u = nullptr;
};

TEST_F(VQueue, BlocksReadBackNewestFirst) {
    put(1);
    put(2);
    put(3);
    EXPECT_TRUE(u->flags & UNIT_HAS_VQUEUE);
    u->vcur = u->vq;
    for (int want : {3, 2, 1}) EXPECT_EQ(*static_cast<int *>(vp_get(u)), want);
    EXPECT_EQ(vp_get(u), nullptr);
    /* with the cursor past the end, a put appends */
    put(4);
    EXPECT_EQ(values(), (std::vector<int>{3, 2, 1, 4}));
}

TEST_F(VQueue, PutStoresACopy) {
    int v = 5;
    int *copy = static_cast<int *>(v_put(u, sizeof v, &v));
    v = 6;
    EXPECT_EQ(*copy, 5);
    EXPECT_EQ(v_put(u, -1, &v), nullptr);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos);
}

TEST_F(VQueue, RotateRecyclesTheOldestBlock) {
    put(2); /* oldest history block */
    put(1); /* first history block */
    put(0); /* header */
    u->vcur = u->vq;
    vp_get(u); /* header read: cursor on the first history block */
    int v = 9;
    v_rotate(u, sizeof v, &v);
    EXPECT_EQ(values(), (std::vector<int>{0, 9, 1}));
    EXPECT_EQ(*static_cast<int *>(u->vq->prev->data), 1);
    EXPECT_EQ(u->nvq, 3);

    /* cursor on the last node: it keeps its place and takes the data */
    u->vcur = u->vq->prev;
    v = 8;
    v_rotate(u, sizeof v, &v);
    EXPECT_EQ(values(), (std::vector<int>{0, 9, 8}));
    /* no cursor: the last node stays last and becomes the cursor */
    u->vcur = nullptr;
    v = 7;
    v_rotate(u, sizeof v, &v);
    EXPECT_EQ(values(), (std::vector<int>{0, 9, 7}));
    EXPECT_EQ(u->vcur, u->vq->prev);
    /* cursor on the head: the recycled node becomes the head */
    u->vcur = u->vq;
    v = 6;
    v_rotate(u, sizeof v, &v);
    EXPECT_EQ(values(), (std::vector<int>{6, 0, 9}));
}

TEST_F(VQueue, EraseFreesFromTheCursorOn) {
    for (int k = 5; k >= 1; --k) put(k); /* reads 1..5 from the head */
    EXPECT_EQ(values(), (std::vector<int>{1, 2, 3, 4, 5}));
    u->vcur = u->vq->next->next;
    erasevars(u);
    EXPECT_EQ(values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(u->vq->prev, u->vq->next);
    u->vcur = u->vq;
    erasevars(u);
    EXPECT_EQ(u->vq, nullptr);
    EXPECT_EQ(u->nvq, 0);
}

TEST_F(VQueue, BlockOwningAPointerFreesItToo) {
    void *inner = malloc(32);
    vqueue *node = nullptr;
    v_put(u, sizeof inner, &inner);
    node = u->vq;
    node->own = -1;
    u->vcur = u->vq;
    erasevars(u); /* LeakSanitizer sees inner freed */
    EXPECT_EQ(u->vq, nullptr);
}

TEST_F(VQueue, SharedHostQueueIsNotFreed) {
    unitptr sub = primitive_unit(0, 0, u);
    put(1);
    sub->vq = u->vq;
    sub->vcur = sub->vq;
    sub->flags |= UNIT_HAS_VQUEUE;
    remove_unit(sub);
    EXPECT_EQ(values(), (std::vector<int>{1}));
}

TEST_F(VQueue, SingleBlockWithoutFlagIsFreed) {
    u->vq = static_cast<vqueue *>(calloc(1, 64));
    erasevars(u);
    EXPECT_EQ(u->vq, nullptr);
}

TEST_F(VQueue, PrintListsEveryNode) {
    put(1);
    put(2);
    testing::internal::CaptureStdout();
    rux_print_vqueue(u);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(std::string("vqueue of unit ") + u->name + ":\n"), 0u);
    size_t lines = 0;
    for (char c : out) lines += c == '\n';
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(out.find(" <- "), std::string::npos);
}

} // namespace
