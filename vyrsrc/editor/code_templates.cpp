/* Expansion of the icons' code templates into C text: unit and host variables, constructor names, dialog values, texts, string expressions and window sizes.
 *
 * A template is the icons' own text (its literals were escaped when the
 * form recorded them); what the expansion inserts comes from dialogs and
 * circuit files and is never scanned again. A dialog text goes into the
 * program only as an escaped literal; a numeric entry only as a number, a
 * parameter name or arithmetic of those, so no circuit file can add code
 * to the program generated from it. Every buffer grows. */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c_literal.h"
#include "code_generation.h"
#include "dialog_fields.h"
#include "dialog_variables.h"
#include "editor.h"
#include "icons.h"

namespace {

using vyr::letter_in;

// A parameter's index in the vector is the number that "@n" and "$n" references use, while slot is
// its place among the numeric or the text entries, which are counted apart. The two therefore
// differ as soon as a dialog mixes the types, and values must be read by slot, not by index.
struct Param {
    char type;   /* 'i', 'f' or 't'                                   */
    int slot;    /* position among the numeric or the text entries   */
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/* The format up to the standard button row of a definition dialog. */
std::string without_button_row(const char *format) {
    std::string f = format ? format : "";
    // Works back from the last "%[" and cuts at the first one whose tail holds both words. With
    // "%[Ok]%[Cancel]" the last group lacks "Ok", so the search goes one further back and removes
    // both. A format where no tail holds both is kept whole.
    for (size_t at = f.rfind("%["); at != std::string::npos; at = at ? f.rfind("%[", at - 1) : std::string::npos) {
        if (f.find("Cancel", at) != std::string::npos && f.find("Ok", at) != std::string::npos) {
            f.resize(at);
            break;
        }
        if (at == 0) break;
    }
    return f;
}

std::vector<Param> params_of_format(const char *format) {
    std::vector<Param> params;
    const std::string f = without_button_row(format);
    int numeric = 0, text = 0;
    for (const vyr::Directive &d : vyr::directives_of(f.c_str(), vyr::kDirectiveLetters)) {
        // Other directives are no parameters and advance neither counter.
        if (!letter_in(d.letter, "iIfFbBdDsStT")) continue;
        if (d.letter == 't' || d.letter == 'T') {
            params.push_back({'t', text++});
            continue;
        }
        // Flags and sliders take a numeric slot like the numbers do, and everything but an integer
        // entry is passed as a float.
        params.push_back({letter_in(d.letter, "iIjJ") ? 'i' : 'f', numeric++});
        // An integer or float entry also owns a text field, so it moves the text count on as well.
        // For "%i", "%t", "%f" the slots are 0, 1 and 1: the text entry is slot 1 because the
        // integer's own field is text 0.
        if (letter_in(d.letter, "fFgGiIjJ")) ++text;
    }
    return params;
}

unitptr definition_dialog(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r ? r->use_window : nullptr;
}

// An icon without a definition dialog, or a circuit without a global variable window, simply has
// no parameters.
std::vector<Param> params_of(unitptr icon, bool global) {
    unitptr w = global ? GlobalVarWdw() : definition_dialog(icon);
    return w ? params_of_format(input_wdw_fmt(w)) : std::vector<Param>{};
}

// Callers append the parameter's index, and put "g" in front for a global one, as in "iArg0" or
// "gfArg1". is_safe_value accepts exactly this spelling, so the two must change together.
const char *type_name(char type) { return type == 'i' ? "iArg" : type == 'f' ? "fArg" : "tArg"; }

std::string literal(const char *text) { return vyr::quoted_literal(text); }

/* A dialog text as adjacent literals, one per line, each after the first
 * on a line of its own indented by six blanks; the line breaks stay in
 * the text. */
std::string multiline_literal(const char *text) {
    const std::string t = text ? text : "";
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = t.find('\n', start);
        // A line break at the very end stays in the last literal instead of opening an empty one:
        // "a", break, "b", break gives two literals, not three. An empty text still gives one
        // empty literal, so the argument is never missing.
        if (end == std::string::npos || end + 1 == t.size()) {
            out += literal(t.substr(start).c_str());
            break;
        }
        out += literal(t.substr(start, end - start + 1).c_str()) + "\n      ";
        start = end + 1;
    }
    return out;
}

/* Whether a value text may stand in C code as it is: numbers, parameter
 * names, blanks, parentheses and the four operators. */
bool is_safe_value(const std::string &text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::strchr(" +-*/()", c)) {
            ++i;
        } else if (std::isdigit(c) || c == '.') {
            // Letters belong to the number once it has begun, which admits "0x1F" and "2.5f". A
            // sign is taken only directly after an "e", so "1e-5" is one number while in "1-5" the
            // minus is read as an operator.
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.' ||
                                       ((text[i] == '+' || text[i] == '-') &&
                                        (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                ++i;
        } else if (std::isalpha(c)) {
            // The only words allowed are parameter names: an optional "g", a type letter, "Arg"
            // and at least one digit, such as "giArg12". Whether a parameter of that number exists
            // is not checked here.
            size_t j = i;
            if (text[j] == 'g') ++j;
            if (j >= text.size() || !std::strchr("ift", text[j]) || text.compare(j + 1, 3, "Arg") != 0)
                return false;
            // Skips the type letter and the three letters of "Arg".
            j += 4;
            if (j >= text.size() || !std::isdigit(static_cast<unsigned char>(text[j]))) return false;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        } else {
            return false;
        }
    }
    return true;
}

/* The C identifier of a constructor: the unit's own name cut at "#",
 * letters, digits and "_" only. */
std::string constructor_name(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    // orig_name is taken only when the record has a name as well; otherwise the unit's name
    // serves. "Panel#2" gives "Panel", and an icon without a record gives an empty text.
    const char *name = r && r->name && r->orig_name ? r->orig_name : (r && r->unit ? r->unit->name : "");
    std::string out;
    for (const char *p = name; *p && *p != '#'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') out += *p;
    return out;
}

// The keys are unit addresses, so the map must be emptied when a generation ends: a later unit at
// the same address would otherwise get an old name.
std::map<unitptr, std::string> g_variables; /* the names of one generation */

// Names the icons depth first, each before those inside it. The set is shared by the whole walk,
// so names are unique over the tree and not just among neighbours. A unit that is no icon is
// passed over together with what is below it.
void assign_below(unitptr icon, std::set<std::string> &taken) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s)) continue;
        char buffer[4 * VYR_LABEL_LEN + 32];
        const std::string base = std::string("u") + VyrMakeName(buffer, s);
        std::string name = base;
        // Each candidate is checked against all the names taken so far, so three icons called Btn
        // become "uBtn", "uBtn_2" and "uBtn_3", and a suffix that an icon's own name already uses
        // is skipped.
        for (int k = 2; taken.count(name); ++k) name = base + "_" + std::to_string(k);
        taken.insert(name);
        g_variables[s] = name;
        assign_below(s, taken);
    }
}

