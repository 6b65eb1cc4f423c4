/* The built-in package "string": the C library's string and memory functions on script texts and arrays, with indices for positions and -1 for "not found".
 *
 * Texts arrive as C strings, but a text is read no further than its element
 * count, so that an array without a terminator is never read past its end.
 * Texts that are results go into float arrays, one character per element as
 * its signed char value, ended by an element 0. Every check that raises an
 * exception comes before anything is allocated here, because the exception
 * leaves the function without unwinding it. */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "progexec/exec_internal.h"
#include "progexec/random_package_internal.h"

using progexec::trunc_int;
using rndpkg::count_of;
using rndpkg::int_arg;

namespace {

/* Whether argument i is an empty (null) text or array. */
bool empty(const int *dims, void *const *args, int i) { return count_of(dims, args, i) == 0; }

/* Raises message as "badarg:value" when argument i is empty; true then. */
bool refused(const int *dims, void *const *args, int i, const char *message) {
    // A null argument and an empty text "" are told apart here: "" has a count of at least 1 for
    // its terminator and is not refused, though text() gives an empty view for both.
    if (!empty(dims, args, i)) return false;
    // The message goes through "%s", so a percent sign in it is printed as it stands and not taken
    // for a format.
    prog_throw("badarg:value", "%s", message);
    return true;
}

/* Text argument i, bounded by its element count; empty for a null text. */
std::string_view text(const int *dims, void *const *args, int i) {
    // The count limits the search for the terminator: a count of 3 over 'a', 'b', 'c' without a 0
    // gives "abc", and a count of 4 over 'a', 'b', 0, 'x' gives "ab". The view points into the
    // script's own array, so it must not outlive the call.
    const int n = count_of(dims, args, i);
    if (n == 0) return {};
    const char *s = static_cast<const char *>(args[i]);
    return {s, strnlen(s, static_cast<size_t>(n))};
}

float float_arg(void *const *args, int i) { return rndpkg::float_arg(args, i, 0); }

/* Writes at most d - 1 characters of src and a 0 into the float text dst. */
void put_text(float *dst, int d, std::string_view src) {
    // Without a single element there is no room even for the closing 0, so nothing is written.
    // Callers may therefore pass a null dst together with d = 0.
    if (d < 1) return;
    // One element is kept back for the closing 0. With d = 4, "hello" becomes 'h', 'e', 'l', 0; a
    // shorter text leaves the elements after its 0 untouched.
    const size_t n = src.size() < static_cast<size_t>(d - 1) ? src.size() : d - 1;
    // The cast to signed char comes before the widening, so that a byte such as 0xE9 is stored as
    // -23 whether plain char is signed or not. char_of() turns script values into the same range.
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<float>(static_cast<signed char>(src[i]));
    dst[n] = 0;
}

/* A new heap text for a text result, its count (length + 1) in *count. */
char *new_text(std::string_view s, int *count) {
    // The block comes from malloc and passes to the caller of the package function. *count stays 0
    // when the allocation fails, so a null result is not paired with a length.
    char *out = static_cast<char *>(std::malloc(s.size() + 1));
    *count = 0;
    if (out == nullptr) return nullptr;
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    *count = static_cast<int>(s.size() + 1);
    return out;
}

// Turns the library's npos into the script's -1. Positions above 2^24 are rounded, because a float
// holds no more exact integers.
float index_or_none(size_t at) {
    return at == std::string_view::npos ? -1.0f : static_cast<float>(at);
}

/* ---- tokens ---- */

/* A saved text and a position in it. */
struct Tokenizer {
    // The text is a copy, so a scan goes on unharmed when the script changes or drops its array
    // between two calls. A token is a view into this copy and becomes invalid once the text is
    // assigned anew.
    std::string text;
    size_t at = 0;
    /* The next token, or false when none remains; the position stays at
     * the delimiter after it. */
    bool next(std::string_view delim, std::string_view *token) {
        // With "a,,b" and "," the first call gives "a" and leaves at = 1, the second skips both
        // commas, gives "b" and leaves at = 4, and the third finds nothing. An empty delim makes
        // all that remains one token.
        const std::string_view s(text);
        const size_t begin = s.find_first_not_of(delim, at);
        if (begin == std::string_view::npos) {
            // Parking the position at the end makes further calls fail as well, until a new text
            // is assigned and at is reset.
            at = s.size();
            return false;
        }
        size_t end = s.find_first_of(delim, begin);
        if (end == std::string_view::npos) end = s.size();
        *token = s.substr(begin, end - begin);
        // The position is on the delimiter and not behind it, so the set given to the next call
        // decides whether that character is skipped. After "," on "a,b;c", a call with ";" gives
        // ",b".
        at = end;
        return true;
    }
};

// strtok and strtoken keep separate states, so a script can interleave the two scans. Each state
// lasts as long as the process, and before a first text is given it holds an empty one, which
// yields no token.
Tokenizer gStrtok;   /* the state of strtok(s, delim)  */
Tokenizer gStrtoken; /* the state of strtoken          */

/* Token number pos of s (runs of characters not in delim), if any. */
bool nth_token(std::string_view s, std::string_view delim, int pos, std::string_view *token) {
    // A negative number names no token. Counting starts at 0, so number 1 of "a b c" is "b".
    if (pos < 0) return false;
    size_t at = 0;
    // The loop needs no end condition: each round moves at past one token, so it either reaches
    // pos or runs out of text. Every call scans from the start again, which keeps this function
    // free of state.
    for (int k = 0;; ++k) {
        const size_t begin = s.find_first_not_of(delim, at);
        if (begin == std::string_view::npos) return false;
        size_t end = s.find_first_of(delim, begin);
        if (end == std::string_view::npos) end = s.size();
        if (k == pos) {
            *token = s.substr(begin, end - begin);
            return true;
        }
        at = end;
    }
}

char *stateless_token(int *dims, std::string_view s, std::string_view delim, int pos) {
    // dims[-1] is the place for the count of the result. It is cleared first so that each path
    // returning null leaves a count of 0.
    dims[-1] = 0;
    if (s.empty()) return nullptr;
    // Without delimiters the whole text is the result, whatever pos says, negative values
    // included.
    if (delim.empty()) return new_text(s, &dims[-1]);
    std::string_view token;
    return nth_token(s, delim, pos, &token) ? new_text(token, &dims[-1]) : nullptr;
}

/* ---- memory copies ---- */

/* Copies count elements of size bytes from src (stride ss) to dst (stride sd). */
void strided_copy(char *dst, int sd, const char *src, int ss, int count, size_t size) {
    // Only when both sides are dense can the elements move as one block; memmove then gives the
    // right result for overlapping ranges too.
    if (sd == 1 && ss == 1) {
        std::memmove(dst, src, static_cast<size_t>(count) * size);
        return;
    }
    // Elements go one by one in rising order. With sd = 2, ss = 1 and 4-byte elements, those at
    // byte offsets 0, 4, 8 land at 0, 8, 16. The index is widened to size_t before the
    // multiplications, so the offsets do not overflow an int.
    for (int j = 0; j < count; ++j)
        std::memmove(dst + static_cast<size_t>(j) * sd * size,
                     src + static_cast<size_t>(j) * ss * size, size);
}

size_t size_of_kind(char kind) { return kind == 'b' ? 1 : 4; }

/* Places of a strided array: ceil(count / stride), 0 when empty. */
int places(int count, int stride) { return count > 0 ? (count - 1) / stride + 1 : 0; }

int min3(int a, int b, int c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

/* One shape of memcpy for the element kind b, i or f; the elements copied. */
float copy_shape(int shape, char kind, int *dims, void **args) {
    // d and s are the argument numbers of dst and src, preset for shape 0, and strides that a
    // shape does not take stay 1. In each shape n directly follows src, which is why it is read
    // from s + 1 below.
    int sd = 1, ss = 1, d = 0, s = 1;
    switch (shape) {
        case 0: /* dst, src, n */
            break;
        case 1: /* sd, dst, src, n */
            sd = int_arg(args, 0);
            d = 1;
            s = 2;
            break;
        case 2: /* dst, ss, src, n */
            ss = int_arg(args, 1);
            s = 2;
            break;
        default: /* sd, dst, ss, src, n */
            sd = int_arg(args, 0);
            ss = int_arg(args, 2);
            d = 1;
            s = 3;
            break;
    }
    // Both strides must be positive before places() divides by them.
    if (sd < 1) {
        prog_throw("badarg:value", "memcpy(): arg1: illegal non-positive value (%d)!\n", sd);
        return 0;
    }
    // ss can fail here only in shapes 2 and 3, where it is the second and the third argument; that
    // is the number the message shows.
    if (ss < 1) {
        prog_throw("badarg:value", "memcpy(): arg%d: illegal non-positive value (%d)!\n",
                   shape == 2 ? 2 : 3, ss);
        return 0;
    }
    const int n = int_arg(args, s + 1);
    const int cd = count_of(dims, args, d), cs = count_of(dims, args, s);
    // Shape 2 counts full strides only, the others also a started one: 5 elements with stride 2
    // give 2 places in shape 2 and 3 in shape 3. Neither reaches past the end of src.
    const int src_places = shape == 2 ? cs / ss : places(cs, ss);
    // The smallest of the three limits wins: n = 10, 7 target elements at stride 3 (3 places) and
    // 2 dense source elements copy 2. An empty array has 0 places, so its pointer is not touched.
    const int count = n < 1 ? 0 : min3(n, places(cd, sd), src_places);
    if (count > 0)
        strided_copy(static_cast<char *>(args[d]), sd, static_cast<const char *>(args[s]), ss,
                     count, size_of_kind(kind));
    return static_cast<float>(count);
}

/* The character of a script value: truncated, then as a signed char. */
char char_of(float v) { return static_cast<char>(static_cast<signed char>(trunc_int(v))); }

/* A character code that the C library classifies: -128 .. 255. */
bool classifiable(float ch, int *c) {
    *c = trunc_int(ch);
    // In glibc the ctype functions are table lookups that cover just this range, so codes outside
    // it must not reach them. The range takes in both signed characters, as put_text() stores
    // them, and unsigned codes.
    return *c >= -128 && *c <= 255;
}

} // namespace

extern "C" {

// An entry that ends in a colon gives the prefix of the C functions for the entries after it, up
// to the next such entry: "_b0_:" before memcpy belongs to _b0_memcpy, "___:" before toupper to
// ___toupper. A new function has to sit under the prefix it is defined with. The null pointer ends
// the table.
const char *FUNCTIONS_string[] = {
    "__:",
    "strcmp<$$>",
    "strncmp<$$.>",
    "strcpy<*$>",
    "strncpy<*$.>",
    "int strspn(char*,char*)",
    "int strcspn(char*,char*)",
    "_b0_:",
    "memcpy(byte*,byte*,int)",
    "_i0_:",
    "memcpy(int*,int*,int)",
    "_f0_:",
    "memcpy(float*,float*,int)",
    "_b1_:",
    "memcpy(int,byte*,byte*,int)",
    "_i1_:",
    "memcpy(int,int*,int*,int)",
    "_f1_:",
    "memcpy(int,float*,float*,int)",
    "_b2_:",
    "memcpy(byte*,int,byte*,int)",
    "_i2_:",
    "memcpy(int*,int,int*,int)",
    "_f2_:",
    "memcpy(float*,int,float*,int)",
    "_b3_:",
    "memcpy(int,byte*,int,byte*,int)",
    "_i3_:",
    "memcpy(int,int*,int,int*,int)",
    "_f3_:",
    "memcpy(int,float*,int,float*,int)",
    "__:",
    "memove<**.>",
    "memove<&&.>",
    "memset<*..>",
    "strcat<*$>",
    "strstr<$$>",
    "strchr<$.>",
    "strrchr<$.>",
    "strpbrk<$$>",
    "_1_:",
    "char *strtok(char *s, char *delim)",
    "_2_:",
    "char *strtok(char *s, char *delim, int pos)",
    "_3_:",
    "char *strtok(char *s, int pos)",
    "__:",
    "strtoken<*$$>",
    "atof<$>",
    "atoi<$>",
    "strtol<$*.>",
    "strtod<$*>",
    "___:",
    "toupper<1>",
    "tolower<1>",
    "isdigit<1>",
    "isalpha<1>",
    "isupper<1>",
    "islower<1>",
    nullptr,
};

/* ---- comparison and search ---- */

float __strcmp(int *dims, void **args) {
    if (refused(dims, args, 0, "strcmp(): illegal NULL value for arg #1!")) return 0;
    if (refused(dims, args, 1, "strcmp(): illegal NULL value for arg #2!")) return 0;
    // The copies supply the terminator that strcmp relies on and the script array may lack. They
    // are made after both checks, since an exception would skip their destructors. Only the sign
    // of the result carries meaning.
    const std::string a(text(dims, args, 0)), b(text(dims, args, 1));
    return static_cast<float>(std::strcmp(a.c_str(), b.c_str()));
}

float __strncmp(int *dims, void **args) {
    if (refused(dims, args, 0, "strncmp(): illegal NULL value for arg #1!")) return 0;
    if (refused(dims, args, 1, "strncmp(): illegal NULL value for arg #2!")) return 0;
    // The sign of n is dropped, so -3 compares three characters just as 3 does.
    const int n = trunc_int(std::fabs(float_arg(args, 2)));
    const std::string a(text(dims, args, 0)), b(text(dims, args, 1));
    return static_cast<float>(std::strncmp(a.c_str(), b.c_str(), static_cast<size_t>(n)));
}

int __strspn(int *dims, void **args) {
    if (refused(dims, args, 0, "strspn(): illegal NULL value for arg #1!")) return 0;
    if (refused(dims, args, 1, "strspn(): illegal NULL value for arg #2!")) return 0;
    const std::string_view s = text(dims, args, 0), set = text(dims, args, 1);
    // When every character belongs to the set there is no position to report and the whole length
    // is the span: "aab" with "a" gives 2, "aaa" gives 3. A set of "" gives 0.
    const size_t at = s.find_first_not_of(set);
    return static_cast<int>(at == std::string_view::npos ? s.size() : at);
}

int __strcspn(int *dims, void **args) {
    if (refused(dims, args, 0, "strcspn(): illegal NULL value for arg #1!")) return 0;
    if (refused(dims, args, 1, "strcspn(): illegal NULL value for arg #2!")) return 0;
    const std::string_view s = text(dims, args, 0), set = text(dims, args, 1);
    // The span ends before the first character of the set: "hello" with "l" gives 2. Without a
    // match it is the full length, as in C.
    const size_t at = s.find_first_of(set);
    return static_cast<int>(at == std::string_view::npos ? s.size() : at);
}

float __strstr(int *dims, void **args) {
    if (refused(dims, args, 0, "strstr: illegal NULL value for arg #1!")) return -1;
    if (refused(dims, args, 1, "strstr: illegal NULL value for arg #2!")) return -1;
    // An empty "" as second argument is found at position 0; a null one has been refused above.
    return index_or_none(text(dims, args, 0).find(text(dims, args, 1)));
}

float __strchr(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "strchr: illegal NULL value for arg #1!");
        return -1;
    }
    const std::string_view s = text(dims, args, 0);
    const char c = char_of(float_arg(args, 1));
    // Searching for 0 gives the position of the end of the text, as in C. It needs a case of its
    // own because the view excludes the terminator and find() would miss it.
    return c == '\0' ? static_cast<float>(s.size()) : index_or_none(s.find(c));
}

