/* Reading unit data sections word by word: bounded words, value and text
 * tokens, "#" comments, the shared reading state and value-format checks. */
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data_reader.h"
#include "kernel_internal.h"

namespace rux {

namespace {

/* Skips white space, counting newlines; returns the first other character
 * (consumed) or EOF. */
int skip_blanks(FILE *fp) {
    int c;
    // The character returned is not blank, so every newline consumed here has been counted.
    while ((c = getc_unlocked(fp)) != EOF && is_blank(c))
        if (c == '\n') ++reading_state().line;
    return c;
}

/* An end mark passed over as a comment is remembered as the last end mark
 * met, so that the walk knows the section it ends is complete and does
 * not look for it in the sections that follow. */
void note_end_mark(const std::string &line) {
    static const char kEnd[] = "#EndOfUnit:";
    if (line.compare(0, sizeof kEnd - 1, kEnd) != 0) return;
    const size_t from = sizeof kEnd - 1;
    // The name runs up to a brace, colon or newline: "#EndOfUnit:abc}" yields "abc". A name above
    // kSectionNameMax leaves the mark noted before in place.
    const size_t n = line.find_first_of("}:\n", from);
    const size_t len = (n == std::string::npos ? line.size() : n) - from;
    if (len <= kSectionNameMax) reading_state().endmark = line.substr(from, len);
}

/* Lines of comments: skips white space and lines whose first non-blank
 * character is c; each comment line goes to out and into buffer when
 * given. The first other character is pushed back. */
int skip_comment_lines(FILE *in, int c, FILE *out, char *buffer, int size) {
    int lines = 0;
    size_t stored = 0;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    std::string line;
    for (;;) {
        const int ch = skip_blanks(in);
        if (ch == EOF) return lines;
        if (ch != c) {
            ungetc(ch, in);
            return lines;
        }
        ++lines;
        line.clear();
        for (int k = ch; k != EOF; k = getc_unlocked(in)) {
            if (out != nullptr) putc(k, out);
            // One byte is kept for the terminator. When the buffer is full the rest is still
            // consumed and still goes to out; just the copy is cut short.
            if (buffer != nullptr && size > 0 && stored + 1 < static_cast<size_t>(size)) {
                buffer[stored++] = static_cast<char>(k);
                buffer[stored] = '\0';
            }
            // Bounded, since the line is needed just for recognizing an end mark, however long the
            // comment is.
            if (line.size() < kMarkPiece) line += static_cast<char>(k);
            if (k == '\n') {
                // This newline is consumed here and not by skip_blanks, so it must be counted
                // here.
                ++reading_state().line;
                break;
            }
        }
        note_end_mark(line);
    }
}

} // namespace

ReadingState &reading_state() {
    // One state for the whole process, shared by all readers and without a lock.
    static ReadingState state;
    return state;
}

void reset_reading_state() {
    ReadingState &rs = reading_state();
    rs.section.clear();
    rs.endmark.clear();
    // With no last stream, the next check_reading_stream finds a difference and starts afresh.
    rs.last = nullptr;
    rs.fd = -1;
    rs.dev = rs.ino = 0;
    rs.position = -1;
    rs.depth = 0;
    rs.in_slot = false;
}

// To be called before fclose: a stream opened later may get the same address and would otherwise
// be taken for this one.
void forget_stream(FILE *fp) {
    if (fp != nullptr && fp == reading_state().last) reset_reading_state();
}

namespace {

// What tells two streams apart beyond their address. A memory stream has no descriptor and keeps
// -1 and zeros; a pipe has no position, so ftello gives -1 each time and the other members decide.
struct StreamIdentity {
    int fd = -1;
    unsigned long long dev = 0, ino = 0;
    long long position = -1;
};

StreamIdentity identity_of(FILE *fp) {
    StreamIdentity id;
    id.fd = fileno(fp);
    struct stat st {};
    if (id.fd >= 0 && fstat(id.fd, &st) == 0) {
        id.dev = static_cast<unsigned long long>(st.st_dev);
        id.ino = static_cast<unsigned long long>(st.st_ino);
    }
    id.position = static_cast<long long>(ftello(fp));
    return id;
}

} // namespace

// Pairs with record_reading_stream: the state carries over to the next load if the stream is the
// same file and stands exactly where the last load left it. Another stream, a reopened file or a
// moved position discards the section and end mark remembered.
void check_reading_stream(FILE *fp) {
    ReadingState &rs = reading_state();
    // Inside a slot the position has moved on since it was recorded, so the comparison below would
    // wrongly drop the state.
    if (rs.depth > 0 && fp == rs.last) return; /* a slot loading its subunits */
    const StreamIdentity id = identity_of(fp);
    if (fp != rs.last || id.fd != rs.fd || id.dev != rs.dev || id.ino != rs.ino ||
        id.position != rs.position) {
        reset_reading_state();
        rs.last = fp;
    }
}

void record_reading_stream(FILE *fp) {
    ReadingState &rs = reading_state();
    const StreamIdentity id = identity_of(fp);
    rs.last = fp;
    rs.fd = id.fd;
    rs.dev = id.dev;
    rs.ino = id.ino;
    rs.position = id.position;
}

// word must have room for limit + 1 characters. A longer word is consumed whole but stored cut:
// with limit 4, "abcdef" leaves "abcd" and returns kWordTooLong, and the stream stands behind the
// word.
WordResult read_word(FILE *fp, char *word, size_t limit) {
    int c = skip_blanks(fp);
    if (c == EOF) {
        word[0] = '\0';
        return kWordEof;
    }
    size_t n = 0;
    bool too_long = false;
    for (; c != EOF && !is_blank(c); c = getc_unlocked(fp)) {
        if (n < limit)
            word[n++] = static_cast<char>(c);
        else
            too_long = true;
    }
    // The blank goes back so that, if it is a newline, the next skip_blanks counts it.
    if (c != EOF) ungetc(c, fp);
    word[n] = '\0';
    return too_long ? kWordTooLong : kWordRead;
}

void report_at_line(int n, const char *routine, int argument, const char *before,
                    const char *after) {
    const ReadingState &s = reading_state();
    std::string extra = before;
    extra += "  Line #" + std::to_string(s.line) + " of file section " + s.section + after;
    error_msg_verbatim(n, routine, argument, extra.c_str());
}

// At the end of the file or on an overlong word value is left untouched. A word that is no number
// is reported, gives 0 and still counts as read, so loading goes on.
WordResult read_value(FILE *fp, double *value, bool first_layout) {
    char word[kValueWordMax + 1];
    const WordResult r = read_word(fp, word, kValueWordMax);
    if (r == kWordEof) return r;
    if (r == kWordTooLong) {
        report_at_line(19, "load_file", 0, "value word too long!\n", "\n");
        return r;
    }
    char *end = nullptr;
    const double v = strtod(word, &end);
    // A numeric start is enough: "12ab" is read as 12.
    if (end != word) {
        *value = v;
        return kWordRead;
    }
    *value = 0;
    if (std::strcmp(word, "NaN") == 0) {
        *value = gfRuxNaN;
        return kWordRead;
    }
    const bool infinity =
        first_layout ? (std::strncmp(word, "Inf", 3) == 0 || std::strncmp(word, "-Inf", 4) == 0)
                     : (std::strcmp(word, "Infinity") == 0 || std::strcmp(word, "-Infinity") == 0 ||
                        std::strcmp(word, "Inf") == 0 || std::strcmp(word, "-Inf") == 0);
    if (infinity)
        report_at_line(41, "load_file", 0, "", "\n");
    else
        report_at_line(0, "load_file", 0, "illegal token (read as 0)!\n", "\n");
    return kWordRead;
}

// Reads a length and then the text in quotes and braces. For 5 {"hello"} the length is 5,
// skip_blanks takes the brace, 8 more characters are read, and the 5 from index 1 are the text.
// The length alone decides where the text ends, so it may itself hold quotes, braces and newlines.
// Returns 1, or -1 after a report.
int read_text_value(FILE *fp, std::string &text) {
    double length = 0;
    const WordResult r = read_value(fp, &length);
    if (r == kWordEof) {
        report_at_line(17, "load_unit", 0);
        return -1;
    }
    // read_value has already reported an overlong word.
    if (r != kWordRead) return -1;
    const int32_t n = float_to_int(length);
    // Must precede the conversion to size_t, where a negative length would become a huge one.
    if (n < 0 || n > RUX_MAX_TEXT_VALUE_LEN) {
        report_at_line(19, "load_unit", 0, "illegal text length!\n", "\n");
        return -1;
    }
    if (skip_blanks(fp) == EOF) { /* the "{" */
        report_at_line(17, "load_unit", 0);
        return -1;
    }
    /* Quote, text, quote and brace; the buffer grows with what arrives. */
    const size_t total = static_cast<size_t>(n) + 3;
    std::string raw;
    // The length comes from the file, so a large one reserves no more than 4096 bytes before its
    // data have arrived.
    raw.reserve(total < 4096 ? total : 4096);
    char chunk[4096];
    while (raw.size() < total) {
        // Asking for no more than the rest keeps what follows the closing brace in the stream.
        const size_t want = std::min(sizeof chunk, total - raw.size());
        const size_t got = fread(chunk, 1, want, fp);
        raw.append(chunk, got);
        if (got < want) {
            report_at_line(17, "load_unit", 0);
            return -1;
        }
    }
    // fread bypasses skip_blanks, so newlines within the text are counted here to keep later
    // reports on the right line.
    for (char c : raw)
        if (c == '\n') ++reading_state().line;
    text.assign(raw, 1, static_cast<size_t>(n));
    return 1;
}

void trace_line(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    // Overwrites what the shared RUX_LINE held; longer text is cut to fit.
    vsnprintf(RUX_LINE, RUX_LINE_LEN, format, ap);
    va_end(ap);
    printline();
}

ValueKind value_kind_of(const char *format) {
    if (format == nullptr) return ValueKind::kNone;
    // Tested first, because "%ld" also contains the d of the int formats. The letters count
    // anywhere in the string, literal text included.
    if (std::strchr(format, 'l')) return ValueKind::kLong;
    if (std::strpbrk(format, "di")) return ValueKind::kInt;
    if (std::strpbrk(format, "eEfg")) return ValueKind::kFloat;
    return ValueKind::kNone;
}

// True if the format has exactly one conversion and it takes an argument of this kind, so that
// printing one value with it matches its type. "%8.3f" passes for kFloat; "%s", "%*d", "%lld" and
// a format with two conversions fail for every kind.
bool format_prints_kind(const char *format, ValueKind kind) {
    if (format == nullptr || kind == ValueKind::kNone) return false;
    int conversions = 0;
    for (const char *c = format; *c; ++c) {
        if (*c != '%') continue;
        ++c;
        // "%%" prints a percent sign and takes no argument.
        if (*c == '%') continue;
        while (*c && std::strchr("-+ #0", *c)) ++c;
        while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
        if (*c == '.') {
            ++c;
            while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
        }
        const bool is_long = *c == 'l';
        if (is_long) ++c;
        // The l must be there for kLong and absent otherwise: "%d" fails for kLong and "%lf" for
        // kFloat.
        if (is_long != (kind == ValueKind::kLong)) return false;
        const char *letters = kind == ValueKind::kFloat ? "eEfFgGaA" : "diouxX";
        // The end of the string needs its own test, as strchr also finds the terminating zero; the
        // loop would then step past the end.
        if (*c == '\0' || !std::strchr(letters, *c)) return false;
        ++conversions;
    }
    return conversions == 1;
}

} // namespace rux

extern "C" {

int skip_comments(FILE *fp, int c) {
    if (fp == nullptr) return 0;
    // Goes through the shared reading state: the lines are counted and an end mark among them is
    // noted.
    return rux::skip_comment_lines(fp, c, nullptr, nullptr, 0);
}

int iCopyComments(FILE *out, char *buffer, int size, FILE *in, int c) {
    if (in == nullptr) return 0;
    return rux::skip_comment_lines(in, c, out, buffer, size);
}

// Works on the text alone and leaves the reading state as it is. The result points into text, at
// its terminating zero if nothing else is left.
char *str_skip_comments(const char *text, int c) {
    if (text == nullptr) return nullptr;
    const char *s = text;
    for (;;) {
        while (*s && rux::is_blank(static_cast<unsigned char>(*s))) ++s;
        if (*s == '\0' || *s != c) return const_cast<char *>(s);
        while (*s && *s != '\n') ++s;
    }
}

} // extern "C"
