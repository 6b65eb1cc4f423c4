/* The fixture of the folder tests: the compiled folders and a circuit as in the circuit file tests, the folder shared objects built for the tests, and every folder they added closed again afterwards. */
#ifndef VYR_TEST_FOLDER_FIXTURE_H
#define VYR_TEST_FOLDER_FIXTURE_H

#include <unistd.h>

#include <string>

#include "circuit_file_fixture.h"
#include "file_fixtures.h"

namespace vyrtest {

/* The path of a folder object built for the tests, by its folder name. */
inline std::string folder_object(const std::string &folder) {
    return std::string(VYR_FOLDER_FIXTURES) + "/" + folder + ".so";
}

class FolderTest : public CircuitFileTest {
protected:
    void SetUp() override {
        CircuitFileTest::SetUp();
        rux_set_batchmode(1); /* alerts go to standard error */
        VyrSetFolderGroup("NONE");
    }
    void TearDown() override {
        /* the circuit's icons go first: they use the objects' definitions */
        VyrClearIconBox(root_, 1);
        for (int i = NUMICONFOLDERS - 1; i >= 0; --i)
            if (gasFolders[i].folder && gasFolders[i].folder->handle)
                VyrAppendOrWithdrawFolder((std::string("-") + gasFolders[i].name).c_str());
        rux_set_batchmode(0);
        if (!cwd_.empty() && ::chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "chdir back";
        CircuitFileTest::TearDown();
    }

    static std::string fixture(const std::string &folder) { return folder_object(folder); }
    /* An icon of a kind in the circuit, counted by its definition as icons
     * made from their kinds are. */
    unitptr use(RuxIconDef_ *def, int x, int y) {
        unitptr icon = place(def, x, y);
        if (def && def->rt) ++def->rt->refs;
        return icon;
    }
    static int row_of(const char *folder) {
        VyrFolderRow_ *row = VyrFindFolderByName(folder);
        return row ? static_cast<int>(row - gasFolders) : -1;
    }
    static int icons_in(const char *folder) {
        return getNumIconsInQueue(getIconBoxFromFolderName(folder));
    }
    /* Works in dir until the test ends. */
    void work_in(const std::string &dir) {
        char buffer[4096];
        if (cwd_.empty() && ::getcwd(buffer, sizeof buffer)) cwd_ = buffer;
        ASSERT_EQ(::chdir(dir.c_str()), 0);
    }
    /* What went to standard error through the library, then cleared. */
    static std::string stderr_text() {
        std::string text = err_text() + ruxtest::captured();
        err_text().clear();
        ruxtest::captured().clear();
        return text;
    }

    std::string cwd_;
};

} // namespace vyrtest

#endif