float __strrchr(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "strrchr: illegal NULL value for arg #1!");
        return -1;
    }
    const std::string_view s = text(dims, args, 0);
    const char c = char_of(float_arg(args, 1));
    // The last match counts: 'a' in "abca" gives 3. The code 0 again stands for the end of the
    // text.
    return c == '\0' ? static_cast<float>(s.size()) : index_or_none(s.rfind(c));
}

float __strpbrk(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "strpbrk: illegal NULL value for arg #1!");
        return -1;
    }
    // A null set raises no exception; text() turns it into an empty view, which gives -1 just like
    // a set of "".
    const std::string_view set = text(dims, args, 1);
    return set.empty() ? -1.0f : index_or_none(text(dims, args, 0).find_first_of(set));
}

/* ---- copies into float texts ---- */

float __strcpy(int *dims, void **args) {
    const std::string_view src = text(dims, args, 1);
    // The target is looked at before the source is refused, so copying null to null counts as
    // success and raises nothing. A text with characters but no target gives -1.
    if (empty(dims, args, 0)) return src.empty() ? 0 : -1;
    if (empty(dims, args, 1)) {
        prog_throw("badarg:value", "strcpy(): illegal attempt to copy from NULL str (arg #2)");
        return -1;
    }
    const int d = count_of(dims, args, 0);
    put_text(static_cast<float *>(args[0]), d, src);
    // -1 reports a cut text: with d = 4, "abc" fits and gives 0, while "abcd" is stored as "abc"
    // and gives -1.
    return src.size() <= static_cast<size_t>(d - 1) ? 0 : -1;
}

