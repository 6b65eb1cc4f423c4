/* Declarations of package tables turned into short definitions: type characters, argument records, defaults and template prefixes.
 *
 * A package describes each function either as a short definition ("fopen<$$>")
 * or as a C-like declaration ("float f(int n = 3)"); the converter reduces the
 * second form to the first and fills one argument record per argument. The
 * text comes from a shared object, so every read is bounded by the text's end
 * and every name by its limit; a malformed line gives an error text, never an
 * overrun. */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comp_internal.h"

namespace {

using uchar = unsigned char;

constexpr uchar kTemplate0 = 0xE6; /* T0; T9 is kTemplate0 + 9 */
constexpr uchar kNamedClass = 0xA7;
constexpr uchar kNotVariadic = ' ';

/* One declaration word, its type character and its variadic character. */
struct TypeWord {
    const char *text;
    uchar code;
    uchar variadic;
};

/* Result types at top level. */
constexpr TypeWord kTopResults[] = {
    {"double", '|', ' '}, {"float", '.', ' '},  {"long", ';', ' '},    {"ulong", ';', ' '},
    {"int", ';', ' '},    {"short", 0xB0, ' '}, {"ushort", 0xFC, ' '}, {"char", 0xE4, ' '},
    {"byte", 0xDF, ' '},  {"float*", '*', ' '}, {"long*", '&', ' '},   {"ulong*", '&', ' '},
    {"int*", '&', ' '},   {"byte*", '%', ' '},  {"char*", '$', ' '},   {"string", 0xC4, ' '},
    {"class", '@', ' '},  {"void", '`', ' '},
};
/* Argument types at top level; "char*" also ends a list as texts. */
constexpr TypeWord kTopArgs[] = {
    {"...", '-', '-'},      {"double", '|', ' '},   {"float", '.', ' '},   {"long", ';', '='},
    {"ulong", ';', '='},    {"int", ';', '='},      {"short", 0xB0, ' '},  {"ushort", 0xFC, ' '},
    {"char", 0xE4, ' '},    {"byte", 0xDF, ' '},    {"double*", '/', ' '}, {"float*", '*', '+'},
    {"long*", '&', '!'},    {"ulong*", '&', '!'},   {"int*", '&', '!'},    {"short*", 0xB5, ' '},
    {"ushort*", 0xDC, ' '}, {"byte*", '%', ':'},    {"char*", '$', ':'},   {"string", 0xC4, ' '},
    {"void", '`', ' '},     {"function", '^', ' '},
};
/* Result and argument types inside a function-pointer argument. */
constexpr TypeWord kNestedResults[] = {
    {"float", '.', ' '},  {"long", ';', ' '},  {"int", ';', ' '},
    {"float*", '*', ' '}, {"int*", '&', ' '},  {"byte*", '%', ' '},
    {"char*", '$', ' '},  {"class", '@', ' '}, {"void", '`', ' '},
};
constexpr TypeWord kNestedArgs[] = {
    {"...", '-', '-'},    {"float", '.', ' '}, {"long", ';', '='},     {"int", ';', '='},
    {"float*", '*', '+'}, {"long*", '&', '!'}, {"int*", '&', '!'},     {"byte*", '%', ':'},
    {"char*", '$', ':'},  {"void", '`', ' '},  {"function", '^', ' '},
};

enum class WordList { TopResult, TopArg, NestedResult, NestedArg };

bool is_ident_start(char c) { return std::isalpha(static_cast<uchar>(c)) || c == '_'; }
bool is_ident(char c) { return std::isalnum(static_cast<uchar>(c)) || c == '_'; }
const char *skip_spaces(const char *p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}
bool starts_with(const char *p, const char *word) {
    return std::strncmp(p, word, std::strlen(word)) == 0;
}
/* word at p, not followed by an identifier character */
bool word_at(const char *p, const char *word) {
    return starts_with(p, word) && !is_ident(p[std::strlen(word)]);
}

/* The type character of word in a list (template parameters T0..T9 in all
 * but the function-pointer result list). */
bool lookup(WordList list, const std::string &word, uchar &code, uchar &variadic) {
    const TypeWord *begin = nullptr, *end = nullptr;
    switch (list) {
        case WordList::TopResult:
            begin = std::begin(kTopResults), end = std::end(kTopResults);
            break;
        case WordList::TopArg:
            begin = std::begin(kTopArgs), end = std::end(kTopArgs);
            break;
        case WordList::NestedResult:
            begin = std::begin(kNestedResults), end = std::end(kNestedResults);
            break;
        case WordList::NestedArg:
            begin = std::begin(kNestedArgs), end = std::end(kNestedArgs);
            break;
    }
    for (const TypeWord *w = begin; w != end; ++w)
        if (word == w->text) {
            code = w->code;
            variadic = w->variadic;
            return true;
        }
    if (list != WordList::NestedResult && word.size() == 2 && word[0] == 'T' &&
        std::isdigit(static_cast<uchar>(word[1]))) {
        code = static_cast<uchar>(kTemplate0 + (word[1] - '0'));
        variadic = kNotVariadic;
        return true;
    }
    return false;
}

/* Reads a type word at *p ("float *" reads as "float*"); the cursor moves
 * past it only when the word is in the list. */
bool parse_type_specifier(const char **p, WordList list, uchar &code, uchar &variadic) {
    const char *q = skip_spaces(*p);
    std::string word;
    if (starts_with(q, "...")) {
        word = "...";
        q += 3;
    } else {
        if (!is_ident_start(*q)) return false;
        while (is_ident(*q)) word += *q++;
        const char *star = skip_spaces(q);
        if (*star == '*' && lookup(list, word + "*", code, variadic)) {
            *p = star + 1;
            return true;
        }
    }
    if (!lookup(list, word, code, variadic)) return false;
    *p = q;
    return true;
}

/* "in ", "out ", "inout ": the direction mark, the cursor past the word. */
char optional_qualifier(const char **p) {
    const char *q = skip_spaces(*p);
    static const struct {
        const char *word;
        char mark;
    } kQualifiers[] = {{"in", '>'}, {"out", '<'}, {"inout", '-'}};
    for (const auto &qual : kQualifiers)
        if (starts_with(q, qual.word) &&
            (q[std::strlen(qual.word)] == ' ' || q[std::strlen(qual.word)] == '\t')) {
            *p = skip_spaces(q + std::strlen(qual.word));
            return qual.mark;
        }
    return ' ';
}

/* A name of a letter or "_" and up to 99 more name characters, then spaces. */
std::string swallow_dummy_name(const char **p) {
    const char *q = skip_spaces(*p);
    std::string name;
    if (is_ident_start(*q)) {
        name += *q++;
        while (is_ident(*q) && name.size() < 100) name += *q++;
    }
    *p = skip_spaces(q);
    return name;
}

/* A class name: letters, digits, "_" and "."; empty when longer than the limit. */
std::string read_class_name(const char **p) {
    const char *q = *p;
    std::string name;
    while (is_ident(*q) || (*q == '.' && !starts_with(q, "..."))) name += *q++;
    if (name.size() > PROG_PACKAGE_NAME_MAX) return {};
    *p = q;
    return name;
}

std::string qualified(const std::string &name, const char *prefix) {
    if (name.find('.') != std::string::npos || !prefix) return name;
    return prefix + name;
}

int index_in_class_list(const std::string &name, char **class_names) {
    for (int i = 0; class_names && class_names[i]; ++i)
        if (name == class_names[i]) return i;
    return -1;
}

/* Whether a package already imported by the current program has the
 * namespace prefix and a class of that name. */
bool class_already_imported(const std::string &qualified_name) {
    if (!gpProgData) return false;
    const size_t dot = qualified_name.find('.');
    if (dot == std::string::npos) return false;
    const std::string prefix = qualified_name.substr(0, dot + 1);
    const std::string plain = qualified_name.substr(dot + 1);
    const prog_imports_t &im = gpProgData->imports;
    for (int i = 0; i < im.n_loadlibs; ++i) {
        const loadlib_t *lib = im.loadlibs[i];
        if (!lib || !lib->prefix || prefix != lib->prefix) continue;
        for (int k = 1; k < lib->n_defs; ++k) {
            const class_def_t *c = lib->defs[k];
            if (!c || !c->name) continue;
            const char *n = std::strchr(c->name, '.');
            if (plain == (n ? n + 1 : c->name)) return true;
        }
    }
    return false;
}

void init_record(arg_info_t &rec) {
    free_arg_info(&rec);
    rec.direction = ' ';
    rec.default_value = NAN;
}

char *dup(const std::string &s) { return rux_strdup(s.c_str()); }

/* The state of one conversion; the outputs are written at the end. */
struct Converter {
    arg_info_t *args;
    const char *prefix;
    char **class_names;
    std::string message; /* error text of formatted messages */

