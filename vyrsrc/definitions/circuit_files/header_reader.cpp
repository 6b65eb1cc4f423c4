/* Reading the keys and dialog sections of a block (current and old
 * format), the status line of a header block and quoted text values. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_windows/app_windows.h"
#include "circuit_files/circuit_files.h"
#include "folders/directory_folders.h"
#include "folders/folders.h"
#include "program/main_loop.h"
#include "circuit_files/reader_state.h"

namespace {

using vyr::reader;

// The copy comes from malloc because its owners release it with std::free: the icon record's text
// fields and the callers of aux_read_text_lines and VyrFindHeaderParameter. The result is null
// when memory runs out.
char *dup(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Falls back from name to label to an empty string, so the "%s" in the messages below never
// receives a null pointer.
const char *icon_name_of(const VyrIcon_ *r) {
    if (r->name) return r->name;
    return r->label ? r->label : "";
}

/* The text between the first and the last double quote, or the first word
 * when there are no quotes. */
std::string quoted_value(const std::string &rest) {
    // Searching from both ends keeps inner quotes: "a "b" c" in outer quotes gives a "b" c. With a
    // single quote both searches find the same position, and the value falls back to the first
    // word.
    const size_t a = rest.find('"');
    const size_t b = rest.rfind('"');
    if (a == std::string::npos || b == a) return vyr::first_word(rest);
    return rest.substr(a + 1, b - a - 1);
}

// Replaces the icon's whole list of names. Text is cut at commas and line breaks and empty pieces
// are dropped, so "a,,b\n" gives the two names "a" and "b". Blanks are not trimmed and stay part
// of a name.
void set_varnames(VyrIcon_ *r, const std::string &text) {
    for (int i = 0; i < r->n_varnames; ++i) std::free(r->varnames[i]);
    std::free(r->varnames);
    r->varnames = nullptr;
    r->n_varnames = 0;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        // On the first word varnames is null and realloc acts as malloc. The result goes through a
        // separate pointer because a failed realloc leaves the old array alive, and the record
        // must go on owning it.
        auto **grown = static_cast<char **>(
            std::realloc(r->varnames, sizeof(char *) * static_cast<size_t>(r->n_varnames + 1)));
        if (!grown) return;
        r->varnames = grown;
        r->varnames[r->n_varnames++] = dup(word);
        word.clear();
    };
    for (char c : text) {
        if (c == ',' || c == '\n') flush();
        else word += c;
    }
    // Stores a last name that no separator follows. Text from aux_read_text_lines ends in a line
    // break, so there this call finds nothing left.
    flush();
}

// The slot takes ownership of text, which must be a malloc block and must not be the string
// already in the slot, since that one is freed first.
void replace_text(char **slot, char *text) {
    std::free(*slot);
    *slot = text;
}

/* The variables window of an icon's circuit dialog, made from its format. */
unitptr make_use_window(VyrIcon_ *r, const std::string &format) {
    // An icon has at most one such window. A later call returns the existing one and ignores its
    // format argument, so a changed layout does not rebuild it.
    if (r->use_window) return r->use_window;
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    char spec[RUX_DIALOG_NAME_LEN + 64];
    // The height is the line count of the format times the font height plus 4, cut to an integer:
    // with a font height of 14 and 5 lines it is 18 * 5 = 90.
    std::snprintf(spec, sizeof spec, "Create_Unit: %d %d %d %d", circuit.x, circuit.y, LINE_DX,
                  static_cast<int>(gfRuxCurrentFontDy + 4) * CountLinesInFmt(format.c_str()));
    r->use_window = input_window(0, spec, format.c_str(), ROOT);
    return r->use_window;
}

/* Step 4 of both header readers: the application window text. */
void store_app_window(VyrIcon_ *r, char *text, unitptr icon) {
    // Null means the header had no such text, and the one the icon already holds stays. Otherwise
    // the icon takes ownership of the block.
    if (!text) return;
    std::free(r->app_window);
    r->app_window = text;
    VyrRegisterAppWindow(text, icon);
}

/* The first count of a field format or interface text over its limit:
 * pins after "s", "x" and "*", elements after "c", "i", "f" and "t". */
