/* The shapes package as scripts use it: imported from its shared object by "#import", objects declared as class variables, member arrays refreshed after markers are added, methods and overloads called from the program. */
#include "markerkit_fixture.h"

#include <cstdlib>
#include <string>

#include "file_fixtures.h"

namespace {

class MarkerScript : public ruxtest::MarkerKitTest {
protected:
    void SetUp() override {
        MarkerKitTest::SetUp();
        const char *old = std::getenv("RUX_LD_LIBRARY_PATH");
        saved_path_ = old ? old : "";
        had_path_ = old != nullptr;
        setenv("RUX_LD_LIBRARY_PATH", RUX_MARKERKIT_DIR, 1);
    }
    void TearDown() override {
        for (unitptr u : scripts_) remove_unit(u);
        if (had_path_)
            setenv("RUX_LD_LIBRARY_PATH", saved_path_.c_str(), 1);
        else
            unsetenv("RUX_LD_LIBRARY_PATH");
        MarkerKitTest::TearDown();
    }
    unitptr script(const std::string &body) {
        std::string source = "#import markerkit\n" + body;
        unitptr u = prog_unit(0, 0, 0, 0, "....", source.data(), ROOT);
        if (u) scripts_.push_back(u);
        return u;
    }
    static float out(unitptr u, int field) {
        return *static_cast<float *>(get_adr(u->out[field]->p[0]));
    }

    std::vector<unitptr> scripts_;
    std::string saved_path_;
    bool had_path_ = false;
};

TEST_F(MarkerScript, AScriptAddsMarkersAndReadsTheGrownPositions) {
    unitptr s = script(
        "OUT float n;\nOUT float last;\nOUT float y;\nOUT float t;\n"
        "float w[4] = {5, 6, 7, 8};\nfloat xy[2];\n"
        "class marker_set m(\"target\", \"%1:2P%3:4P\");\n"
        "class polynomial p(\"target\", 3, \"%-1:2P%0:1P%2:5P\");\n"
        "class polynomial c(\"target\", 3, \"%P%0:0P%1:2P%2:0P\");\n"
        "EXEC: m.add_markers(w); n = m.num; last = m.pos[7]; y = p.eval(1);\n"
        "c.eval(1.5, xy); t = xy[1];");
    ASSERT_NE(s, nullptr) << diag();
    EXPECT_EQ(exec_unit(s), 0) << diag();
    EXPECT_EQ(out(s, 0), 4);
    EXPECT_EQ(out(s, 1), 8) << "the member array follows the grown positions";
    EXPECT_NEAR(out(s, 2), 2, 1e-4);
    EXPECT_NEAR(out(s, 3), 2, 1e-4) << "the overload with an array, at t = 0.5";
    snapshot(target_, 0);
}

TEST_F(MarkerScript, AnIllegalModeIsCaughtByTheScript) {
    unitptr s = script(
        "OUT float caught;\n"
        "float v[2] = {2, 3};\n"
        "class rectangle r(\"target\", v);\n"
        "EXEC: caught = 0;\n"
        "r.set_mode(5); catch (\"badarg:value\") { caught = 1; }");
    ASSERT_NE(s, nullptr) << diag();
    exec_unit(s);
    EXPECT_EQ(out(s, 0), 1) << diag();
}

TEST_F(MarkerScript, AnImportThatCannotBeLoadedRefusesTheScript) {
    /* Run without the package, its constant would be taken for an undeclared
     * variable of value 0 and the program would go on as if nothing were
     * wrong: nothing of it may run. */
    ruxtest::TempDir dir;
    setenv("RUX_LD_LIBRARY_PATH", dir.path().c_str(), 1);
    const struct {
        const char *what;
        std::string bytes; /* of markerkit.so on the path; none when empty */
    } cases[] = {
        {"no package on the path", ""},
        {"a file that is no shared object", "not a shared object\n"},
        {"a shared object without package tables", ruxtest::read_file(RUX_EMPTY_OBJECT)},
    };
    for (const auto &c : cases) {
        if (!c.bytes.empty()) dir.write("markerkit.so", c.bytes);
        clear_diag();
        unitptr s = script("OUT float m;\nEXEC: m = MODE_MOVE + 7;");
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(rux_prog_errors(), 1) << c.what;
        EXPECT_FALSE(rux_is_prog_unit(s)) << c.what;
        EXPECT_NE(diag().find("cannot #import \"markerkit.so\": the package could not be loaded!"),
                  std::string::npos)
            << c.what << ": " << diag();
        clear_diag();
        exec_unit(s);
        EXPECT_NE(diag().find("program was not translated!"), std::string::npos)
            << c.what << ": " << diag();
    }
}

} // namespace
