/* Icon ids per kind and circuit buffer (reuse, growth, moves, release at
 * removal) and the circuit statistics file. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "icons/icon_ids.h"
#include "icons/icons.h"
#include "unit_fixture.h"
#include "vyr_icondefs.h"

namespace {

class IconIds : public ruxtest::UnitTest {
protected:
    VyrIconDefRuntime_ rt_{};
    RuxIconDef_ def_{};
    int saved_circuit_ = 0;

    void SetUp() override {
        UnitTest::SetUp();
        def_.rt = &rt_;
        def_.class_name = "for_op";
        guIconRoot = void_unit(0, 0, ROOT);
        saved_circuit_ = giCurrentCircuit;
        giCurrentCircuit = 0;
    }
    void TearDown() override {
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        giCurrentCircuit = saved_circuit_;
        for (unsigned char *set : rt_.ids) std::free(set);
        UnitTest::TearDown();
    }
    /* An icon of the test's kind for a fresh unit, below host (the icon
     * root when null), with no id yet. */
    unitptr icon(unitptr host = nullptr, unitptr unit = nullptr) {
        unitptr u = unit ? unit : void_unit(0, 0, ROOT);
        unitptr made = icon_unit(0, 0, nullptr, nullptr, nullptr, u, host ? host : guIconRoot);
        VyrIconRecord(made)->def = &def_;
        return made;
    }
    static int id_of(unitptr icon) { return VyrIconRecord(icon)->id; }
    bool used(int circuit, int id) const {
        const unsigned char *set = rt_.ids[circuit];
        return set && id >= 1 && id <= 8 * rt_.id_bytes[circuit] && (set[(id - 1) / 8] >> ((id - 1) % 8) & 1);
    }
};

TEST_F(IconIds, FirstFreeIdIsTakenAndARemovedIconsIdReturns) {
    unitptr a = icon(), b = icon(), c = icon();
    EXPECT_EQ(VyrSetIconId(a), 1);
    EXPECT_EQ(VyrSetIconId(b), 2);
    EXPECT_EQ(VyrSetIconId(c), 3);
    EXPECT_EQ(id_of(c), 3);
    EXPECT_EQ(rt_.id_bytes[0], 100);
    remove_unit(b); /* removal gives the id back */
    EXPECT_FALSE(used(0, 2));
    unitptr d = icon();
    EXPECT_EQ(VyrSetIconId(d), 2);
    EXPECT_EQ(VyrSetIconId(icon()), 4);
    /* freeing keeps the icon's number; an id beyond the set frees nothing */
    VyrReleaseId(a);
    EXPECT_EQ(id_of(a), 1);
    EXPECT_FALSE(used(0, 1));
    VyrIconRecord(a)->id = 9999;
    VyrReleaseId(a);
    EXPECT_TRUE(used(0, 2) && used(0, 3) && used(0, 4));
}

TEST_F(IconIds, The801stIconGrowsTheSetTo200Bytes) {
    std::vector<unitptr> icons;
    for (int k = 1; k <= 800; ++k) {
        icons.push_back(icon());
        ASSERT_EQ(VyrSetIconId(icons.back()), k);
    }
    EXPECT_EQ(rt_.id_bytes[0], 100);
    unitptr last = icon();
    EXPECT_EQ(VyrSetIconId(last), 801);
    EXPECT_EQ(rt_.id_bytes[0], 200);
    EXPECT_TRUE(used(0, 801));
    EXPECT_FALSE(used(0, 802));
    EXPECT_FALSE(used(0, 1600));
    EXPECT_EQ(VyrSetIconId(icon()), 802);
    /* a freed id below the growth is still handed out first */
    remove_unit(icons[499]);
    EXPECT_EQ(VyrSetIconId(icon()), 500);
}

TEST_F(IconIds, IdsReadFromFilesAreKeptWhileFree) {
    unitptr loaded = icon();
    VyrIconRecord(loaded)->id = 3;
    EXPECT_EQ(VyrClaimIconId(loaded), 3);
    EXPECT_EQ(VyrSetIconId(icon()), 1);
    EXPECT_EQ(VyrSetIconId(icon()), 2);
    EXPECT_EQ(VyrSetIconId(icon()), 4);
    /* a taken id, or one too large to keep, is replaced by a free one */
    struct Case {
        int read, given;
    } cases[] = {{3, 5}, {1, 6}, {1 << 21, 7}, {2000, 2000}};
    for (const Case &c : cases) {
        unitptr again = icon();
        VyrIconRecord(again)->id = c.read;
        EXPECT_EQ(VyrClaimIconId(again), c.given) << c.read;
        EXPECT_EQ(id_of(again), c.given);
    }
    EXPECT_EQ(rt_.id_bytes[0], 400); /* grown to hold 2000 */
    EXPECT_TRUE(used(0, 2000));
}

