/* Native compilation: the rewriting of a compiled function's body text into C.
 *
 * The body has already been compiled into instructions, so its syntax and
 * names are known to be sound; the rewriting only replaces what C spells
 * differently: "NaN" and "__LINE__", return statements (which jump to the
 * function's single exit so that its result is set in one place and its
 * local pointers are freed there), member names "a.b" (C names "aOb"),
 * pointer assignments of "new", "resize" and "NULL" (calls of the library's
 * pointer routines), calls of package and compiled functions (calls of
 * their wrappers, with each array as count, address and offset), and the
 * statics the body uses, which become definitions through the executor's
 * address tables. */
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "progcomp/class_internal.h"
#include "progcomp/native_compile.h"

namespace {

// The cast matters here and in name_char(): isalpha() is undefined for negative values, which a
// plain char above 127 can have.
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

/* The position behind the literal that starts at i with quote q. */
size_t skip_literal(const std::string &s, size_t i, char q) {
    // A backslash takes the next character with it, so in "a\"b" the middle quote does not end the
    // literal. The search starts behind the opening quote, so i must stand on that quote.
    for (size_t k = i + 1; k < s.size(); ++k) {
        if (s[k] == '\\') {
            ++k;
            continue;
        }
        if (s[k] == q) return k + 1;
    }
    // An unclosed literal counts as reaching the end of the text, which keeps the callers' scans
    // finite.
    return s.size();
}

/* Index of the first non-blank character from i. */
size_t skip_blanks(const std::string &s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) != 0) ++i;
    // The end of the caller's range is unknown here: blanks at the end of an argument carry the
    // result to the first character behind it, and a string of blanks gives s.size(). Callers
    // therefore compare the result with their own end before they read there.
    return i;
}

/* Names a compiled body calls as they stand: C keywords before "(", the C
 * library's math and text functions and the header's macros. Package
 * functions and compiled functions are called through wrappers; calls of
 * other script functions are refused at compile time. */
bool callable_in_c(const std::string &name) {
    // The keywords stand in the list because "if (" and "while (" look just like calls to run(). A
    // name that is missing here goes to FindNativeCallee() as soon as a "(" follows it.
    static const char *const kNames[] = {
        "if",     "for",     "while",  "switch",  "return", "sizeof", "sin",    "cos",   "tan",
        "asin",   "acos",    "atan",   "atan2",   "sinh",   "cosh",   "tanh",   "exp",   "log",
        "log10",  "sqrt",    "pow",    "fabs",    "floor",  "ceil",   "fmod",   "abs",   "strlen",
        "strcmp", "strncmp", "strcpy", "strncpy", "memcpy", "memset", "rnd",    "srand", "grnd",
        "fermi",  "step",    "noneg",  "isnan",   "dimof",  "system", "drand48"};
    for (const char *n : kNames)
        if (name == n) return true;
    return false;
}

// Keeps one entry per static, in the order of first use. A second entry would make
// DefinitionsOfAccessedStatics() write the same definition twice.
void add_accessed(std::vector<std::pair<int, std::string>> &accessed, int v,
                  const std::string &name) {
    for (const auto &a : accessed)
        if (a.first == v) return;
    accessed.emplace_back(v, name);
}

// "static" counts as a type word so that run() stays in its declaration state from "static"
// through "float" up to the name in "static float a".
bool is_type_word(const std::string &w) {
    return w == "float" || w == "int" || w == "char" || w == "byte" || w == "static";
}

/* The rewriting of one body; calls and pointer assignments rewrite their
 * parts with nested runs over the same text. */
struct Rewriter {
    // Held by reference, so the text must outlive the rewriter. All positions in the methods index
    // this one string, also in nested runs.
    const std::string &body;
    long offset; /* source offset of body[0] */
    // The script line at the current position, which "__LINE__" turns into a number. run()
    // advances it for the newlines it walks over; a method that jumps over text has to call
    // count_lines() for the part it skips.
    int line;
    function_t *f;
    std::vector<std::pair<int, std::string>> &accessed;
    std::vector<NativeCallee> &callees;
    std::vector<std::pair<int, std::string>> locals; /* local arrays and pointers */
    // Doubles as the stop signal: once it is not empty, run() ends its loop at every nesting
    // level. It must be empty when the rewriting starts, or nothing is rewritten.
    std::string &error;

    bool failed() const { return !error.empty(); }

