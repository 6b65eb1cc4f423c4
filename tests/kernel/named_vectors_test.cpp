/* Named vectors: a unit kind's vqueue data written after the default
 * contents and read back, value words, counts and formats. */
#include <cmath>
#include <cstring>
#include <string>

#include "data_file_fixtures.h"

namespace {

using ruxtest::Bytes;
using ruxtest::fixture;
using ruxtest::saved;
using ruxtest::written_by;

/* A kind with a weight vector of twelve floats and one int counter. */
int save_som(FILE *fp, unitptr u) {
    if (ivwrite(fp, FFMT, u) < 0 || fvput(fp, FFMT, "weights:", u) < 0) return -1;
    return fvput(fp, NFMT, "steps", u) < 0 ? -1 : 0;
}

int load_som(FILE *fp, unitptr u) {
    if (ivread(fp, FFMT, u) < 0 || fvget(fp, FFMT, u) < 0) return -1;
    return fvget(fp, NFMT, u);
}

class NamedVectors : public ruxtest::DataFileTest {
protected:
    /* Entries read from the head: an array of n floats, then an int. */
    static unitptr som(int n) {
        unitptr u = unit("som", {"s1"}, {}, ROOT);
        const int32_t steps = 0;
        v_put(u, sizeof steps, &steps);
        u->vcur = u->vq;
        float *weights = static_cast<float *>(calloc(static_cast<size_t>(n), sizeof(float)));
        v_put(u, sizeof weights, &weights);
        u->vq->own = -n; /* the array is freed with the entry */
        u->save = save_som;
        u->load = load_som;
        return u;
    }
    static float *weights(unitptr u) { return *static_cast<float **>(u->vq->data); }
    static int32_t &steps(unitptr u) { return *static_cast<int32_t *>(u->vq->next->data); }
};

TEST_F(NamedVectors, WeightVectorMatchesGoldenFileAndReadsBack) {
    unitptr u = som(12);
    for (int k = 0; k < 12; ++k) weights(u)[k] = 0.5f * static_cast<float>(k) - 2.0f;
    steps(u) = 42;
    scalar(u, 0, 0) = 3.0f;
    const std::string bytes = saved(u);
    EXPECT_EQ(bytes, fixture("named_vector.rux"));

    unitptr fresh = som(12);
    EXPECT_EQ(load(bytes, fresh), 0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(weights(fresh)[k], weights(u)[k]);
    EXPECT_EQ(steps(fresh), 42);
    EXPECT_EQ(scalar(fresh, 0, 0), 3.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(NamedVectors, FileCountDecidesHowManyValuesAreRead) {
    unitptr u = som(5);
    Bytes in("weights:[10]: 1 2 3 4 5 6 7 8 9 10\nsteps 7\n");
    u->vcur = u->vq;
    EXPECT_EQ(fvget(in.fp(), FFMT, u), 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(weights(u)[k], static_cast<float>(k + 1));
    /* All ten were consumed: the next vector reads its own word. Without a
     * count in its name it reads as many values as the entry holds. */
    EXPECT_EQ(fvget(in.fp(), NFMT, u), 1);
    EXPECT_EQ(steps(u), 7);
    EXPECT_EQ(u->vcur, nullptr);

    /* Fewer values in the file leave the rest of the entry unchanged. */
    u->vcur = u->vq;
    Bytes shorter("w[2]: -1 -2\n");
    EXPECT_EQ(fvget(shorter.fp(), FFMT, u), 1);
    EXPECT_EQ(weights(u)[1], -2.0f);
    EXPECT_EQ(weights(u)[2], 3.0f);
}

TEST_F(NamedVectors, ValueWords) {
    struct Case {
        const char *word;
        float value;
        const char *report;
    } cases[] = {
        {"1.5", 1.5f, ""},
        {"-2e1", -20.0f, ""},
        {"7abc", 7.0f, ""},
        {"inf", INFINITY, ""},
        {"-INFINITY", -INFINITY, ""},
        {"0x10", 16.0f, ""},
        {"1e300", INFINITY, ""},
        {"-1e300", -INFINITY, ""}, /* beyond the float range */
        {"abc", 0.0f, "illegal token (read as 0)!\n  Line #"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        clear_diag();
        unitptr u = som(1);
        u->vcur = u->vq;
        Bytes in(std::string("v[1]: ") + c.word);
        EXPECT_EQ(fvget(in.fp(), FFMT, u), 1);
        EXPECT_EQ(weights(u)[0], c.value);
        if (*c.report) {
            EXPECT_NE(diag().find(c.report), std::string::npos) << diag();
        } else {
            EXPECT_EQ(diag(), "");
        }
        remove_unit(u);
    }
    unitptr u = som(1);
    u->vcur = u->vq;
    Bytes nan("v[1]: NaN");
    EXPECT_EQ(fvget(nan.fp(), FFMT, u), 1);
    EXPECT_TRUE(std::isnan(weights(u)[0]));
}

TEST_F(NamedVectors, ResultsForFormatsCountsAndEnds) {
    unitptr u = som(3);
    /* A format that names no value kind: the header is written, the cursor
     * stays. */
    u->vcur = u->vq;
    EXPECT_EQ(written_by([&](FILE *fp) { EXPECT_EQ(fvput(fp, " %x ", "w", u), -3); }), "\nw[3]: ");
    EXPECT_EQ(u->vcur, u->vq);
    /* A format of the right kind that would print more than one value. */
    EXPECT_EQ(written_by([&](FILE *fp) { EXPECT_EQ(fvput(fp, "%e %s", "w", u), -3); }), "\nw[3]: ");
    EXPECT_NE(diag().find("is no format of one value!"), std::string::npos);
    /* Ints of a vector read through an int format are truncated. */
    Bytes ints("n[1]: -3.9");
    u->vcur = u->vq->next;
    EXPECT_EQ(fvget(ints.fp(), " %d ", u), 1);
    EXPECT_EQ(steps(u), -3);
    /* An entry of count 0 is passed over without reading. */
    u->vq->own = 0;
    u->vcur = u->vq;
    Bytes none("");
    EXPECT_EQ(fvget(none.fp(), FFMT, u), 1);
    EXPECT_EQ(u->vcur, u->vq->next);
    u->vq->own = -3;
    /* End of file, a name word too long, no kind. */
    u->vcur = u->vq;
    EXPECT_EQ(fvget(none.fp(), FFMT, u), -1);
    Bytes long_name(std::string(80, 'n') + " 1 2 3");
    EXPECT_EQ(fvget(long_name.fp(), FFMT, u), -2);
    Bytes cut("w[3]: 1 2");
    EXPECT_EQ(fvget(cut.fp(), FFMT, u), -1);
    EXPECT_EQ(fvget(cut.fp(), "%s", u), -3);
}

} // namespace
