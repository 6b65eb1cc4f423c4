/* The sampler classes of the package "random": pixels drawn from a probability image, vectors from a mixture of Gaussians, the Markov chain along the Reber grammar or a given matrix, their refusals, and a chain without an instance in a script. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "builtin_package_fixture.h"

namespace {

using builtinpkg::Args;
using builtinpkg::taken;

// Each record a helper creates is pushed onto one of three vectors and released in TearDown, so a
// test may leave early through an ASSERT without losing it. The helpers return raw pointers that
// the fixture keeps owning.
class RandomSamplers : public builtinpkg::BuiltinPackageTest {
protected:
    void SetUp() override {
        BuiltinPackageTest::SetUp();
        ASSERT_TRUE(build("random")) << error_text();
        // Seeds the drand48 family anew for each test, so draws taken from it do not depend on
        // which tests ran before.
        srand48(777);
    }
    // Each kind of record has its own way of release, and all are gone before the base fixture is
    // taken down.
    void TearDown() override {
        for (void *s : images_) img_FREE_img_sample(s);
        for (void *m : mixtures_) std::free(m); /* a mixture is released by plain freeing */
        for (void *c : chains_) m__FREE_markov_chain(c);
        BuiltinPackageTest::TearDown();
    }
    // Builds a sampler in two calls: the constructor gets only the size, img_init then the weights
    // and the threshold. The record is registered between them, so it is released even when init
    // refuses its input. Init's outcome is not looked at here; a test sees it through img_num.
    void *image(int dx, int dy, std::vector<float> prob, float minprob = 0) {
        Args a;
        a.i(dx).i(dy);
        void *s = img_img_sample(a.dims(), a.args());
        if (s == nullptr) return nullptr;
        images_.push_back(s);
        Args b;
        b.fa(prob).f(minprob);
        img_init(b.dims(), b.args(), s);
        return s;
    }
    // The number of clusters is not an argument: it follows from the centres, so six values at dim
    // 2 make three clusters. The length of axes decides how they are read.
    void *mixture(int dim, std::vector<float> centres, std::vector<float> axes) {
        Args a;
        a.i(dim).fa(centres).fa(axes);
        void *m = zq_mog(a.dims(), a.args());
        if (m) mixtures_.push_back(m);
        return m;
    }
    // Takes the arguments by value so that a temporary built in the call can be passed. A null
    // from the constructor is handed back but not registered, which lets tests check refusals.
    void *chain(Args a) {
        void *c = m__markov_chain(a.dims(), a.args());
        if (c) chains_.push_back(c);
        return c;
    }
    // One step of the chain: returns the new state and hands out the letter written into the
    // one-element array. The array starts at -1, so a step that writes no letter shows up as -1
    // and not as the valid symbol 0.
    static int next(void *chain, int *symbol) {
        std::vector<int> s(1, -1);
        Args a;
        a.ia(s);
        const int state = m__next(a.dims(), a.args(), chain);
        *symbol = s[0];
        return state;
    }
    /* A new array of samples from a mixture's method, called before its
     * count is read. */
    static std::vector<float> samples(void *(*method)(int *, void **, void *), Args &a, void *m) {
        // The method stores the length of its result in the slot before the first dimension. The
        // call needs its own statement: as an argument next to a.dims()[-1] the two could be
        // evaluated in either order.
        auto *block = static_cast<float *>(method(a.dims(), a.args(), m));
        return taken(block, a.dims()[-1]);
    }
    // Reads a one-element member through its accessor, which returns the address and sets the
    // count. A null address gives -1, a value no test here expects, so the comparison fails
    // without a crash.
    static int member(void *(*accessor)(int *, void *), void *record) {
        int count = 0;
        const auto *v = static_cast<const int *>(accessor(&count, record));
        EXPECT_EQ(count, 1);
        return v ? *v : -1;
    }
    // Filled by the helpers and released in TearDown; a test that freed one of these itself would
    // have it freed twice.
    std::vector<void *> images_, mixtures_, chains_;
};

