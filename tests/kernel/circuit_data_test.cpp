/* A whole circuit's data read by file name: the layout its program saves, the editor's data after its mark in a data file or a circuit file, and files that hold no data or too little. */
#include <string>

#include "data_file_fixtures.h"
#include "file_fixtures.h"

namespace {

using ruxtest::saved;
using ruxtest::TempDir;

class CircuitData : public ruxtest::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        top_ = container("top", ROOT);
        a_ = unit("a", {"s2"}, {}, top_);
        b_ = unit("b", {"s1"}, {}, top_);
        ASSERT_TRUE(top_ && a_ && b_);
    }
    void set(float x, float y, float z) { scalar(a_, 0, 0) = x, scalar(a_, 0, 1) = y, scalar(b_, 0, 0) = z; }
    std::string values() {
        return std::to_string(scalar(a_, 0, 0)) + " " + std::to_string(scalar(a_, 0, 1)) + " " +
               std::to_string(scalar(b_, 0, 0));
    }
    unitptr top_ = nullptr, a_ = nullptr, b_ = nullptr;
};

TEST_F(CircuitData, EachLayoutIsReadIntoTheTopUnitsMembers) {
    set(1.5f, -2, 4);
    const std::string program = saved(top_);
    const std::string editor = "##_____BGN_OF_RUXDATA_____\n" + saved(a_) + saved(b_) + "\n##_____END_OF_RUXFILE_____\n";
    /* circuit text whose "------" lines would pass for begin marks */
    const std::string circuit = "#<HTML><BODY><PRE>\n{header}\n------\nBEGIN a { %1,1 #\n------\nENDOF a }\n"
                                "##_____END_OF_CIRCUIT_____\n#</PRE></BODY></HTML>\n";
    const std::string loaded = "1.500000 -2.000000 4.000000";
    const std::string untouched = "0.000000 0.000000 0.000000";
    struct Case {
        const char *what;
        std::string text;
        int result;
        std::string values;
    } cases[] = {
        {"the program's own save", program, 0, loaded},
        {"the editor's data file", editor, 0, loaded},
        {"the data after the circuit in its file", circuit + editor, 0, loaded},
        {"a circuit file without data", circuit + "##_____END_OF_RUXFILE_____\n", -1, untouched},
        {"a mark inside a line is no mark", circuit + "x" + editor.substr(0, editor.find('\n')) + "\n", -1, untouched},
        {"data that end before the last unit's", "##_____BGN_OF_RUXDATA_____\n" + saved(a_), -1,
         "1.500000 -2.000000 0.000000"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        const std::string name = dir / "data";
        if (FILE *fp = std::fopen(name.c_str(), "w")) {
            std::fputs(c.text.c_str(), fp);
            std::fclose(fp);
        }
        set(0, 0, 0);
        EXPECT_EQ(rux_load_circuit_data(name.c_str(), top_), c.result) << c.what;
        EXPECT_EQ(values(), c.values) << c.what;
    }
    EXPECT_EQ(rux_load_circuit_data((dir / "nosuch").c_str(), top_), -1);
}

} // namespace