    /* The position of the ")" that closes the "(" at open; npos without one. */
    size_t closing(size_t open) const {
        // All three bracket kinds share one depth, and literals are skipped so that a ")" inside a
        // text does not count. For "(a[1])" the depth goes 1, 2, 1, 0 and the last ")" is
        // returned. If another kind of bracket brings the depth to 0, the result is npos.
        int depth = 0;
        for (size_t k = open; k < body.size();) {
            const char c = body[k];
            if (c == '"' || c == '\'') {
                k = skip_literal(body, k, c);
                continue;
            }
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') {
                if (--depth == 0) return c == ')' ? k : std::string::npos;
            }
            ++k;
        }
        return std::string::npos;
    }

    /* The arguments between open and close: [begin, end) of each. */
    std::vector<std::pair<size_t, size_t>> split_arguments(size_t open, size_t close) const {
        // Only commas at depth 0 separate, so "(a, f(b,c))" gives two ranges, "a" and " f(b,c)".
        // The ranges keep their surrounding blanks, which the users of a range skip themselves.
        std::vector<std::pair<size_t, size_t>> args;
        int depth = 0;
        size_t from = open + 1;
        for (size_t k = open + 1; k < close;) {
            const char c = body[k];
            if (c == '"' || c == '\'') {
                k = skip_literal(body, k, c);
                continue;
            }
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if (c == ',' && depth == 0) {
                args.emplace_back(from, k);
                from = k + 1;
            }
            ++k;
        }
        // With nothing but blanks between the parentheses there is no argument at all rather than
        // one empty argument, so that call() can fill in every default.
        if (skip_blanks(body, open + 1) < close) args.emplace_back(from, close);
        return args;
    }

    void count_lines(size_t from, size_t to) {
        for (size_t k = from; k < to && k < body.size(); ++k)
            if (body[k] == '\n') ++line;
    }

    // One entry per local, since each entry becomes a definition of its DIM_OF__ name in
    // RewriteCompiledBody(), and C refuses a second one in the same scope.
    void note_local(int v, const std::string &name) {
        for (const auto &l : locals)
            if (l.first == v) return;
        locals.emplace_back(v, name);
    }

    /* A name of the body: the C name, with the static or local noted. */
    std::string name_of(const std::string &word, int v) {
        /* a dotted name "p.x" is the C name "pOx" */
        std::string c_name = word;
        for (char &ch : c_name)
            if (ch == '.') ch = 'O';
        // Negative indexes are statics, the others are parameters and locals. A word that is no
        // variable, such as a type name or a C keyword, has VAR_NOT_FOUND; it is noted nowhere and
        // passes through.
        if (v != VAR_NOT_FOUND && v < 0) add_accessed(accessed, v, c_name);
        // Indexes below n_auto_params are the function's parameters and stay out of the list: only
        // arrays and pointers declared in the body get a DIM_OF__ definition from it.
        if (v != VAR_NOT_FOUND && v >= 0 && f != nullptr && v >= f->n_auto_params &&
            (var_type_of(v) & (VAR_ARRAY | VAR_RESIZABLE)) != 0 && word[0] != '$')
            note_local(v, word);
        return c_name;
    }

    // The first message is kept, since later ones would only follow from it. The empty result lets
    // a method leave with "return fail(...)"; its caller must still look at failed().
    std::string fail(const std::string &message) {
        if (error.empty()) error = message;
        return std::string();
    }

    /* "= new(n)", "= resize(n)" or "= NULL" after pointer word (v), from
     * the "=" at i; i moves behind the right side. */
    std::string pointer_assignment(const std::string &word, int v, size_t &i, bool declared) {
        // For a local float pointer, "p = new(n+1)" becomes "p =
        // LOCAL_NEW__fn(p,4,&DIM_OF__p,(n+1))". "p = NULL" takes the same way with the count 0, so
        // that the element count is handed over together with the pointer.
        const std::string refused = "inside compiled function: no pointer assignment permitted!\n";
        const std::string c_name = name_of(word, v);
        const size_t k = skip_blanks(body, i + 1);
        size_t end = k;
        while (end < body.size() && name_char(body[end])) ++end;
        const std::string what = body.substr(k, end - k);
        count_lines(i, k);
        std::string count = "0";
        if (what == "new" || what == "resize") {
            const size_t open = skip_blanks(body, end);
            // A missing "(" is treated like an unclosed one, so "new" without a count is refused
            // by the test below.
            const size_t close =
                open < body.size() && body[open] == '(' ? closing(open) : std::string::npos;
            if (close == std::string::npos) return fail(refused);
            count_lines(end, open);
            // The count is an expression of the script and needs a run of its own: it may hold
            // statics, dotted names or calls.
            count = "(" + run(open + 1, close) + ")";
            end = close + 1;
        } else if (what != "NULL") {
            return fail(refused);
        }
        i = end;
        const bool resize = what == "resize";
        // name_of() above has already noted the static, so its definition reaches the C source
        // although the name itself does not appear in this text.
        if (v < 0) /* the routine sets the static's slot, which the name reads */
            return std::string(resize ? "GLOBAL_RESIZE__fn(" : "GLOBAL_NEW__fn(") +
                   std::to_string(v) + "," + count + ")";
        const int type = var_type_of(v);
        const int kind = type & VK_MASK;
        // The size of one element in bytes: 1 for texts and bytes, 4 for int and float elements.
        const char *size =
            (type & VAR_BYTES) != 0 || kind == VK_CHAR || kind == VK_BYTE ? "1" : "4";
        // A pointer that is just being declared has no value yet, so its name must not be read:
        // NULL is passed in its place, and "resize" becomes LOCAL_NEW__fn as there is no old block
        // to keep.
        return c_name + " = " + (resize && !declared ? "LOCAL_RESIZE__fn(" : "LOCAL_NEW__fn(") +
               (declared ? std::string("NULL") : c_name) + "," + size + ",&DIM_OF__" + c_name +
               "," + count + ")";
    }

    /* A local array or scalar in its declaration, from i behind its name:
     * it starts at zero, as the interpreter's locals do. */
    std::string declared_local(const std::string &word, int v, size_t &i, size_t to) {
        std::string out = name_of(word, v);
        size_t next = skip_blanks(body, i);
        if (next < to && body[next] == '[') {
            // Finds the matching "]" so that an index inside the dimension, as in "a[n[0]]", does
            // not end it early. The loop leaves close one behind the bracket, hence the "close -
            // 1" below.
            size_t close = next + 1;
            int depth = 1;
            for (; close < to && depth > 0; ++close) {
                if (body[close] == '[') ++depth;
                if (body[close] == ']') --depth;
            }
            if (depth != 0) return out;
            count_lines(i, next);
            // The dimension goes through run() because it may name constants or statics, which
            // have to be noted as accessed.
            out += body.substr(i, next - i) + "[" + run(next + 1, close - 1) + "]";
            i = close;
            next = skip_blanks(body, i);
            // "a[3];" becomes "a[3]={0};", where C sets the remaining elements to zero as well. An
            // array with its own initialiser is left alone, and run() copies that initialiser
            // afterwards.
            if (next < to && body[next] != '=') out += "={0}";
            return out;
        }
        // "x;" becomes "x=0;" while "x=5;" stays as it is. i is not moved, so run() goes on right
        // behind the name.
        if (next < to && (body[next] == ',' || body[next] == ';')) out += "=0";
        return out;
    }

    /* Whether word (its next character at next) is a class array followed by
     * "[" index "]" "." method "(". */
    /* "instance.member" of a class or struct variable. */
    bool is_member(const std::string &word) const {
        // The last dot separates the member, so for "a.b.c" the instance looked up is "a.b".
        // Locals have indexes from 0 on and never match.
        const size_t dot = word.rfind('.');
        if (dot == std::string::npos || f == nullptr) return false;
        const int v = index_of_symbol(word.substr(0, dot).c_str(), f);
        return v < 0 && class_var_of(v) != nullptr;
    }

    // A holder with a fixed dimension or an open one is an array. A single class variable gives
    // false, and its method calls reach call() with their dotted name.
    bool is_class_array(const std::string &word) const {
        const int v = f != nullptr ? index_of_symbol(word.c_str(), f) : VAR_NOT_FOUND;
        const class_var_t *holder = v < 0 ? class_var_of(v) : nullptr;
        return holder != nullptr && (holder->dim > 0 || holder->open_dim != 0);
    }

    // Looks ahead for a form like "c[i].m(" and changes neither i nor the line count.
    // element_call() relies on this test having succeeded: it uses the bracket and the dot without
    // checking them again.
    bool element_method(const std::string &word, size_t next, size_t to) {
        if (next >= to || body[next] != '[' || !is_class_array(word)) return false;
        const size_t close = closing_bracket(next, to);
        if (close == std::string::npos) return false;
        size_t k = skip_blanks(body, close + 1);
        if (k >= to || body[k] != '.') return false;
        k = skip_blanks(body, k + 1);
        if (k >= to || !name_start(body[k])) return false;
        while (k < to && name_char(body[k])) ++k;
        k = skip_blanks(body, k);
        return k < to && body[k] == '(';
    }

    // Counts square brackets only, so parentheses in the index do not matter: for "[n[2]]" the
    // depth goes 1, 2, 1, 0 and the outer "]" is returned.
    size_t closing_bracket(size_t open, size_t to) const {
        int depth = 0;
        for (size_t k = open; k < to; ++k) {
            if (body[k] == '[') ++depth;
            if (body[k] == ']' && --depth == 0) return k;
        }
        return std::string::npos;
    }

    /* The method call of a class-array element, from its "[" at open; i
     * moves behind the call's ")". */
    std::string element_call(size_t open, size_t &i) {
        const size_t close = closing_bracket(open, body.size());
        count_lines(i, open + 1);
        const std::string index = run(open + 1, close);
        // The extra 1 steps over the dot that element_method() found behind the "]".
        size_t k = skip_blanks(body, close + 1) + 1;
        count_lines(close, k);
        k = skip_blanks(body, k);
        size_t end = k;
        while (end < body.size() && name_char(body[end])) ++end;
        const std::string method = body.substr(k, end - k);
        const size_t paren = skip_blanks(body, end);
        count_lines(k, paren);
        // i is set to the "(" because the lines up to there are counted by now; call() counts from
        // i to the "(" and must find nothing left.
        i = paren;
        const std::string out = call(method, paren, i, &index);
        // call() adds ",(int)(" and the index only for a callee with an entry, that is, a method.
        // When the text lacks it, the index would be lost in the C source, so the call is refused.
        if (!failed() && out.find(",(int)(") == std::string::npos)
            return fail("inside compiled function: call of '" + method +
                        "()' not supported!\n(no method of a class-array element)\n");
        return out;
    }

    /* "class", "struct", or "static" before one of them, starting a
     * statement (the next word starts at next). */
    bool class_declaration(const std::string &word, size_t next, size_t to) const {
        // next must already stand on a non-blank character. "static float x" gives false here and
        // is handled as an ordinary declaration.
        if (word == "class" || word == "struct") return true;
        if (word != "static") return false;
        size_t end = next;
        while (end < to && name_char(body[end])) ++end;
        const std::string after = body.substr(next, end - next);
        return after == "class" || after == "struct";
    }

    /* A class-instance argument: the name of a single class variable, passed
     * as its (static) index. */
    std::string instance_argument(const std::string &name, size_t a, size_t b) {
        // Dots are accepted in the name so that an instance inside another one can be looked up
        // too.
        const size_t from = skip_blanks(body, a);
        size_t end = from;
        while (end < b && (name_char(body[end]) || body[end] == '.')) ++end;
        const std::string only = body.substr(from, end - from);
        const int v = f != nullptr && !only.empty() && name_start(only[0])
                          ? index_of_symbol(only.c_str(), f)
                          : VAR_NOT_FOUND;
        const class_var_t *holder = v < 0 ? class_var_of(v) : nullptr;
        // The name must fill the whole argument: behind it only blanks may come before b, which
        // refuses forms like "s+1" or "s[2]".
        if (holder == nullptr || holder->dim > 0 || holder->open_dim != 0 ||
            skip_blanks(body, end) != b)
            return fail("inside compiled function: call of '" + name +
                        "()' not supported!\n(class arguments restricted to single class "
                        "variables)\n");
        count_lines(a, b);
        // The result is only the number of the variable, for instance "-7". The static is not
        // noted as accessed because the body does not touch its storage.
        return std::to_string(v);
    }

    /* One argument for array parameter code of a call of name. */
    std::string array_argument(const NativeCallee &callee, size_t a, size_t b, int number) {
        // Each array parameter takes four C arguments: count, address, offset and limit. For a
        // float array, "a+2" becomes "dimof(a),(float*) a,(0+2),dimof(a)". number counts from 0,
        // the messages from 1.
        const char code = callee.codes[static_cast<size_t>(number)];
        const std::string type = NativeArrayElementType(code);
        // The three codes that take characters. They accept text constants, and char and byte
        // arrays alike.
        const bool text_code = code == '$' || code == '%' || code == '\xC4';
        char position[32];
        snprintf(position, sizeof position, "%d", number + 1);
        const std::string malformed = "inside compiled function: malformed array argument #" +
                                      std::string(position) + " of '" + callee.name + "()'!\n";
        const std::string conversion = "inside compiled function: argument #" +
                                       std::string(position) + " of '" + callee.name +
                                       "()' needs an array type conversion!\n";
        size_t k = skip_blanks(body, a);
        size_t end = b;
        while (end > k && std::isspace(static_cast<unsigned char>(body[end - 1])) != 0) --end;
        count_lines(a, k);
        if (k >= end) return fail(malformed);
        std::string out;
        if (body[k] == '"') { /* a text constant: its characters and the closing zero */
            const size_t stop = skip_literal(body, k, '"');
            // The literal has to be the whole argument. For a code that takes numbers the message
            // speaks of a type conversion, since the text itself is well formed.
            if (stop != end || !text_code) return fail(text_code ? malformed : conversion);
            int chars = 0;
            // An escape counts as one character: "a\n" gives chars = 2, and with the closing zero
            // the count is 3.
            for (size_t q = k + 1; q + 1 < stop; ++q, ++chars)
                if (body[q] == '\\') ++q;
            count_lines(k, end);
            /* a writable copy, as the interpreter passes one */
            const std::string count = std::to_string(chars + 1);
            return count + ",(" + type + "*) (char[]){" + body.substr(k, end - k) + "},0," + count;
        }
        std::string cast; /* a "(DIM[n])" or "(DIM n)" count */
        if (body[k] == '(') {
            const size_t d = skip_blanks(body, k + 1);
            // The test of the next character keeps names that merely begin with DIM from being
            // taken for a cast.
            if (body.compare(d, 3, "DIM") == 0 && !name_char(body[d + 3])) {
                const size_t close = closing(k);
                if (close == std::string::npos || close >= end) return fail(malformed);
                // Narrows the range to the count itself: for "(DIM[n+1])" from moves behind the
                // "[" and to goes back to the last "]", leaving "n+1". In the form "(DIM n)"
                // everything up to the ")" is the count.
                size_t from = skip_blanks(body, d + 3), to = close;
                if (from < close && body[from] == '[') {
                    ++from;
                    while (to > from && body[to - 1] != ']') --to;
                    if (to == from) return fail(malformed);
                    --to;
                }
                cast = "(" + run(from, to) + ")";
                k = skip_blanks(body, close + 1);
                // In "(DIM[5])(a+2)" k and end move inside the second pair of parentheses, so that
                // "a+2" is read as if it stood alone. The result is the offset (0+2) and the limit
                // (5). The pair must close at the end of the argument.
                if (k < end && body[k] == '(') { /* "(a+k)": the brackets go */
                    const size_t inner = closing(k);
                    if (inner == std::string::npos || inner + 1 != end) return fail(malformed);
                    ++k;
                    end = inner;
                    while (end > k && std::isspace(static_cast<unsigned char>(body[end - 1])) != 0)
                        --end;
                    k = skip_blanks(body, k);
                }
            } else if (body.compare(d, 1, "&") == 0) {
                return fail("inside compiled function: no '(&)' argument permitted!\n");
            }
        }
        bool address = false;
        if (k < end && body[k] == '&') {
            address = true;
            k = skip_blanks(body, k + 1);
        }
        size_t name_end = k;
        while (name_end < end && name_char(body[name_end])) ++name_end;
        const std::string word = body.substr(k, name_end - k);
        if (word.empty() || !name_start(word[0])) return fail(malformed);
        // A plain NULL passes an empty array. With "&" or a cast before it the word goes on to the
        // variable lookup instead.
        if (word == "NULL" && !address && cast.empty()) {
            if (skip_blanks(body, name_end) != end) return fail(malformed);
            return "0,NULL,0,0";
        }
        const int v = f != nullptr ? index_of_symbol(word.c_str(), f) : VAR_NOT_FOUND;
        if (v == VAR_NOT_FOUND) return fail(malformed);
        const int t = var_type_of(v);
        const int kind = t & VK_MASK;
        char got;
        if (address) { /* a scalar as a one-element array */
            // "&" is for one scalar only: an array, a cast or anything behind the name is
            // malformed. A float x passed for the code '*' gives "1,&x,0,1".
            if ((t & (VAR_ARRAY | VAR_RESIZABLE)) != 0 || !cast.empty() ||
                skip_blanks(body, name_end) != end)
                return fail(malformed);
            got = kind == VK_INT ? '&' : '*';
            if (got != code) return fail(conversion);
            return "1,&" + name_of(word, v) + ",0,1";
        }
        if ((t & VAR_ARRAY) == 0) return fail(malformed);
        // The order matters: the kind decides first, the VAR_INT flag only for the kinds not named
        // before it, and what remains is taken as float.
        got = kind == VK_INT                             ? '&'
              : kind == VK_CHAR || kind == VK_CONST_TEXT ? '$'
              : kind == VK_BYTE                          ? '%'
              : (t & VAR_INT) != 0                       ? '&'
                                                         : '*';
        const bool got_text = got == '$' || got == '%';
        // Char and byte arrays may stand for each other because their elements have the same size.
        // Between int and float the pointer cast below would only reinterpret the bits, so that is
        // refused.
        if (got != code && !(text_code && got_text)) return fail(conversion);
        const std::string c_name = name_of(word, v);
        const size_t rest = skip_blanks(body, name_end);
        std::string off = "0";
        if (rest < end) {
            // Behind the name only an offset may follow; "a[3]" or "a*2" is malformed as an array
            // argument.
            if (body[rest] != '+' && body[rest] != '-') return fail(malformed);
            // The leading 0 turns the signed rest into a complete expression: "a-1+n" gives
            // "(0-1+n)".
            off = "(0" + run(rest, end) + ")";
        }
        /* the count, the address, the offset (evaluated once) and the
         * most elements a cast allows */
        return "dimof(" + c_name + "),(" + type + "*) " + c_name + "," + off + "," +
               (cast.empty() ? std::string("dimof(") + c_name + ")" : cast);
    }

    /* A call of word whose "(" stands at open: the call of its wrapper. */
    /* element is the C index of the class-array element whose method is
     * called, or null. */
    std::string call(const std::string &word, size_t open, size_t &i,
                     const std::string *element = nullptr) {
        NativeCallee callee;
        // The callee is looked up by the place of its "(" in the source, since the compiler noted
        // resolved calls under that offset. open counts within the body, so offset has to be
        // added.
        const int found = FindNativeCallee(word, offset + static_cast<long>(open), callee, error);
        if (found < 0) return std::string();
        if (found == 0)
            return fail("inside compiled function: call of '" + word + "()' not supported!\n");
        // Must be set before the callee is named, compared and stored below, as calls on an
        // element and on a single instance count as different callees.
        callee.element = element != nullptr;
        const size_t close = closing(open);
        if (close == std::string::npos)
            return fail("inside compiled function: call of '" + word + "()' not supported!\n");
        count_lines(i, open);
        const auto args = split_arguments(open, close);
        if (args.size() > callee.codes.size()) {
            return fail("inside compiled function: too many arguments for '" + word + "()'!\n");
        }
        std::string out = NativeWrapperName(callee) + "(";
        // Goes through the parameters, not the arguments, so that parameters left out at the end
        // get their defaults. codes and defaults must run in parallel.
        for (size_t n = 0; n < callee.codes.size(); ++n) {
            if (n > 0) out += ",";
            const char code = callee.codes[n];
            if (n < args.size()) {
                if (NativeIsInstanceCode(code)) {
                    out += instance_argument(word, args[n].first, args[n].second);
                } else if (NativeIsScalarCode(code)) {
                    const size_t a = skip_blanks(body, args[n].first);
                    if (body.compare(a, 3, "(&)") == 0)
                        return fail("inside compiled function: no '(&)' argument permitted!\n");
                    size_t name_end = a;
                    while (name_end < args[n].second && name_char(body[name_end])) ++name_end;
                    const std::string only = body.substr(a, name_end - a);
                    const int v = f != nullptr && !only.empty() && name_start(only[0])
                                      ? index_of_symbol(only.c_str(), f)
                                      : VAR_NOT_FOUND;
                    // Catches an argument that is nothing but the name of an array. "a[1]" passes,
                    // because behind the name a "[" is found and not the end of the argument.
                    if (v != VAR_NOT_FOUND && (var_type_of(v) & VAR_ARRAY) != 0 &&
                        skip_blanks(body, name_end) == args[n].second) {
                        char message[96];
                        snprintf(message, sizeof message,
                                 "illegal function argument #%d (scalar value expected)!\n",
                                 static_cast<int>(n) + 1);
                        return fail(message);
                    }
                    // The nested run also rewrites calls inside the argument, so "f(g(x))" gives
                    // one wrapper call within the other. The parentheses keep the argument a
                    // single expression.
                    out += "(" + run(args[n].first, args[n].second) + ")";
                } else {
                    out +=
                        array_argument(callee, args[n].first, args[n].second, static_cast<int>(n));
                }
                if (failed()) return std::string();
                continue;
            }
            // NaN marks a parameter without default, so leaving it out is an error for scalars.
            const float d = callee.defaults[n];
            if (!NativeIsScalarCode(code)) {
                out += "0,NULL,0,0"; /* an array's only default is NULL */
            } else if (std::isnan(d)) {
                return fail("inside compiled function: too few arguments for '" + word + "()'!\n");
            } else {
                // The default is written as a number into the C text, with at most six significant
                // digits: 0.5 gives "0.5" and 3 gives "3".
                char value[40];
                snprintf(value, sizeof value, "%g", static_cast<double>(d));
                out += value;
            }
        }
        // The class variable follows the script's arguments. Without parameters nothing stands
        // before it, so the comma is left out: "w(-7)" against "w((x),-7)".
        if (callee.entry != nullptr) /* a method: its class variable */
            out += std::string(callee.codes.empty() ? "" : ",") + std::to_string(callee.object);
        if (callee.entry != nullptr && element != nullptr) out += ",(int)(" + *element + ")";
        // i moves behind the ")" only now that all arguments are done; the earlier exits with an
        // error leave it where it is.
        i = close + 1;
        // The object is not compared: two instances calling the same method share one entry, as
        // the instance is an argument of the wrapper.
        bool known = false;
        for (const NativeCallee &c : callees)
            known = known || (c.symbol == callee.symbol && c.entry == callee.entry &&
                              c.element == callee.element);
        if (!known) callees.push_back(callee);
        return out + ")";
    }

    // Copies [from, to) in one pass and replaces words on the way. Arguments, indexes and counts
    // call it again for their own range; line, error and the lists are shared between the levels,
    // while the variables below start afresh in each run, as at the beginning of a statement.
    std::string run(size_t from, size_t to) {
        std::string out;
        int depth = 0;            /* parentheses and braces open */
        std::vector<int> returns; /* depths of the return statements open */
        bool declaration = false; /* inside a declaration statement */
        bool item = false;        /* the next name is a declared one */
        char last = ';';          /* the last character that is no blank */
        // After an error the text collected so far is incomplete; callers have to check failed()
        // or error before they use it.
        for (size_t i = from; i < to && !failed();) {
            const char c = body[i];
            if (c == '\n') ++line;
            if (c == '"' || c == '\'') {
                const size_t end = skip_literal(body, i, c);
                count_lines(i + 1, end);
                out.append(body, i, end - i);
                i = end;
                last = c;
                continue;
            }
            // Numbers are copied whole, or the "e" of "1e5" would be taken for a name. A sign
            // belongs to the number only right behind "e" or "E": "1.5e-3" is one piece, "1-3" is
            // three.
            if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                (c == '.' && i + 1 < to && std::isdigit(static_cast<unsigned char>(body[i + 1])))) {
                size_t end = i;
                while (end < to && (name_char(body[end]) || body[end] == '.' ||
                                    ((body[end] == '+' || body[end] == '-') && end > i &&
                                     (body[end - 1] == 'e' || body[end - 1] == 'E'))))
                    ++end;
                out.append(body, i, end - i);
                i = end;
                last = '0';
                continue;
            }
            if (name_start(c)) {
                size_t end = i;
                // A dot joins two names only when a name follows it, so "p.x" is looked up as one
                // word.
                while (end < to && (name_char(body[end]) || (body[end] == '.' && end + 1 < to &&
                                                             name_start(body[end + 1]))))
                    ++end;
                const std::string word = body.substr(i, end - i);
                const bool statement_start = last == ';' || last == '{' || last == '}';
                // i stands behind the word from here on. The branches below either leave it there
                // or move it over the text they have used up.
                i = end;
                last = 'a';
                const size_t next = skip_blanks(body, i);
                const bool opens = next < to && body[next] == '(';
                if (statement_start && is_type_word(word)) declaration = true;
                // item says whether this word stands where a declared name is expected. In "float
                // a = b, c" that holds for a and c, but not for b, which is an ordinary use.
                const bool declared = declaration && item;
                item = declaration && is_type_word(word);
                if (statement_start && class_declaration(word, next, to)) {
                    /* class and struct variables are statics of the program,
                     * constructed while compiling: nothing of them is C */
                    size_t stop = i;
                    int nesting = 0;
                    // Semicolons inside braces do not end the statement: in "struct {float a;} s;"
                    // only the last one does. Literals are skipped so that a ";" or a brace in a
                    // text does not count.
                    while (stop < to && (body[stop] != ';' || nesting > 0)) {
                        if (body[stop] == '{' || body[stop] == '(') ++nesting;
                        if (body[stop] == '}' || body[stop] == ')') --nesting;
                        stop = body[stop] == '"' || body[stop] == '\''
                                   ? skip_literal(body, stop, body[stop])
                                   : stop + 1;
                    }
                    count_lines(i, stop);
                    i = stop < to ? stop + 1 : to;
                    // The closing ";" was skipped as well, so the next word has to be recognised
                    // as the start of a statement.
                    last = ';';
                    declaration = false;
                    item = false;
                    continue;
                }
                if (statement_start && word == "const") {
                    /* named constants become definitions where they are used */
                    size_t stop = i;
                    while (stop < to && body[stop] != ';') {
                        stop = body[stop] == '"' || body[stop] == '\''
                                   ? skip_literal(body, stop, body[stop])
                                   : stop + 1;
                    }
                    count_lines(i, stop);
                    i = stop < to ? stop + 1 : to;
                    last = ';';
                    continue;
                }
                if (word == "NaN") {
                    out += "gfRuxNaN";
                } else if (word == "__LINE__") {
                    // The number is written out, since the lines of the generated C source are not
                    // those of the script.
                    out += std::to_string(line);
                } else if (word == "resize") {
                    // The permitted form "p = resize(n)" is used up by pointer_assignment() and
                    // never comes here as a word of its own.
                    return fail("inside compiled function: no 'resize' operation permitted!\n");
                } else if (word == "return") {
                    if (next < to && body[next] == ';') {
                        out += "goto RETURN";
                    } else {
                        // "if(a) return x;" becomes "if(a) { THE_RETURN__VAL =  x; goto RETURN;
                        // }". The braces keep both statements under an "if" that has none of its
                        // own. The depth is kept so that the matching ";" can close them.
                        out += "{ THE_RETURN__VAL = ";
                        returns.push_back(depth);
                    }
                } else if (opens && !callable_in_c(word)) {
                    out += call(word, next, i);
                } else if (element_method(word, next, to)) {
                    out += element_call(next, i);
                } else if ((next < to && body[next] == '[' && is_class_array(word)) ||
                           is_member(word)) {
                    /* a member's address changes with its instance, which compiled
                     * code does not follow */
                    return fail(
                        "inside compiled function: no member of a class variable "
                        "permitted!\n[use a method of the instance instead]\n");
                } else {
                    const int v = f != nullptr ? index_of_symbol(word.c_str(), f) : VAR_NOT_FOUND;
                    const bool pointer =
                        v != VAR_NOT_FOUND && (var_type_of(v) & VAR_RESIZABLE) != 0;
                    // The second character is tested so that the comparison "p == q" is not
                    // mistaken for an assignment.
                    const bool assigned =
                        next + 1 < to && body[next] == '=' && body[next + 1] != '=';
                    const bool appended = next + 1 < to &&
                                          std::strchr("+-*/", body[next]) != nullptr &&
                                          body[next + 1] == '=';
                    if (pointer && assigned) {
                        count_lines(i, next);
                        // pointer_assignment() expects i on the "=", and the lines up to there to
                        // be counted.
                        i = next;
                        out += pointer_assignment(word, v, i, declared && v >= 0);
                    } else if (pointer && appended) {
                        // A changed address could no longer be given to free(), which the release
                        // text calls with the name of each local pointer.
                        return fail("inside compiled function: no pointer assignment permitted!\n");
                    } else if (pointer && declared && v >= 0) {
                        // The local starts as NULL because its name may be read before any "new":
                        // by LOCAL_NEW__fn as the old block, and by free() at the function's exit,
                        // which accepts NULL.
                        out += name_of(word, v) + "=NULL";
                    } else if (declared && v >= 0 && v != VAR_NOT_FOUND) {
                        out += declared_local(word, v, i, to);
                    } else if (declared && v < 0 && (var_type_of(v) & VAR_ARRAY) != 0) {
                        /* an initialised array is a static of the executor that the
                         * body reaches by its definition; the C declaration only
                         * keeps the statement's form */
                        out += "STATIC_INIT__" + name_of(word, v) + "_unused";
                    } else {
                        out += name_of(word, v);
                    }
                }
                continue;
            }
            if (c == '^') { /* a power in scripts, another operator in C */
                return fail("inside compiled function: write pow(x,y) for x^y!\n");
            }
            if (c == '(' || c == '{' || c == '[') ++depth;
            if (c == ')' || c == '}' || c == ']') --depth;
            if (std::isspace(static_cast<unsigned char>(c)) == 0) last = c;
            // A ";" inside parentheses does not end the declaration state of this run.
            if (c == ';' && depth == 0) declaration = false;
            // After a comma at depth 0 the next word is a declared name again, as b in "float a,
            // b"; a comma inside an initialiser's braces does not count. "*" leaves item
            // unchanged, so that the name in "float *p" is still reached.
            if (std::isspace(static_cast<unsigned char>(c)) == 0 && c != '*')
                item = declaration && depth == 0 && c == ',';
            // Ends the innermost open return once the depth is back at the one where it began.
            if (c == ';' && !returns.empty() && returns.back() == depth) {
                returns.pop_back();
                // The text ends with "}" and without a further ";", so that an "else" behind the
                // return statement still belongs to its "if".
                out += "; goto RETURN; }";
                ++i;
                continue;
            }
            out += c;
            ++i;
        }
        return out;
    }
};

} // namespace

