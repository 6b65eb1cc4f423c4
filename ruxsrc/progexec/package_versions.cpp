/* Version entries of a package: the version lines of its class tables split into class names and versions.
 *
 * A line such as "diffeqn=grid=2.1" pairs every name of the chain with the
 * version after the last "="; a name that is no class of the package itself
 * states the version the package expects of another package's class. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/package_internal.h"

namespace {

/* The words of the text, blanks around "=" removed. */
std::vector<std::string> version_words(const char *text) {
    std::string joined;
    for (size_t i = 0; text[i];) {
        if (text[i] != ' ' && text[i] != '\t') {
            joined += text[i++];
            continue;
        }
        size_t j = i;
        while (text[j] == ' ' || text[j] == '\t') ++j;
        if (text[j] != '=' && (joined.empty() || joined.back() != '=')) joined += ' ';
        i = j;
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : joined + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool is_own_class(const loadlib_t *lib, const std::string &name) {
    const std::string plain = progexec::plain_name(name.c_str());
    for (int i = 1; i < lib->n_defs; ++i)
        if (lib->defs[i] && lib->defs[i]->name && plain == progexec::plain_name(lib->defs[i]->name))
            return true;
    return false;
}

} // namespace

extern "C" {

int prog_read_version_entries(loadlib_t *lib) {
    if (!lib) return 0;
    prog_free_version_entries(lib);
    if (!lib->version_text) return 0;
    std::vector<std::string> names, versions;
    for (const std::string &word : version_words(lib->version_text)) {
        std::vector<std::string> parts;
        size_t from = 0;
        for (size_t at = word.find('='); at != std::string::npos; at = word.find('=', from)) {
            parts.push_back(word.substr(from, at - from));
            from = at + 1;
        }
        parts.push_back(word.substr(from));
        if (parts.size() < 2 || parts.back().empty()) continue;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i].empty()) continue;
            names.push_back(parts[i]);
            versions.push_back(parts.back());
        }
    }
    const size_t n = names.size();
    if (n == 0) return 0;
    lib->version_names = static_cast<char **>(std::calloc(n, sizeof(char *)));
    lib->version_texts = static_cast<char **>(std::calloc(n, sizeof(char *)));
    lib->version_foreign = static_cast<int *>(std::calloc(n, sizeof(int)));
    for (size_t i = 0; i < n; ++i) {
        lib->version_names[i] = rux_strdup(names[i].c_str());
        lib->version_texts[i] = rux_strdup(versions[i].c_str());
        lib->version_foreign[i] = is_own_class(lib, names[i]) ? 0 : 1;
        lib->n_foreign_versions += lib->version_foreign[i];
    }
    lib->n_versions = static_cast<int>(n);
    return lib->n_versions;
}

void prog_free_version_entries(loadlib_t *lib) {
    if (!lib) return;
    for (int i = 0; i < lib->n_versions; ++i) {
        std::free(lib->version_names[i]);
        std::free(lib->version_texts[i]);
    }
    std::free(lib->version_names);
    std::free(lib->version_texts);
    std::free(lib->version_foreign);
    lib->version_names = lib->version_texts = nullptr;
    lib->version_foreign = nullptr;
    lib->n_versions = lib->n_foreign_versions = 0;
}

} // extern "C"
