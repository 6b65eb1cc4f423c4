/* Wildcard matching of names: "*", "?", "[set]", "[^set]" and "\" escapes, whole-text and prefix modes.
 *
 * Every pattern element but "*" consumes exactly one character, so a run of
 * elements between stars is a fixed-length segment. A segment after a star
 * takes the leftmost place where it matches: when the rest of the pattern
 * begins with another star, a later place could only leave it less text, so
 * only the last segment ever needs more than one try. Matching is linear in
 * the pattern times the text. */
#include <bitset>
#include <cstring>
#include <string_view>
#include <vector>

#include "rux_kernel.h"

namespace {

/* The trailing length of the last match on this thread. */
thread_local int t_trailing_len = 0;

enum class ElemKind { Literal, Any, Set, Star };

struct Elem {
    ElemKind kind = ElemKind::Literal;
    unsigned char c = 0;  /* the character of a Literal          */
    std::bitset<256> set; /* the characters a Set accepts        */
};

/* Parses the set that starts after "[" at p; returns the position after
 * its "]", or nullptr when no unescaped "]" closes it. */
const char *parse_set(const char *p, Elem &e) {
    bool negated = false;
    if (*p == '^') {
        negated = true;
        ++p;
    }
    struct Item {
        unsigned char c;
        bool escaped;
    };
    std::vector<Item> items;
    while (*p && *p != ']') {
        if (*p == '\\' && p[1]) {
            items.push_back({static_cast<unsigned char>(p[1]), true});
            p += 2;
        } else {
            items.push_back({static_cast<unsigned char>(*p), false});
            ++p;
        }
    }
    if (*p != ']') return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + 2 < items.size() && items[i + 1].c == '-' && !items[i + 1].escaped &&
            items[i].c < items[i + 2].c) {
            for (unsigned c = items[i].c; c <= items[i + 2].c; ++c) e.set.set(c);
            i += 2;
        } else {
            e.set.set(items[i].c);
        }
    }
    if (negated) e.set.flip();
    return p + 1;
}

std::vector<Elem> parse_pattern(const char *p) {
    std::vector<Elem> elems;
    while (*p) {
        Elem e;
        if (*p == '*') {
            e.kind = ElemKind::Star;
            if (elems.empty() || elems.back().kind != ElemKind::Star) elems.push_back(e);
            ++p;
            continue;
        }
        if (*p == '?') {
            e.kind = ElemKind::Any;
            ++p;
        } else if (*p == '\\' && p[1]) {
            e.c = static_cast<unsigned char>(p[1]);
            p += 2;
        } else if (*p == '[') {
            Elem set;
            set.kind = ElemKind::Set;
            if (const char *after = parse_set(p + 1, set)) {
                e = set;
                p = after;
            } else {
                e.c = '[';
                ++p;
            }
        } else {
            e.c = static_cast<unsigned char>(*p);
            ++p;
        }
        elems.push_back(e);
    }
    return elems;
}

bool elem_matches(const Elem &e, unsigned char c) {
    switch (e.kind) {
        case ElemKind::Literal:
            return e.c == c;
        case ElemKind::Any:
            return true;
        case ElemKind::Set:
            return e.set.test(c);
        case ElemKind::Star:
            break;
    }
    return false;
}

/* Whether the segment [first, last) of elements matches text at pos. */
bool segment_at(const std::vector<Elem> &el, size_t first, size_t last, std::string_view text,
                size_t pos) {
    if (pos + (last - first) > text.size()) return false;
    for (size_t i = first; i < last; ++i)
        if (!elem_matches(el[i], static_cast<unsigned char>(text[pos + i - first]))) return false;
    return true;
}

/* Matches text against the pattern; prefix: the pattern need only match a
 * beginning. On success *trailing is the text the pattern did not need. */
bool match(std::string_view text, const std::vector<Elem> &el, bool prefix, size_t *trailing) {
    size_t pos = 0;
    size_t i = 0;
    // The segment before the first star is anchored at the start.
    size_t seg_end = i;
    while (seg_end < el.size() && el[seg_end].kind != ElemKind::Star) ++seg_end;
    if (!segment_at(el, i, seg_end, text, pos)) return false;
    pos += seg_end - i;
    i = seg_end;

    while (i < el.size()) {
        ++i; // the star
        if (i == el.size()) {
            *trailing = text.size() - pos;
            return true;
        }
        seg_end = i;
        while (seg_end < el.size() && el[seg_end].kind != ElemKind::Star) ++seg_end;
        const size_t len = seg_end - i;
        const bool last_segment = seg_end == el.size();
        if (last_segment && !prefix) {
            // Must end exactly at the end of the text.
            if (text.size() < pos + len || !segment_at(el, i, seg_end, text, text.size() - len))
                return false;
            *trailing = 0;
            return true;
        }
        size_t at = pos;
        while (at + len <= text.size() && !segment_at(el, i, seg_end, text, at)) ++at;
        if (at + len > text.size()) return false;
        pos = at + len;
        i = seg_end;
    }
    if (!prefix && pos != text.size()) return false;
    *trailing = text.size() - pos;
    return true;
}

int run_match(const char *text, const char *pattern, bool prefix) {
    t_trailing_len = 0;
    if (!text || !pattern) return 0;
    size_t trailing = 0;
    const std::string_view t(text);
    if (!match(t, parse_pattern(pattern), prefix, &trailing)) return 0;
    t_trailing_len = static_cast<int>(trailing);
    if (!prefix) return 1;
    const size_t used = t.size() - trailing;
    return used > 0 ? static_cast<int>(used) : 1;
}

} // namespace

extern "C" int rux_strmatch(const char *text, const char *pattern) {
    return run_match(text, pattern, false);
}

extern "C" int rux_strmatch1(const char *text, const char *pattern) {
    return run_match(text, pattern, true);
}

extern "C" int rux_trailing_len(void) { return t_trailing_len; }
