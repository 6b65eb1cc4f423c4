/* Scalar-vector copies: conversions on the way out, runs within a field,
 * and runs that do not fit refused without copying. */
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

class ScalarVectorCopies : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        u = primitive_unit(RUX_INP, 4, RUX_INP, RUX_FLOAT, 3, RUX_OUT, 4, RUX_HOST, ROOT);
        ASSERT_NE(u, nullptr);
    }
    float value(field *f, int k) { return *static_cast<float *>(f->p[k]->adr); }
    unitptr u = nullptr;
};

TEST_F(ScalarVectorCopies, ValuesTruncateTowardZeroAndBytesWrap) {
    const float v[] = {1.9f, -2.7f, 300.9f};
    rux_float_vec_to_scalar_inp(3, v, u, 0, 1);
    EXPECT_EQ(value(u->inp[0], 0), 0.0f);
    EXPECT_EQ(value(u->inp[0], 3), 300.9f);

    int ints[3] = {};
    rux_scalar_inp_to_int_vec(u, 0, 1, 3, ints);
    EXPECT_EQ(std::vector<int>(ints, ints + 3), (std::vector<int>{1, -2, 300}));
    unsigned char bytes[3] = {};
    rux_scalar_inp_to_byte_vec(u, 0, 1, 3, bytes);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 3), (std::vector<int>{1, 254, 44}));

    const int in_ints[] = {-5, 7};
    rux_int_vec_to_scalar_out(2, in_ints, u, 0, 2);
    const unsigned char in_bytes[] = {200};
    rux_byte_vec_to_scalar_out(1, in_bytes, u, 0, 0);
    float all[4] = {};
    rux_scalar_out_to_vec(u, 0, all);
    EXPECT_EQ(std::vector<float>(all, all + 4), (std::vector<float>{200, 0, -5, 7}));

    const float whole[] = {4, 3, 2, 1};
    rux_vec_to_scalar_inp(whole, u, 0);
    float back[4] = {};
    rux_scalar_inp_to_float_vec(u, 0, 0, 4, back);
    EXPECT_EQ(std::vector<float>(back, back + 4), (std::vector<float>{4, 3, 2, 1}));
    EXPECT_EQ(diag(), "");
}

TEST_F(ScalarVectorCopies, RunsThatDoNotFitAreRefused) {
    float v[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const struct {
        unitptr unit;
        int field, first, n, argument;
    } cases[] = {
        {nullptr, 0, 0, 1, 3}, {u, 5, 0, 1, 4}, {u, 0, -1, 1, 5}, {u, 0, 2, 3, 1}, {u, 0, 0, -1, 1},
    };
    for (const auto &c : cases) {
        clear_diag();
        rux_float_vec_to_scalar_inp(c.n, v, c.unit, c.field, c.first);
        EXPECT_NE(diag().find("(routine rux_float_vec_to_scalar_inp):\n   argument " +
                              std::to_string(c.argument) + " has improper value!"),
                  std::string::npos)
            << diag();
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(value(u->inp[0], k), 0.0f);

    /* A byte pin of one element holds no float to read. */
    unitptr b = primitive_unit(RUX_OUT, RUX_BYTE, 1, RUX_HOST, ROOT);
    ASSERT_NE(b, nullptr);
    clear_diag();
    rux_scalar_out_to_vec(b, 0, v);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos) << diag();
    EXPECT_EQ(v[0], 9.0f);
}

} // namespace
