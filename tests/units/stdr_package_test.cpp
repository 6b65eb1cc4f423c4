/* The built-in script package "stdr": its table and the function it names. */
#include <string>

#include "diag_capture.h"

namespace {

using StdrPackage = ruxtest::RuxTest;

TEST_F(StdrPackage, TableNamesHelloUnderTheDoubleUnderscorePrefix) {
    ASSERT_STREQ(FUNCTIONS_stdr[0], "__:");
    ASSERT_STREQ(FUNCTIONS_stdr[1], "hello(char*)");
    EXPECT_EQ(FUNCTIONS_stdr[2], nullptr);
}

TEST_F(StdrPackage, HelloPrintsItsTextArgument) {
    char text[] = "a \"quoted\" word";
    int dims[] = {static_cast<int>(sizeof text)};
    void *args[] = {text};
    void *no_text[] = {nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(__hello(dims, args), 0.0);
    EXPECT_EQ(__hello(nullptr, no_text), 0.0); /* no text: printed empty */
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MY ARG IS \"a \"quoted\" word\"\nMY ARG IS \"\"\n");
}

} // namespace
