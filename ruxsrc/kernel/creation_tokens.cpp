/* The creation token protocol: RUX_INP, RUX_OUT, pin type tokens with their
 * counts, the short form of plain values, and RUX_HOST with the host.
 *
 * The parser writes one field type string per field ("f10s2", "t80") and
 * hands them to neutral_unit2, so every form ends in the same creation. */
#include <string>
#include <vector>

#include "creation_tokens.h"
#include "rux_kernel.h"

namespace {

/* Values from here down are creation tokens, or reserved, never counts. */
constexpr int kHighestToken = RUX_ANY;

/* A field string longer than this is refused. */
constexpr size_t kMaxFieldString = 480;

// The range test relies on the pin type tokens being consecutive from RUX_VOID to RUX_FLOAT;
// RUX_SPECIAL is tested by itself because a name follows it, not a count.
bool is_pin_type_token(int v) { return v >= RUX_VOID && v <= RUX_FLOAT; }
bool is_reserved(int v) { return v <= kHighestToken; }

// A state machine over one token list. side_ tells which list of fields grows, mode_ whether the
// newest field is empty, typed or in short form, and type_ with pending_ hold a type character
// until its count comes. Example: RUX_INP, RUX_FLOAT, 10, RUX_SCALAR, 2, RUX_OUT, -5, RUX_HOST
// gives the input field "f10s2" and the output field "f5".
class TokenParser {
public:
    TokenParser(const char *routine, rux::TokenSource &src) : routine_(routine), src_(src) {}

    unitptr run() {
        int v = 0;
        if (!read(&v) || (v != RUX_INP && v != RUX_OUT && v != RUX_HOST)) return nullptr;
        for (;;) {
            // The order of these tests matters: the tokens handled in the first two branches also
            // satisfy is_reserved, so that test must come after them.
            if (v == RUX_INP || v == RUX_OUT || v == RUX_HOST) {
                // RUX_HOST closes the last field too, so an empty last field is refused like any
                // other. With RUX_HOST as the very first value no field is open and the unit is
                // created without fields.
                if (!close_field()) return nullptr;
                if (v == RUX_HOST) break;
                if (!open_field(v == RUX_INP ? kInputs : kOutputs)) return nullptr;
            } else if (is_pin_type_token(v) || v == RUX_SPECIAL) {
                if (!type_token(v)) return nullptr;
            } else if (is_reserved(v)) {
                return fail("arg %d: token RUX_HOST expected!");
            } else if (!plain_value(v)) {
                return nullptr;
            }
            if (!fits()) return nullptr;
            if (!read(&v)) return fail("arg %d: token RUX_HOST expected!");
        }
        // Fetched at this point and not earlier: in an argument list the host is the argument
        // right after RUX_HOST.
        unitptr host = src_.host();
        // These pointers refer to the strings in fields_, which must not change until
        // neutral_unit2 has returned.
        std::vector<const char *> in, out;
        for (const auto &s : fields_[kInputs]) in.push_back(s.c_str());
        for (const auto &s : fields_[kOutputs]) out.push_back(s.c_str());
        return neutral_unit2(routine_, static_cast<int>(in.size()), in.data(),
                             static_cast<int>(out.size()), out.data(), host);
    }

private:
    enum Side { kInputs = 0, kOutputs = 1, kNone = 2 };
    enum Mode { kEmpty, kTyped, kShort };

    bool read(int *v) {
        if (!src_.next(v)) return false;
        ++arg_;
        return true;
    }

    // The null result serves run() directly as a unitptr; the bool methods discard it with a comma
    // and return false.
    std::nullptr_t fail(const char *text) {
        error_msg(1, routine_, arg_, text);
        return nullptr;
    }

    // Needs an open field: with kNone the index would lie past fields_. run() ensures this by
    // accepting no type or count before the first RUX_INP or RUX_OUT.
    std::string &current() { return fields_[side_].back(); }

    /* A type token with no count yet writes its character with 0. */
    void flush_type() {
        if (pending_) current() += std::string(1, type_) + "0";
        pending_ = false;
    }

    bool close_field() {
        if (side_ == kNone) return true;
        // Flushing comes before the emptiness test, so a field made of a lone RUX_FLOAT counts as
        // "f0" and not as empty.
        flush_type();
        if (current().empty()) return fail("arg %d: previous field def is empty!"), false;
        return true;
    }

    bool open_field(Side side) {
        // Several RUX_INP in a row are fine, one field for each, but all inputs must come before
        // the first output.
        if (side == kInputs && side_ == kOutputs)
            return fail("arg %d: unexpected RUX_INP after previous RUX_OUT!"), false;
        side_ = side;
        return new_field();
    }

    bool new_field() {
        if (fields_[side_].size() >= RUX_MAX_FIELDS) {
            error_msg(1, routine_, RUX_MAX_FIELDS,
                      side_ == kInputs ? "max nr of input fields (%d) exceeded!\n"
                                       : "max nr of output fields (%d) exceeded!\n");
            return false;
        }
        fields_[side_].emplace_back();
        mode_ = kEmpty;
        type_ = 0;
        pending_ = false;
        return true;
    }