    const char *fail(const char *text) { return text; }

    /* Reads a default value for code after "=" at *p. */
    const char *parse_default(const char **p, uchar code, float &value) {
        const char *q = *p;
        switch (code) {
            case '.':
            case '|': {
                const char *r = q;
                double sign = 1.0;
                if (*r == '-') {
                    sign = -1.0;
                    r = skip_spaces(r + 1);
                }
                if (starts_with(r, "MAXFLOAT") || starts_with(r, "MINFLOAT")) {
                    value = static_cast<float>(sign * (r[1] == 'A' ? 3.4028235e38 : 1.1754944e-38));
                    *p = r + 8;
                    return nullptr;
                }
                char *end = nullptr;
                const double v = std::strtod(q, &end);
                if (end == q) return "error: float value expected!\n";
                value = static_cast<float>(v);
                *p = end;
                return nullptr;
            }
            case ';':
            case 0xE4:
            case 0xFC:
            case 0xDF:
            case 0xB0: {
                if (starts_with(q, "MAXINT")) {
                    value = 2147483648.0f;
                    *p = q + 6;
                    return nullptr;
                }
                char *end = nullptr;
                const long v = std::strtol(q, &end, 10);
                if (end == q) return "error: int value expected!\n";
                value = static_cast<float>(v);
                *p = end;
                return nullptr;
            }
            case '/':
            case '*':
            case '$':
            case '%':
            case '&':
            case 0xC4:
            case 0xB5:
            case 0xDC: {
                const char *r = skip_spaces(q);
                for (const char *word : {"NULL", "0"})
                    if (word_at(r, word)) {
                        value = 0.0f;
                        *p = r + std::strlen(word);
                        return nullptr;
                    }
                return "error: array args can only have NULL as default value!\n";
            }
            default:
                return "error: float or int argument expected!\n";
        }
    }