bool count_over_limit(const std::string &text, std::string *count, long long *limit) {
    // Holds the letter directly before the current position while a count may follow it. In "s12"
    // the "s" sets it, and 12 is then checked against RUX_MAX_FIELD_PINS. In "s 12" the blank
    // clears it, so 12 is not taken as a count.
    char kind = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            // Text in angle brackets is jumped over, so digits inside it are not counts. Without a
            // closing bracket the scan ends and reports nothing over the limit.
            const size_t close = text.find('>', i);
            if (close == std::string::npos) return false;
            i = close;
            kind = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && kind) {
            long long value = 0;
            const size_t from = i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Once the value has passed RUX_MAX_PIN_ELEMENTS further digits are read but not
                // added, so a very long number cannot overflow. The text for the error message
                // still holds all its digits.
                if (value <= RUX_MAX_PIN_ELEMENTS) value = value * 10 + (text[i] - '0');
                ++i;
            }
            *count = text.substr(from, i - from);
            // The inner loop stopped behind the last digit, and the for loop advances once more.
            // Without this step back the "f" in "i3f4" would be skipped and the 4 never checked.
            --i;
            const long long most = std::strchr("sx*", kind) ? RUX_MAX_FIELD_PINS : RUX_MAX_PIN_ELEMENTS;
            if (value > most) {
                *limit = most;
                return true;
            }
            kind = 0;
        } else {
            kind = std::strchr("sx*cift", c) ? c : 0;
        }
    }
    return false;
}

bool is_delimiter(const std::string &word) { return VyrStrnOfSameChar(word.c_str(), '-', 5) != 0; }

/* Reads one whitespace-separated word. */
std::string read_word(FILE *stream, size_t limit = 0) {
    // An empty result means end of file, which ReadStatusInfo relies on to end its loop.
    std::string word;
    skip_white_space(stream);
    int c;
    while ((c = std::getc(stream)) != EOF && !std::isspace(c)) word += static_cast<char>(c);
    // The white space that ended the word goes back, so a line break is still there for whatever
    // reads the stream next.
    if (c != EOF) std::ungetc(c, stream);
    // The limit shortens only the result. The word has been consumed in full, so its tail does not
    // turn up as the next word.
    if (limit && word.size() > limit) word.resize(limit);
    return word;
}

/* Skips "#" lines only (not the end-of-circuit marker's effect). */
void skip_hash_lines(FILE *stream) { VyrSkipComments(stream); }

/* The file that uses a by-reference kind while the kind's block is read
 * from its folder: the header continues there with this use's values. */
FILE *g_redirect = nullptr;
// The header format that was in force when the redirect stream was set. It can differ from the
// format of the folder file being read in between.
int g_redirect_format = 0;

/* Takes the redirect stream back and reads this use's header from it
 * into the same icon; standard input asks the user instead. */
void continue_from_redirect(unsigned long *flags, int *ops1, int *ops2, int *cancel, unitptr icon) {
    // The stream is cleared before it is used, because the header read below comes back to this
    // function at its own end. With g_redirect still set it would start on the same stream again.
    FILE *from = g_redirect;
    g_redirect = nullptr;
    if (!from) return;
    if (from == stdin) {
        if (!VyrDialogToCreateLoadableIcon(icon) && cancel) *cancel = 1;
        return;
    }
    vyr::ReaderState &s = reader();
    // The nested read overwrites the shared interface text and format info, but those belong to
    // the kind and not to this use, so they are saved and put back. The current format is switched
    // for the same span only.
    const int format = giNewFormat;
    giNewFormat = g_redirect_format;
    const std::string interface_text = s.interface_text, format_info = s.format_info;
    VyrReadHeaderInfo(from, flags, ops1, ops2, nullptr, icon);
    s.interface_text = interface_text;
    s.format_info = format_info;
    VyrSkipComments(from);
    giNewFormat = format;
}

} // namespace

extern "C" {

// Reads a quoted value that may run over several lines, starting in the text first or, when that
// is null, at the stream's next token. The lines "x\"y" and "z" give x"y and z, with a line break
// after both. The caller frees the result.
char *aux_read_text_lines(FILE *stream, const char *first) {
    std::string text, line;
    bool have = false;
    if (first) {
        const char *p = first;
        while (*p == ' ' || *p == '\t') ++p;
        // Without an opening quote nothing is taken from the stream. The callers treat the empty
        // string like a failed read.
        if (*p != '"') return dup("");
        line = p;
        have = true;
    } else if (skip_white_space(stream) == '"') {
        have = vyr::read_line(stream, line);
    }
    while (have) {
        // The last quote on the line closes it, so unescaped quotes inside are kept. If the
        // opening quote is the only one, the rest of the line is the value.
        const size_t close = line.rfind('"');
        std::string body = close > 0 && close != std::string::npos ? line.substr(1, close - 1)
                                                                   : line.substr(1);
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '\\') {
                if (i + 1 < body.size()) text += body[++i];
            } else {
                text += body[i];
            }
        }
        text += '\n';
        /* the next line continues the value when it begins with a quote */
        int c;
        // read_line has already consumed the line break, so this looks at the start of the
        // following line. Leading blanks are allowed there, but an empty line ends the value.
        while ((c = std::getc(stream)) == ' ' || c == '\t') {
        }
        if (c != EOF) std::ungetc(c, stream);
        if (c != '"') break;
        have = vyr::read_line(stream, line);
    }
    skip_white_space(stream);
    return dup(text);
}