float __strncpy(int *dims, void **args) {
    const int n = trunc_int(float_arg(args, 2));
    // A count below 1 succeeds before any argument is checked, so null texts raise no exception
    // then.
    if (n < 1) return 0;
    const std::string_view src = text(dims, args, 1);
    if (empty(dims, args, 0)) return src.empty() ? 0 : -1;
    if (empty(dims, args, 1)) {
        prog_throw("badarg:value", "strncpy(): illegal attempt to copy from NULL str (arg #2)");
        return -1;
    }
    const int d = count_of(dims, args, 0);
    // The limit is n characters plus the closing 0, so unlike C's strncpy the result is ended at
    // any length and not padded. The sum is formed in 64 bits because n + 1 would overflow at the
    // largest int.
    put_text(static_cast<float *>(args[0]), static_cast<int>(std::min<int64_t>(d, int64_t{n} + 1)),
             src);
    // The result depends on the room for n characters and not on the length of src.
    return d - 1 < n ? -1 : 0;
}

float __strcat(int *dims, void **args) {
    if (refused(dims, args, 0, "strcat: illegal NULL value for arg #1!")) return -1;
    if (refused(dims, args, 1, "strcat: illegal NULL value for arg #2!")) return -1;
    const int d = count_of(dims, args, 0);
    float *dst = static_cast<float *>(args[0]);
    // An element ends the text when its truncated value has a zero low byte, so 0.5 and 256 end it
    // just as 0 does.
    int end = 0;
    while (end < d && (trunc_int(dst[end]) & 0xFF) != 0) ++end;
    if (end == d) return -1; /* no end of text: left alone */
    const std::string_view src = text(dims, args, 1);
    // Writing starts on the old closing 0, so the room d - end includes that element and
    // put_text() sets the new end.
    put_text(dst + end, d - end, src);
    const size_t appended = std::min(src.size(), static_cast<size_t>(d - end - 1));
    return end + static_cast<int>(appended) + 1 < d ? 0 : -1;
}

