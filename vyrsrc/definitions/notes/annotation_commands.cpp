/* Command notes: a clicked note whose text begins "@COMMAND" has its
 * comment parsed into commands, which the main loop runs after the event.
 *
 * Only the commands of the table below run; every other first word is
 * passed over. Words are data: "PRINTF" writes its word as it is, and
 * "@LOAD" hands its words to the Load command with its own rules. */
#include "notes/annotation_commands.h"

#include <charconv>
#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "folders/manual_pages.h"

namespace {

std::vector<std::vector<std::string>> g_commands; /* of the last clicked note */

bool blank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

/* The words as the Load command takes them: mutable texts, null-ended. */
struct ArgBlock {
    std::vector<std::string> words;
    std::vector<char *> args;
    explicit ArgBlock(std::vector<std::string> w) : words(std::move(w)) {
        for (std::string &s : words) args.push_back(s.data());
        args.push_back(nullptr);
    }
};

/* "@LOAD" and "@LOADNEXT": the example directory and the pointer are set
 * around the Load command; without a file word nothing happens. */
void load(std::vector<std::string> words, int mode) {
    if (words.empty() || words[0].empty()) return;
    VyrDefineDefaultExampleDir();
    ArgBlock block(std::move(words));
    VyrStorePointer();
    VyrCmdLoad(block.args.data(), mode);
    VyrRestorePointer();
}

void load_command(const std::vector<std::string> &c) {
    bool f = false, n = false, r = false;
    size_t file = 0;
    for (size_t k = 1; k < c.size(); ++k) {
        if (c[k] == "-F") f = true;
        else if (c[k] == "-N") n = true;
        else if (c[k] == "-R") r = true;
        if (!file && c[k][0] != '-') file = k;
    }
    if (!file) return;
    const int mode = (f ? 2 : 0) | (n ? 4 : r ? 8 : 1);
    load(std::vector<std::string>(c.begin() + static_cast<long>(file), c.end()), mode);
}

void info_command(const std::vector<std::string> &c) {
    if (c.size() < 2) return;
    VyrCmdInfo(c[1].c_str(), c.size() > 2 ? c[2].c_str() : nullptr);
}

void run_command(const std::vector<std::string> &c) {
    if (c.size() < 2) return;
    int steps = 0;
    const char *end = c[1].data() + c[1].size();
    if (std::from_chars(c[1].data(), end, steps).ptr != end) {
        rux_warning("RUN: \"%s\" is no number of steps\n", c[1].c_str());
        return;
    }
    VyrCmdRun(steps);
}

void printf_command(const std::vector<std::string> &c) {
    const bool to_stderr = c.size() > 1 && c[1] == "-E";
    const size_t word = to_stderr ? 2 : 1;
    if (word >= c.size()) return;
    rux_fprintf(to_stderr ? stderr : stdout, "%s", c[word].c_str());
}

/* REMAKE: only on the circuit's root with its own dialog. */
void remake_command(const std::vector<std::string> &c) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    if (!shown || shown != guRootIcon) return;
    ArgBlock block(c);
    vyr::apply_generic_values(block.args.data(), shown);
}

struct Command {
    const char *word;                              /* the first word, exactly */
    void (*run)(const std::vector<std::string> &); /* the words, first included */
};

const Command kCommands[] = {
    /* load into the next buffer */
    {"@LOADNEXT", [](const std::vector<std::string> &c) {
         load(std::vector<std::string>(c.begin() + 1, c.end()), 4);
     }},
    {"@LOAD", load_command},                               /* [-F] [-N | -R] file [values] */
    {"@INFO", info_command},                               /* topic [file] */
    {"STEP", [](const std::vector<std::string> &) { VyrCmdStep(nullptr); }}, /* one step */
    {"RUN", run_command},                                  /* n steps */
    {"PRINTF", printf_command},                            /* [-E] word, no line break */
    {"REMAKE", remake_command},                            /* values of the circuit dialog */
};

} // namespace

namespace vyr {

const std::vector<std::vector<std::string>> &annotation_commands() { return g_commands; }

std::vector<std::vector<std::string>> parse_command_script(const char *script) {
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    auto end_word = [&] {
        if (in_word) words.push_back(word);
        word.clear();
        in_word = false;
    };
    auto end_line = [&] {
        end_word();
        if (!words.empty()) commands.push_back(std::move(words));
        words.clear();
    };
    for (const char *p = script ? script : ""; *p; ++p) {
        if (*p == '\\' && p[1] == '\n') { /* the line goes on */
            ++p;
            continue;
        }
        if (*p == '\n') {
            end_line();
        } else if (blank_char(*p)) {
            end_word();
        } else if (*p == '#' && !in_word) {
            while (p[1] && p[1] != '\n') ++p;
        } else {
            in_word = true;
            if (word.size() < VYR_NOTE_COMMAND_WORD_LEN) word += *p;
        }
    }
    end_line();
    return commands;
}

} // namespace vyr

extern "C" {

int ParseAnnotationCommands(int i, VyrNoteRecord_ *r) {
    FreeAnnotationCommands();
    if (!r || i < 0 || i >= r->n) return 0;
    g_commands = vyr::parse_command_script(r->comment[i]);
    return static_cast<int>(g_commands.size());
}

void FreeAnnotationCommands(void) { g_commands.clear(); }

void VyrDoAnnotationCommands(void) {
    /* a command (a Load) may click no note, but must not see its own list
     * change under it: run a list of our own */
    const std::vector<std::vector<std::string>> commands = std::move(g_commands);
    FreeAnnotationCommands();
    for (const std::vector<std::string> &c : commands)
        for (const Command &k : kCommands)
            if (c[0] == k.word) {
                k.run(c);
                break;
            }
}

} // extern "C"