// Returns -1 only when the file ends before any token, otherwise 0. A block that does not start
// with a brace has no status line, and the versions and preferences stay as they were.
int ReadStatusInfo(FILE *stream) {
    if (skip_white_space(stream) == EOF) {
        rux_error("Unexpected end of file!\n");
        return -1;
    }
    if (vyr::peek(stream) != '{') return 0;
    std::string word = read_word(stream);
    if (word == "{folders}") {
        /* the folders the circuit uses join the group "+" */
        VyrSetFolderGroup("+");
        const int added = VyrAddFoldersFromFile(stream, nullptr, "???", 1);
        if (added) guMenue = VyrUpdateMenue(guMenue, added);
        /* a list that ended early leaves its rest up to "{end}" */
        VyrSkipComments(stream);
        if (vyr::peek(stream) != '{' && vyr::peek(stream) != EOF) {
            std::string line;
            while (vyr::read_line(stream, line))
                if (vyr::first_word(line) == "{end}") break;
            VyrSkipComments(stream);
        }
        if (vyr::peek(stream) != '{') return 0;
        word = read_word(stream);
    }
    if (word != "{status")
        rux_error("vyr: read illegal token (\"%s\") in header section of input file!\n", word.c_str());
    vyr::ReaderState &s = reader();
    // The versions are cleared first, so a status line that names none leaves 0 and not the
    // numbers of the block read before.
    s.vyr_major = s.vyr_minor = s.rux_major = s.rux_minor = 0;
    VyrSetDefaultStretchFactors();
    VyrReadPrefs();
    for (;;) {
        word = read_word(stream);
        // The closing brace must stand as a word of its own. An empty word is the end of the file
        // and ends the loop too.
        if (word.empty() || word == "}") break;
        int a = 0, b = 0;
        if (word.compare(0, 5, "area=") == 0) {
            // Only the width counts, though the height must be present. With a circuit window 1200
            // wide, "area=800x600" gives a stretch of 1.5. The test for a > 0 keeps the division
            // from meeting zero.
            if (std::sscanf(word.c_str(), "area=%dx%d", &a, &b) == 2 && a > 0)
                s.stretch = static_cast<float>(gasIconWdw[VYR_CIRCUIT_ROW].width) / static_cast<float>(a);
        } else if (word == "adapt") {
            giPrefAdapt = 1;
        } else if (word == "noadapt") {
            giPrefAdapt = 0;
        } else if (word == "hide") {
            giDoHide = 1;
        } else if (word.compare(0, 6, "steps=") == 0) {
            if (std::sscanf(word.c_str() + 6, "%d", &a) == 1) giPrefSteps = a;
        } else if (word == "nowarn") {
            giPrefTrace = -1;
        } else if (word.compare(0, 5, "RUX_V") == 0) {
            // Major and minor are separate integers, so "RUX_V3.10" gives 3 and 10. If either is
            // missing, both stay 0.
            if (std::sscanf(word.c_str() + 5, "%d.%d", &a, &b) == 2) s.rux_major = a, s.rux_minor = b;
        } else if (word.compare(0, 5, "VYR_V") == 0) {
            if (std::sscanf(word.c_str() + 5, "%d.%d", &a, &b) == 2) s.vyr_major = a, s.vyr_minor = b;
        }
    }
    VyrSetNewPrefs();
    return 0;
}

// The returned pointer leads into the shared interface text: the caller must not free it and must
// use it before the next header is read. Null means there is no interface to use. In the old
// format ops2 is not passed on and keeps the caller's value.
char *VyrReadHeaderInfo(FILE *stream, unsigned long *flags, int *ops1, int *ops2, int *cancel,
                        unitptr icon) {
    if (giNewFormat) return VyrReadHeaderInfo1(stream, flags, ops1, ops2, cancel, icon);
    return VyrReadHeaderInfo2(stream, flags, ops1, cancel, icon);
}