/* ---- memory ---- */

float _b0_memcpy(int *dims, void **args) { return copy_shape(0, 'b', dims, args); }
// In these names the letter picks the element size and the digit the argument shape of
// copy_shape(); both must agree with the declarations in FUNCTIONS_string.
float _i0_memcpy(int *dims, void **args) { return copy_shape(0, 'i', dims, args); }
float _f0_memcpy(int *dims, void **args) { return copy_shape(0, 'f', dims, args); }
float _b1_memcpy(int *dims, void **args) { return copy_shape(1, 'b', dims, args); }
float _i1_memcpy(int *dims, void **args) { return copy_shape(1, 'i', dims, args); }
float _f1_memcpy(int *dims, void **args) { return copy_shape(1, 'f', dims, args); }
float _b2_memcpy(int *dims, void **args) { return copy_shape(2, 'b', dims, args); }
float _i2_memcpy(int *dims, void **args) { return copy_shape(2, 'i', dims, args); }
float _f2_memcpy(int *dims, void **args) { return copy_shape(2, 'f', dims, args); }
float _b3_memcpy(int *dims, void **args) { return copy_shape(3, 'b', dims, args); }
float _i3_memcpy(int *dims, void **args) { return copy_shape(3, 'i', dims, args); }
float _f3_memcpy(int *dims, void **args) { return copy_shape(3, 'f', dims, args); }