TEST_F(IconIds, BuffersNumberIndependentlyAndBadBuffersAreIgnored) {
    unitptr a = icon(), b = icon(), c = icon();
    EXPECT_EQ(VyrSetIconIdFor(a, 0), 1);
    EXPECT_EQ(VyrSetIconIdFor(b, 0), 2);
    EXPECT_EQ(VyrSetIconIdFor(c, 3), 1);
    giCurrentCircuit = 3;
    EXPECT_EQ(VyrSetIconId(icon()), 2);
    for (int bad : {-1, 5, 100}) {
        EXPECT_EQ(VyrSetIconIdFor(c, bad), 0);
        VyrReleaseIdFor(a, bad);
    }
    EXPECT_EQ(id_of(c), 1);
    EXPECT_TRUE(used(0, 1) && used(0, 2) && used(3, 1));
    EXPECT_EQ(rt_.ids[1], nullptr);
    /* an icon without kind gets no id */
    unitptr plain = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    EXPECT_EQ(VyrSetIconId(plain), 0);
    EXPECT_EQ(id_of(plain), 0);
}

TEST_F(IconIds, MovedIconsTakeIdsInTheNewBufferButClassMethodsKeepTheirs) {
    unitptr taken = icon();
    VyrSetIconIdFor(taken, 1); /* buffer 1 already holds id 1 */
    unitptr outer = icon(), inner = icon(outer), deeper = icon(inner);
    for (unitptr i : {outer, inner, deeper}) VyrSetIconIdFor(i, 0);
    VyrAdaptIconIdsForNewCircuit(outer, 0, 1);
    EXPECT_EQ(id_of(outer), 2);
    EXPECT_EQ(id_of(inner), 3);
    EXPECT_EQ(id_of(deeper), 4);
    for (int id = 1; id <= 3; ++id) EXPECT_FALSE(used(0, id)) << id;

    /* a class container moves its own id only */
    unitptr klass = icon(), method = icon(klass);
    VyrSetIconIdFor(klass, 0);
    VyrSetIconIdFor(method, 0);
    VyrUnitOfIcon(klass)->flags |= UNIT_EXPORTS_METHODS;
    VyrAdaptIconIdsForNewCircuit(klass, 0, 1);
    EXPECT_EQ(id_of(klass), 5);
    EXPECT_EQ(id_of(method), 2);
    EXPECT_TRUE(used(0, 2));
    EXPECT_FALSE(used(0, 1));
}

std::string read_all(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(IconIds, StatisticsCountUnitsByFieldsBelowTheIcon) {
    /* the icon's own unit: 1 input, 2 outputs; below it 1 in 2 out again,
     * and 0 in 1 out one level deeper */
    unitptr top = icon(nullptr, unit({"f1"}, {"f1", "f1"}));
    unitptr mid = icon(top, unit({"f1"}, {"f1", "f1"}));
    icon(mid, unit({}, {"f1"}));
    const std::string path = testing::TempDir() + "icon_ids_stats.dat";
    VyrStatistics(path.c_str(), top);
    EXPECT_EQ(read_all(path), "0 0 1 0\n1 1 2 1\n2 2 0 2\n");
    EXPECT_NE(err_text().find("generating statistics: 0..3 (300)\n"), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(IconIds, StatisticsLeaveOutUnitsWith300InputsButStopAt300Lines) {
    /* units hold at most RUX_MAX_FIELDS fields: the unit claims 320 inputs
     * while the statistics read it */
    unitptr u = unit({"f1"}, {"f1"});
    unitptr wide = icon(nullptr, u);
    const std::string path = testing::TempDir() + "icon_ids_wide.dat";
    u->ninp = 320;
    VyrStatistics(path.c_str(), wide);
    u->ninp = 1;
    EXPECT_NE(err_text().find("generating statistics: 0..321 (300)\n"), std::string::npos);
    std::istringstream lines(read_all(path));
    std::string line;
    int n = 0, inputs = 0, outputs = 0;
    while (std::getline(lines, line)) {
        int k1 = -1, k2 = -1, i = 0, o = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d", &k1, &k2, &i, &o), 4) << line;
        EXPECT_EQ(k1, n);
        EXPECT_EQ(k2, n);
        inputs += i;
        outputs += o;
        if (n == 1) {
            EXPECT_EQ(o, 1);
        }
        ++n;
    }
    EXPECT_EQ(n, 300);
    EXPECT_EQ(inputs, 0); /* 320 inputs are beyond the table */
    EXPECT_EQ(outputs, 1);
    std::remove(path.c_str());
}

TEST_F(IconIds, StatisticsReportAFileThatCannotBeWritten) {
    unitptr top = icon(nullptr, unit({"f1"}, {}));
    const std::string path = testing::TempDir() + "no_such_dir/stats.dat";
    VyrStatistics(path.c_str(), top);
    EXPECT_NE(diag().find("cannot write file " + path), std::string::npos);
    EXPECT_EQ(err_text().find("generating statistics"), std::string::npos);
}

} // namespace