    bool type_token(int v) {
        // Short values are whole fields of their own, so a type cannot join them; a new RUX_INP or
        // RUX_OUT must come first.
        if (mode_ == kShort)
            return fail(side_ == kInputs
                            ? "arg %d: wrong token (RUX_INP, RUX_OUT or RUX_HOST expected)!"
                            : "arg %d: wrong token (RUX_OUT or RUX_HOST expected)!"),
                   false;
        flush_type();
        mode_ = kTyped;
        if (v == RUX_SPECIAL) {
            const char *name = src_.name();
            if (name == nullptr) {
                rux_error(
                    "primitive_unit1()/void_unit1(): type RUX_SPECIAL only allowed for "
                    "functions primitive_unit()/void_unit()!\n");
                return false;
            }
            current() += std::string("<") + name + ">";
            // A named type takes no count. With type_ cleared, a number that follows starts a new
            // short field.
            type_ = 0;
            return true;
        }
        type_ = TranslateToken(v)[0];
        pending_ = true;
        return true;
    }

    bool plain_value(int n) {
        // type_ outlives its count, so further counts repeat the type: RUX_FLOAT, 10, 20 gives
        // "f10f20".
        if (type_ != 0) {
            if (n < 0) {
                error_msg(0, routine_, n, "illegal negative dimension (%d) replaced by abs value!");
                // Negation cannot overflow, as the smallest int is caught as a token or reserved
                // value before it gets here.
                n = -n;
            }
            current() += type_;
            current() += std::to_string(n);
            pending_ = false;
            return true;
        }
        // The first short value fills the field just opened and later ones open their own:
        // RUX_INP, 3, -10 gives the two fields "s3" and "f10".
        if (mode_ != kEmpty && !new_field()) return false;
        mode_ = kShort;
        current() += n >= 0 ? 's' : 'f';
        current() += std::to_string(n >= 0 ? n : -n);
        return true;
    }

    bool fits() {
        if (side_ == kNone || current().size() <= kMaxFieldString) return true;
        error_msg(1, routine_, static_cast<int>(fields_[side_].size()) - 1,
                  side_ == kInputs
                      ? "input field %d has too many pins, internal string buffer exhausted!\n"
                      : "output field %d has too many pins, internal string buffer exhausted!\n");
        return false;
    }

    const char *routine_;
    rux::TokenSource &src_;
    std::vector<std::string> fields_[2];
    Side side_ = kNone;
    Mode mode_ = kEmpty;
    char type_ = 0;        /* pin type character of the current typed run */
    bool pending_ = false; /* a type token still waits for its count       */
    int arg_ = 0;          /* position of the value read last, from 1      */
};

} // namespace

namespace rux {

bool VarargTokens::next(int *value) {
    // The first value was a named parameter of the caller and is not in the va_list. The list
    // cannot tell where it ends, so it has to be closed by RUX_HOST.
    if (!started_) {
        started_ = true;
        *value = first_;
    } else {
        *value = va_arg(ap_, int);
    }
    return true;
}

bool ArrayTokens::next(int *value) {
    // Running out before RUX_HOST makes the parser report the missing token.
    if (values_ == nullptr || at_ >= limit_) return false;
    *value = values_[at_++];
    return true;
}

unitptr create_from_tokens(const char *routine, TokenSource &tokens) {
    return TokenParser(routine, tokens).run();
}

// Both arrays must be non-null and end with RUX_HOST. {RUX_INP, 3, RUX_HOST} and {RUX_OUT, -5,
// RUX_HOST} join to RUX_INP, 3, RUX_OUT, -5, RUX_HOST.
bool join_token_arrays(const char *routine, const int *in, const int *out,
                       std::vector<int> *joined) {
    joined->clear();
    for (int k = 0; in[k] != RUX_HOST; ++k) {
        joined->push_back(in[k]);
        // A full list has no room left for the closing RUX_HOST, so the second loop is skipped and
        // the error is reported.
        if (joined->size() >= kMaxTokenValues) break;
    }
    for (int k = 0; joined->size() < kMaxTokenValues; ++k) {
        joined->push_back(out[k]);
        if (out[k] == RUX_HOST) return true;
    }
    rux_error("%S: too many (%d) field/pin specifiers [possibly missing RUX_HOST-token!]\n",
              routine, static_cast<int>(joined->size()));
    return false;
}

} // namespace rux

extern "C" {

const char *TranslateToken(int token) {
    switch (token) {
        case RUX_SPECIAL:
            return "<";
        case RUX_VOID:
            return "v";
        case RUX_SCALAR:
            return "s";
        case RUX_STRING:
            return "t";
        case RUX_BYTE:
            return "c";
        case RUX_INT:
            return "i";
        case RUX_FLOAT:
            return "f";
        case RUX_ANY:
            return "x";
        default:
            return "?";
    }
}

} // extern "C"
