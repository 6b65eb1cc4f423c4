/* The makefile of a generated program: its head (name, architecture, library directory, folder objects) and the make template adapted to the kind of program. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/code_generation.h"
#include "editor.h"

namespace {

const char kOptionFile[] = "$(NAME).opt";

std::string without_option_file(std::string text) {
    for (size_t at = text.find(kOptionFile); at != std::string::npos; at = text.find(kOptionFile, at))
        text.erase(at, sizeof kOptionFile - 1);
    return text;
}

/* The rule that builds the program, with its command lines, becomes one
 * line break. */
std::string without_program_rule(const std::string &text) {
    std::string out;
    bool in_rule = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (in_rule && line[0] == '\t') continue;
        in_rule = false;
        if (line.rfind("$(NAME):", 0) == 0) {
            in_rule = true;
            out += "\n";
            continue;
        }
        out += line;
    }
    return out;
}

/* A path as make reads it in a file name (an include, a prerequisite):
 * blanks, "#", ":" and "\\" escaped, "$" doubled. */
std::string make_word(const std::string &path) {
    std::string out;
    for (char c : path) {
        if (c == '$')
            out += "$$";
        else if (c == ' ' || c == '\t' || c == '#' || c == ':' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

/* A path as the shell of a command line reads it: one single-quoted word
 * ("'" written '\''), with "$" doubled for make. */
std::string shell_word(const std::string &path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '$')
            out += "$$";
        else if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

extern "C" {

int VyrMakeMakeFile(FILE *makefile, const char *templ, const char *base, unitptr icon) {
    if (!makefile) return 0;
    const char *env = std::getenv("ARCH");
    const std::string arch = env && vyr::is_plain_name(env) ? env : "linux";
    char *path = vyr::expand_template_name(templ);
    FILE *in = path ? std::fopen(path, "r") : nullptr;
    std::free(path);
    if (!in) {
        char text[RUX_FILENAME_MAX + 100];
        std::snprintf(text, sizeof text, " Warning: Cannot find template%%n %s %%n      for makefile!%%n     ",
                      templ ? templ : "");
        AlertBox(text);
        return 0;
    }
    const std::string home = gacVyrHome;
    if (home.find_first_of("\n\r") != std::string::npos) {
        std::fclose(in);
        rux_error("Code generation: the VYRHOME directory \"%s\" holds a line break; no makefile is written\n",
                  home.c_str());
        return 0;
    }
    std::string body;
    char buffer[8192];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) body.append(buffer, n);
    std::fclose(in);
    std::fprintf(makefile, "\n# program to compile:\n\n");
    std::fprintf(makefile, "  NAME   = %s\n", base ? base : "");
    std::fprintf(makefile, "\n# specify architecture:\n\n");
    std::fprintf(makefile, "  ARCH   = %s\n", arch.c_str());
    std::fprintf(makefile, "\n# location of RUX binaries:\n\n");
    /* RUX names the directory in file names of the makefile, RUXQ in
     * command lines (a path with blanks or "$" stays one word in both) */
    std::fprintf(makefile, "  RUX    = %s/o.$(ARCH)\n", make_word(home).c_str());
    std::fprintf(makefile, "  RUXQ   = %s/o.$(ARCH)\n", shell_word(home).c_str());
    std::fprintf(makefile, "\n# object files for referenced RUX folders:\n\n");
    const std::vector<std::string> folders = vyr::used_folder_objects(icon);
    std::fprintf(makefile, "  RUXOBJ = ");
    for (const std::string &folder : folders) std::fprintf(makefile, "$(RUX)/rux_%s.o ", folder.c_str());
    std::fprintf(makefile, "\n  RUXOBJQ = ");
    for (const std::string &folder : folders) std::fprintf(makefile, "$(RUXQ)/rux_%s.o ", folder.c_str());
    std::fprintf(makefile, "\n");
    if (!giVarsFromGetOpt) body = without_option_file(body);
    if (giMakeObjectOnly) body = without_program_rule(body);
    std::fputs(body.c_str(), makefile);
    return std::ferror(makefile) ? 0 : 1;
}

} // extern "C"
