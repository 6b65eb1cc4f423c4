/* Splitting texts into tokens. */
#include <cstdlib>
#include <string>
#include <vector>

#include "rux_all.h"

#include <gtest/gtest.h>

namespace {

// Splits a text with the tokenizer and hands the tokens back as strings. The list and each token
// in it are separate allocations owned by the caller, so the helper copies and frees the tokens
// before it frees the list. A second call with a null list must return the same count.
std::vector<std::string> tokenize(const char *text, const char *separators, const char *kept) {
    char **list = nullptr;
    const int n = rux_tokenize_str(text, separators, kept, &list);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(list[i]);
        std::free(list[i]);
    }
    std::free(list);
    EXPECT_EQ(rux_tokenize_str(text, separators, kept, nullptr), n); // counting alone agrees
    return out;
}

using Tokens = std::vector<std::string>;

TEST(TokenizeStr, SplitsAtSeparatorsAndKeepsKeptCharacters) {
    // Separators vanish, but each kept character becomes a token, so ";;" gives two.
    EXPECT_EQ(tokenize("a, b;;c", " ,", ";"), (Tokens{"a", "b", ";", ";", "c"}));
    EXPECT_EQ(tokenize("  lead  trail  ", " ", nullptr), (Tokens{"lead", "trail"}));
    EXPECT_EQ(tokenize("x=\"a b\"", " ", "="),
              (Tokens{"x", "=", "\"a", "b\""})); // quotes are plain
    EXPECT_EQ(tokenize("", " ", nullptr), Tokens{});
    EXPECT_EQ(tokenize(nullptr, " ", nullptr), Tokens{});
    EXPECT_EQ(tokenize("abc", nullptr, nullptr), Tokens{"abc"});
}

TEST(TokenizeStr, ManyTokensGrowTheList) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "t" + std::to_string(i) + " ";
    const Tokens t = tokenize(text.c_str(), " ", nullptr);
    // The blank after the last word adds no empty token.
    ASSERT_EQ(t.size(), 1000u);
    EXPECT_EQ(t[999], "t999");
}

} // namespace