/* The number a "$" or "#" stands for: digits not followed by "(". */
bool number_at(const std::string &t, size_t at, int &n, size_t &after) {
    size_t j = at;
    while (j < t.size() && is_digit(t[j])) ++j;
    // Nothing is stored on failure, so callers may go on to try other meanings of the same
    // character.
    if (j == at || (j < t.size() && t[j] == '(')) return false;
    n = 0;
    // Stops taking digits in once n has nine of them, which keeps it at or below 999999999 and
    // free of int overflow. The digits beyond are still skipped, since the end was found first.
    for (size_t k = at; k < j; ++k) n = n < 100000000 ? n * 10 + (t[k] - '0') : n;
    after = j;
    return true;
}

bool g_keep_index_token = false; /* inside an array element's statements */

/* Whether a value text is arithmetic of numbers, parameter names and the
 * array index token, where the token may stand. */
bool is_index_value(const std::string &text) {
    if (!g_keep_index_token || text.find("$#") == std::string::npos) return false;
    std::string plain = text;
    // Tests the text with a harmless number in the token's place: "$#*20+5" is judged as
    // "(0)*20+5". The replacement holds no token itself, so the loop ends.
    for (size_t at = plain.find("$#"); at != std::string::npos; at = plain.find("$#", at)) plain.replace(at, 2, "(0)");
    return is_safe_value(plain);
}

