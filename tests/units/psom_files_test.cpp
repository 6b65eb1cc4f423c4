/* Maps from text: definition strings, description blocks in both forms,
 * training data and knot-count lists, with the reports of bad input. */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// The tests feed maps from strings and temporary files, and check the status codes and reports as
// well as the weights that arrive.
class PsomFiles : public PsomTest {
protected:
    // The file is rewound so that a reader starts at the beginning. The caller closes it, which
    // also deletes it.
    static FILE *file_with(const std::string &text) {
        FILE *fp = tmpfile();
        fputs(text.c_str(), fp);
        rewind(fp);
        return fp;
    }
};

TEST_F(PsomFiles, DefinitionStrings) {
    int status = 5;
    // The string gives 4 output dimensions, 3 axes and their knots 5, 1 and 6. The axis with a
    // single knot is dropped, which leaves 2 axes with 5*6=30 nodes and 4*30=120 weights, the
    // number announced in the first argument.
    unitptr u = uPsomFromStr(120, "4 3 5 1 6 -gauss 0.3", &status, ROOT);
    ASSERT_NE(u, nullptr);
    // A successful call leaves the caller's status as it was, so 0 must be set beforehand by
    // whoever wants to read it as success.
    EXPECT_EQ(status, 5);
    EXPECT_EQ(iMdimGetCurrPsom(), 2);
    EXPECT_EQ(iXdimGetCurrPsom(), 4);
    EXPECT_EQ(iKnotTotNumGetCurrPsom(), 30);
    // The option behind the numbers is applied as well; the width is kept squared, 0.3*0.3.
    EXPECT_FLOAT_EQ(psomGetV()->fSigma2, 0.09f);

    // Each text fails at a different stage: too few numbers, a bad dimension, a missing knot
    // count, a wrong number of weights. In the fifth case 2*3=6 weights meet an announced 7. In
    // the last both axes have one knot and are dropped, which leaves a single node with 2 weights.
    struct Case {
        int weights;
        const char *text;
        int status;
        const char *report;
    } cases[] = {
        {0, "4", -2, "Problems reading psom def string (dims) 2!=1"},
        {0, "0 2 3 3", -4, "uPsomFromStr(): iXdim(0)<=0!"},
        {0, "2 -1", -8, "uPsomFromStr(): iMdim(-1)<=0!"},
        {0, "2 2 3", -2, "Problems reading psom def string knot num[1]"},
        {7, "2 1 3", -256, "uPsomFromStr(iMdim 1->1): mismatch iNumWeights=6, expected 7!"},
        {0, "2 2 1 1", -256, "mismatch iNumWeights=2, expected 0!"},
    };
    for (const Case &c : cases) {
        clear_diag();
        status = 0;
        EXPECT_EQ(uPsomFromStr(c.weights, c.text, &status, ROOT), nullptr) << c.text;
        EXPECT_EQ(status, c.status) << c.text;
        EXPECT_NE(diag().find(c.report), std::string::npos) << c.text << ": " << diag();
    }
}

TEST_F(PsomFiles, WeightsBlockRoundTrips) {
    int knots[] = {3, 2};
    unitptr u = psom2(2, 2, knots, nullptr, nullptr, nullptr, ROOT);
    for (int i = 0; i < 12; ++i) weights(u)[i] = 0.25f * i - 1;
    FILE *fp = tmpfile();
    EXPECT_EQ(savePsomBlock(fp, u, 0, nullptr, "tag", 1), 13);
    rewind(fp);
    char head[200];
    ASSERT_NE(fgets(head, sizeof head, fp), nullptr);
    // The version between "[V-" and "]::" is left out of the comparison, so the test does not
    // depend on it.
    EXPECT_EQ(std::string(head).substr(0, 25), "#PsomDescriptionBlock [V-");
    EXPECT_NE(std::string(head).find("]:: iXdim iMdim iNodes[]\n"), std::string::npos);
    // The header was read for the checks above; the block must be read from its first line.
    rewind(fp);
    int status = 0;
    unitptr v = uPsomFromBlock(fp, -1, nullptr, nullptr, nullptr, 0, &status, ROOT);
    fclose(fp);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(weights(v)[i], 0.25f * i - 1);
}

