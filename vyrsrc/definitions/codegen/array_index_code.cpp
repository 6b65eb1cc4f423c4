/* The array index token "$#" in the generated code of an array element: the indices of the element's slot in its place.
 *
 * Outside string literals "$#" becomes the first index, one number where
 * a value stands. Inside a
 * run of adjacent literals, where the escaper writes it "\044\043", the run
 * becomes a call of rux_str_from_args whose format has "%d" for each
 * index ("," between them, as the editor writes the index) and "%%" for
 * every "%" of the text, so each element is made with its own text. The
 * texts made are kept in the holder array, for the element's code to free
 * once the constructors have copied them. */
#include <string>
#include <vector>

#include "codegen/code_generation.h"

namespace {

/* One character of a literal's body as written: its source text and the
 * character it stands for. */
struct Piece {
    std::string source;
    int value;
};

bool is_octal(char c) { return c >= '0' && c <= '7'; }

/* The characters of the literal body starting at from (after the opening
 * quote); at is left on the closing quote, or at the end. */
std::vector<Piece> read_body(const std::string &code, size_t from, size_t &at) {
    std::vector<Piece> pieces;
    at = from;
    while (at < code.size() && code[at] != '"') {
        if (code[at] != '\\' || at + 1 >= code.size()) {
            pieces.push_back({std::string(1, code[at]), static_cast<unsigned char>(code[at])});
            ++at;
            continue;
        }
        size_t end = at + 1;
        int value = -1;
        if (is_octal(code[end])) {
            value = 0;
            while (end < code.size() && end < at + 4 && is_octal(code[end])) value = value * 8 + (code[end++] - '0');
        } else {
            ++end;
        }
        pieces.push_back({code.substr(at, end - at), value});
        at = end;
    }
    return pieces;
}

/* The body as a format: "$#" as the index conversions, "%" doubled;
 * count: how many tokens it held. */
std::string format_of(const std::vector<Piece> &pieces, const std::string &conversions, int &count) {
    std::string out;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].value == '$' && k + 1 < pieces.size() && pieces[k + 1].value == '#') {
            out += conversions;
            ++count;
            ++k;
        } else if (pieces[k].value == '%') {
            out += "%%";
        } else {
            out += pieces[k].source;
        }
    }
    return out;
}

std::string body_of(const std::vector<Piece> &pieces) {
    std::string out;
    for (const Piece &p : pieces) out += p.source;
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

namespace vyr {

std::string with_array_index(const std::string &code, const std::vector<std::string> &index,
                             const std::string &holder, int &texts, const std::string &slot_text) {
    if (index.empty()) return code;
    std::string conversions, arguments;
    for (size_t k = 0; k < index.size(); ++k) {
        conversions += k ? ",%d" : "%d";
        arguments += "," + index[k];
    }
    if (!slot_text.empty()) {
        conversions = "%s";
        arguments = "," + slot_text;
    }
    std::string out;
    size_t at = 0;
    while (at < code.size()) {
        const char c = code[at];
        if (c == '\'') { /* a character literal is copied whole */
            size_t end = at + 1;
            while (end < code.size() && code[end] != '\'') end += code[end] == '\\' ? 2 : 1;
            end = end < code.size() ? end + 1 : code.size();
            out += code.substr(at, end - at);
            at = end;
            continue;
        }
        if (c == '$' && at + 1 < code.size() && code[at + 1] == '#') {
            out += index[0];
            at += 2;
            continue;
        }
        if (c != '"') {
            out += c;
            ++at;
            continue;
        }
        /* a run of adjacent literals, the blanks between them kept */
        std::string plain, formatted;
        int count = 0;
        size_t end = at;
        while (end < code.size() && code[end] == '"') {
            size_t close;
            const std::vector<Piece> pieces = read_body(code, end + 1, close);
            plain += "\"" + body_of(pieces) + "\"";
            formatted += "\"" + format_of(pieces, conversions, count) + "\"";
            end = close < code.size() ? close + 1 : code.size();
            size_t next = end;
            while (next < code.size() && is_blank(code[next])) ++next;
            if (next >= code.size() || code[next] != '"') break;
            plain += code.substr(end, next - end);
            formatted += code.substr(end, next - end);
            end = next;
        }
        if (count == 0) {
            out += plain;
        } else {
            out += "(" + holder + "[" + std::to_string(texts++) + "] = rux_str_from_args(" + formatted;
            for (int k = 0; k < count; ++k) out += arguments;
            out += "))";
        }
        at = end;
    }
    return out;
}

} // namespace vyr
