/* The head of a Tcl unit's script: directives, declarations of inputs and outputs per method, the Tcl variables they create, and the split of the rest into the procedure part and the main part.
 *
 * The head is read with a small tokenizer of its own before Tcl sees
 * anything; its first token that fits no form of the head starts the script.
 * Only the first error of a text is kept; the construction of the unit then
 * fails with the head as read, a marker and that error. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tcl_unit.h"

namespace {

const char kSingles[] = "+-*/()|&=;:<>{}!^%,[]";
constexpr size_t kErrorMax = 300; /* the first error message keeps its end */

/* A token and the place in the script where it starts and ends. */
struct Token {
    std::string text;
    size_t start = 0;
    size_t end = 0;
    bool none = true; /* the text ended */
};

/* The tokenizer over a private copy of the script in which comment lines
 * ("#" and a blank at the start of a line) are blanked out; positions in the
 * copy are positions in the script. Up to two tokens can be pushed back. */
class Tokenizer {
public:
    explicit Tokenizer(const char *script) : text_(script) {
        for (size_t i = 0; i < text_.size(); ++i) {
            const bool line_start = i == 0 || text_[i - 1] == '\n';
            if (!line_start || text_[i] != '#' || i + 1 >= text_.size() ||
                (text_[i + 1] != ' ' && text_[i + 1] != '\t'))
                continue;
            for (size_t k = i; k < text_.size() && text_[k] != '\n'; ++k) text_[k] = ' ';
        }
    }

    Token next() {
        if (pushed_ > 0) {
            const Token t = last_[--pushed_];
            pos_ = t.end;
            return t;
        }
        Token t = scan();
        last_[1] = last_[0];
        last_[0] = t;
        return t;
    }
    /* Pushes back the last token read (twice: the one before it too). */
    void push_back() {
        if (pushed_ >= 2) {
            rux_fprintf(stderr, "warning: no more than two undo's for gettok!\n");
            return;
        }
        ++pushed_;
        pos_ = last_[pushed_ - 1].start;
    }
    size_t position() const { return pos_; }

private:
    Token scan() {
        Token t;
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        t.start = pos_;
        if (pos_ >= text_.size()) {
            t.end = pos_;
            return t;
        }
        t.none = false;
        const char c = text_[pos_];
        size_t end = pos_ + 1;
        if (c == '"') {
            while (end < text_.size() && !(text_[end] == '"' && text_[end - 1] != '\\')) ++end;
            if (end < text_.size()) ++end;
        } else if (c == '\'') {
            end = pos_ + 1;
            if (end < text_.size() && text_[end] == '\\') ++end;
            if (end < text_.size()) ++end;
            if (end < text_.size() && text_[end] == '\'') ++end;
        } else if (std::strchr(kSingles, c) != nullptr) {
            /* one character */
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && pos_ + 1 < text_.size() &&
                    std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            char *stop = nullptr;
            std::strtod(text_.c_str() + pos_, &stop);
            end = static_cast<size_t>(stop - text_.c_str());
        } else {
            while (end < text_.size() && std::strchr(kSingles, text_[end]) == nullptr &&
                   !std::isspace(static_cast<unsigned char>(text_[end])) && text_[end] != '"')
                ++end;
        }
        t.text = text_.substr(pos_, end - pos_);
        t.end = pos_ = end;
        return t;
    }

    std::string text_;
    size_t pos_ = 0;
    Token last_[2];
    int pushed_ = 0;
};

