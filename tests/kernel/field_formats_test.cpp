/* Field format words of data sections: pins by index, scalar or text pins,
 * and compatibility with a unit's field. */
#include <string>

#include "data_file_fixtures.h"

namespace {

class FieldFormats : public ruxtest::DataFileTest {};

TEST_F(FieldFormats, PinTypesByIndex) {
    const char *format = "s3t20<F>f10v";
    const std::string expected = "ssst<fv";
    for (int j = 0; j < 7; ++j) EXPECT_EQ(t_of_p_from_fmt(j, format), expected[j]) << j;
    EXPECT_EQ(t_of_p_from_fmt(7, format), 0);
    EXPECT_EQ(t_of_p_from_fmt(0, "12"), 0); /* a number names no typed pins */
    EXPECT_EQ(t_of_p_from_fmt(1999999, "s2000000"), 's');
}

TEST_F(FieldFormats, ScalarOrTextPinOutsideTypeNames) {
    EXPECT_TRUE(has_scalar_or_string_pin("f3s1"));
    EXPECT_TRUE(has_scalar_or_string_pin("t20"));
    EXPECT_FALSE(has_scalar_or_string_pin("f3<dynamic_set>i2"));
    EXPECT_FALSE(has_scalar_or_string_pin("c4"));
}

TEST_F(FieldFormats, CompatibilityWithAField) {
    struct Case {
        const char *field;
        const char *word;
        int compatible;
    } cases[] = {
        {"s3", "s3", 1},     {"s3", "s2", 1}, /* a shorter word still fits      */
        {"s2", "s3", 0}, /* the run needs three scalar pins                   */
        {"f4", "i4", 1},     {"f4", "c5", 0},  /* vectors of any kind, same size  */
        {"s1f4", "s1t9", 0}, {"t20", "t5", 1}, /* texts take any length           */
        {"s3", "3", 1},      {"s3", "2", 0},   /* old dimension numbers           */
        {"f10", "-10", 1},   {"f10", "-9", 0},
        {"s2", "s2f4", 1}, /* a longer word still fits                          */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " ~ " + c.word);
        unitptr u = unit("u", {c.field}, {}, ROOT);
        EXPECT_EQ(is_compatible_fmt(u->inp[0], c.word), c.compatible);
        remove_unit(u);
    }
    EXPECT_EQ(diag(), "");
}

} // namespace