    /* A class argument at *p ("class Name", "class Name ...", "class"). */
    const char *parse_class_arg(const char **p, bool nested, std::string &codes, arg_info_t &rec,
                                std::vector<std::string> &nested_names) {
        const char *q = skip_spaces(*p);
        if (!word_at(q, "class")) {
            message = "error: missing argument type specifier: >>> ";
            message += std::string(q).substr(0, 140);
            return message.c_str();
        }
        q += 5;
        bool variadic = false;
        std::string name;
        const char *r = skip_spaces(q);
        if (r != q && is_ident_start(*r)) {
            name = read_class_name(&r);
            if (name.empty()) return "error: class name expected!";
            q = skip_spaces(r);
        } else {
            q = r;
        }
        if (starts_with(q, "...")) {
            variadic = true;
            q = skip_spaces(q + 3);
        }
        if (nested) {
            if (variadic) return "error: no variadic arguments allowed here!";
            if (name.empty()) return "error: class name expected!";
            const std::string full = qualified(name, prefix);
            codes +=
                static_cast<char>(index_in_class_list(full, class_names) >= 0 ? '@' : kNamedClass);
            nested_names.push_back(full);
            *p = q;
            return nullptr;
        }
        if (name.empty()) {
            codes += variadic ? '#' : '@';
        } else {
            const std::string full = qualified(name, prefix);
            const int n = index_in_class_list(full, class_names);
            if (n >= 26) return "error: too many classes!\n";
            if (n >= 0)
                codes += static_cast<char>((variadic ? 'A' : 'a') + n);
            else
                codes += static_cast<char>(variadic ? '"' : kNamedClass);
            rec.class_name = dup(full);
        }
        if (variadic) rec.direction = ' ';
        *p = q;
        return nullptr;
    }

    /* The parameter list of a function pointer, after its "(": codes and the
     * names of its class arguments; the cursor past the closing ")". */
    const char *parse_prototype(const char **p, std::string &codes,
                                std::vector<std::string> &class_names_out) {
        std::vector<arg_info_t> scratch(PROG_MAX_PACKAGE_ARGS + 1);
        for (auto &r : scratch) r = arg_info_t{};
        const char *err = parse_list(p, true, false, scratch.data(), codes, class_names_out);
        for (auto &r : scratch) free_arg_info(&r);
        return err;
    }

