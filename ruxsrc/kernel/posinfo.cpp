/* Window-position records: one position per screen-width class and font,
 * written as a "Status:" line and read back choosing the entry that fits
 * the current screen and font best.
 *
 * A record is {count, key, x, y, ..., 0}; the count is one more than the
 * stored entries, because the entry of the current screen and font is not
 * kept but written anew from the window's position on every save. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_reader.h"

namespace {

/* The window layer's current screen width and font. */
int current_screen_width() { return giRuxScreenDx; }
int current_font() { return giRuxCurrentFont; }

/* Screen-width classes: letter and width; every other letter reads as 1280. */
struct WidthClass {
    char letter;
    int width;
};
constexpr WidthClass kClasses[] = {
    {'s', 640}, {'m', 800}, {'n', 1024}, {'l', 1152}, {'h', 1600},
};

char class_of_width(int width) {
    for (const WidthClass &c : kClasses)
        if (c.width == width) return c.letter;
    return 'v';
}

int width_of_class(char letter) {
    for (const WidthClass &c : kClasses)
        if (c.letter == letter) return c.width;
    return 1280;
}

constexpr int kFontStep = 255;    /* key = class index + 255 * font         */
constexpr long kFontMax = 100000; /* keeps every key inside an int32       */

bool fits_int32(long v) { return v >= INT32_MIN && v <= INT32_MAX; }

int32_t key_of(char letter, int font) { return (letter - 'a') + kFontStep * font; }

/* Class letter and font of a key (fonts may be negative: floor division). */
void split_key(int32_t key, char *letter, int *font) {
    int f = key / kFontStep;
    if (key % kFontStep < 0) --f;
    *font = f;
    *letter = static_cast<char>('a' + (key - kFontStep * f));
}

/* Number of stored entries: up to count - 1, never past the terminator. */
int stored_entries(const posinfo *record) {
    int n = 0;
    const int limit = record[0] - 1;
    while (n < limit && record[1 + 3 * n] != 0) ++n;
    return n;
}

posinfo *new_record(const std::vector<int32_t> &entries) {
    const size_t n = entries.size() / 3;
    auto *r = static_cast<posinfo *>(malloc((2 + entries.size()) * sizeof(posinfo)));
    if (r == nullptr) return nullptr;
    r[0] = static_cast<int32_t>(n + 1);
    if (!entries.empty()) std::memcpy(r + 1, entries.data(), entries.size() * sizeof(int32_t));
    r[1 + entries.size()] = 0;
    return r;
}

bool parse_long(const char *word, long *value) {
    char *end = nullptr;
    const long v = std::strtol(word, &end, 10);
    if (end == word || *end != '\0') return false;
    *value = v;
    return true;
}

/* Reads count entries "%c%d %d %d" and picks the position for the current
 * screen width and font; the entry picked with the same font is not kept. */
posinfo *read_entries(FILE *fp, long *x, long *y) {
    char word[rux::kWordMax + 1];
    long count = 0;
    if (rux::read_word(fp, word, rux::kWordMax) != rux::kWordRead || !parse_long(word, &count)) {
        rux_warning("Unexpected token: \"%s\" (was expecting window position)!\n", word);
        return new_record({});
    }
    const int screen = current_screen_width();
    const int font = current_font();
    std::vector<int32_t> entries;
    long best_d = -1, best_f = -1;
    long chosen = -1; /* index of the entry chosen last */
    for (long k = 0; k < count; ++k) {
        long fields[3];
        char letter = 0;
        bool ok = true;
        for (int m = 0; m < 3 && ok; ++m) {
            ok = rux::read_word(fp, word, rux::kWordMax) == rux::kWordRead;
            if (ok && m == 0) {
                letter = word[0];
                ok = letter != '\0' && parse_long(word + 1, &fields[0]);
            } else if (ok) {
                ok = parse_long(word, &fields[m]);
            }
        }
        /* Fonts and coordinates beyond these cannot come from a window. */
        ok = ok && std::labs(fields[0]) <= kFontMax && fits_int32(fields[1]) &&
             fits_int32(fields[2]);
        if (!ok) {
            rux_warning("Unexpected token: \"%s\" (was expecting window position)!\n", word);
            break;
        }
        if (letter < 'a' || letter > 'z') letter = 'v';
        const long entry_font = fields[0];
        const long d = std::labs(static_cast<long>(width_of_class(letter)) - screen);
        if (best_d < 0 || d < best_d) best_f = -1;
        if (best_d < 0 || d <= best_d) {
            best_d = d;
            const long f = std::labs(font - entry_font);
            if (best_f < 0 || f <= best_f) {
                *x = fields[1];
                *y = fields[2];
                best_f = f;
                chosen = static_cast<long>(entries.size() / 3);
            }
        }
        entries.push_back(key_of(letter, static_cast<int>(entry_font)));
        entries.push_back(static_cast<int32_t>(fields[1]));
        entries.push_back(static_cast<int32_t>(fields[2]));
    }
    /* Only the final choice leaves the record: an entry chosen on the way
     * and then bettered keeps its place, so no position is lost. */
    if (chosen >= 0 && best_f == 0)
        entries.erase(entries.begin() + 3 * chosen, entries.begin() + 3 * chosen + 3);
    return new_record(entries);
}

} // namespace