float __memove(int *dims, void **args) {
    const int n = trunc_int(float_arg(args, 2));
    // Nothing is copied, and -n is returned: 0 for 0, 3 for -3. The negation is done in 64 bits
    // because the smallest int has no positive counterpart.
    if (n < 1) return static_cast<float>(-static_cast<int64_t>(n));
    const int m = min3(count_of(dims, args, 0), count_of(dims, args, 1), n);
    // Both declared forms have 4-byte elements, so one function serves them. The arrays may
    // overlap.
    if (m > 0) std::memmove(args[0], args[1], static_cast<size_t>(m) * 4);
    // The result is 0 when all n elements were copied and otherwise minus the number left out: n =
    // 10 with room for 7 gives -3.
    return static_cast<float>(m - n);
}

float __memset(int *dims, void **args) {
    const int n = trunc_int(float_arg(args, 2));
    if (n < 1) return static_cast<float>(-static_cast<int64_t>(n));
    const int d = count_of(dims, args, 0);
    // The fill stops at the end of the array, and the result tells how much was missing, as in
    // __memove: 4 elements and n = 6 give -2. A null array has d = 0 and is not touched.
    const int m = d < n ? d : n;
    float *dst = static_cast<float *>(args[0]);
    const float value = float_arg(args, 1);
    for (int i = 0; i < m; ++i) dst[i] = value;
    return static_cast<float>(m - n);
}