std::string RewriteCompiledBody(const std::string &body, long body_offset, int first_line,
                                function_t *f, std::vector<std::pair<int, std::string>> &accessed,
                                std::vector<NativeCallee> &callees, NativeLocals &locals,
                                std::string &error) {
    // The list of locals starts empty and belongs to this rewriting; the statics and callees go
    // straight into the caller's lists.
    Rewriter r{body, body_offset, first_line, f, accessed, callees, {}, error};
    std::string out = r.run(0, body.size());
    // After an error locals is untouched, but accessed and callees may already hold entries from
    // the part that was read.
    if (!error.empty()) return std::string();
    char line[600];
    for (const auto &[v, name] : r.locals) {
        const int type = var_type_of(v);
        if ((type & VAR_RESIZABLE) != 0) {
            // A local pointer starts with 0 elements. The count is a variable because
            // LOCAL_NEW__fn and LOCAL_RESIZE__fn get its address.
            snprintf(line, sizeof line, "\n   int DIM_OF__%s = 0;", name.c_str());
            locals.definitions += line;
            // Only pointers need a release; the local arrays end with the C function itself.
            // Setting NULL behind free() leaves no address of a freed block in the name.
            snprintf(line, sizeof line, "   free(%s); %s = NULL;\n", name.c_str(), name.c_str());
            locals.release += line;
        } else {
            // The count of a fixed array is known now and is written as a number. f cannot be null
            // here, as name_of() notes locals only when there is a function record.
            snprintf(line, sizeof line, "\n   int DIM_OF__%s = %d;", name.c_str(), f->dims[v]);
            locals.definitions += line;
        }
    }
    return out;
}