extern "C" {

posinfo *rux_make_posinfo(void) { return new_record({}); }

posinfo *rux_copy_posinfo(const posinfo *record) {
    if (record == nullptr) return rux_make_posinfo();
    const int n = stored_entries(record);
    return new_record(std::vector<int32_t>(record + 1, record + 1 + 3 * n));
}

int rux_write_posinfo(FILE *fp, long x, long y, long width, long height, int open,
                      const posinfo *record) {
    (void)width;
    (void)height;
    if (fp == nullptr) return 0;
    if (record == nullptr) {
        fputs("\nNoPosInfo\n", fp);
        return 0;
    }
    const int n = stored_entries(record);
    fprintf(fp, "\n%s %s %d ", "Status:", open ? "Open" : "Closed", n + 1);
    for (int k = 0; k < n; ++k) {
        char letter;
        int font;
        split_key(record[1 + 3 * k], &letter, &font);
        fprintf(fp, "%c%d %d %d ", letter, font, record[2 + 3 * k], record[3 + 3 * k]);
    }
    fprintf(fp, "%c%d %ld %ld\n", class_of_width(current_screen_width()), current_font(), x, y);
    return 0;
}

posinfo *rux_read_posinfo(FILE *fp, long *x, long *y, long *width, long *height, int *open) {
    if (fp == nullptr) return nullptr;
    long sx = 0, sy = 0;
    char word[rux::kWordMax + 1];
    const rux::WordResult r = rux::read_word(fp, word, rux::kWordMax);
    if (r == rux::kWordRead && std::strcmp(word, "NoPosInfo") == 0) return nullptr;
    const bool status = r == rux::kWordRead && std::strcmp(word, "Status:") == 0;
    if (status || (r == rux::kWordRead && std::strcmp(word, "Pos:") == 0)) {
        if (status && rux::read_word(fp, word, rux::kWordMax) == rux::kWordRead &&
            open != nullptr) {
            if (std::strcmp(word, "Open") == 0)
                *open = 1;
            else if (std::strcmp(word, "Closed") == 0)
                *open = 0;
        }
        sx = x != nullptr ? *x : 0;
        sy = y != nullptr ? *y : 0;
        posinfo *record = read_entries(fp, &sx, &sy);
        if (x != nullptr) *x = sx;
        if (y != nullptr) *y = sy;
        return record;
    }
    /* Older forms: "wpos" x y width height, or the four numbers alone. */
    long v[4];
    int have = 0;
    if (r == rux::kWordRead && std::strcmp(word, "wpos") != 0 && parse_long(word, &v[0])) have = 1;
    if (r == rux::kWordRead && (have == 1 || std::strcmp(word, "wpos") == 0)) {
        for (; have < 4; ++have)
            if (rux::read_word(fp, word, rux::kWordMax) != rux::kWordRead ||
                !parse_long(word, &v[have]))
                break;
        if (have == 4) {
            long *places[4] = {x, y, width, height};
            for (int k = 0; k < 4; ++k)
                if (places[k] != nullptr) *places[k] = v[k];
            return rux_make_posinfo();
        }
    }
    rux_warning("Unexpected token: \"%s\" (was expecting window position)!\n", word);
    return rux_make_posinfo();
}

} // extern "C"