TEST_F(RandomSamplers, ImageSamplesOnlyItsPixelsByTheirWeights) {
    std::vector<float> one(12, 0.0f);
    // Pixels are stored row by row, index y * dx + x, here 1 * 4 + 2 = 6.
    one[1 * 4 + 2] = 0.3f; /* pixel (2, 1) of a 4 x 3 image */
    void *s = image(4, 3, one);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(member(img_dx, s), 4);
    EXPECT_EQ(member(img_dy, s), 3);
    EXPECT_EQ(member(img_num, s), 1);
    for (int k = 0; k < 50; ++k) {
        // An odd length, filled with -1: two pairs take four elements and the last must keep its
        // -1.
        std::vector<int> xy(5, -1);
        Args a;
        a.ia(xy);
        ASSERT_EQ(img_sample(a.dims(), a.args(), s), 2) << "two whole pairs in 5 elements";
        EXPECT_EQ(xy, (std::vector<int>{2, 1, 2, 1, -1}));
    }

    /* weights 1 and 3 at (0, 0) and (1, 1); 0.5 is not above minprob 0.5 */
    void *w = image(2, 2, {1, 0.5f, -2, 3}, 0.5f);
    ASSERT_NE(w, nullptr);
    // Of 1, 0.5, -2 and 3 only 1 and 3 are strictly above the threshold, and these sit at index 0
    // and 3.
    EXPECT_EQ(member(img_num, w), 2);
    std::vector<int> xy(2 * 4000);
    Args a;
    a.ia(xy);
    ASSERT_EQ(img_sample(a.dims(), a.args(), w), 4000);
    std::map<std::pair<int, int>, int> seen;
    for (size_t k = 0; k < xy.size(); k += 2) ++seen[{xy[k], xy[k + 1]}];
    ASSERT_EQ(seen.size(), 2u);
    // The expected share is 3 / (1 + 3). With 4000 draws its standard deviation is about 0.007, so
    // the tolerance spans more than four of them.
    EXPECT_NEAR(seen[std::make_pair(1, 1)] / 4000.0, 0.75, 0.03);
    EXPECT_EQ(member(img_num, image(2, 2, {1, 2, 3, 4}, -5)), 4) << "a negative minprob counts as 0";
}

TEST_F(RandomSamplers, MixtureDrawsAroundItsCentresByTheWeights) {
    /* one standard deviation per cluster, 0: every sample is its centre */
    void *m = mixture(2, {0, 0, 10, 10, -5, 5}, {0, 0, 0});
    ASSERT_NE(m, nullptr);
    int count = 0;
    // The pointer leads to the weights the mixture itself draws by, not to a copy: the writes
    // through w further down steer later draws.
    auto *w = static_cast<float *>(_1_prob(&count, m));
    // Six centre values at dim 2 give three clusters, and without weights from the caller each
    // starts at 1/3.
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(w[0], 1.0f / 3);
    std::vector<int> ids(3000);
    Args a;
    // The length of the id array sets the number of samples: 3000 ids bring 3000 * 2 = 6000
    // floats, and ids[s] names the cluster of sample s.
    a.ia(ids);
    const std::vector<float> v = samples(_2_vec, a, m);
    ASSERT_EQ(v.size(), 6000u);
    std::map<int, int> per;
    for (size_t s = 0; s < ids.size(); ++s) {
        ++per[ids[s]];
        const float cx[] = {0, 10, -5}, cy[] = {0, 10, 5};
        ASSERT_EQ(v[2 * s], cx[ids[s]]);
        ASSERT_EQ(v[2 * s + 1], cy[ids[s]]);
    }
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(per[c] / 3000.0, 1.0 / 3, 0.04) << c;

    w[0] = 0, w[1] = 1, w[2] = 0; /* scripts change the weights through prob */
    // Five floats at dim 2 have room for two samples; the fifth element must keep its 99.
    std::vector<float> fill(5, 99.0f);
    std::vector<int> two(2, -1);
    Args b;
    b.fa(fill).ia(two);
    _1_vec(b.dims(), b.args(), m);
    EXPECT_EQ(fill, (std::vector<float>{10, 10, 10, 10, 99})) << "whole samples only";
    EXPECT_EQ(two, (std::vector<int>{1, 1}));
    w[1] = 0; /* the weights no longer reach a draw: nothing written */
    std::vector<float> untouched(2, 7.0f);
    Args c;
    // No id array this time, so the two floats alone show whether a sample was stored.
    c.fa(untouched).none();
    _1_vec(c.dims(), c.args(), m);
    EXPECT_EQ(untouched, (std::vector<float>{7, 7}));

    Args third;
    // An int argument names the cluster directly. This works although all weights are 0 by now,
    // because no cluster has to be drawn.
    third.i(2);
    const std::vector<float> own =
        samples(_3_vec, third, m);
    EXPECT_EQ(own, (std::vector<float>{-5, 5})) << "a sample of the cluster asked for";
}