bool is_name(const std::string &s) {
    if (s.empty() || s.size() > TCL_MAX_NAME || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool is_count(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return std::strtol(s.c_str(), nullptr, 10) >= 1 && s.size() < 9;
}

/* The compiler of one head. */
class HeadCompiler {
public:
    HeadCompiler(TclRecord *rec, const char *script) : rec_(rec), script_(script), tok_(script) {}

    bool run(std::string *main_part, std::string *proc_part, std::string *error);

private:
    int elements_ = 0; /* variable elements declared so far */
    bool fail(const char *message) {
        if (error_.empty()) {
            error_ = message;
            if (error_.size() > kErrorMax)
                error_ = "...<initial portion truncated>...\n" + error_.substr(error_.size() - kErrorMax);
        }
        return false;
    }
    bool directive(const Token &t);
    bool loadlib();
    bool declaration(bool input);
    bool variable_list(bool input, char type, const Token &first);
    void declare(bool input, char type, const std::string &name, int n);
    bool variable_exists(const std::string &name);
    void switch_method(const std::string &name);
    void split(size_t head_end, std::string *main_part, std::string *proc_part);

    TclRecord *rec_;
    const char *script_;
    Tokenizer tok_;
    TclMethod *method_ = nullptr; /* null after a refused method switch */
    bool may_join_ = false;
    std::string error_;
};

bool HeadCompiler::loadlib() {
    std::string name;
    for (;;) {
        Token t = tok_.next();
        if (t.none || t.text.size() < 2 || t.text.front() != '"' || t.text.back() != '"') {
            if (!t.none) tok_.push_back();
            break;
        }
        name += t.text.substr(1, t.text.size() - 2);
    }
    if (name.empty()) return fail("name of shared library expected!");
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    rux_process_quoted_chars_of(buffer.data());
    tclunit::load_command_library(rec_->interp, buffer.data());
    return true;
}

bool HeadCompiler::directive(const Token &t) {
    if (t.text == "#loadlib") return loadlib();
    if (t.text == "#verbose") {
        tclunit::verbose = true;
    } else if (t.text == "#silent") {
        tclunit::verbose = false;
    } else if (t.text == "#ruxstyle") {
        tclunit::apply_style_file(rec_->interp);
    }
    return true;
}

void HeadCompiler::switch_method(const std::string &name) {
    for (int i = 0; i < rec_->n_methods; ++i)
        if (rec_->methods[i]->name == name) {
            method_ = rec_->methods[i];
            return;
        }
    method_ = tclunit::add_method(rec_, name);
    if (method_ == nullptr)
        rux_fprintf(stderr, "cannot allocate further method \"%s\"!\n", name.c_str());
}

bool HeadCompiler::variable_exists(const std::string &name) {
    Tcl_Obj *words[3] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("exists", -1),
                         Tcl_NewStringObj(("::" + name).c_str(), -1)};
    for (Tcl_Obj *w : words) Tcl_IncrRefCount(w);
    int exists = 0;
    if (Tcl_EvalObjv(rec_->interp, 3, words, TCL_EVAL_GLOBAL) == TCL_OK)
        Tcl_GetBooleanFromObj(nullptr, Tcl_GetObjResult(rec_->interp), &exists);
    for (Tcl_Obj *w : words) Tcl_DecrRefCount(w);
    Tcl_ResetResult(rec_->interp);
    return exists != 0;
}

/* Adds a variable of n elements to the current method and creates it. */
void HeadCompiler::declare(bool input, char type, const std::string &name, int n) {
    Tcl_Interp *interp = rec_->interp;
    const char *value = type == 't' ? "" : "0";
    if (n >= 2) {
        for (int j = 0; j < n; ++j)
            Tcl_SetVar2(interp, name.c_str(), std::to_string(j).c_str(), value, TCL_GLOBAL_ONLY);
    } else {
        Tcl_SetVar2(interp, name.c_str(), nullptr, value, TCL_GLOBAL_ONLY);
    }
    if (method_ == nullptr) return; /* no method to take it */
    std::vector<TclGroup> &groups = input ? method_->inputs : method_->outputs;
    if (type == 's' && n == 1 && may_join_ && !groups.empty()) {
        groups.back().pins += 1;
        groups.back().names.push_back(name);
        return;
    }
    may_join_ = type == 's' && n == 1;
    if (groups.size() >= TCL_MAX_GROUPS) return;
    groups.push_back(TclGroup{n, type, {name}});
}

bool HeadCompiler::variable_list(bool input, char type, const Token &first) {
    Token t = first;
    bool at_first = true;
    for (;;) {
        if (t.none) return fail(type == 't' ? "unexpected end!" : "unexpected end");
        if (!is_name(t.text)) {
            if (!at_first) return fail("variable name expected!");
            return fail(type == 't' ? "definition of string variable expected!"
                                    : "definition of float variable expected!");
        }
        if (variable_exists(t.text))
            return fail(input ? "illegal redeclaration of input variable!"
                              : "illegal redeclaration of output variable!");
        const std::string name = t.text;
        int n = 1;
        t = tok_.next();
        if (!t.none && t.text == "(") {
            t = tok_.next();
            if (t.none || !is_count(t.text)) return fail("dimension expected!");
            n = static_cast<int>(std::strtol(t.text.c_str(), nullptr, 10));
            /* each element is a variable of the interpreter: counted before any is made */
            if (n > TCL_MAX_ELEMENTS - elements_) {
                const std::string limit = "dimension over the limit of " +
                                          std::to_string(TCL_MAX_ELEMENTS) + " elements of a head!";
                return fail(limit.c_str());
            }
            elements_ += n;
            t = tok_.next();
            if (t.none || t.text != ")") return fail("')' expected!");
            t = tok_.next();
        }
        declare(input, type, name, n);
        if (t.none) return fail(type == 't' ? "unexpected end!" : "unexpected end");
        if (t.text == ";") return true;
        if (t.text != ",") return fail("';' expected!");
        t = tok_.next();
        at_first = false;
    }
}

bool HeadCompiler::declaration(bool input) {
    may_join_ = false;
    Token t = tok_.next();
    if (t.none) return fail("unexpected end");
    if (t.text == "float" || t.text == "scalar")
        return variable_list(input, t.text == "float" ? 'f' : 's', tok_.next());
    if (t.text == "string") return variable_list(input, 't', tok_.next());
    if (is_name(t.text)) return variable_list(input, 't', t);
    return fail("type specifier 'float' or 'scalar' expected!");
}

/* Marks a method an iterator when a word of text is "exec_opnds". */
bool names_exec_opnds(const std::string &text) {
    static const char kWord[] = "exec_opnds";
    const size_t n = sizeof kWord - 1;
    for (size_t at = text.find(kWord); at != std::string::npos; at = text.find(kWord, at + 1)) {
        const bool before = at == 0 || std::strchr(" \t\n\r;[{\"", text[at - 1]) != nullptr;
        const bool after = at + n == text.size() || std::strchr(" \t\n\r;]}\"", text[at + n]) != nullptr;
        if (before && after) return true;
    }
    return false;
}

/* The method a procedure of that name belongs to: searched from the last
 * method down to the second, else "main". */
TclMethod *method_of_proc(TclRecord *rec, const std::string &name) {
    for (int i = rec->n_methods - 1; i >= 1; --i)
        if (rec->methods[i]->name == name) return rec->methods[i];
    return rec->methods[0];
}

/* The text of a simple word of a parsed command, or "". */
std::string word_text(const Tcl_Token *word) {
    if (word->type != TCL_TOKEN_SIMPLE_WORD) return std::string(word->start, word->size);
    const Tcl_Token *inner = word + 1;
    return std::string(inner->start, inner->size);
}

/* Splits the text after the head: the procedure part runs to the end of the
 * last "proc" definition, the main part is the rest. Commands are read with
 * Tcl's own parser, so braces, quotes and comments count as Tcl counts them. */
void HeadCompiler::split(size_t head_end, std::string *main_part, std::string *proc_part) {
    const std::string rest(script_ + head_end);
    size_t proc_end = 0;
    const char *begin = rest.c_str();
    const char *at = begin;
    const char *end = begin + rest.size();
    while (at < end) {
        Tcl_Parse parse;
        if (Tcl_ParseCommand(nullptr, at, static_cast<int>(end - at), 0, &parse) != TCL_OK) break;
        const char *next = parse.commandStart + parse.commandSize;
        if (parse.numWords >= 4) {
            const Tcl_Token *word = parse.tokenPtr;
            std::vector<const Tcl_Token *> words;
            for (int w = 0; w < parse.numWords; ++w) {
                words.push_back(word);
                word += word->numComponents + 1;
            }
            if (word_text(words[0]) == "proc") {
                TclMethod *m = method_of_proc(rec_, word_text(words[1]));
                const Tcl_Token *body = words[3];
                const size_t body_end = static_cast<size_t>(body->start + body->size - begin);
                if (names_exec_opnds(std::string(parse.commandStart, body->start + body->size)))
                    m->iterator = true;
                proc_end = body_end;
            }
        }
        Tcl_FreeParse(&parse);
        if (next <= at) break;
        at = next;
    }
    *proc_part = rest.substr(0, proc_end);
    *main_part = rest.substr(proc_end);
    if (main_part->find("exec_opnds") != std::string::npos) rec_->methods[0]->iterator = true;
}

bool HeadCompiler::run(std::string *main_part, std::string *proc_part, std::string *error) {
    method_ = rec_->methods[0];
    size_t head_end = 0;
    Token t = tok_.next();
    while (!t.none && (t.text == "#loadlib" || t.text == "#verbose" || t.text == "#silent" ||
                       t.text == "#ruxstyle")) {
        if (!directive(t)) break;
        t = tok_.next();
    }
    while (error_.empty()) {
        if (t.none) {
            head_end = t.start;
            break;
        }
        if (t.text == "INP" || t.text == "OUT") {
            if (!declaration(t.text == "INP")) break;
        } else {
            const Token word = t;
            const Token colon = tok_.next();
            if (!colon.none && colon.text == ":" && !word.text.empty() &&
                std::strchr(kSingles, word.text[0]) == nullptr && word.text[0] != '"') {
                switch_method(word.text);
            } else {
                head_end = word.start;
                break;
            }
        }
        t = tok_.next();
    }
    if (!error_.empty()) {
        *error = std::string(script_, tok_.position()) + "<<<<< syntax error!\n" + error_;
        return false;
    }
    split(head_end, main_part, proc_part);
    return true;
}

} // namespace

namespace tclunit {

bool verbose = false;

TclMethod *add_method(TclRecord *rec, const std::string &name) {
    if (rec->n_methods >= TCL_MAX_METHODS) return nullptr;
    auto *m = new TclMethod;
    m->name = name;
    rec->methods[rec->n_methods++] = m;
    return m;
}

void free_methods(TclRecord *rec) {
    for (int i = 0; i < rec->n_methods; ++i) delete rec->methods[i];
    rec->n_methods = 0;
}

bool compile_head(TclRecord *rec, const char *script, std::string *main_part,
                  std::string *proc_part, std::string *error) {
    HeadCompiler compiler(rec, script != nullptr ? script : "");
    return compiler.run(main_part, proc_part, error);
}

} // namespace tclunit