// Writes one definition per static, each starting with a newline since "#define" has to begin its
// line. The names must be the C names that name_of() stored, as the rewritten body uses those.
std::string DefinitionsOfAccessedStatics(const std::vector<std::pair<int, std::string>> &accessed,
                                         std::string &error) {
    std::string out = "\n/* definitions to access global prog_unit variables: */\n";
    char line[1200];
    for (const auto &[v, name] : accessed) {
        const int type = var_type_of(v);
        const int kind = type & VK_MASK;
        const char *n = name.c_str();
        if ((kind & (VK_CONST_INT | VK_CONST_FLOAT)) != 0) {
            // A constant is read now and its value goes into the C text, so the compiled function
            // does not look it up at run time.
            const float *data = gpppfStaticVar[v][0];
            if ((kind & VK_CONST_INT) != 0) {
                int32_t i = 0;
                // An integer constant is stored as its bits in a float slot, so it is copied
                // bytewise; a conversion from float would give another number.
                memcpy(&i, data, sizeof i);
                // The parentheses keep a negative value in one piece: with n as -3, "x-n" becomes
                // "x-(-3)".
                snprintf(line, sizeof line, "\n#define %s (%d)", n, i);
            } else {
                snprintf(line, sizeof line, "\n#define %s (%g)", n, static_cast<double>(data[0]));
            }
            out += line;
        } else if ((type & (VAR_ARRAY | VAR_RESIZABLE)) != 0) {
            // The element type comes from the flags as well as from the kind; what is neither
            // bytes nor int is read as float.
            const char *ct = (type & VAR_BYTES) != 0
                                 ? (kind == VK_CHAR ? "char" : "unsigned char")
                                 : ((type & VAR_INT) != 0 || kind == VK_INT ? "int" : "float");
            /* a pointer is read from its slot at every use: a function the
             * body calls may have given it another block */
            if ((type & VAR_RESIZABLE) != 0)
                snprintf(line, sizeof line, "\n#define %s ((%s *) VARADR(%d))", n, ct, v);
            else
                snprintf(line, sizeof line, "\n   %s *%s = (%s *) VARADR(%d);", ct, n, ct, v);
            out += line;
            // The count of a pointer is read through its address at every use, because it changes
            // together with the block. The count of a fixed array is written as a number.
            if ((type & VAR_RESIZABLE) != 0)
                snprintf(line, sizeof line,
                         "\n   int *%s%s_Ptr = S_DIMADR(%d);\n#define %s%s (*%s%s_Ptr)", "DIM_OF__",
                         n, v, "DIM_OF__", n, "DIM_OF__", n);
            else
                snprintf(line, sizeof line, "\n   int %s%s = %d;", "DIM_OF__", n, var_dim_of(v));
            out += line;
        } else if (kind == VK_FLOAT || kind == VK_SCALAR || kind == VK_INT) {
            const char *ct = kind == VK_INT ? "int" : "float";
            // The address is taken once at the start, but the macro reads the value through it
            // each time, so changes made by called functions are seen and assignments in the body
            // reach the static.
            snprintf(line, sizeof line, "\n   %s *%s_Ptr=(%s*) VARADR(%d);\n#define %s (*%s_Ptr)",
                     ct, n, ct, v, n, n);
            out += line;
        } else {
            // A kind without a C form ends the work, and the definitions collected so far are
            // dropped.
            error = "inside compiled function: variable '" + name + "' cannot be accessed!\n";
            return std::string();
        }
    }
    return out + "\n\n/* end */";
}
