/* Dialog format text before it is read: comments and newlines removed, repetition constructs expanded, and pieces of text quoted in warnings.
 *
 * A repetition construct "%r:c{" head "%|" body "%|" tail "%}" becomes, for
 * each of r rows, the head, c copies of the body and the tail, with "$R"
 * and "$C" replaced by the row and column numbers. Constructs are one level
 * deep; an initial-text brace "%{" inside one nests its own "%}". */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "dialogs_internal.h"

namespace {

/* Off while a warning of the expansion is shown, so that the warning's own
 * dialog is not expanded. */
bool g_expansion_on = true;

char *owned_copy(const std::string &s) {
    char *out = static_cast<char *>(std::malloc(s.size() + 1));
    if (out == nullptr) return nullptr;
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    return out;
}

/* One "%" directive of the letters "{", "|" or "}" met while scanning. */
struct Marker {
    char letter = 0; /* '{', '|', '}', or 0: something else            */
    int count = 0;   /* option fields given                            */
    float a1 = 0, a2 = 0;
    size_t end = 0; /* one past the letter                            */
};

/* Reads the directive starting at text[i] == '%'. A "%%" pair is literal
 * text and is reported as a marker of letter 0 that spans both. */
Marker read_marker(const std::string &text, size_t i) {
    Marker m;
    if (i + 1 < text.size() && text[i + 1] == '%') {
        m.end = i + 2;
        return m;
    }
    float a3 = 0, a4 = 0;
    const char *start = text.c_str() + i;
    const char *at = parsefield(start, "{|}", &m.count, &m.a1, &m.a2, &a3, &a4);
    if (at == nullptr || at == start || *at == '\0' || std::strchr("{|}", *at) == nullptr) {
        m.end = i + 1;
        return m;
    }
    m.letter = *at;
    m.end = static_cast<size_t>(at - text.c_str()) + 1;
    return m;
}

void warn_at(const char *message, const std::string &text, size_t at) {
    char *near = substr_near(text.c_str(), text.c_str() + at, 20, 10);
    g_expansion_on = false;
    rux_warning(message, near ? near : "");
    g_expansion_on = true;
    std::free(near);
}

/* A part of a construct with "$R" and "$C" replaced. */
void append_substituted(std::string &out, const std::string &part, int row, int column) {
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] == '$' && i + 1 < part.size() && (part[i + 1] == 'R' || part[i + 1] == 'C')) {
            out += std::to_string(part[i + 1] == 'R' ? row : column);
            ++i;
        } else {
            out += part[i];
        }
    }
}

/* A repeat count read from an option field; -1 when it is unusable. */
int repeat_count(float v) {
    if (!std::isfinite(v)) return -1;
    const double a = std::fabs(static_cast<double>(v));
    if (a > RUX_MAX_REPETITION) return -1;
    return static_cast<int>(a);
}

/* The construct opened at `open` whose opener ends at body_start: its end
 * ("%}" position and one past it) and its separators, or the position of a
 * nested construct. */
struct Construct {
    size_t sep[2] = {std::string::npos, std::string::npos}; /* "%|" starts */
    size_t sep_end[2] = {0, 0};
    size_t close = std::string::npos; /* the "%}" that ends it     */
    size_t close_end = 0;
    size_t nested = std::string::npos; /* a construct opened inside */
};

Construct find_construct(const std::string &text, size_t body_start) {
    Construct c;
    int braces = 0;
    int seps = 0;
    for (size_t i = body_start; i < text.size();) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        const Marker m = read_marker(text, i);
        if (m.letter == '{') {
            if (m.count == 0) {
                ++braces;
            } else {
                c.nested = i;
                return c;
            }
        } else if (m.letter == '|') {
            if (seps < 2) {
                c.sep[seps] = i;
                c.sep_end[seps] = m.end;
                ++seps;
            } else {
                warn_at(
                    " ignored unexpected further occurrence of %%| inside \n of "
                    "%%r:c{..%%}-construct in window format string: \n.. %s <<<<<<\n",
                    text, i);
            }
        } else if (m.letter == '}') {
            if (braces > 0) {
                --braces;
            } else {
                c.close = i;
                c.close_end = m.end;
                return c;
            }
        }
        i = m.end;
    }
    return c;
}

} // namespace

