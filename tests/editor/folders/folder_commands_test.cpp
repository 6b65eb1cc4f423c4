/* Folder commands: folder specifications that add and close folders, the refusals with their alerts, closing with the object's hook, and the rows that move up. */
#include <dlfcn.h>

#include <string>

#include "folder_fixture.h"

namespace {

using vyrtest::FolderTest;

/* The alerts of a batch run go to standard error. */
struct Said {
    int result;
    std::string text;
};
Said command(const std::string &spec) {
    testing::internal::CaptureStderr();
    const int result = VyrAppendOrWithdrawFolder(spec.c_str());
    return {result, testing::internal::GetCapturedStderr()};
}

TEST_F(FolderTest, SpecificationsThatAreRefusedChangeNothing) {
    ASSERT_EQ(command("+f79=" + fixture("f79")).result, 1);
    const int count = NUMICONFOLDERS;
    const struct {
        std::string spec;
        int result;
        const char *alert;
    } cases[] = {
        {"  -stdr", -1, " Illegal attempt close compiled folder \"stdr\"! \n"},
        {"-nosuch", -1, " Unable to close folder: \n Folder nosuch not in use! \n"},
        {"+f79=" + fixture("f78"), -1, " Unable to add folder: \n Folder f79 already in use! \n"},
        {"plain.RUX", 0, nullptr},
        {"+", 0, nullptr}, /* "<Unnamed>", which fails to load and is given back */
        {"+gone=/no/such/gone.so", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spec);
        const Said s = command(c.spec);
        EXPECT_EQ(s.result, c.result);
        if (c.alert) {
            EXPECT_NE(s.text.find(c.alert), std::string::npos) << s.text;
        }
        EXPECT_EQ(NUMICONFOLDERS, count);
        EXPECT_LT(row_of("<Unnamed>"), 0);
    }
    /* the full table is refused before anything is looked at */
    NUMICONFOLDERS = VYR_MAX_FOLDERS;
    const Said full = command("+f78=" + fixture("f78"));
    NUMICONFOLDERS = count;
    EXPECT_EQ(full.result, -1);
    EXPECT_NE(full.text.find("already max nr (=99) of folders in use!"), std::string::npos) << full.text;
}

TEST_F(FolderTest, AFolderWithLiveIconsStaysAndClosingAfterwardsRunsTheFiniHook) {
    ASSERT_EQ(command("+f79=" + fixture("f79")).result, 1);
    ASSERT_EQ(command("+fnover=" + fixture("fnover")).result, 1);
    ASSERT_EQ(command("+f78=" + fixture("f78")).result, 1);
    const int f79 = row_of("f79");
    EXPECT_EQ(f79, 4);
    EXPECT_EQ(icons_in("f79"), 2);
    EXPECT_EQ(VyrCountDynamicReferences(f79), 0); /* the folder's own icons do not count */

    unitptr live = use(getIconDefByName("f79_a", "f79", nullptr), 10, 10);
    EXPECT_EQ(VyrCountDynamicReferences(f79), 1);
    const Said refused = command("-f79");
    EXPECT_EQ(refused.result, -1);
    EXPECT_NE(refused.text.find(" Cannot close folder \"f79\": \n there are still references to \n "
                                "dynamic units of this folder! \n"),
              std::string::npos) << refused.text;
    EXPECT_EQ(row_of("f79"), f79);

    RemoveUnit(live);
    stderr_text();
    EXPECT_EQ(command("-f79").result, 1);
    EXPECT_NE(stderr_text().find("fini f79"), std::string::npos);
    EXPECT_LT(row_of("f79"), 0);
    EXPECT_EQ(dlopen(fixture("f79").c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr); /* closed */
    /* the later rows moved up, with their icons */
    EXPECT_EQ(row_of("fnover"), f79);
    EXPECT_EQ(row_of("f78"), f79 + 1);
    EXPECT_EQ(NUMICONFOLDERS, f79 + 2);
    EXPECT_EQ(icons_in("f78"), 2);
    EXPECT_EQ(getIconDefByName("f78_a", nullptr, nullptr)->rt->folder, f79 + 1);
    /* and a folder can be added into the freed row again */
    EXPECT_EQ(command("+f79=" + fixture("f79")).result, 1);
    EXPECT_EQ(row_of("f79"), f79 + 2);
    EXPECT_EQ(icons_in("f79"), 2);
}

TEST_F(FolderTest, APathLosesTheCharactersThatCannotNameAFile) {
    std::string spec = "+ f79 =" + fixture("f79");
    spec.insert(spec.rfind('/') + 1, "; ");
    const Said added = command(spec);
    ASSERT_EQ(added.result, 1) << added.text;
    EXPECT_STREQ(VyrPathOfFolder(VyrFindFolderByName("f79")), fixture("f79").c_str());
    /* without a name, the first ten characters of the file name, which
     * loses its ending */
    EXPECT_EQ(command("+" + fixture("fnover")).result, 1);
    EXPECT_GE(row_of("fnover"), 0);
}

TEST_F(FolderTest, ClosingTheShownFolderShowsTheFirst) {
    const VyrIconWdw_ modules = gasIconWdw[VYR_MODULE_ROW];
    const int current = giCurrentFolder;
    ASSERT_EQ(command("+f79=" + fixture("f79")).result, 1);
    VyrDisplayFolder(row_of("f79"));
    EXPECT_EQ(giCurrentFolder, row_of("f79"));
    EXPECT_EQ(command("-f79").result, 1);
    EXPECT_EQ(giCurrentFolder, 0);
    EXPECT_EQ(gasIconWdw[VYR_MODULE_ROW].icon, VyrIconBoxOfFolder(&gasFolders[0]));
    gasIconWdw[VYR_MODULE_ROW] = modules;
    giCurrentFolder = current;
}

} // namespace