TEST_F(RandomSamplers, MixtureAxesAreFullMatricesDiagonalsOrDeviations) {
    /* a full matrix whose only row is (1, 1): samples lie on the diagonal */
    void *full = mixture(2, {1, 2}, {1, 1, 0, 0});
    /* a diagonal (0, 2): x stays at its centre */
    void *diagonal = mixture(2, {1, 2}, {0, 2});
    // The number of axis values selects their meaning. For one cluster at dim 2, four values (2 *
    // 2) are a whole matrix and two are its diagonal; one value per cluster would be a plain
    // deviation.
    ASSERT_TRUE(full && diagonal);
    double spread = 0;
    for (int k = 0; k < 200; ++k) {
        Args a, b;
        a.none();
        b.none();
        const std::vector<float> f =
            samples(_2_vec, a, full);
        const std::vector<float> d =
            samples(_2_vec, b, diagonal);
        ASSERT_EQ(f.size(), 2u) << "one sample without cluster ids";
        // With only the row (1, 1) set, the same random amount is added to both coordinates, so
        // the offsets from the centre (1, 2) agree up to float rounding.
        EXPECT_NEAR(f[0] - 1, f[1] - 2, 1e-5);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0], 1);
        // Squares are taken around the known centre 2, not around a measured mean, so dividing by
        // the 200 rounds gives the variance, expected at 2 * 2 = 4.
        spread += (d[1] - 2) * (d[1] - 2);
    }
    EXPECT_NEAR(spread / 200, 4, 1.2) << "variance of the deviation 2";
}

TEST_F(RandomSamplers, ReberChainEmitsWordsFromBToEThenReturnsToState0) {
    // Two empty arguments select the built-in Reber grammar.
    void *c = chain(Args().none().none());
    ASSERT_NE(c, nullptr);
    /* the grammar's transitions: from, to, letter */
    const std::map<std::pair<int, int>, int> grammar = {
        {{0, 1}, 'B'}, {{1, 2}, 'T'}, {{1, 3}, 'P'}, {{2, 2}, 'S'}, {{2, 4}, 'X'},
        {{3, 3}, 'T'}, {{3, 5}, 'V'}, {{4, 3}, 'X'}, {{4, 6}, 'S'}, {{5, 4}, 'P'},
        {{5, 6}, 'V'}, {{6, 7}, 'E'}, {{7, 0}, 0}};
    // A new chain stands in state 0, so the first step looked up is {0, 1} with the letter 'B'.
    int state = 0, words = 0;
    std::string word;
    for (int k = 0; k < 2000; ++k) {
        int symbol = -1;
        const int to = next(c, &symbol);
        const auto edge = grammar.find({state, to});
        // Must be a fatal check: the next line reads through edge, which would be the end iterator
        // for an unknown transition.
        ASSERT_NE(edge, grammar.end()) << state << " -> " << to;
        EXPECT_EQ(symbol, edge->second);
        // The step from 7 back to 0 carries the symbol 0, which is left out so that the word still
        // ends in 'E'.
        if (symbol) word += static_cast<char>(symbol);
        // State 0 is entered only from 7, after at least five letters, so front() and back() never
        // meet an empty word.
        if (to == 0) {
            EXPECT_EQ(word.front(), 'B');
            EXPECT_EQ(word.back(), 'E');
            word.clear();
            ++words;
        }
        state = to;
    }
    // The shortest way round, such as 0 1 2 4 6 7 0, takes 6 steps, so 2000 steps hold at most 333
    // words. More than 100 means fewer than 20 steps a word on average.
    EXPECT_GT(words, 100);

    Args init;
    init.i(5);
    m__init(init.dims(), init.args(), c);
    int symbol = 0;
    const int after5 = next(c, &symbol);
    EXPECT_TRUE(after5 == 4 || after5 == 6) << after5;
    Args bad;
    bad.i(8);
    m__init(bad.dims(), bad.args(), c); /* outside 0..7: ignored */
    // The chain still stands in 4 or 6, whose successors are 3, 6 and 7. A 0 here would mean that
    // the refused init had moved it.
    EXPECT_NE(next(c, &symbol), 0);
}