/* A "$n" or "#n" value: the dialog value when it may stand as C text,
 * otherwise the entry's number. */
std::string value_text(int n, unitptr dialog, const char *blank, unitptr icon) {
    // The text comes back with its references already turned into parameter names, which is what
    // lets "@0*2" pass the check below as "iArg0*2".
    char *v = VyrVarStr("v", n, dialog);
    std::string text = v ? v : "";
    std::free(v);
    const float *cell = vyr::value_cell(dialog, 0, n);
    char number[32];
    if (isBlankField(text.c_str())) {
        /* an entry without text holds the value the form made its unit with */
        if (!cell || !std::isfinite(*cell) || *cell == 0.0f) return blank;
        // Nine significant digits are enough to read back the same float.
        std::snprintf(number, sizeof number, "%.9g", *cell);
        return number;
    }
    if (is_safe_value(text) || is_index_value(text)) return text;
    // An infinite or undefined cell becomes 0, because its printed form would not be a C number.
    std::snprintf(number, sizeof number, "%.9g", cell && std::isfinite(*cell) ? *cell : 0.0f);
    char name[4 * VYR_LABEL_LEN + 32];
    rux_warning("Code generation: entry %d of %s holds no number (its value %s is used)\n", n,
                VyrMakeName(name, icon), number);
    return number;
}

/* A raw line break inside a literal of the template itself becomes the
 * end of one literal and the start of the next, six blanks in. Inside a
 * literal a backslash escapes the character after it, so a literal that
 * ends in an escaped backslash still ends at its quote. */
std::string split_literals(const std::string &text) {
    std::string out;
    bool inside = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both characters are copied together, so an escaped quote cannot end the literal. A
        // backslash before a raw line break is left out of this, so that the break still splits
        // the literal.
        if (inside && c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
            out += c;
            out += text[++i];
            continue;
        }
        // Outside a literal, a quote after a backslash does not open one.
        if (c == '"' && (inside || i == 0 || text[i - 1] != '\\')) inside = !inside;
        if (c == '\n' && inside)
            out += "\"\n      \"";
        else
            out += c;
    }
    return out;
}

/* The owner of "$" references made current while a reference is read. */
int reference_number(const char *at, const char **after) {
    char *p = const_cast<char *>(at);
    int n;
    if (*at == '$') {
        vyr::OwnerScope previous;
        // Must come before the read, since GetVarNum looks names up with the owner that is
        // current. An "@" reference is read with the owner already in force.
        VyrResolveVarsWithSlotsOf(VyrGlobalVarIcon(nullptr));
        n = GetVarNum(&p, nullptr, nullptr);
    } else {
        n = GetVarNum(&p, nullptr, nullptr);
    }
    *after = p;
    return n;
}