// Swaps the redirect stream and returns the previous one for the caller to put back. With saved
// null, the current giNewFormat is recorded as the format of the new stream; otherwise the
// recorded format is handed out and stays unchanged.
FILE *VyrRedefineUserDefWdw(FILE *stream, int *saved) {
    FILE *previous = g_redirect;
    if (saved) *saved = g_redirect_format;
    else g_redirect_format = giNewFormat;
    g_redirect = stream;
    return previous;
}

// Reads keyword lines in whatever order they come. The loop ends at a delimiter, at a line
// starting with a quote, which opens the dialog format, at an unknown word or at the end of the
// file.
char *VyrReadHeaderInfo1(FILE *stream, unsigned long *flags, int *ops1, int *ops2, int *cancel,
                         unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    vyr::ReaderState &s = reader();
    s.interface_text.clear();
    s.disable = 0;
    if (!r || !stream) return nullptr;
    const bool root = VyrIsIconTreeRoot(icon) != 0;
    // Kept locally until the header has been read, so a refused or cancelled header frees it and
    // does not touch the text the icon already has.
    char *app_window = nullptr;
    std::string line;
    bool dialog = false;
    while (vyr::read_line(stream, line)) {
        if (giTraceLoading) std::fprintf(stderr, "%s\n", line.c_str());
        if (line[0] == '#' && line[1] != '#') continue;
        size_t end = 0;
        const std::string word = vyr::first_word(line, &end, 99);
        if (word.empty()) continue;
        const std::string rest = line.substr(std::min(end, line.size()));
        if (word[0] == '<') {
            SkipHTMLSubunitList(stream);
            continue;
        }
        if (word == "BEGIN") {
            SkipHTMLSubunitList(stream);
        } else if (word == "FORMATINFO:") {
            s.format_info = vyr::first_word(rest, nullptr, 99);
            if (root) {
                // For the root of the icon tree the format info in the reader state is the result,
                // so reading stops here and null is no error.
                std::free(app_window);
                return nullptr;
            }
            if (is_delimiter(s.format_info)) {
                SkipHTMLSubunitList(stream);
                break;
            }
        } else if (word == "INTERFACE:") {
            s.interface_text = vyr::first_word(rest);
            std::string count;
            long long limit = 0;
            if (count_over_limit(s.interface_text, &count, &limit)) {
                rux_error("vyr: count %.40s over the limit of %lld in line \"%.200s\" of icon %s "
                          "[cancelling load]\n",
                          count.c_str(), limit, line.c_str(), icon_name_of(r));
                s.interface_text.clear();
                s.refused = 1;
                if (cancel) *cancel = 1;
                std::free(app_window);
                return nullptr;
            }
        } else if (word == "LABEL:") {
        } else if (word == "NAME:") {
            replace_text(&r->name, dup(quoted_value(rest)));
        } else if (word == "UNIQUE_ID:") {
            int id = 0;
            // An id must be 1 or higher. Otherwise the icon keeps the id it had, and the message
            // shows 0 when no number could be read.
            if (std::sscanf(rest.c_str(), "%d", &id) != 1 || id < 1)
                rux_warning("did'nt read or read illegal id=%d for icon %s (ignored)\n", id,
                            icon_name_of(r));
            else
                r->id = id;
        } else if (word == "DISABLED") {
            s.disable = 1;
        } else if (word == "OPERANDS:") {
            int a = 0, b = 0;
            const int n = std::sscanf(rest.c_str(), "%d %d", &a, &b);
            // "OPERANDS: 2" sets the counts to 2 and 0. Without a number both outputs keep the
            // caller's values.
            if (n < 2) b = 0;
            if (ops1 && n >= 1) *ops1 = a;
            if (ops2 && n >= 1) *ops2 = b;
        } else if (word == "VARNAME_DEFS:") {
            char *text = aux_read_text_lines(stream, rest.c_str());
            if (!text || !*text)
                rux_warning("could not read var name definitions for icon %s\n", icon_name_of(r));
            else
                set_varnames(r, text);
            // set_varnames made its own copies, so the text is freed here, whereas the popup
            // commands and the application window text are handed over.
            std::free(text);
        } else if (word == "POPUP_CMDS:") {
            char *text = aux_read_text_lines(stream, rest.c_str());
            if (!text || !*text) {
                rux_warning("could not read popup commands for icon %s\n", icon_name_of(r));
                std::free(text);
            } else {
                replace_text(&r->commands, text);
            }
        } else if (word == "APPLWINDOW:") {
            char *text = aux_read_text_lines(stream, rest.c_str());
            if (!text || !*text) {
                rux_warning("could not read application window def for icon %s\n", icon_name_of(r));
                std::free(text);
            } else {
                std::free(app_window);
                app_window = text;
            }
        } else if (word == "FLAGS:") {
            if (flags) std::sscanf(rest.c_str(), "%lu", flags);
        } else if (line[0] == '"') {
            // The line is already consumed, so it is kept and passed to aux_read_text_lines below
            // as the start of the format.
            dialog = true;
            break;
        } else if (word[0] == '-') {
            // This delimiter closes a header without a dialog, so the header of the using file is
            // read here. With a dialog that happens only after the dialog's values are loaded.
            if (is_delimiter(word)) {
                continue_from_redirect(flags, ops1, ops2, cancel, icon);
                break;
            }
            rux_warning("unexpected token: \"%s\"\n", word.c_str());
        } else {
            // An unknown word ends the header, which is why "LABEL:" has an empty branch above: it
            // is accepted and ignored.
            if (!root) rux_warning("missing delimiter \"%s\" expected!\n", "------");
            break;
        }
    }
    if (dialog) {
        char *format = aux_read_text_lines(stream, line.c_str());
        if (!format || !*format) {
            rux_warning("could not read format string for definition window of icon %s\n",
                        icon_name_of(r));
            std::free(format);
        } else {
            replace_text(&r->layout, format);
            // The values follow the delimiter, with comments allowed on both sides of it, and the
            // window reads them straight from the stream. All three must therefore be passed
            // first.
            VyrSkipComments(stream);
            VyrSkipDelimiter(stream);
            VyrSkipComments(stream);
            if (unitptr window = make_use_window(r, r->layout))
                rux_fscanf_input_window(stream, nullptr, window);
            else
                rux_warning("could not make the variables window of icon %s\n", icon_name_of(r));
            // The kind's own values are in the window by now, so those read from the using file or
            // entered by the user replace them.
            continue_from_redirect(flags, ops1, ops2, cancel, icon);
            if (cancel && *cancel) {
                std::free(app_window);
                return nullptr;
            }
        }
    }
    store_app_window(r, app_window, icon);
    return s.interface_text.data();
}