TEST_F(RandomSamplers, GivenMatrixMakesRowsAndFinalStates) {
    /* state 0 goes to 1 or 2 alike; state 1 only to itself (final); state
     * 2 always to 0 */
    std::vector<float> prob = {0, 1, 1, 0, 5, 0, 2, 0, 0};
    // Laid out like the matrix, index from * 3 + to: 0 to 1 is element 1 (11), 0 to 2 is element 2
    // (12), 2 to 0 is element 6 (20). The tenth element shows that a longer array is accepted.
    std::vector<int> symbols = {0, 11, 12, 0, 0, 0, 20, 0, 0, 99};
    void *c = chain(Args().fa(prob).ia(symbols));
    ASSERT_NE(c, nullptr);
    int ones = 0;
    for (int k = 0; k < 400; ++k) {
        int symbol = 0;
        Args zero;
        zero.i(0);
        // Puts the chain back into state 0, so each round tests a first step from there.
        m__init(zero.dims(), zero.args(), c);
        const int to = next(c, &symbol);
        // The rows need not sum to 1: {0, 1, 1} counts as one half each.
        ASSERT_TRUE(to == 1 || to == 2) << to;
        EXPECT_EQ(symbol, to == 1 ? 11 : 12);
        ones += to == 1;
        if (to == 1) {
            // State 1 leads only to itself and would never be left. The chain takes this as the
            // end of a word and goes to 0 with symbol 0, though the matrix holds no such
            // transition.
            EXPECT_EQ(next(c, &symbol), 0) << "a final state returns to 0";
            EXPECT_EQ(symbol, 0);
        } else {
            EXPECT_EQ(next(c, &symbol), 0);
            EXPECT_EQ(symbol, 20);
        }
    }
    EXPECT_NEAR(ones / 400.0, 0.5, 0.08);
    Args two, none;
    two.i(2);
    none.none();
    m__init(two.dims(), two.args(), c);
    // State 2 has 0 as its only successor, so the result is certain although the step is random.
    EXPECT_EQ(m__next(none.dims(), none.args(), c), 0) << "without a symbol array";

    // Read as 2 x 2: the first row is valid, the second has no weight to draw by.
    std::vector<float> zero_row = {1, 0, 0, 0};
    std::vector<int> four(4, 0);
    EXPECT_EQ(chain(Args().fa(zero_row).ia(four)), nullptr) << "a row of sum 0";
    EXPECT_EQ(chain(Args().none().ia(four)), nullptr) << "symbols without transitions";
}

