/* Drawing one line in syntax colours: choosing a syntax for a text, carrying comment and string state from line to line, and splitting a line into coloured runs.
 *
 * A line is cut at its earliest event (a string, a comment marker, a
 * keyword, a dialog directive, an editor variable); the text before it is
 * drawn in the text colour 11, the event in its class colour, and the rest
 * of the line is treated the same way. Runs go to a recording sink in
 * tests, to the HTML stream when one is set, else to the current window. */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/syntax/syntax_internal.h"

namespace rux::syn {

RunSink gRunSink = nullptr;

namespace {

constexpr int kPlain = 11;     /* the widget text colour */
constexpr int kScanLines = 20; /* lines looked back for comment state */

RuxVarFinder gVarFinder = nullptr;
FILE *gHtmlStream = nullptr;

void emit(const char *from, const char *to, int colour) {
    if (from >= to) return;
    const size_t n = static_cast<size_t>(to - from);
    if (gRunSink) {
        gRunSink(from, n, colour);
    } else if (gHtmlStream) {
        fprintf(gHtmlStream, "%.*s", static_cast<int>(n), from);
    } else {
        rux_color(colour);
        rux_charstr(std::string(from, n).c_str());
    }
}

/* Draws [start, end) or up to the text's end, whichever comes first; the
 * position reached. */
const char *draw_substr(const char *start, const char *end, int colour) {
    if (start >= end) return start;
    const char *stop = start + strnlen(start, static_cast<size_t>(end - start));
    emit(start, stop, colour);
    return stop;
}

/* Draws as many copies of c as [start, end) holds characters. */
const char *draw_single_chars(char c, const char *start, const char *end, int colour) {
    if (start >= end) return start;
    const size_t n = strnlen(start, static_cast<size_t>(end - start));
    const std::string copies(n, c);
    emit(copies.data(), copies.data() + n, colour);
    return start + n;
}

/* The first editor variable of [from, to): true with its extent. A finder
 * that answers an empty or outside extent is taken as finding none. */
bool find_vyr_variable(const char *from, const char *to, const char **start, const char **end) {
    if (!gVarFinder || from >= to) return false;
    const std::string stretch(from, static_cast<size_t>(to - from));
    const char *s = nullptr, *e = nullptr;
    if (!gVarFinder(stretch.c_str(), &s, &e)) return false;
    const char *base = stretch.c_str();
    if (!s || !e || s < base || e <= s || e > base + stretch.size()) return false;
    *start = from + (s - base);
    *end = from + (e - base);
    return true;
}

/* Draws [from, to) in colour with editor variables in var_colour. */
void emit_with_variables(const char *from, const char *to, int colour, int var_colour) {
    const char *s, *e;
    while (from < to && find_vyr_variable(from, to, &s, &e)) {
        emit(from, s, colour);
        emit(s, e, var_colour);
        from = e;
    }
    emit(from, to, colour);
}

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

/* A keyword entry "N:" that switches the class; -1 for a keyword. */
int class_marker(const char *entry) {
    if (std::isdigit(static_cast<unsigned char>(entry[0])) && entry[1] == ':' && entry[2] == '\0')
        return entry[0] - '0';
    return -1;
}

/* The first occurrence of word in [from, ...) that stands alone: no letter,
 * digit or "_" right before or after it (looking before from into line). */
const char *find_keyword(const char *line, const char *from, const char *word) {
    const size_t n = strlen(word);
    if (n == 0) return nullptr;
    for (const char *p = strstr(from, word); p; p = strstr(p + 1, word)) {
        const bool before_ok = p == line || !is_word_char(p[-1]);
        if (before_ok && !is_word_char(p[n])) return p;
    }
    return nullptr;
}

enum class Event { None, Quote, Block, LineComment, Keyword, Directive, Variable };

/* Draws a callback directive's "!" part from bangs on; returns where the
 * rest of the line goes on. */
const char *draw_callback(const char *bangs, const rux_syntaxdef *syn) {
    const char *r = bangs;
    while (*r == '!') ++r;
    if (*r == '<') {
        emit(bangs, r, class_colour(syn, RUX_SYN_OPTIONCHAR));
        const char *close = strchr(r + 1, '>');
        if (!close) {
            emit(r, r + 1, class_colour(syn, RUX_SYN_OPTIONCHAR));
            return draw_substr(r + 1, r + 1 + strlen(r + 1), kPlain);
        }
        const std::string name(r + 1, static_cast<size_t>(close - r - 1));
        const int bracket = class_colour(syn, RUX_SYN_OPTIONCHAR);
        if (name == "nl" || name == "em") {
            emit(r, r + 1, bracket);
            emit(r + 1, close, class_colour(syn, RUX_SYN_OPTIONARG));
            emit(close, close + 1, bracket);
        } else if (const int id = colorname_to_id(name.c_str()); id == RUX_UNKNOWN_COLOR) {
            draw_single_chars('?', r, r + 1, bracket);
            emit(r + 1, close, kPlain);
            draw_single_chars('?', close, close + 1, bracket);
        } else {
            emit(r, r + 1, bracket);
            emit(r + 1, close, id);
            emit(close, close + 1, bracket);
        }
        return close + 1;
    }
    if (*r == '*') {
        emit(bangs, r + 1, class_colour(syn, RUX_SYN_CALLBACKSYM));
        return r + 1;
    }
    emit(bangs, r, class_colour(syn, RUX_SYN_CALLBACKSYM));
    const char *name_end = r;
    while (*name_end && *name_end != '%' && !std::isspace(static_cast<unsigned char>(*name_end)))
        ++name_end;
    emit(r, name_end, class_colour(syn, RUX_SYN_CALLBACKNAME));
    return name_end;
}

/* The recursive worker, written as a loop over the runs of one line. */
void syntax_colored_charstr(const char *line, rux_syntaxdef *syn) {
    const char *p = line;
    const char *const end = line + strlen(line);
    const int comment = class_colour(syn, RUX_SYN_COMMENT);
    const int string = class_colour(syn, RUX_SYN_STRING);
    const int variable = class_colour(syn, RUX_SYN_VARIABLE);
    while (p < end) {
        if (syn->in_line_comment) {
            emit(p, end, comment);
            syn->in_line_comment = 0;
            return;
        }
        if (syn->in_block_comment) {
            const char *close = strstr(p, syn->block_end);
            if (!close || !syn->block_end[0]) {
                emit(p, end, comment);
                return;
            }
            const char *after = close + strlen(syn->block_end);
            emit(p, after, comment);
            syn->in_block_comment = 0;
            p = after;
            continue;
        }
        if (syn->in_string) {
            const char *close = find_unescaped_quote(line, p);
            if (!close) {
                emit(p, end, string);
                return;
            }
            emit(p, close + 1, string);
            syn->in_string = 0;
            p = close + 1;
            continue;
        }

        /* the earliest event; a later candidate wins only when strictly earlier */
        const char *at = end;
        Event kind = Event::None;
        auto consider = [&](const char *pos, Event k) {
            if (pos && pos < at) {
                at = pos;
                kind = k;
            }
        };
        consider(find_unescaped_quote(line, p), Event::Quote);
        if (syn->block_begin[0]) consider(strstr(p, syn->block_begin), Event::Block);
        if (syn->line_comment[0]) consider(strstr(p, syn->line_comment), Event::LineComment);
        int cls = 0, keyword_class = 0;
        size_t keyword_length = 0;
        for (int i = 0; i < RUX_SYNTAX_KEYWORDS && syn->keywords[i]; ++i) {
            const char *word = syn->keywords[i];
            if (const int marker = class_marker(word); marker >= 0) {
                cls = marker;
                continue;
            }
            const char *pos = find_keyword(line, p, word);
            if (pos && pos < at) {
                consider(pos, Event::Keyword);
                keyword_class = cls;
                keyword_length = strlen(word);
            }
        }
        Directive directive;
        if (syn->option_chars[0] && find_directive(p, at, syn->option_chars, &directive))
            consider(directive.begin, Event::Directive);
        const char *var_start = nullptr, *var_end = nullptr;
        if (find_vyr_variable(p, at, &var_start, &var_end)) consider(var_start, Event::Variable);

        emit(p, at, kPlain);
        p = at;
        switch (kind) {
            case Event::None:
                return;
            case Event::LineComment:
                syn->in_line_comment = 1;
                break;
            case Event::Block:
                if (!syn->block_end[0]) {
                    syn->in_line_comment = 1;
                    break;
                }
                /* the end marker is looked for after the begin marker */
                emit(p, p + strlen(syn->block_begin), comment);
                p += strlen(syn->block_begin);
                syn->in_block_comment = 1;
                break;
            case Event::Quote: {
                const char *close = find_unescaped_quote(line, p + 1);
                const char *stop = close ? close + 1 : end;
                emit_with_variables(p, stop, string, variable);
                if (!close) syn->in_string = 1;
                p = stop;
                break;
            }
            case Event::Keyword:
                emit(p, p + keyword_length, class_colour(syn, keyword_class));
                p += keyword_length;
                break;
            case Event::Directive:
                emit(p, p + 1, class_colour(syn, RUX_SYN_OPTIONSYM));
                emit_with_variables(p + 1, directive.letter, class_colour(syn, RUX_SYN_OPTIONARG),
                                    variable);
                if (*directive.letter == '!' && directive.letter[1] != '[') {
                    p = draw_callback(directive.letter, syn);
                } else {
                    emit(directive.letter, directive.end, class_colour(syn, RUX_SYN_OPTIONCHAR));
                    p = directive.end;
                }
                break;
            case Event::Variable:
                emit(p, var_end, variable);
                p = var_end;
                break;
        }
    }
}

/* The syntax a first line asks for, or -1. */
int syntax_of_first_line(const std::string &first) {
    if (first.find("-*-mode: C;-*-") != std::string::npos) return 3;
    const size_t tag = first.find("TEMPFILE=");
    if (tag == std::string::npos) return -1;
    if (first.find(".c", tag) != std::string::npos) return 3;
    if (first.find(".w", tag) != std::string::npos) return 1;
    return -1;
}

/* Copies a line record's characters into buffer (RUX_TEXTLINE_SIZE bytes). */
void copy_line(const textline *l, char *buffer) {
    const int n = std::clamp(l->len, 0, RUX_TEXTLINE_MAX);
    memcpy(buffer, l->text, static_cast<size_t>(n));
    buffer[n] = '\0';
}

} // namespace

const char *find_unescaped_quote(const char *line, const char *from) {
    for (const char *q = strchr(from, '"'); q; q = strchr(q + 1, '"'))
        if (q == line || q[-1] != '\\') return q;
    return nullptr;
}

void find_comment_status(const char *line, rux_syntaxdef *syn) {
    const char *p = line;
    for (;;) {
        if (syn->in_line_comment) {
            syn->in_line_comment = 0;
            return;
        }
        if (syn->in_block_comment) {
            const char *close = syn->block_end[0] ? strstr(p, syn->block_end) : nullptr;
            if (!close) return;
            p = close + strlen(syn->block_end);
            syn->in_block_comment = 0;
            continue;
        }
        if (syn->in_string) {
            const char *close = find_unescaped_quote(line, p);
            if (!close) return;
            p = close + 1;
            syn->in_string = 0;
            continue;
        }
        const char *quote = find_unescaped_quote(line, p);
        const char *block = syn->block_begin[0] ? strstr(p, syn->block_begin) : nullptr;
        const char *comment = syn->line_comment[0] ? strstr(p, syn->line_comment) : nullptr;
        const char *at = nullptr;
        for (const char *c : {quote, block, comment})
            if (c && (!at || c < at)) at = c;
        if (!at) return;
        if (at == quote) {
            syn->in_string = 1;
            p = quote + 1;
        } else if (at == block && syn->block_end[0]) {
            syn->in_block_comment = 1;
            p = block + strlen(syn->block_begin);
        } else {
            syn->in_line_comment = 1;
        }
    }
}

bool find_directive(const char *text, const char *limit, const char *options, Directive *out) {
    for (const char *q = strchr(text, '%'); q && q < limit; q = strchr(q + 1, '%')) {
        if (q[1] == 'n' || q[1] == 'p') {
            *out = {q, q + 1, q + 2};
            return true;
        }
        const char *r = q + 1;
        const char *letter = nullptr;
        while (*r) {
            if ((r[0] == '@' || r[0] == '$') && r[1] == '{') {
                const char *close = strchr(r + 2, '}');
                if (!close) break;
                r = close + 1;
                continue;
            }
            if (*r == ' ' || *r == '\t') break;
            const bool raised =
                *r == '^' && (std::isdigit(static_cast<unsigned char>(r[1])) || r[1] == '(');
            if (strchr(options, *r) && !raised) {
                letter = r;
                break;
            }
            ++r;
        }
        if (!letter) continue;
        const char *begin = q;
        for (const char *s = q; s < letter; ++s)
            if (*s == '%') begin = s;
        if (begin >= limit) continue;
        const char *end = letter + 1;
        if (*letter == '=') {
            if (letter[1] == '=')
                end = letter + 2;
            else if (letter[1] == ':' && letter[2] == ':')
                end = letter + 3;
            else if (letter[1] == ':')
                end = letter + 2;
        } else if (*letter == '!' && letter[1] == '[') {
            end = letter + 2;
        }
        *out = {begin, letter, end};
        return true;
    }
    return false;
}

} // namespace rux::syn

