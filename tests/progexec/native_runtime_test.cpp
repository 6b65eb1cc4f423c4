/* Tests of the run-time routines of natively compiled functions: local and static pointers made, resized and released, and the object of a class variable. */
#include <gtest/gtest.h>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

class NativeRuntime : public ruxtest::RuxTest {};

TEST_F(NativeRuntime, LocalPointersAreZeroFilledResizedAndReleased) {
    int count = -5;
    auto *p = static_cast<float *>(LOCAL_NEW__fn(nullptr, 4, &count, 3));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], 0.0f);
    p[2] = 5;
    p = static_cast<float *>(LOCAL_RESIZE__fn(p, 4, &count, 6)); /* grows: the rest is zero */
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(p[2], 5.0f);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(p[i], 0.0f);
    p[0] = 1;
    p = static_cast<float *>(LOCAL_RESIZE__fn(p, 4, &count, 1)); /* shrinks, keeps the head */
    EXPECT_EQ(count, 1);
    EXPECT_EQ(p[0], 1.0f);
    auto *bytes = static_cast<unsigned char *>(LOCAL_NEW__fn(p, 1, &count, 5)); /* p freed */
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(LOCAL_NEW__fn(bytes, 1, &count, 0), nullptr); /* NULL: freed, count 0 */
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_EQ(LOCAL_RESIZE__fn(nullptr, 4, &count, -2), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(NativeRuntime, StaticPointersChangeInTheProgramsTables) {
    Program p;
    const int v = p.add_static(0, VAR_ARRAY | VAR_RESIZABLE);
    const int scalar = p.add_static(1, VK_SCALAR);
    p.prog();
    auto *data = static_cast<float *>(GLOBAL_NEW__fn(v, 4));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(*gpppfStaticVar[v], data);
    EXPECT_EQ(*gppiStaticDim[v], 4);
    data[3] = 9;
    data = static_cast<float *>(GLOBAL_RESIZE__fn(v, 6));
    EXPECT_EQ(*gpppfStaticVar[v], data);
    EXPECT_EQ(*gppiStaticDim[v], 6);
    EXPECT_EQ(data[3], 9.0f);
    EXPECT_EQ(data[5], 0.0f);
    EXPECT_EQ(GLOBAL_NEW__fn(v, 0), nullptr); /* NULL */
    EXPECT_EQ(*gppiStaticDim[v], 0);
    /* a variable that is no pointer, or no variable at all, is left alone */
    float *const before = *gpppfStaticVar[scalar];
    EXPECT_EQ(GLOBAL_NEW__fn(scalar, 3), nullptr);
    EXPECT_EQ(*gpppfStaticVar[scalar], before);
    EXPECT_EQ(GLOBAL_RESIZE__fn(-1000, 3), nullptr);
    EXPECT_EQ(GLOBAL_NEW__fn(5, 3), nullptr);
}

TEST_F(NativeRuntime, ObjectOfAClassVariable) {
    Program p;
    const int v = p.add_static(0, VK_CLASS);
    const int scalar = p.add_static(1, VK_SCALAR);
    p.prog();
    int object = 3;
    class_var_t holder{};
    holder.data = &object;
    *gpppfStaticVar[v] = reinterpret_cast<float *>(&holder);
    EXPECT_EQ(OBJ__Ptr(v), &object);
    holder.data = nullptr; /* not instantiated */
    EXPECT_EQ(OBJ__Ptr(v), nullptr);
    EXPECT_EQ(OBJ__Ptr(scalar), nullptr);
    EXPECT_EQ(OBJ__Ptr(-1000), nullptr);
    EXPECT_EQ(OBJ__Ptr(0), nullptr); /* no function runs */
}

} // namespace