    /* The function-pointer part at *p, after its result word: "(*name)(...)"
     * or "function name(...)". */
    const char *parse_function_pointer(const char **p, uchar result, arg_info_t &rec) {
        const char *q = skip_spaces(*p);
        if (starts_with(q, "(*")) {
            q = skip_spaces(q + 2);
            rec.name = dup(swallow_dummy_name(&q));
            if (*q != ')') return "error: ')' expected!\n";
            q = skip_spaces(q + 1);
        } else {
            if (word_at(q, "function")) q += 8;
            rec.name = dup(swallow_dummy_name(&q));
        }
        if (*q != '(') return "error: '(' expected!\n";
        ++q;
        std::string codes(1, static_cast<char>(result));
        std::vector<std::string> names;
        if (const char *err = parse_prototype(&q, codes, names)) return err;
        rec.code = '^';
        rec.prototype = dup(codes);
        for (uchar c : codes.substr(1))
            if (c >= kTemplate0 && c <= kTemplate0 + 9) ++rec.n_prototype_templates;
        rec.prototype_class_names =
            static_cast<char **>(std::calloc(names.size() + 1, sizeof(char *)));
        for (size_t i = 0; i < names.size(); ++i) rec.prototype_class_names[i] = dup(names[i]);
        *p = q;
        return nullptr;
    }

    /* An argument list after "(" up to and past its ")". */
    const char *parse_list(const char **p, bool nested, bool oneway, arg_info_t *recs,
                           std::string &codes, std::vector<std::string> &nested_names) {
        const char *q = skip_spaces(*p);
        const WordList list = nested ? WordList::NestedArg : WordList::TopArg;
        if (word_at(q, "void") && *skip_spaces(q + 4) == ')') q = skip_spaces(q + 4);
        bool had_default = false;
        int n = 0;
        bool variadic_seen = false;
        for (;;) {
            q = skip_spaces(q);
            if (*q == ')') break;
            if (*q == '\0') return "error: ')' expected!\n";
            if (variadic_seen) return "error: ')' expected!\n";
            if (n > 0) {
                if (*q != ',') return "error: ',' expected!\n";
                q = skip_spaces(q + 1);
            }
            if (n >= PROG_MAX_PACKAGE_ARGS) return "error: too many arguments!\n";
            arg_info_t &rec = recs[n];
            init_record(rec);
            rec.direction = optional_qualifier(&q);
            uchar code = 0, variadic = kNotVariadic;
            const size_t code_at = codes.size();
            if (parse_type_specifier(&q, list, code, variadic)) {
                const char *after = skip_spaces(q);
                const bool pointer_follows = starts_with(after, "(*") || word_at(after, "function");
                if (code == '^' || (pointer_follows && code != '-')) {
                    if (nested) return "\"function\" not allowed here!";
                    const uchar result = code == '^' ? '.' : code;
                    if (const char *err = parse_function_pointer(&q, result, rec)) return err;
                    codes += '^';
                } else if (code == '`') {
                    return "error: argument cannot be \"void\"!\n";
                } else if (starts_with(after, "...") && variadic != kNotVariadic) {
                    codes += static_cast<char>(variadic);
                    rec.code = variadic;
                    rec.direction = ' ';
                    q = skip_spaces(after + 3);
                    if (*q != ')') return "error: ')' expected!\n";
                    variadic_seen = true;
                } else if (code == '-') {
                    /* "..." alone */
                    codes += '-';
                    rec.code = '-';
                    rec.direction = ' ';
                    q = skip_spaces(q);
                    if (*q != ')') return "error: ')' expected!\n";
                    variadic_seen = true;
                } else {
                    codes += static_cast<char>(code);
                    rec.code = code;
                    rec.name = dup(swallow_dummy_name(&q));
                }
            } else {
                if (had_default && !word_at(skip_spaces(q), "class")) {
                    message = "error: missing argument type specifier: >>> ";
                    message += std::string(skip_spaces(q)).substr(0, 140);
                    return message.c_str();
                }
                if (const char *err = parse_class_arg(&q, nested, codes, rec, nested_names))
                    return err;
                const uchar c = static_cast<uchar>(codes.back());
                rec.code = static_cast<signed char>(c);
                if (c == '#' || c == '"' || (c >= 'A' && c <= 'Z')) variadic_seen = true;
                if (!variadic_seen) rec.name = dup(swallow_dummy_name(&q));
            }
            rec.code = static_cast<signed char>(static_cast<uchar>(codes[code_at]));
            q = skip_spaces(q);
            if (!nested && !variadic_seen) {
                if (*q == '=') {
                    ++q;
                    float value = 0.0f;
                    if (const char *err =
                            parse_default(&q, static_cast<uchar>(codes[code_at]), value))
                        return err;
                    rec.default_value = value;
                    had_default = true;
                } else if (had_default) {
                    return "error: default assignment expected!\n";
                }
            }
            if (oneway && rec.direction != '>')
                return "missing \"in\"-qualifier before argument in oneway function!";
            ++n;
        }
        *p = q + 1;
        return nullptr;
    }
};

thread_local std::string tResultMessage;

/* Short definitions pass unchanged; their records get a blank direction and no default. */
void pass_short_definition(const char *text, char *short_def, arg_info_t *args) {
    std::strcpy(short_def, text);
    const char *lt = std::strchr(text, '<');
    if (!lt) return;
    int n = 0;
    if (std::isdigit(static_cast<uchar>(lt[1])))
        n = lt[1] - '0';
    else
        for (const char *c = lt + 1; *c && *c != '>'; ++c) ++n;
    if (n > PROG_MAX_PACKAGE_ARGS) n = PROG_MAX_PACKAGE_ARGS;
    for (int i = 0; i < n; ++i) {
        init_record(args[i]);
        args[i].code =
            static_cast<signed char>(std::isdigit(static_cast<uchar>(lt[1])) ? '.' : lt[1 + i]);
    }
}

} // namespace