namespace rux::dialogs {

std::string expand_repetitions(const std::string &text) {
    std::string out;
    size_t copied = 0; /* text before this has been handled */
    int braces = 0;    /* open initial-text braces outside constructs */
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        const Marker m = read_marker(text, i);
        if (m.letter == '{' && m.count == 0) {
            ++braces;
        } else if (m.letter == '|') {
            warn_at(
                " ignored unexpected occurrence of %%| \n of %%r:c{..%%}-construct in window "
                "format string: \n.. %s <<<<<<\n",
                text, i);
        } else if (m.letter == '}') {
            if (braces > 0)
                --braces;
            else
                warn_at(
                    " ignored unexpected occurrence of %%} \n of %%r:c{..%%}-construct in "
                    "window format string: \n.. %s <<<<<<\n",
                    text, i);
        } else if (m.letter == '{') {
            const Construct c = find_construct(text, m.end);
            if (c.nested != std::string::npos) {
                warn_at(
                    " illegal attempt to nest %%r:c{..%%} construct in window format "
                    "string:\n.. %s <<<<<<<\n",
                    text, c.nested);
                i = m.end; /* the outer opener stays as text */
                continue;
            }
            if (c.close == std::string::npos) {
                i = m.end; /* never closed: left as it stands */
                continue;
            }
            const int rows = repeat_count(m.a1);
            const int columns = m.count >= 2 ? repeat_count(m.a2) : 1;
            if (rows < 0 || columns < 0) {
                i = c.close_end; /* too large: left unexpanded */
                continue;
            }
            std::string head, body, tail;
            if (c.sep[0] == std::string::npos) {
                body = text.substr(m.end, c.close - m.end);
            } else if (c.sep[1] == std::string::npos) {
                body = text.substr(m.end, c.sep[0] - m.end);
                tail = text.substr(c.sep_end[0], c.close - c.sep_end[0]);
            } else {
                head = text.substr(m.end, c.sep[0] - m.end);
                body = text.substr(c.sep_end[0], c.sep[1] - c.sep_end[0]);
                tail = text.substr(c.sep_end[1], c.close - c.sep_end[1]);
            }
            out.append(text, copied, i - copied);
            for (int r = 0; r < rows; ++r) {
                append_substituted(out, head, r, 0);
                for (int j = 0; j < columns; ++j) append_substituted(out, body, r, j);
                append_substituted(out, tail, r, columns);
            }
            copied = c.close_end;
            i = c.close_end;
            continue;
        }
        i = m.end;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace rux::dialogs

extern "C" {

char *rux_filtered_strcpy(const char *format) {
    if (format == nullptr) return nullptr;
    std::string out;
    for (const char *p = format; *p != '\0';) {
        if (p[0] == '%' && p[1] == '%') {
            out.append(p, 2);
            p += 2;
        } else if (p[0] == '%' && p[1] == '#') {
            while (*p != '\0' && *p != '\n') ++p;
        } else {
            if (*p != '\n') out += *p;
            ++p;
        }
    }
    return owned_copy(out);
}

char *substr_near(const char *text, const char *position, int before, int after) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    size_t at = length;
    if (position != nullptr && std::greater_equal<const char *>()(position, text) &&
        std::less_equal<const char *>()(position, text + length))
        at = static_cast<size_t>(position - text);
    const size_t back = before > 0 ? std::min<size_t>(static_cast<size_t>(before), at) : 0;
    const size_t ahead = after > 0 ? std::min<size_t>(static_cast<size_t>(after), length - at) : 0;
    return owned_copy(std::string(text + at - back, back + ahead));
}

char *expand_repetition_directives(char *format) {
    if (format == nullptr || !g_expansion_on) return format;
    const std::string text(format);
    std::string expanded = rux::dialogs::expand_repetitions(text);
    if (expanded == text) return format;
    char *out = owned_copy(expanded);
    if (out == nullptr) return format;
    std::free(format);
    return out;
}

} // extern "C"
