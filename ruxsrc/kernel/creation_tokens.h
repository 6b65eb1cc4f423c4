/* Sources of creation tokens (argument lists and token arrays) and the
 * parser that turns them into field type strings. */
#ifndef RUX_CREATION_TOKENS_H
#define RUX_CREATION_TOKENS_H

#include <cstdarg>
#include <vector>

#include "rux_kernel.h"

namespace rux {

/* Values a token array may hold, its RUX_HOST included. */
constexpr int kMaxTokenValues = 502;

/* One value at a time, in list order. */
class TokenSource {
public:
    virtual ~TokenSource() = default;
    /* The next value; false when the source has no more. */
    virtual bool next(int *value) = 0;
    /* The type name after RUX_SPECIAL; null where names cannot stand. */
    virtual const char *name() = 0;
    /* The host after RUX_HOST. */
    virtual unitptr host() = 0;
};

/* The arguments of primitive_unit and void_unit after their first. */
class VarargTokens final : public TokenSource {
public:
    VarargTokens(int first, va_list ap) : first_(first) { va_copy(ap_, ap); }
    ~VarargTokens() override { va_end(ap_); }
    bool next(int *value) override;
    const char *name() override {
        const char *text = va_arg(ap_, const char *);
        return text != nullptr ? text : "";
    }
    unitptr host() override { return va_arg(ap_, unitptr); }

private:
    int first_;
    bool started_ = false;
    va_list ap_;
};

/* A token array of at most limit values; the host comes from the call. */
class ArrayTokens final : public TokenSource {
public:
    ArrayTokens(const int *values, int limit, unitptr host)
        : values_(values), limit_(limit), host_(host) {}
    bool next(int *value) override;
    const char *name() override { return nullptr; }
    unitptr host() override { return host_; }

private:
    const int *values_;
    int limit_;
    int at_ = 0;
    unitptr host_;
};

/* Parses a token list and creates the unit from its field strings;
 * reports under routine and returns null on any fault. */
unitptr create_from_tokens(const char *routine, TokenSource &tokens);

/* The input array's values before its RUX_HOST and the output array's
 * through its RUX_HOST, as one list; false (reported) when too long. */
bool join_token_arrays(const char *routine, const int *in, const int *out,
                       std::vector<int> *joined);

} // namespace rux

#endif
