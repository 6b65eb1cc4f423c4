/* Tests of the match table: conversion costs between actual and formal argument types. */
#include <gtest/gtest.h>

#include <cstring>

#include "diag_capture.h"
#include "rux_prog.h"

namespace {

using MatchTable = ruxtest::RuxTest;

TEST_F(MatchTable, CostsOfPassingActualAsFormalTypes) {
    init_match_table();
    struct Case {
        int actual, formal, cost;
    } cases[] = {
        {';', '.', 10},
        {';', '|', 11},
        {';', ';', 0},
        {'.', ';', 20},
        {'.', '-', 0},
        {'|', '.', 18},
        {0xF6, '=', 0},
        {0xD6, 0xB5, 35},
        {0xDC, '&', 32},
        {'/', '*', 35},
        {'$', 0xC4, 0},
        {0xC4, '%', 40},
        {'%', '*', 30},
        {'*', '+', 0},
        {'*', '/', 32},
        {'@', '#', 0},
        {'0', '*', 30},
        {'0', '-', 30},
        {'0', '/', PROG_NO_MATCH},
        {'0', '.', PROG_NO_MATCH},
        {0xDF, ';', PROG_NO_MATCH},
        {':', ':', 0},
        {'^', '^', 0},
        {' ', ' ', PROG_NO_MATCH},
        {'x', 'x', PROG_NO_MATCH}, /* outside the list: the space */
        {'&', '*', PROG_NO_MATCH},
        {'.', '*', PROG_NO_MATCH},
    };
    for (const Case &c : cases)
        EXPECT_EQ(match_cost(c.actual, c.formal), c.cost)
            << std::hex << c.actual << " " << c.formal;
    EXPECT_EQ(std::strlen(gacActualType), static_cast<size_t>(PROG_MATCH_TYPES));
    EXPECT_EQ(std::memcmp(gacActualType, gacPossibleType, PROG_MATCH_TYPES), 0);
    EXPECT_EQ(match_type_index(' '), PROG_MATCH_TYPES - 1);
    EXPECT_EQ(match_type_index('0'), 24);
}

TEST_F(MatchTable, FillingRegistersTheBuiltInPackageTest) {
    init_match_table();
    gaiMatchTable[0][0] = 7;
    init_match_table(); /* later calls leave the table alone */
    EXPECT_EQ(gaiMatchTable[0][0], 7);
    gaiMatchTable[0][0] = 0;
    /* opened as the program itself, whose tables this test program defines */
    const loadlib_t *lib = RequestLoadlib("test");
    ASSERT_NE(lib, nullptr) << diag();
    EXPECT_STREQ(lib->file, "");
}

} // namespace
