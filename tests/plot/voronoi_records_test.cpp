/* Neighbour records made in blocks: released by free_cell_neigbors however
 * the lists are cut up or mixed, blocks gone once their last record is. */
#include <random>
#include <vector>

#include "diag_capture.h"
#include "plot/voronoi_internal.h"

namespace {

using VoronoiRecords = ruxtest::RuxTest;

// Makes neighbour records through searches and through RecordBlock directly, frees them in awkward
// orders and watches the number of blocks held. A block lives as long as one of its records is in
// use, whichever list that record has ended up in. Counts are taken relative to the value at the
// start of each test, so blocks already held elsewhere do not matter.
std::vector<float> scattered(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> pts(2 * static_cast<size_t>(n));
    for (float &v : pts) v = u(gen);
    return pts;
}

// Walks each list from its head to the null link; an array of null heads gives 0.
int records_in(const std::vector<cell_neighbor *> &heads) {
    int count = 0;
    for (const cell_neighbor *h : heads)
        for (const cell_neighbor *c = h; c != nullptr; c = c->next) ++count;
    return count;
}

TEST_F(VoronoiRecords, ListsFreedInPartsAndMixedReleaseEveryBlock) {
    const size_t before = rux::record_blocks_held();
    const int n = 300;
    std::vector<float> a_pts = scattered(n, 1), b_pts = scattered(n, 2);
    std::vector<cell_neighbor *> a(n), b(n);
    for (int all = 0; all < 2; ++all) {
        // Each search puts its records into one block of its own, so two searches add two to the
        // count.
        const int made_a = find_cell_neigbors(n, all, 2, a_pts.data(), a.data(), nullptr);
        const int made_b = find_cell_neigbors(n, all, 2, b_pts.data(), b.data(), nullptr);
        ASSERT_GT(made_a, 0);
        EXPECT_EQ(records_in(a), made_a);
        EXPECT_EQ(records_in(b), made_b);
        EXPECT_EQ(rux::record_blocks_held(), before + 2);
        /* Trade some lists between the searches, then free each in parts. */
        for (int k = 0; k < n; k += 7) std::swap(a[k], b[k]);
        // Frees lists 0 to 99 of a and 150 to 299 of b. Records of both searches remain in the
        // other lists, so neither block may go yet.
        free_cell_neigbors(a.data(), n / 3);
        free_cell_neigbors(b.data() + n / 2, n - n / 2);
        EXPECT_EQ(rux::record_blocks_held(), before + 2);
        free_cell_neigbors(a.data() + n / 3, n - n / 3);
        free_cell_neigbors(b.data(), n / 2);
        EXPECT_EQ(rux::record_blocks_held(), before) << "all = " << all;
        // Freeing also resets the heads to null; otherwise this count would walk released records.
        EXPECT_EQ(records_in(a) + records_in(b), 0);
    }
}

TEST_F(VoronoiRecords, BlockPastItsCapacityAndEmptyBlocks) {
    const size_t before = rux::record_blocks_held();
    {
        // No record is taken, so the block goes as soon as its owner leaves the scope.
        rux::RecordBlock unused(4);
        EXPECT_EQ(rux::record_blocks_held(), before + 1);
    }
    EXPECT_EQ(rux::record_blocks_held(), before);
    cell_neighbor *head = nullptr;
    {
        rux::RecordBlock block(2);
        for (int i = 0; i < 5; ++i) { /* the last three are made singly */
            cell_neighbor *c = block.take();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->next, nullptr);
            c->j = i;
            c->next = head;
            head = c;
        }
    }
    // The owner is gone, but two records in the list still hold the block. The three single ones
    // do not count as blocks.
    EXPECT_EQ(rux::record_blocks_held(), before + 1);
    // One call must cope with a list that mixes single records and records from a block.
    free_cell_neigbors(&head, 1);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(rux::record_blocks_held(), before);
}

} // namespace
