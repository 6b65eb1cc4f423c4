/* Streams as text: reading the rest of a stream by characters or lines, and searching a stream with overlapping partial matches. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "rux_all.h"

namespace {

/* A read-only stream over text (the text must outlive it). */
FILE *stream_of(const std::string &text) {
    return fmemopen(const_cast<char *>(text.data()), text.size(), "r");
}

std::string rest_of(FILE *f) {
    std::string rest;
    int c;
    while ((c = std::fgetc(f)) != EOF) rest += static_cast<char>(c);
    return rest;
}

TEST(StreamText, SearchFallsBackOntoOverlappingPartialMatches) {
    struct Case {
        std::string stream, text;
        long read;
        std::string rest; /* what the stream holds afterwards */
    } cases[] = {
        {"aaab", "aab", 4, ""},
        {"xxababcab!", "ababc", 7, "ab!"},
        {"abcabd", "abd", 6, ""},
        {"\xff\xfe"
         "end",
         "\xfe"
         "e",
         3, "nd"},                                     /* bytes above 127 */
        {"nothing here", "absent", 0, "nothing here"}, /* position restored */
        {"short", "", 0, "short"},
    };
    for (const Case &c : cases) {
        FILE *f = stream_of(c.stream);
        EXPECT_EQ(fstrstr(f, c.text.c_str()), c.read) << c.stream << " / " << c.text;
        EXPECT_EQ(rest_of(f), c.rest) << c.stream << " / " << c.text;
        std::fclose(f);
    }
    EXPECT_EQ(fstrstr(nullptr, "x"), 0);
}

TEST(StreamText, SearchStartsAtTheCurrentPosition) {
    const std::string text = "END.one END.two";
    FILE *f = stream_of(text);
    EXPECT_EQ(fstrstr(f, "END."), 4);
    EXPECT_EQ(fstrstr(f, "END."), 8);
    EXPECT_EQ(fstrstr(f, "END."), 0);
    EXPECT_EQ(rest_of(f), "two");
    std::fclose(f);
}

TEST(StreamText, RestOfStreamByCharactersOrLines) {
    const std::string body = "line 1\nline 2\nline 3";
    struct Case {
        int n;
        std::string text;
    } cases[] = {
        {0, body}, {4, "line"}, {-1, "line 1\n"}, {-2, "line 1\nline 2\n"}, {-9, body}, {999, body},
    };
    for (const Case &c : cases) {
        FILE *f = stream_of(body);
        char *text = strfile(f, c.n);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.text) << c.n;
        std::free(text);
        std::fclose(f);
    }
    const std::string big(5000, 'q'); /* beyond one read step */
    FILE *f = stream_of(big);
    char *text = strfile(f, 0);
    EXPECT_EQ(std::string(text), big);
    std::free(text);
    std::fclose(f);
    EXPECT_EQ(strfile(nullptr, 0), nullptr);
}

} // namespace