/* ---- tokens ---- */

void *_1_strtok(int *dims, void **args) {
    dims[-1] = 0;
    if (empty(dims, args, 1)) {
        prog_throw("badarg:value", "strtok: illegal NULL value for arg #2!");
        return nullptr;
    }
    const std::string_view s = text(dims, args, 0);
    // A null text and "" both mean "go on with the saved text"; anything else replaces it and
    // restarts at its beginning.
    if (!s.empty()) {
        gStrtok.text.assign(s);
        gStrtok.at = 0;
    }
    std::string_view token;
    // The token is copied out of the saved text, so the result survives the next strtok call.
    return gStrtok.next(text(dims, args, 1), &token) ? new_text(token, &dims[-1]) : nullptr;
}

void *_2_strtok(int *dims, void **args) {
    // Nothing is saved between calls here, so this form does not disturb a scan begun with
    // strtok(s, delim).
    return stateless_token(dims, text(dims, args, 0), text(dims, args, 1), int_arg(args, 2));
}

void *_3_strtok(int *dims, void **args) {
    return stateless_token(dims, text(dims, args, 0), " \n\t", int_arg(args, 1));
}

float __strtoken(int *dims, void **args) {
    // A null text is refused here, unlike in _1_strtok, so a scan is continued with "".
    if (refused(dims, args, 1, "strtoken: illegal NULL value for arg #2!")) return 0;
    if (refused(dims, args, 2, "strtoken: illegal NULL value for arg #3!")) return 0;
    const std::string_view s = text(dims, args, 1);
    if (!s.empty()) {
        gStrtoken.text.assign(s);
        gStrtoken.at = 0;
    }
    const int d = count_of(dims, args, 0);
    float *dst = static_cast<float *>(args[0]);
    std::string_view token;
    if (!gStrtoken.next(text(dims, args, 2), &token)) {
        // The end of the scan empties dst as well, so the script does not find the previous token
        // there. A token has at least one character, which makes the result 0 unambiguous.
        put_text(dst, d, {});
        return 0;
    }
    put_text(dst, d, token);
    // The full length is returned even when dst took less: "hello" with 4 elements stores "hel"
    // and gives 5, so a script can notice the cut.
    return static_cast<float>(token.size());
}

