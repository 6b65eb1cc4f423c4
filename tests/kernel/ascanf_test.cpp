/* Command-line scanning: option patterns, the used-argument table and the final report. */
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

/* An argument vector of owned words, as main receives it. */
class Argv {
public:
    explicit Argv(std::vector<std::string> words) : words_(std::move(words)) {
        for (std::string &w : words_) ptrs_.push_back(w.data());
        ptrs_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char *const *argv() const { return ptrs_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char *> ptrs_;
};

/* The final call, with its report on standard error. */
std::string final_report(const Argv &a, int *unused) {
    testing::internal::CaptureStderr();
    *unused = ascanf(a.argc(), a.argv(), nullptr, nullptr);
    return testing::internal::GetCapturedStderr();
}

class Ascanf : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        ascanf(0, nullptr, nullptr, nullptr); // start from an empty table
    }
};

const Argv kLine({"prog", "-x5", "-y", "7", "-v", "file1", "file2", "-f", "2.5", "-name", "abc",
                  "-z"});

struct IntCase {
    const char *spec;
    int index; /* expected return                                   */
    int value; /* expected value, untouched (-1) when index is 0   */
};

TEST_F(Ascanf, IntegerSpecificationsFindTheirValues) {
    const IntCase cases[] = {
        {"-x%d", 1, 5},    // value attached to the name
        {"-y %d", 3, 7},   // whole word, value in the next argument
        {"-y%%d", 3, 7},   // a second "%" moves the value one argument on
        {"-q%d", 0, -1},   // no such argument
        {"-z %d", 0, -1},  // the value would lie past the last argument
        {"-x5%d", 0, -1},  // empty value text
        {"!!!-%d", 6, -1}, // the third word not beginning with "-" is "file2": no number
    };
    for (const IntCase &c : cases) {
        int value = -1;
        EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), c.spec, &value), c.index) << c.spec;
        EXPECT_EQ(value, c.value) << c.spec;
    }
}

TEST_F(Ascanf, FlagsTextsAndFloats) {
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "-v", nullptr),
              4); // any argument beginning with -v
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "-na ", nullptr), 0); // whole word needed
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "-z ", nullptr), 11);

    char text[RUX_ASCANF_WORDLEN] = "unset";
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "!-%s", text), 3); // first not beginning with "-"
    EXPECT_STREQ(text, "7");
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "!!-%s", text), 5); // the second one
    EXPECT_STREQ(text, "file1");
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "-name %", text),
              10); // a final "%" copies the text
    EXPECT_STREQ(text, "abc");

    float f = 0.0f;
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "-f %f", &f), 8);
    EXPECT_FLOAT_EQ(f, 2.5f);
    int i = 42; // a conversion that fails leaves the value
    EXPECT_EQ(ascanf(kLine.argc(), kLine.argv(), "-name %d", &i), 10);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(ascanf(0, kLine.argv(), "-x%d", &i), 0);
}

TEST_F(Ascanf, ReportListsUnusedArgumentsSevenThenEightALine) {
    std::vector<std::string> words{"prog"};
    for (int k = 1; k <= 20; ++k) words.push_back("a" + std::to_string(k));
    const Argv a(words);
    int unused = 0;
    const std::string report = final_report(a, &unused);
    EXPECT_EQ(unused, 20);
    EXPECT_EQ(report,
              "\nprog\a: Warning - unrecognized command line arguments:\n"
              "   a1 a2 a3 a4 a5 a6 a7\n"
              "   a8 a9 a10 a11 a12 a13 a14 a15\n"
              "   a16 a17 a18 a19 a20\n");
}

TEST_F(Ascanf, TakenArgumentsAndTheirValuesAreNotReported) {
    const Argv a({"prog", "-x", "3", "-v2", "rest"});
    int v = 0;
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-x %d", &v), 2);
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-v%d", &v), 3);
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-v", nullptr), 3); // taken twice, still one argument
    int unused = 0;
    EXPECT_EQ(final_report(a, &unused),
              "\nprog\a: Warning - unrecognized command line arguments:\n   rest\n");
    EXPECT_EQ(unused, 1);

    // Everything taken: no report.
    const Argv b({"prog", "-v"});
    EXPECT_EQ(ascanf(b.argc(), b.argv(), "-v", nullptr), 1);
    EXPECT_EQ(final_report(b, &unused), "");
    EXPECT_EQ(unused, 0);
}

TEST_F(Ascanf, SecondScanStartsWithAnEmptyTable) {
    const Argv init({"", "-a", "-b"});
    EXPECT_EQ(ascanf(init.argc(), init.argv(), "-a", nullptr), 1);
    EXPECT_EQ(ascanf(init.argc(), init.argv(), "-b", nullptr), 2);
    EXPECT_EQ(ascanf(0, nullptr, nullptr, nullptr), 0); // clear without report

    const Argv line({"prog", "-a", "-b"});
    EXPECT_EQ(ascanf(line.argc(), line.argv(), "-b", nullptr), 2);
    int unused = 0;
    EXPECT_EQ(final_report(line, &unused),
              "\nprog\a: Warning - unrecognized command line arguments:\n   -a\n");
    EXPECT_EQ(unused, 1);
}

TEST_F(Ascanf, ThreeHundredArgumentsAreTrackedAndReported) {
    std::vector<std::string> words{"prog"};
    for (int k = 1; k < 300; ++k) words.push_back("-k" + std::to_string(k));
    const Argv a(words);
    int v = 0;
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-k280 ", nullptr), 280);
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-k299%d", &v), 0); // taken, but "-k299" has no value text
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-k%d", &v), 1);
    EXPECT_EQ(v, 1);
    int unused = 0;
    const std::string report = final_report(a, &unused);
    EXPECT_EQ(unused, 296); // all but 1, 280 and 299
    EXPECT_EQ(
        report.rfind("\nprog\a: Warning - unrecognized command line arguments:\n   -k2 -k3 ", 0),
        0u);
    EXPECT_EQ(report.find(" -k280"), std::string::npos);
    EXPECT_NE(report.find(" -k281"), std::string::npos);
    EXPECT_EQ(report.find(" -k299"), std::string::npos);
}

TEST_F(Ascanf, LongWordsAreCutToTheBuffer) {
    const std::string word(200, 'w');
    const Argv a({"prog", "-i", word});
    struct {
        char text[RUX_ASCANF_WORDLEN];
        char guard[8];
    } dst;
    std::memset(dst.guard, 'G', sizeof dst.guard);
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-i %s", dst.text), 2);
    EXPECT_EQ(std::string(dst.text), word.substr(0, RUX_ASCANF_WORDLEN - 1));
    EXPECT_EQ(std::string(dst.guard, sizeof dst.guard), "GGGGGGGG");
    EXPECT_NE(diag().find("cut to 79 characters"), std::string::npos);

    char small[8];
    EXPECT_EQ(rux_ascanf_n(a.argc(), a.argv(), "-i %s", small, sizeof small), 2);
    EXPECT_STREQ(small, "wwwwwww");
}

TEST_F(Ascanf, UnsupportedConversionLeavesTheResult) {
    const Argv a({"prog", "-r[abc]"});
    char text[RUX_ASCANF_WORDLEN] = "keep";
    EXPECT_EQ(ascanf(a.argc(), a.argv(), "-r%[", text), 1);
    EXPECT_STREQ(text, "keep");
    EXPECT_NE(diag().find("not supported"), std::string::npos);
}

} // namespace
