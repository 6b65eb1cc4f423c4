/* Opening a directory, and creating a missing one with its parents when the user agrees. */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "html/html_doc.h"

namespace {

/* mkdir for each missing component, the path passed as it is: no shell. */
bool make_with_parents(const std::string &path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool user_agrees(const std::string &path) {
    char *escaped = VyrEscapePercent(path.c_str());
    const std::string question =
        std::string("  Create new directory \"") + (escaped ? escaped : "") + "\" ? %n       ";
    std::free(escaped);
    unitptr box = ChooseBox(question.c_str());
    const bool yes = box && QueryLoop(box) != 0;
    if (box) remove_unit(box);
    return yes;
}

} // namespace

extern "C" {

DIR *OpenDir(const char *path, const char *mode) {
    if (!path || !*path) return nullptr;
    if (DIR *d = ::opendir(path)) return d;
    const bool ask = mode && std::strcmp(mode, "c") == 0;
    const bool create = mode && std::strcmp(mode, "C") == 0;
    if (!ask && !create) return nullptr;
    if (ask && !user_agrees(path)) return nullptr;
    if (!make_with_parents(path)) return nullptr;
    return ::opendir(path);
}

} // extern "C"