TEST_F(PsomFiles, SavedDescriptionAndTrainingFileMakeTheSameMap) {
    int knots[] = {3};
    unitptr u = psom2(2, 1, knots, nullptr, nullptr, nullptr, ROOT);
    for (int i = 0; i < 6; ++i) weights(u)[i] = 2.0f * i + 1;
    char desc[] = "/tmp/psom_desc_XXXXXX";
    int fd = mkstemp(desc);
    ASSERT_GE(fd, 0);
    // mkstemp() is used to get a unique name. The options open the file by that name themselves,
    // so this descriptor is not needed.
    close(fd);
    tCtrlPsom2(u, (std::string("-saveDesc ") + desc).c_str());
    FILE *fp = fopen(desc, "r");
    ASSERT_NE(fp, nullptr);
    int status = 0;
    unitptr v = uPsomFromBlock(fp, -1, nullptr, nullptr, nullptr, 0, &status, ROOT);
    fclose(fp);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(weights(v)[i], 2.0f * i + 1);

    // The stream is a temporary, closed and flushed at the end of this statement. The data is thus
    // complete on disk before -loadData opens the file, and the old description is overwritten.
    std::ofstream(desc) << "# training data\n0 1\n2 3\n4 5\n";
    tCtrlPsom2(v, (std::string("-loadData ") + desc).c_str());
    unlink(desc);
    // The numbers fill the nodes in reading order, two per node, and the comment line does not
    // count.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(weights(v)[i], i);
    EXPECT_EQ(WARNINGS_FOUND, 0) << diag();
}

TEST_F(PsomFiles, DataSectionBlockRoundTripsWithItsData) {
    int knots[] = {3};
    unitptr u = psom2(2, 1, knots, nullptr, nullptr, nullptr, ROOT);
    for (int i = 0; i < 6; ++i) weights(u)[i] = 1.5f * i;
    // Set so that the check at the end can show that input values travel with the block, not just
    // weights.
    inp(u, 4, 4) = 0.5f;
    const float data[] = {7, 8.5f};
    FILE *fp = tmpfile();
    EXPECT_GE(savePsomBlock(fp, u, 2, data, "t", 0), 0);
    rewind(fp);
    int status = 9, n = 0;
    float *read = nullptr;
    char comments[200] = "";
    unitptr v = uPsomFromBlock(fp, 6, &n, &read, comments, sizeof comments, &status, ROOT);
    fclose(fp);
    ASSERT_NE(v, nullptr);
    // Unlike uPsomFromStr(), this call overwrites the status on success: the 9 becomes 0.
    EXPECT_EQ(status, 0) << diag();
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(read[1], 8.5f);
    // The loader allocates the data array and hands it over; the caller releases it with free().
    free(read);
    EXPECT_EQ(std::string(comments).substr(0, 3), "#t#");
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(weights(v)[i], 1.5f * i);
    EXPECT_FLOAT_EQ(inp(v, 4, 4), 0.5f);
}

