/* The files of one code generation: source, header and makefile made in memory, then written whole or not at all.
 *
 * The program name goes into the makefile, include lines and the option
 * file's name, so it must be a plain name; a file that cannot be written
 * is reported and every file of the generation already written removed. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/code_generation.h"
#include "editor.h"

namespace {

struct MemoryFile {
    char *text = nullptr;
    size_t size = 0;
    FILE *fp = nullptr;
    MemoryFile() { fp = open_memstream(&text, &size); }
    ~MemoryFile() {
        if (fp) std::fclose(fp);
        std::free(text);
    }
    std::string contents() {
        if (fp) std::fflush(fp);
        return text ? std::string(text, size) : std::string();
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
};

bool write_file(const std::string &path, const std::string &text) {
    FILE *fp = std::fopen(path.c_str(), "w");
    if (!fp) {
        rux_error("Code generation: cannot write \"%s\": %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    const int saved = errno;
    if (std::fclose(fp) != 0 || !ok) {
        rux_error("Code generation: cannot write \"%s\": %s\n", path.c_str(), std::strerror(ok ? errno : saved));
        return false;
    }
    return true;
}

} // namespace

namespace vyr {

char *expand_template_name(const char *name) {
    const std::string text = name ? name : "";
    const std::string home = std::string(gacVyrHome) + "/";
    /* the editor's own directory is taken as it is, whatever it holds */
    if (gacVyrHome[0] && text.compare(0, home.size(), home) == 0) {
        char *rest = rux_expand_file_name(nullptr, text.c_str() + home.size());
        if (!rest) return nullptr;
        const std::string whole = home + rest;
        std::free(rest);
        return rux_strdup(whole.c_str());
    }
    return rux_expand_file_name(nullptr, text.c_str());
}

} // namespace vyr

extern "C" {

int VyrWriteCodeFiles(const char *base, const char *src_template, const char *mak_template, int with_header,
                      unitptr icon) {
    const std::string path = base ? base : "";
    const size_t slash = path.rfind('/');
    const std::string program = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!vyr::is_plain_name(program)) {
        rux_error("Code generation: program name \"%s\" must be letters, digits, \"_\", \"-\", \".\" or \"+\"\n",
                  program.c_str());
        return 0;
    }
    char *templ_path = vyr::expand_template_name(src_template);
    FILE *templ = templ_path ? std::fopen(templ_path, "r") : nullptr;
    if (!templ) {
        rux_error("Code generation: cannot read the source template \"%s\"\n", templ_path ? templ_path : "");
        std::free(templ_path);
        return 0;
    }
    std::free(templ_path);
    MemoryFile source, header, makefile;
    if (!source.fp || !header.fp || !makefile.fp) {
        std::fclose(templ);
        rux_error("Code generation: out of memory\n");
        return 0;
    }
    VyrMakeCode(source.fp, with_header ? header.fp : nullptr, templ, program.c_str(), icon);
    std::fclose(templ);
    if (!VyrMakeMakeFile(makefile.fp, mak_template, program.c_str(), icon)) {
        rux_error("Code generation: no makefile written for \"%s\"\n", program.c_str());
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> files = {{path + ".c", source.contents()}};
    if (with_header) files.push_back({path + ".h", header.contents()});
    files.push_back({path + ".mak", makefile.contents()});
    for (size_t k = 0; k < files.size(); ++k) {
        if (write_file(files[k].first, files[k].second)) continue;
        for (size_t j = 0; j <= k; ++j) std::remove(files[j].first.c_str());
        return 0;
    }
    return 1;
}

} // extern "C"
