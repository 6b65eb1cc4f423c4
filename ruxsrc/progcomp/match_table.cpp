/* The match table: the cost of passing each actual argument type as each formal type, for ranking overloaded package functions.
 *
 * Rows are actual types, columns formal types, both indexed by a type's
 * position in the list of actual-type characters; a character outside the
 * list takes the last position (the space), which matches nothing. */
#include <cstring>

#include "progcomp/comp_internal.h"

const char gacActualType[PROG_MATCH_TYPES + 1] =
    "\xF6\xD6\xDF\xE4\xFC\xDC\xB0|\xB5/.;$\xC4%&*:!+-=@#0^ ";
const char gacPossibleType[PROG_MATCH_TYPES + 1] =
    "\xF6\xD6\xDF\xE4\xFC\xDC\xB0|\xB5/.;$\xC4%&*:!+-=@#0^ ";
unsigned short gaiMatchTable[PROG_MATCH_TYPES][PROG_MATCH_TYPES];
int giInitialized = 0;

namespace {

/* One row of conversions: the actual type and its accepted formal types with their costs. */
struct Conversion {
    unsigned char formal;
    unsigned short cost;
};
struct Row {
    unsigned char actual;
    Conversion to[12];
};

/* Every type also matches itself at cost 0, except the space. */
const Row kConversions[] = {
    {0xF6,
     {{'=', 0}, {'.', 10}, {'-', 10}, {'|', 11}, {0xFC, 18}, {0xB0, 18}, {0xDF, 19}, {0xE4, 19}}},
    {0xD6, {{'!', 0}, {0xDC, 35}, {0xB5, 35}}},
    {0xDC, {{0xD6, 32}, {'&', 32}}}, /* ushort array */
    {'|', {{'.', 18}, {0xF6, 21}, {';', 21}, {0xFC, 22}, {0xB0, 22}, {0xDF, 23}, {0xE4, 23}}},
    {0xB5, {{0xD6, 32}, {'&', 32}}}, /* short array  */
    {'/', {{'*', 35}}},              /* double array */
    {'.',
     {{'-', 0},
      {'|', 10},
      {'=', 10},
      {0xF6, 20},
      {0xDF, 20},
      {0xE4, 20},
      {0xFC, 20},
      {0xB0, 20},
      {';', 20}}}, /* float        */
    {';',
     {{'=', 0},
      {'.', 10},
      {'-', 10},
      {'|', 11},
      {0xB0, 18},
      {0xDF, 19},
      {0xE4, 19},
      {0xFC, 19}}},                                                            /* int          */
    {'$', {{0xC4, 0}, {':', 0}, {'-', 0}, {'*', 30}, {'+', 30}, {'%', 40}}},   /* char array   */
    {0xC4, {{'$', 0}, {':', 0}, {'-', 0}, {'*', 30}, {'+', 30}, {'%', 40}}},   /* string       */
    {'%', {{'$', 0}, {':', 0}, {'*', 30}}},                                    /* byte array   */
    {'&', {{'!', 0}, {0xDC, 35}, {0xB5, 35}}},                                 /* int array    */
    {'*', {{'+', 0}, {'/', 32}, {'$', 40}, {0xC4, 40}, {'%', 40}, {'-', 40}}}, /* float array */
    {'@', {{'#', 0}}},                                                         /* instance     */
    {'0',
     {{0xD6, 30},
      {0xDC, 30},
      {0xB5, 30},
      {'$', 30},
      {0xC4, 30},
      {'%', 30},
      {'&', 30},
      {'*', 30},
      {':', 30},
      {'!', 30},
      {'+', 30},
      {'-', 30}}}, /* null literal */
};

} // namespace

int match_type_index(int type) {
    const unsigned char c = static_cast<unsigned char>(type);
    for (int i = 0; i < PROG_MATCH_TYPES - 1; ++i)
        if (static_cast<unsigned char>(gacActualType[i]) == c) return i;
    return PROG_MATCH_TYPES - 1;
}

void init_match_table(void) {
    if (giInitialized) return;
    giInitialized = 1;
    rux_prog_def_builtin_lib("test");
    for (auto &row : gaiMatchTable)
        for (unsigned short &cell : row) cell = PROG_NO_MATCH;
    for (int i = 0; i < PROG_MATCH_TYPES - 1; ++i) gaiMatchTable[i][i] = 0;
    for (const Row &row : kConversions)
        for (const Conversion &to : row.to)
            if (to.formal != 0)
                gaiMatchTable[match_type_index(row.actual)][match_type_index(to.formal)] = to.cost;
}

int match_cost(int actual, int formal) {
    return gaiMatchTable[match_type_index(actual)][match_type_index(formal)];
}
