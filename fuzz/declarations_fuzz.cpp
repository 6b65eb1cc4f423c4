/* Fuzz target of package declarations: the converter to short definitions, template prefixes, class names and version lines.
 *
 * Each input line is one declaration of a package table; the lines together
 * are also a class table and a version text. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

void convert(const std::string &line) {
    std::vector<arg_info_t> args(PROG_MAX_PACKAGE_ARGS + 1);
    for (auto &a : args) a = arg_info_t{};
    std::vector<char> out(line.size() + 16);
    char qualifier[2 * PROG_PACKAGE_NAME_MAX];
    static const char *classes[] = {"p.cell", "p.grid", nullptr};
    (void)explicit_to_short_definition(qualifier, out.data(), args.data(), line.c_str(), "p.",
                                       const_cast<char **>(classes));
    for (auto &a : args) free_arg_info(&a);
    char codes[PROG_MAX_TEMPLATE_PARAMS + 1];
    (void)template_parameters(line.c_str(), codes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool quiet = ruxfuzz::silence_diagnostics();
    (void)quiet;
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = input.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(input.substr(start, nl - start));
    lines.push_back(input.substr(start));
    std::vector<const char *> table;
    for (std::string &l : lines) {
        l = l.c_str(); /* a line ends at its first zero byte, as a C table's does */
        convert(l);
        table.push_back(l.c_str());
    }
    table.push_back(nullptr);
    std::free(FindClassName("p.", table.data()));
    loadlib_t lib{};
    lib.version_text = const_cast<char *>(input.c_str());
    prog_read_version_entries(&lib);
    prog_free_version_entries(&lib);
    return 0;
}