/* The references of a value text turned into parameter names. */
std::string with_parameter_names(const std::string &value) {
    std::string out;
    // Leading blanks are dropped, and a text of blanks alone becomes empty.
    size_t i = value.find_first_not_of(" \t");
    if (i == std::string::npos) return "";
    unitptr global = GlobalVarWdw();
    while (i < value.size()) {
        const char c = value[i];
        // A marker counts only before a digit, a brace or a letter. The index token "$#" therefore
        // passes through unchanged for is_index_value to find.
        if ((c == '@' || c == '$') && i + 1 < value.size() &&
            (is_digit(value[i + 1]) || value[i + 1] == '{' || std::isalpha(static_cast<unsigned char>(value[i + 1])))) {
            const char *after = nullptr;
            const int n = reference_number(value.c_str() + i, &after);
            if (n < 0) {
                out += c;
                ++i;
                continue;
            }
            i = static_cast<size_t>(after - value.c_str());
            unitptr window = c == '$' ? global : guCurrentDefWdw;
            // The reference is reported and left out, while the rest of the text is still
            // converted.
            if (!window) {
                rux_error("no definition window for variable %c%d!\n", c, n);
                continue;
            }
            const std::vector<Param> params = params_of_format(input_wdw_fmt(window));
            // A number past the last parameter is put back with its marker, such as "@9".
            // is_safe_value then refuses the text, and value_text falls back to the entry's
            // number.
            if (n >= static_cast<int>(params.size())) {
                out += c + std::to_string(n);
                continue;
            }
            // The "g" is also needed for "@" when the window being defined is the global one.
            if (c == '$' || window == global) out += 'g';
            out += type_name(params[static_cast<size_t>(n)].type) + std::to_string(n);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string g_expanded; /* the text ExpandSrcLine returns */

} // namespace

namespace vyr {

// Outside a generation, and for an icon the walk did not reach, the plain name without suffix is
// given.
std::string unit_variable(unitptr icon) {
    const auto found = g_variables.find(icon);
    if (found != g_variables.end()) return found->second;
    char buffer[4 * VYR_LABEL_LEN + 32];
    return std::string("u") + VyrMakeName(buffer, icon);
}

void assign_unit_variables(unitptr top) {
    g_variables.clear();
    // "uHost" is reserved first, so an icon called Host gets "uHost_2". The top unit itself gets
    // no entry, as only units below it are named.
    std::set<std::string> taken = {"uHost"};
    assign_below(top, taken);
}

void forget_unit_variables() { g_variables.clear(); }

unitptr template_dialog(unitptr icon, bool creation) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    if (!creation) return r->config_dialog;
    // A container keeps its creation dialog even when it has a definition window, because that
    // window describes its parameters and not the values it is created with.
    return r->use_window && !VyrIsContainerOrThreadBox(r->unit) ? r->use_window : r->creation_dialog;
}

std::string value_expression(int n, unitptr dialog, const char *blank, unitptr icon) {
    return value_text(n, dialog, blank, icon);
}

std::string text_argument(int slot, unitptr dialog) {
    int number = 0;
    if (isVariableRef(slot, dialog, &number)) {
        char *v = VyrVarStr("t", slot, dialog);
        const std::string name = v ? v : "";
        std::free(v);
        // A resolved parameter name goes out bare; whatever did not resolve to one is quoted, so
        // it stays text.
        return is_safe_value(name) ? name : literal(name.c_str());
    }
    // Slots count from 0, the text fields of a dialog from 1.
    const char *text = vyr::text_of_field(dialog, slot + 1);
    return multiline_literal(text ? text : "");
}

void keep_index_token(bool keep) { g_keep_index_token = keep; }

std::string constructor_of(unitptr icon) { return constructor_name(icon); }

std::string quoted_literal(const char *text) {
    char *body = VyrCStringLiteral(text ? text : "");
    std::string out = std::string("\"") + (body ? body : "") + "\"";
    std::free(body);
    return out;
}

int window_coordinate(char letter, unitptr unit) {
    // Without a window the unit counts as 1 by 1 at the origin, so generated sizes are not zero.
    int x = 0, y = 0, w = 1, h = 1;
    const int window = unit ? rux_find_window_from_u_or_subunit(unit) : 0;
    if (window > 0) {
        int gx, gy, gw, gh;
        // The values are taken over only when the query succeeds; until then they are unset.
        if (rux_get_geometry(window, &gx, &gy, &gw, &gh)) x = gx, y = gy, w = gw, h = gh;
    }
    switch (letter) {
        case 'x': return x;
        case 'y': return y;
        case 'w': return w;
        case 'h': return h;
        default: return 0;
    }
}

std::string parameter_types(unitptr icon, bool global, std::string *slots_text) {
    std::string types;
    for (const Param &p : params_of(icon, global)) {
        types += p.type;
        // Appends to the caller's text without clearing it, with a comma after every slot: slots
        // 0, 1 and 1 add "0,1,1,".
        if (slots_text) *slots_text += std::to_string(p.slot) + ",";
    }
    return types;
}

} // namespace vyr

extern "C" {

// Either array may be null, so a first call can fetch just the count. types needs room for one
// character more than that count, for the terminator.
int VyrFindArgsAndTheirTypesAndSlotNrsFor(unitptr icon, int global, char *types, int *slots) {
    const std::vector<Param> params = params_of(icon, global != 0);
    for (size_t k = 0; k < params.size(); ++k) {
        if (types) types[k] = params[k].type;
        if (slots) slots[k] = params[k].slot;
    }
    if (types) types[params.size()] = '\0';
    return static_cast<int>(params.size());
}

// Takes a leading number off the text in place: "12abc" returns 12 and leaves "abc". On -1 the
// text is unchanged, as with "12(", where the digits belong to a call.
int rmNumFromStr(char *text) {
    if (!text || !is_digit(text[0])) return -1;
    size_t j = 0;
    while (is_digit(text[j])) ++j;
    if (text[j] == '(') return -1;
    const int n = std::atoi(text);
    // Source and target overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(text, text + j, std::strlen(text + j) + 1);
    return n;
}

// Returns the marker itself, '@' or '$', so callers can tell a local from a global reference. Only
// the start of the text is examined, and named references do not count.
int isVariableRef(int n, unitptr dialog, int *number) {
    const char *text = vyr::text_of_field(dialog, n + 1);
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    if ((*text != '@' && *text != '$') || !is_digit(text[1])) return 0;
    if (number) *number = std::atoi(text + 1);
    return *text;
}

// Kind "v" takes n as a numeric entry, "t" as a text entry, and any other kind as an item of the
// dialog. The result is a new text the caller frees, or null for a negative n.
char *VyrVarStr(const char *kind, int n, unitptr dialog) {
    if (n < 0) {
        error_msg(1, "VyrVarStr", n, "illegal field nr (%d)!\n");
        return nullptr;
    }
    const char *format = input_wdw_fmt(dialog);
    std::string value;
    int t = 0, v = n;
    char letter = 0;
    if (kind && std::strcmp(kind, "v") == 0) {
        t = findTextFieldOfNumVal(n, format);
    } else if (kind && std::strcmp(kind, "t") == 0) {
        t = n + 1;
        // No numeric cell stands behind a text entry, so a missing text gives "0".
        v = -1;
    } else {
        letter = static_cast<char>(find_input_win_item_at(n, dialog, &t, &v));
    }
    const char *text = t > 0 ? vyr::text_of_field(dialog, t) : nullptr;
    if (text) {
        value = text;
    } else {
        const float *cell = v >= 0 ? vyr::value_cell(dialog, 0, v) : nullptr;
        const float x = cell ? *cell : 0.0f;
        char number[32];
        if (letter_in(letter, "IiJj"))
            std::snprintf(number, sizeof number, "%d", static_cast<int>(x));
        else
            std::snprintf(number, sizeof number, "%.9g", x);
        value = number;
    }
    // With neither window present there is nothing to resolve against, and markers stay as typed.
    if (guCurrentDefWdw || GlobalVarWdw()) value = with_parameter_names(value);
    return rux_strdup(value.c_str());
}

int VyrInsertWindowSize(int position, char letter, unitptr unit) {
    return letter_in(letter, "wxyh") && position >= 0 ? vyr::window_coordinate(letter, unit) : 0;
}

// Makes a C expression for a text holding "@n" or "$n": "Item @0: 5%" with an integer parameter
// becomes rux_str_from_args("Item %d: 5%%",iArg0). The caller frees the result.
char *MakeStatementForStringSubst(const char *text, unitptr icon) {
    const char *t = text ? text : "";
    unitptr global = GlobalVarWdw();
    const bool local = std::strchr(t, '@') && definition_dialog(icon);
    if (!local && (!global || !std::strchr(t, '$'))) return rux_strdup(literal(t).c_str());
    const std::vector<Param> own = params_of(icon, false), globals = params_of(icon, true);
    std::string format, args;
    int references = 0;
    bool one_text = false;
    for (const char *p = t; *p;) {
        const std::vector<Param> *params = *p == '@' ? &own : *p == '$' ? &globals : nullptr;
        int n = -1;
        if (params && is_digit(p[1])) {
            n = std::atoi(p + 1);
            // An unknown parameter number leaves the marker as ordinary text.
            if (n >= static_cast<int>(params->size())) n = -1;
        }
        if (n < 0) {
            // The text turns into a format, so its own percent signs are doubled.
            format += *p == '%' ? "%%" : std::string(1, *p);
            ++p;
            continue;
        }
        const char type = (*params)[static_cast<size_t>(n)].type;
        format += type == 'i' ? "%d" : type == 'f' ? "%g" : "%s";
        args += std::string(",") + (*p == '$' ? "g" : "") + type_name(type) + std::to_string(n);
        ++references;
        one_text = type == 't';
        for (++p; is_digit(*p);) ++p;
    }
    // A text that is nothing but one text parameter needs no formatting call; its name is enough,
    // less the leading comma.
    if (references == 1 && one_text && format == "%s") return rux_strdup(args.substr(1).c_str());
    // Starts again from the original text, because the format already has its percent signs
    // doubled.
    if (references == 0) return rux_strdup(literal(t).c_str());
    return rux_strdup(("rux_str_from_args(" + literal(format.c_str()) + args + ")").c_str());
}

const char *ExpandSrcLine(unitptr icon, const char *host, int mode) {
    g_expanded.clear();
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return g_expanded.c_str();
    const bool creation = mode == 1 || mode == -1;
    // The comparison form leaves "$" as it is and the host empty, so two icons' expansions do not
    // differ merely by their variable names.
    const bool code = mode > 0;
    const std::string t = (creation ? r->src1 : r->src2) ? (creation ? r->src1 : r->src2) : "";
    unitptr dialog = vyr::template_dialog(icon, creation);
    const std::string host_variable = code && host ? host : "";
    const std::string variable = vyr::unit_variable(icon);
    std::string out;
    for (size_t i = 0; i < t.size();) {
        const char c = t[i];
        int n = 0;
        size_t after = 0;
        // Numbers are tried before the other meanings of "$" and "#", so the order of these
        // branches matters: the bare "$" and "@" must come after their longer forms.
        if ((c == '$' || c == '#') && number_at(t, i + 1, n, after)) {
            // The blank differs by marker: an empty "$n" gives the integer 0, an empty "#n" the
            // floating constant 0.
            out += value_text(n, dialog, c == '$' ? "0" : "0.", icon);
            i = after;
        } else if (c == '#' && i + 1 < t.size() && t[i + 1] == '(') {
            out += constructor_name(icon);
            // Only the "#" is consumed; the parenthesis is copied on the next turn.
            ++i;
        } else if (c == '$' && code && i + 1 < t.size() && letter_in(t[i + 1], "hwxy")) {
            // These four letters directly after "$" always mean geometry in code, so a template
            // cannot follow the unit variable with one of them.
            out += std::to_string(vyr::window_coordinate(t[i + 1], r->unit));
            i += 2;
        } else if (c == '$') {
            out += code ? variable : "$";
            ++i;
        } else if (c == '@' && i + 2 < t.size() && t[i + 1] == '!' && number_at(t, i + 2, n, after)) {
            const char *text = vyr::text_of_field(dialog, n + 1);
            // The references are resolved against the host's parameters, since the generated
            // statement stands inside the host's procedure.
            char *expression = MakeStatementForStringSubst(text ? text : "", icon->host);
            out += expression ? expression : "\"\"";
            std::free(expression);
            i = after;
        } else if (c == '@' && number_at(t, i + 1, n, after)) {
            // pcTVAL, when set, takes precedence over the dialog's own field.
            const char *text = pcTVAL ? pcTVAL(dialog, n) : vyr::text_of_field(dialog, n + 1);
            out += multiline_literal(text ? text : "");
            i = after;
        } else if (c == '@') {
            out += host_variable;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    // Runs last, over the finished text, because a literal of the template may surround values
    // that were inserted into it.
    g_expanded = split_literals(out);
    return g_expanded.c_str();
}

void VyrMakeCodeForConstructor(FILE *fp, int n, const char *kinds, int *slots, unitptr icon) {
    unitptr dialog = definition_dialog(icon);
    // Writes the arguments in parameter order, for example (int) 5,"Hello",(float) 0.5, without
    // the enclosing parentheses. A null kinds or slots writes nothing.
    for (int k = 0; k < n && kinds && slots; ++k) {
        if (k) std::fputc(',', fp);
        if (kinds[k] == 't') {
            std::fputs(vyr::text_argument(slots[k], dialog).c_str(), fp);
        } else {
            std::fputs(kinds[k] == 'f' ? "(float) " : "(int) ", fp);
            std::fputs(value_text(slots[k], dialog, "0", icon).c_str(), fp);
        }
    }
}

} // extern "C"