// The first table loads into an existing map, whose dimensions and knots the text must match. The
// second makes a new map from the text, so there the numbers must be valid in themselves.
TEST_F(PsomFiles, BadBlocksAreReportedWithTheirStatus) {
    int knots[] = {3};
    unitptr u = psom2(2, 1, knots, nullptr, nullptr, nullptr, ROOT);
    struct Case {
        const char *text;
        int status;
        const char *report;
    } cases[] = {
        {"# only comments\n", -2, "loadPsomBlock(): \aProblems reading file got -1!=2 (dim)"},
        {"3 1 3\n", -4, "loadPsomBlock(): mismatch 3 !=iXdim(psom2)= 2 !"},
        {"2 2 3 3\n", -8, "loadPsomBlock(): mismatch 2 !=iMdim(psom2)= 1 !"},
        {"2 1\n", -2, "got -1!=1 (knot)"},
        {"2 1 4\n", -16, "loadPsomBlock(): mismatch 4 !=aiKnotMax[0](psom2)= 3 !"},
        {"2 1 3\n x", -2, "got 0!=1 (LenRest)"},
        {"2 1 3\n 3 1 2", -2, "got -1!=1 (Rest)"},
    };
    for (const Case &c : cases) {
        clear_diag();
        FILE *fp = file_with(c.text);
        EXPECT_EQ(loadPsomBlock(fp, u, nullptr, nullptr, 0, nullptr, 0), c.status) << c.text;
        fclose(fp);
        EXPECT_NE(diag().find(c.report), std::string::npos) << c.text << ": " << diag();
    }
    struct Make {
        const char *text;
        int status;
        const char *report;
    } makes[] = {
        {"2\n", -2, "uPsomFromBlock(): \aProblems reading file got 1!=2 (dim)"},
        {"-1 1 3\n", -4, "uPsomFromBlock(): iXdim(-1)<=0!"},
        {"1 0\n", -8, "uPsomFromBlock(): iMdim(0)<=0!"},
        {"1 2 3\n", -2, "got -1!=1 (knot)"},
        {"1 1 1\n", -256, "uPsomFromBlock(iMdim 1->0): mismatch"},
        {"1 1 3\n#t#\n1 2\n", -2, "(data 2,0)\npsom2 not fully loaded!!"},
    };
    for (const Make &m : makes) {
        clear_diag();
        FILE *fp = file_with(m.text);
        int status = 0;
        // The result is not looked at, because these cases are judged by status and report.
        uPsomFromBlock(fp, -1, nullptr, nullptr, nullptr, 0, &status, ROOT);
        fclose(fp);
        EXPECT_EQ(status, m.status) << m.text;
        EXPECT_NE(diag().find(m.report), std::string::npos) << m.text << ": " << diag();
    }
    EXPECT_EQ(ERRORS_FOUND, 0); /* bad files are answered by the status */
    // ROOT is a unit but not a map, so it is refused with -1 and a message.
    EXPECT_EQ(savePsomBlock(stdout, ROOT, 0, nullptr, "", 1), -1);
    EXPECT_NE(out().find("savePsomBlock() not a psom-unit!!\n"), std::string::npos);
}

TEST_F(PsomFiles, TrainingDataFillsTheNodes) {
    int knots[] = {3};
    unitptr u = psom2(2, 1, knots, nullptr, nullptr, nullptr, ROOT);
    FILE *fp = file_with("# x y\n1 2\n# next\n3 4\n5 6\n");
    // The return value is the number of values read, 3 nodes with 2 each. Comment lines may stand
    // between the rows.
    EXPECT_EQ(psomLoadData(fp), 6);
    fclose(fp);
    const float want[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(weights(u)[i], want[i]);
    fp = file_with("1 2 3");
    // Too little data gives the negated count: 3 values were read, and the report names node 1,
    // component 1 as the place where they ran out. Having no file at all has a code of its own.
    EXPECT_EQ(psomLoadData(fp), -3);
    fclose(fp);
    EXPECT_NE(diag().find("(data 1,1 =#3)\npsom2 not fully loaded!!"), std::string::npos);
    EXPECT_EQ(psomLoadData(nullptr), -99999);
}

TEST_F(PsomFiles, KnotCountListsDropSingleAndBadAxes) {
    const int counts[] = {3, 1, 0, 4};
    int fixed[4], nodes = 0;
    // Axes with fewer than 2 knots add no dimension. The counts 3, 1, 0, 4 become 3 and 4, moved
    // to the front of the output array, with 3*4=12 nodes. Just as many entries as the return
    // value says are looked at.
    EXPECT_EQ(iPsomFixKnotsArray(4, counts, fixed, &nodes, 1), 2);
    EXPECT_EQ(nodes, 12);
    EXPECT_EQ(fixed[0], 3);
    EXPECT_EQ(fixed[1], 4);
    // The count of 0 on axis 2 is treated as 1 and reported.
    EXPECT_NE(out().find("* 1(!=0) [2->IGNORE: iPsomFixKnotsArray() knots value <1!] "),
              std::string::npos);
    EXPECT_NE(out().find("= 12 total, => new map dim 2\n"), std::string::npos);
}

} // namespace