TEST_F(RandomSamplers, RefusalsRaiseTheirTypesAndTexts) {
    void *empty = image(3, 2, std::vector<float>(6, 0.0f));
    void *m = mixture(2, {0, 0, 1, 1, 2, 2}, {1, 1, 1});
    ASSERT_TRUE(empty && m);
    // The Args below refer to these vectors and do not copy them, so they are declared before the
    // table and outlive its calls.
    std::vector<float> five(5, 1.0f), three(3, 1.0f), square(4, 1.0f), centres = {0, 0}, axes5(5, 1.0f);
    std::vector<int> xy(4), short_symbols(3);
    // Each row holds a call ready to run; its Args are captured by value and so live as long as
    // the row. The texts are compared whole, line end included.
    const struct Case {
        const char *what;
        std::function<void()> call;
        const char *type, *text;
    } cases[] = {
        {"img_sample(-1, 2)", [a = Args().i(-1).i(2)]() mutable { img_img_sample(a.dims(), a.args()); },
         "badarg:value", "img_sample(): arg #1 (-1) not positive!\n"},
        {"img_sample(2, -3)", [a = Args().i(2).i(-3)]() mutable { img_img_sample(a.dims(), a.args()); },
         "badarg:value", "img_sample(): arg #2 (-3) not positive!\n"},
        {"init of 5 on 3 x 2", [a = Args().fa(five).f(0), empty]() mutable { img_init(a.dims(), a.args(), empty); },
         "badarg:array:dim", "img_init(): dim of arg #1 (5) incompatible with image size 3 x 2\n"},
        {"sample of an empty set", [a = Args().ia(xy), empty]() mutable { img_sample(a.dims(), a.args(), empty); },
         "badop", "img_sample(): empty sampling set! (perhaps due to missing init() call)\n"},
        {"mog dim 0", [a = Args().i(0).fa(centres).fa(centres)]() mutable { zq_mog(a.dims(), a.args()); },
         "badarg:value", "mog(): illegal dim 0!\n"},
        {"mog 5 axes", [a = Args().i(2).fa(centres).fa(axes5)]() mutable { zq_mog(a.dims(), a.args()); },
         "badarg:dim", "mog(): illegal dimension (5) of argument 2!\n"},
        {"vec(3) of 3 clusters", [a = Args().i(3), m]() mutable { _3_vec(a.dims(), a.args(), m); },
         "badarg:value", "arg1 (3) not in expected range [0..2]\n"},
        {"vec(-1)", [a = Args().i(-1), m]() mutable { _3_vec(a.dims(), a.args(), m); }, "badarg:value",
         "arg1 (-1) not in expected range [0..2]\n"},
        {"markov_chain of 3", [a = Args().fa(three).none()]() mutable { m__markov_chain(a.dims(), a.args()); },
         "badarg:dim", "markov_chain() arg1: non-square transistion matrix!\n"},
        {"markov_chain symbols 3 < 4",
         [a = Args().fa(square).ia(short_symbols)]() mutable { m__markov_chain(a.dims(), a.args()); },
         "badarg:dim", "markov_chain() arg2: dim of arg2 (3) < dim of arg1 (4)\n"},
        {"markov_chain without symbols",
         [a = Args().fa(square).none()]() mutable { m__markov_chain(a.dims(), a.args()); }, "badarg:dim",
         "markov_chain() arg2: dim of arg2 (0) < dim of arg1 (4)\n"},
    };
    for (const Case &c : cases) {
        const builtinpkg::Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, c.type) << c.what;
        EXPECT_EQ(t.text, c.text) << c.what;
    }
}

/* A chain whose constructor gave nothing leaves its variable without an
 * instance: next() is refused, not run on a null record. */
TEST_F(RandomSamplers, AScriptUsesAChainAndAnUninstantiatedOneIsRefused) {
    ASSERT_EQ(run("random",
                  "int s[1]; int first, sym;\nclass markov_chain m();\n"
                  "first = m.next(s); sym = s[0];"),
              0)
        << error_text() << errtext();
    // Certain, not random: state 0 of the built-in grammar has a single transition, to 1 with 'B'.
    EXPECT_EQ(value("first"), 1);
    EXPECT_EQ(value("sym"), 'B');
    // The second row of p sums to 0, so the constructor yields nothing, as for zero_row above. The
    // run ends with an error at m.next().
    ASSERT_EQ(run("random",
                  "float p[4] = {1, 0, 0, 0}; int q[4];\nclass markov_chain m(p, q);\n"
                  "int k; k = m.next();"),
              -252)
        << error_text();
    EXPECT_EQ(errtype(), "badop:object");
    EXPECT_NE(errtext().find("illegal operation (\"next\") with undefined class instance!"),
              std::string::npos)
        << errtext();
}

} // namespace
