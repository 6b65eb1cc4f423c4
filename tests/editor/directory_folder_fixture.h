/* The fixture tree "tools.1.2" of the directory-folder tests, copied into a scratch directory with the tools folder object linked into its o.linux, and the circuit text of a folder kind. */
#ifndef VYR_TEST_DIRECTORY_FOLDER_FIXTURE_H
#define VYR_TEST_DIRECTORY_FOLDER_FIXTURE_H

#include <filesystem>
#include <string>

#include "folders/directory_folders.h"
#include "file_fixtures.h"
#include "folder_fixture.h"

namespace vyrtest {

/* A container block of a folder circuit: its label, name and members. */
inline std::string kind_text(const std::string &label, const std::string &name = "",
                             const std::string &members = "") {
    return "#<HTML><BODY><PRE>\n\nBOUNDING_AREA: 710 500\n\nBEGIN container { %10,20 "
           "#<A NAME=container0></A>\nINTERFACE:   {}{}\nLABEL:       " +
           label + "\n" + (name.empty() ? "" : "NAME:        \"" + name + "\"\n") +
           "------\n#\n# CONFIGURE WITH:\n#\n@0 = \"" + label + "\"\n------\n" + members + "ENDOF container }\n\n##_____END_OF_CIRCUIT_____\n#</PRE></BODY></HTML>\n";
}

/* The tree in a scratch directory; its path. */
inline std::string copy_tools_tree(const ruxtest::TempDir &tmp) {
    namespace fs = std::filesystem;
    const std::string tools = tmp / "tools.1.2";
    fs::copy(std::string(RUX_TEST_DATA) + "/folders/tools.1.2", tools, fs::copy_options::recursive);
    /* a link: the object is loaded once, whichever copy of the tree names it */
    fs::create_symlink(folder_object("tools"), tools + "/o.linux/tools.so");
    rux_define_filename_substitution("$ARCH", "linux");
    return tools;
}

/* Closes every directory folder, as the folder command does. */
inline void close_directory_folders() {
    for (int i = NUMICONFOLDERS - 1; i >= 0; --i)
        if (gasFolders[i].folder && gasFolders[i].folder->path && !gasFolders[i].folder->handle)
            VyrAppendOrWithdrawFolder((std::string("-") + gasFolders[i].name).c_str());
}

} // namespace vyrtest

#endif
