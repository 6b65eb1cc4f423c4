/* Saved contents of variable units: text and binary round trips, a golden text, refused and corrupt data. */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "variables_fixture.h"

namespace {

using ruxtest::VariablesTest;

class VariableData : public VariablesTest {
protected:
    /* The unit's data section slot output, as text. */
    static std::string saved(unitptr d) {
        FILE *fp = tmpfile();
        EXPECT_EQ(save_var_def(fp, d), 0);
        std::string s(static_cast<size_t>(ftell(fp)), '\0');
        rewind(fp);
        EXPECT_EQ(fread(s.data(), 1, s.size(), fp), s.size());
        fclose(fp);
        return s;
    }
    static int load(unitptr d, const std::string &data) {
        FILE *fp = tmpfile();
        fwrite(data.data(), 1, data.size(), fp);
        rewind(fp);
        const int r = load_var_def(fp, d);
        fclose(fp);
        return r;
    }
    /* Writes s, i, c, t values derived from k at the indices. */
    static void put(unitptr set, std::vector<float> idx, int k) {
        index(set, idx);
        *floats(set->inp[0]->p[0]) = k + 0.5f;
        ints(set->inp[1]->p[0])[1] = -k;
        bytes(set->inp[1]->p[1])[0] = static_cast<unsigned char>(k);
        RuxInpStrCpy(set, 1, 2, ("t" + std::to_string(k)).c_str());
        exec_unit(set);
    }
    /* Checks the values put(k) wrote, or the zeros of an unwritten element. */
    static void expect(unitptr get, std::vector<float> idx, int k) {
        index(get, idx);
        exec_unit(get);
        EXPECT_EQ(*floats(get->out[0]->p[0]), k ? k + 0.5f : 0.0f);
        EXPECT_EQ(ints(get->out[1]->p[0])[1], -k);
        EXPECT_EQ(bytes(get->out[1]->p[1])[0], k);
        EXPECT_EQ(text(get->out[1]->p[2]), k ? "t" + std::to_string(k) : "");
    }
};

const std::vector<const char *> kTypes = {"s1", "i2c1t8"};

TEST_F(VariableData, TextFormMatchesItsGoldenAndLoadsBack) {
    unitptr d = def("v %S", {2, 0}, kTypes);
    unitptr set = setter("v", 2, kTypes);
    put(set, {1, 3}, 7);
    put(set, {0, 0}, 2);
    const std::string text = saved(d);
    std::ifstream golden(RUX_TEST_DATA "/var_def_text.txt", std::ios::binary);
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(text, want.str());

    unitptr e = def("v %S", {2, 0}, {"s1", "i2c1t30"});
    EXPECT_EQ(load(e, text), 0);
    EXPECT_EQ(extents(e), (std::vector<int32_t>{2, 4}));
    remove_unit(d);
    unitptr get = getter("v", 2, kTypes);
    expect(get, {1, 3}, 7);
    expect(get, {0, 0}, 2);
    expect(get, {0, 3}, 0);
    EXPECT_EQ(diag(), "");
}

TEST_F(VariableData, BinaryFormOfFiveDynamicDimensionsLoadsBack) {
    unitptr d = def("v %B", {0, 0, 0, 0, 0}, kTypes);
    unitptr set = setter("v", 5, kTypes);
    put(set, {1, 2, 3, 4, 5}, 9);
    put(set, {0, 0, 0, 0, 0}, 1);
    put(set, {3, 0, 2, 0, 1}, 4);
    const std::string data = saved(d);
    EXPECT_NE(data.find("\nBINARY_DATA:\nBGN_OF_ARRAY:\n"), std::string::npos);
    EXPECT_EQ(data.substr(data.size() - 15), "\nEND_OF_ARRAY.\n");
    /* write_var_array writes the same array whatever the unit saves */
    {
        unitptr t = def("t %S", {0, 0, 0, 0, 0}, kTypes);
        FILE *fp = tmpfile();
        EXPECT_EQ(write_var_array(fp, d), 0);
        std::string raw(static_cast<size_t>(ftell(fp)), '\0');
        rewind(fp);
        EXPECT_EQ(fread(raw.data(), 1, raw.size(), fp), raw.size());
        EXPECT_EQ(raw, data.substr(data.find("data_formats:")));
        rewind(fp);
        EXPECT_EQ(write_var_array(fp, t), 0);
        fclose(fp);
        remove_unit(t);
    }

    unitptr e = def("v %B", {0, 0, 0, 0, 0}, kTypes);
    EXPECT_EQ(load(e, data), 0);
    EXPECT_EQ(extents(e), extents(d));
    remove_unit(d);
    unitptr get = getter("v", 5, kTypes);
    expect(get, {1, 2, 3, 4, 5}, 9);
    expect(get, {0, 0, 0, 0, 0}, 1);
    expect(get, {3, 0, 2, 0, 1}, 4);
    expect(get, {3, 0, 2, 0, 0}, 0);
    EXPECT_EQ(diag(), "");
}

TEST_F(VariableData, DataOfAnotherFormatIsRefusedAndSkipped) {
    unitptr other = def("v %B", {4}, {"s2"});
    unitptr set2 = setter("v", 1, {"s2"});
    index(set2, {3});
    exec_unit(set2);
    const std::string data = saved(other) + "after";
    remove_unit(other);

    unitptr d = def("v %S", {4}, kTypes);
    unitptr set = setter("v", 1, kTypes);
    put(set, {2}, 5);
    FILE *fp = tmpfile();
    fwrite(data.data(), 1, data.size(), fp);
    rewind(fp);
    clear_diag();
    EXPECT_EQ(load_var_def(fp, d), -3);
    EXPECT_NE(diag().find("load(var_def_unit)"), std::string::npos);
    EXPECT_NE(diag().find(" unable to load data for variable set \"v\": \n incompatible format of "
                          "to-be-loaded data! \n (s2 instead of s1:i2c1t) \n"),
              std::string::npos)
        << diag();
    char rest[7] = {};
    EXPECT_EQ(fread(rest, 1, 6, fp), 6u); /* past the marker: its line end, "after" */
    EXPECT_STREQ(rest, "\nafter");
    fclose(fp);
    unitptr get = getter("v", 1, kTypes);
    expect(get, {2}, 5);
    EXPECT_EQ(extents(d), (std::vector<int32_t>{3}));
}

TEST_F(VariableData, CorruptDataIsReportedAndLeavesTheArray) {
    unitptr d = def("v %B", {2, 0}, kTypes);
    unitptr set = setter("v", 2, kTypes);
    put(set, {1, 1}, 3);
    const std::string good = saved(d);
    const size_t body = good.find("index_limits:");
    ASSERT_NE(body, std::string::npos);
    std::string huge_len = good;
    {
        /* the text length of the element's only text: 2^31 */
        const size_t at = good.size() - 15 - 3 - 4;
        const uint32_t len = 1u << 31;
        std::memcpy(&huge_len[at], &len, 4);
    }
    std::string far_index = good;
    {
        const size_t first = good.find('\n', body) + 1; /* the first element's indices */
        const int32_t idx = 1000000000;
        std::memcpy(&far_index[first + 4], &idx, 4);
    }
    const std::string head = good.substr(0, good.find("\nBINARY_DATA:"));
    const std::string text_form =
        head + "\nBGN_OF_ARRAY:\ndata_formats: s1:i2c1t\nindex_limits: 2 1\n0 1000000000 :\n";
    struct Case {
        const char *what;
        std::string data;
        int code;
        const char *message;
    };
    const Case cases[] = {
        {"cut in an element", good.substr(0, good.size() - 30), -1, "truncated data"},
        {"cut in the marker", good.substr(0, good.size() - 6), -1, "truncated data"},
        {"text length 2^31", huge_len, -4, "text length -2147483648 out of range"},
        {"index 1e9 binary", far_index, -4, "array index #1 (value=1000000000) exceeds the limit"},
        {"index 1e9 text", text_form, -4, "array index #1 (value=1000000000) exceeds the limit"},
        {"bad token", head + "\nNoSuchToken\n", -4,
         "unexpected token (\"NoSuchToken\") in data file!"},
    };
    unitptr get = getter("v", 2, kTypes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_diag();
        EXPECT_EQ(load(d, c.data), c.code);
        EXPECT_NE(diag().find(c.message), std::string::npos) << diag();
        expect(get, {1, 1}, 3);
        EXPECT_EQ(extents(d), (std::vector<int32_t>{2, 2}));
    }
}

TEST_F(VariableData, NoDataSavesAndLoadsNothing) {
    unitptr d = def("v", {2}, kTypes);
    const std::string data = saved(d);
    EXPECT_EQ(data.substr(data.size() - 8), "\nNoData\n");
    EXPECT_EQ(load(d, data), 0);
    EXPECT_EQ(diag(), "");
}

} // namespace

namespace {

TEST_F(VariableData, WholeDataSectionsRoundTripThroughTheUnitLoader) {
    for (const char *spec : {"v %S", "v %B"}) {
        SCOPED_TRACE(spec);
        unitptr c = container();
        unitptr d = def(spec, {3, 0}, kTypes, c);
        unitptr set = setter("v", 2, kTypes, c);
        unitptr get = getter("v", 2, kTypes, c);
        put(set, {2, 5}, 6);
        FILE *fp = tmpfile();
        ASSERT_EQ(save_unit(fp, c), 0);
        ctrl_unit(INIT, d);
        expect(get, {2, 5}, 0);
        rewind(fp);
        EXPECT_EQ(load_unit(fp, c), 0);
        fclose(fp);
        expect(get, {2, 5}, 6);
        EXPECT_EQ(extents(d), (std::vector<int32_t>{3, 6}));
        remove_unit(c);
    }
    EXPECT_EQ(diag(), "");
}

} // namespace