// In the old format the sections carry no free order: the letters of the first word tell which
// ones follow. They are tested in the order I, L, N, O, F or A, P, M, V or U, and a letter out of
// that order blocks the ones behind it.
char *VyrReadHeaderInfo2(FILE *stream, unsigned long *flags, int *ops1, int *cancel, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    vyr::ReaderState &s = reader();
    s.interface_text.clear();
    if (!r || !stream) return nullptr;
    skip_hash_lines(stream);
    s.format_info = read_word(stream, 99);
    skip_hash_lines(stream);
    if (VyrIsIconTreeRoot(icon)) return nullptr;
    // The pointer runs inside the shared format info, so that string must not be assigned while p
    // is in use. continue_from_redirect does assign it, and so comes after the last look at p.
    const char *p = s.format_info.c_str();
    // Skips dashes and moves on only when the letter matches. For "I--N", the test for L stops at
    // the N without consuming it, and the test for N then succeeds.
    auto next_is = [&](char letter) {
        while (*p == '-') ++p;
        if (*p != letter) return false;
        ++p;
        return true;
    };
    char *app_window = nullptr;
    if (next_is('I')) s.interface_text = read_word(stream);
    skip_hash_lines(stream);
    if (next_is('L')) {
        read_word(stream);
        skip_hash_lines(stream);
        skip_hash_lines(stream);
    }
    if (next_is('N')) {
        read_word(stream);
        // The word before the name is read and dropped; surrounding quotes are removed from the
        // name itself.
        replace_text(&r->name, dup(quoted_value(read_word(stream))));
    }
    SkipHTMLSubunitList(stream);
    if (next_is('O')) {
        read_word(stream);
        int n = 0;
        if (std::fscanf(stream, "%d", &n) == 1 && ops1) *ops1 = n;
        skip_hash_lines(stream);
    }
    if (next_is('F')) {
        rux_warning(" when reading the header info for icon \"%s\" I hit upon \n a *very* old-style "
                    "definition for the contents of its \n definition window; I may be unable to "
                    "parse this correctly, \n and should I die , you know at least the reason...\n",
                    icon_name_of(r));
        skip_hash_lines(stream);
    } else if (next_is('A')) {
        app_window = rux_fscanf_str(stream, nullptr);
        if (!app_window)
            rux_warning("could not read application window def for icon %s\n", icon_name_of(r));
        skip_hash_lines(stream);
    }
    if (next_is('P')) {
        if (char *text = rux_fscanf_str(stream, nullptr))
            replace_text(&r->commands, text);
        else
            rux_warning("could not read popup commands for icon %s\n", icon_name_of(r));
        skip_hash_lines(stream);
    }
    if (next_is('M')) {
        if (char *text = rux_fscanf_str(stream, nullptr))
            replace_text(&r->layout, text);
        else
            rux_warning("could not read format string for definition window of icon %s\n",
                        icon_name_of(r));
        skip_hash_lines(stream);
    }
    if (next_is('V') || next_is('U')) {
        unitptr window = r->use_window;
        if (!window && r->layout) {
            std::string format = r->layout;
            // p[-1] is the letter that just matched. For "U" the Cancel and Ok buttons are added
            // to a copy, so the stored layout stays without them.
            if (p[-1] == 'U') format += " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
            window = make_use_window(r, format);
        }
        if (window) load_unit(stream, window);
        skip_hash_lines(stream);
        if (p[-1] == 'V') continue_from_redirect(flags, ops1, nullptr, cancel, icon);
    }
    store_app_window(r, app_window, icon);
    // This format reads no id, and 0 lies outside the range the keyword reader accepts.
    r->id = 0;
    return s.interface_text.data();
}