using namespace rux::syn;

extern "C" {

void rux_set_vyr_varfinder(RuxVarFinder finder) { gVarFinder = finder; }

void rux_set_html_hook(FILE *stream) { gHtmlStream = stream; }

int colorname_to_id(const char *name) {
    if (!name) return RUX_UNKNOWN_COLOR;
    if (strcmp(name, "nc") == 0) return kPlain;
    const int id = rux_colorname_to_id(name);
    return id == 0 ? -20 : id;
}

void rux_syntax_colored_charstr(const char *text, int extra, rux_syntaxdef *syntax) {
    (void)extra;
    if (!text) return;
    if (!syntax || syntax->disabled) {
        emit(text, text + strlen(text), kPlain);
    } else {
        syntax->in_string = 0;
        syntax_colored_charstr(text, syntax);
    }
    if (!gRunSink && !gHtmlStream) rux_color(kPlain);
}

void rux_minimal_syntax_colored_charstr(const char *text) {
    if (!text) return;
    const rux_syntaxdef *syn = gapsSyntaxDef[0];
    const int variable = syn && !syn->disabled ? class_colour(syn, RUX_SYN_VARIABLE) : kPlain;
    emit_with_variables(text, text + strlen(text), kPlain, variable);
}

rux_syntaxdef *rux_syntax_init(const textline *text, int line, char *buffer,
                               const textwinstate *state) {
    if (!state) return nullptr;
    int slot = state->syntax;
    if (slot < 1 || slot > 7) {
        const textline *first = text ? text : findfirstline(state);
        if (!first) return nullptr;
        char copy[RUX_TEXTLINE_SIZE];
        copy_line(first, copy);
        slot = syntax_of_first_line(copy);
        if (slot < 0) return nullptr;
    }
    rux_syntaxdef *syn = gapsSyntaxDef[slot];
    if (!syn || syn->disabled) return nullptr;
    syn->in_line_comment = 0;
    syn->in_block_comment = 0;
    char local[RUX_TEXTLINE_SIZE];
    char *scratch = buffer ? buffer : local;
    const int from = std::max(0, line - kScanLines);
    for (const textline *l = from < line ? rux_find_line(from, state) : nullptr; l && l->num < line;
         l = l->next) {
        copy_line(l, scratch);
        syn->in_string = 0;
        find_comment_status(scratch, syn);
    }
    return syn;
}

} // extern "C"