extern "C" {

void free_arg_info(arg_info_t *arg) {
    if (!arg) return;
    std::free(arg->prototype);
    std::free(arg->prototype_classes);
    if (arg->prototype_class_names)
        for (char **n = arg->prototype_class_names; *n; ++n) std::free(*n);
    std::free(arg->prototype_class_names);
    std::free(arg->class_name);
    std::free(arg->name);
    *arg = arg_info_t{};
    arg->direction = ' ';
    arg->default_value = NAN;
}

const char *explicit_to_short_definition(char *qualifier, char *short_def, arg_info_t *args,
                                         const char *line, const char *prefix, char **class_names) {
    if (!line || !short_def || !args || !qualifier) return "error: no declaration!\n";
    const size_t room = std::strlen(line) + 16;
    qualifier[0] = '\0';
    short_def[0] = '\0';
    const char *p = skip_spaces(line);
    if (!std::strpbrk(p, "() ")) {
        pass_short_definition(p, short_def, args);
        return nullptr;
    }
    Converter cv{args, prefix, class_names, {}};
    std::string out;
    bool oneway = false, dyn = false, readonly = false;
    for (bool more = true; more;) {
        more = false;
        for (auto [word, flag] : {std::pair<const char *, bool *>{"oneway", &oneway},
                                  {"dyn", &dyn},
                                  {"readonly", &readonly}})
            if (word_at(p, word) && p[std::strlen(word)] == ' ') {
                *flag = true;
                p = skip_spaces(p + std::strlen(word));
                more = true;
            }
    }
    /* the result type */
    uchar result = 0, unused = 0;
    bool have_result = false;
    std::string result_class;
    if (word_at(p, "class")) {
        const char *q = skip_spaces(p + 5);
        const char *r = q;
        const std::string name = read_class_name(&r);
        const std::string full = name.empty() ? name : qualified(name, prefix);
        const char *after = skip_spaces(r);
        if (!name.empty() &&
            (index_in_class_list(full, class_names) >= 0 || class_already_imported(full))) {
            result = '@';
            have_result = true;
            result_class = full;
            p = after;
        } else if (!name.empty() && is_ident_start(*after)) {
            return "undefined class return type!";
        }
    }
    if (!have_result && parse_type_specifier(&p, WordList::TopResult, result, unused))
        have_result = true;
    if (oneway) {
        if (!have_result) {
            result = '`';
            have_result = true;
        } else if (result != '`') {
            return "error: oneway function must have void return value!\n";
        }
    }
    if (dyn && !(have_result && std::strchr("*&%$", result) && result != 0))
        return "error: \"dyn\" return value must be float*, int*, byte* or char*!\n";
    if (readonly && !(have_result && (result == '.' || result == ';')))
        return "error: \"readonly\" element var must be float or int!\n";
    if (have_result && result == '@' && (!class_names || !class_names[0]))
        return "error: function return value cannot be class instance!\n";
    /* the name */
    p = skip_spaces(p);
    std::string name;
    if (*p == '~') {
        name = "FREE_";
        ++p;
    }
    while (is_ident(*p) && name.size() <= PROG_PACKAGE_NAME_MAX) name += *p++;
    if (name.empty() || name == "FREE_" || is_ident(*p)) return "error: name expected!\n";
    p = skip_spaces(p);
    int n_args = 0;
    if (*p == '[') {
        p = skip_spaces(p + 1);
        if (dyn) return "error: 'dyn' incompatible with '[]'!\n";
        if (*p != ']') return "error: '[]' expected!\n";
        p = skip_spaces(p + 1);
        if (*p) return "error: illegal trailing characters!\n";
        if (!have_result) return "error: illegal '[]'!\n";
        switch (result) {
            case '.':
                result = '*';
                break;
            case ';':
                result = '&';
                break;
            case '|':
                result = '/';
                break;
            case 0xDF:
                result = '%';
                break;
            case 0xE4:
                result = 0xC4;
                break;
            case 0xF6:
                result = 0xD6;
                break;
            default:
                return "error in type specification!\n";
        }
        std::strcpy(qualifier, "[]");
        if (have_result) out += static_cast<char>(result);
        out += name;
    } else if (*p == '(') {
        ++p;
        if (have_result) out += static_cast<char>(result);
        out += name;
        out += '<';
        std::string codes;
        std::vector<std::string> unused_names;
        if (const char *err = cv.parse_list(&p, false, oneway, args, codes, unused_names)) {
            if (err == cv.message.c_str()) {
                tResultMessage = cv.message;
                return tResultMessage.c_str();
            }
            return err;
        }
        n_args = static_cast<int>(codes.size());
        out += codes;
        out += '>';
        if (*skip_spaces(p) && *skip_spaces(p) != ';')
            return "error: illegal trailing characters!\n";
        if (!result_class.empty())
            std::snprintf(qualifier, 2 * PROG_PACKAGE_NAME_MAX, "%s", result_class.c_str());
    } else if (*p == '\0') {
        if (have_result) out += static_cast<char>(result);
        out += name;
    } else {
        return "error: illegal trailing characters!\n";
    }
    init_record(args[n_args]);
    if (dyn) args[n_args].direction = '~';
    if (readonly) args[n_args].direction = '=';
    if (out.size() >= room) return "error: illegal trailing characters!\n";
    std::memcpy(short_def, out.c_str(), out.size() + 1);
    return "";
}

const char *template_parameters(const char *line, char *codes) {
    if (!line || !starts_with(line, "TEMPLATE<")) return nullptr;
    const char *p = line + 9;
    int n = 0;
    codes[0] = '\0';
    for (;;) {
        p = skip_spaces(p);
        if (*p != 'T') return "illegal template argument ('T' expected)! ";
        if (!std::isdigit(static_cast<uchar>(p[1])))
            return "illegal template argument (digit expected after 'T')! ";
        const char c = static_cast<char>(kTemplate0 + (p[1] - '0'));
        if (std::memchr(codes, c, static_cast<size_t>(n)))
            return "illegal repetition of template parameter! ";
        if (n >= PROG_MAX_TEMPLATE_PARAMS) return "too many template parameters! ";
        codes[n++] = c;
        codes[n] = '\0';
        p = skip_spaces(p + 2);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p != '>') return "missing '>' after last template parameter! ";
        if (*skip_spaces(p + 1)) return "illegal trailing chars after template parameter def! ";
        return "";
    }
}

unsigned int rux_prog_hash(const char *a, const char *b) {
    uint32_t h = 12345667u;
    for (const char *text : {a, b})
        for (const char *c = text; c && *c; ++c)
            h = (((h & 0xf800u) >> 11) | (h << 5)) ^
                static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
    return h;
}

} // extern "C"