/* ---- numbers ---- */

float __atof(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "atof: illegal NULL value for arg #1!");
        return 0;
    }
    const std::string s(text(dims, args, 0));
    // Reading stops at the first character that cannot belong to the number; a text that begins
    // with none gives 0 without an exception.
    return static_cast<float>(std::strtod(s.c_str(), nullptr));
}

float __atoi(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "atoi: illegal NULL value for arg #1!");
        return 0;
    }
    const std::string s(text(dims, args, 0));
    // The long is rounded to a float, so 16777217 comes back as 16777216.
    return static_cast<float>(std::strtol(s.c_str(), nullptr, 10));
}

float __strtol(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "strtol: illegal NULL value for arg #1!");
        return 0;
    }
    // The value is widened before its sign is dropped, because the smallest int has no positive
    // int. A base of -16 thus acts as 16, and 0 lets strtol choose by the prefix of the text.
    const int64_t base = std::llabs(static_cast<long long>(trunc_int(float_arg(args, 2))));
    const std::string s(text(dims, args, 0));
    char *end = nullptr;
    /* a base the C library refuses converts nothing */
    const long value = base == 1 || base > 36 ? 0 : std::strtol(s.c_str(), &end, static_cast<int>(base));
    // end stays null when strtol was not called, and then 0 characters count as used. "42abc" in
    // base 10 gives the value 42 and 2 used.
    const long used = end != nullptr ? end - s.c_str() : 0;
    // The second argument is optional: the number of characters used goes into its first element
    // if it has one.
    if (count_of(dims, args, 1) > 0) static_cast<float *>(args[1])[0] = static_cast<float>(used);
    return static_cast<float>(value);
}

float __strtod(int *dims, void **args) {
    if (empty(dims, args, 0)) {
        prog_throw("badarg:value", "strtod: illegal NULL value for arg #1!");
        return 0;
    }
    const std::string s(text(dims, args, 0));
    char *end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    // The number of characters used is stored as in __strtol: "1.5e2x" gives 150 with 5 used, and
    // a text without a number gives 0 with 0 used.
    if (count_of(dims, args, 1) > 0)
        static_cast<float *>(args[1])[0] = static_cast<float>(end - s.c_str());
    return static_cast<float>(value);
}

/* ---- characters ---- */

float ___toupper(float ch) {
    int c = 0;
    // A value in range is truncated first, so 97.7 becomes 65; one outside comes back unchanged,
    // fraction included. The mapping follows the current C locale.
    return classifiable(ch, &c) ? static_cast<float>(std::toupper(c)) : ch;
}

float ___tolower(float ch) {
    int c = 0;
    return classifiable(ch, &c) ? static_cast<float>(std::tolower(c)) : ch;
}

float ___isdigit(float ch) {
    int c = 0;
    // The library's own nonzero value is passed on, so scripts should test for nonzero and not for
    // 1. Codes out of range count as "no".
    return classifiable(ch, &c) ? static_cast<float>(std::isdigit(c)) : 0;
}

float ___isalpha(float ch) {
    int c = 0;
    return classifiable(ch, &c) ? static_cast<float>(std::isalpha(c)) : 0;
}

float ___isupper(float ch) {
    int c = 0;
    return classifiable(ch, &c) ? static_cast<float>(std::isupper(c)) : 0;
}

float ___islower(float ch) {
    int c = 0;
    return classifiable(ch, &c) ? static_cast<float>(std::islower(c)) : 0;
}

} // extern "C"