// Gets the window by running the keyword header reader on a temporary icon. The result is null if
// the file cannot be opened, if a header mark or the end comes before "BEGIN", or if no window was
// made.
unitptr VyrGetUserWdw(const char *directory, const char *file) {
    if (!directory || !file) return nullptr;
    const std::string path = std::string(directory) + "/" + file;
    FILE *stream = OpenFile(path.c_str(), nullptr, "Rgz");
    if (!stream) return nullptr;
    std::string line;
    bool block = false;
    while (vyr::read_line(stream, line)) {
        const std::string word = vyr::first_word(line);
        if (word == "BEGIN") {
            block = true;
            break;
        }
        if (word == "{header}" || word == "<header>") break;
    }
    unitptr window = nullptr;
    if (block) {
        /* a temporary icon without kind takes the header */
        unitptr unit = void_unit(0, 0, ROOT);
        unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, unit, ROOT);
        if (VyrIcon_ *r = VyrIconRecord(icon)) {
            const int format = giNewFormat;
            // A pending redirect belongs to another load. It is set aside so that the end of this
            // header does not continue into that stream, and put back afterwards.
            FILE *redirect = VyrRedefineUserDefWdw(nullptr, nullptr);
            giNewFormat = 1;
            VyrReadHeaderInfo1(stream, nullptr, nullptr, nullptr, nullptr, icon);
            VyrRedefineUserDefWdw(redirect, nullptr);
            giNewFormat = format;
            window = r->use_window;
            // The window is detached from the record before the icon is removed, so that it can
            // outlive the icon and go to the caller.
            r->use_window = nullptr;
            remove_unit(icon);
        } else {
            remove_unit(unit);
        }
    }
    VyrCloseFile(stream, "r");
    return window;
}

// Searches from the current position and compares whole words, so the key includes its colon:
// "NAME:" on the line NAME: "adder" returns "adder" with its quotes. The caller frees the result.
// The stream stays behind the matched line, so a later search does not see earlier keys.
char *VyrFindHeaderParameter(FILE *stream, const char *key) {
    if (!stream || !key) return nullptr;
    std::string line;
    while (vyr::read_line(stream, line)) {
        size_t end = 0;
        const std::string word = vyr::first_word(line, &end);
        // The delimiter ends the header, so a key absent up to there gives null without a warning.
        // Only reaching the end of the file is reported.
        if (word.compare(0, 6, "------") == 0) return nullptr;
        if (word != key) continue;
        // A key with nothing but blanks after it gives an empty string, which the caller can tell
        // from the null of a missing key.
        const size_t start = line.find_first_not_of(" \t", end);
        return dup(start == std::string::npos ? "" : line.substr(start));
    }
    rux_warning("file ended before \"%s\" keyword was found!\n", key);
    return nullptr;
}

} // extern "C"
