/* Popup menus: the definition text parsed into entries, value directives rewritten into pin values, the menu drawn on a raised tile and followed with the pointer.
 *
 * A parsed menu is an array of malloc'ed texts ended by null. A group
 * "{title,a,b}" gives two entries: the title (a line) and its submenu's
 * definition with a leading "'" (not a line). A selection is the chosen
 * line's first word, after the path of submenu titles joined by ":". */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "circuit_windows/popups.h"

extern "C" {

int giVyrReparsePopup = 1;
int giPopupHotspot = 3;
int giPopupFeedback = 1;
int giPopupSeparator = 0;
char gacPopupMenuDelim[2] = ",";

} // extern "C"

namespace {

int g_level = 0; /* nested submenus of the popup being shown */

int shown_width(const char *entry) { return static_cast<int>(std::strlen(DisplayedRestOf(entry))); }

float char_width() { return gfRuxCurrentFontDx / gfVyrXScale; }

/* ------------------------------------------------------------------ */
/* Value directives                                                    */
/* ------------------------------------------------------------------ */

/* A directive "%[n[:n[:n[:n]]]](i|o)" at text[at] ("%" there): its numbers,
 * its letter and its length; a lone "%" has no letter and length 1. */
struct Directive {
    int count = 0;
    int n[4] = {0, 0, 0, 0};
    bool output = false;
    size_t length = 1;
};

Directive read_directive(const std::string &text, size_t at) {
    Directive d;
    size_t p = at + 1;
    int count = 0, n[4] = {0, 0, 0, 0};
    for (;;) {
        size_t q = p;
        bool negative = false;
        if (q < text.size() && (text[q] == '-' || text[q] == '+')) negative = text[q++] == '-';
        const size_t digits = q;
        long value = 0;
        while (q < text.size() && text[q] >= '0' && text[q] <= '9' && value < 100000)
            value = value * 10 + (text[q++] - '0');
        while (q < text.size() && text[q] >= '0' && text[q] <= '9') ++q;
        if (q == digits) break; /* no number here */
        if (count == 4) return d;
        n[count++] = static_cast<int>(negative ? -value : value);
        p = q;
        if (p < text.size() && text[p] == ':') {
            ++p;
            continue;
        }
        break;
    }
    if (p < text.size() && (text[p] == 'i' || text[p] == 'o') && !(count > 0 && text[p - 1] == ':')) {
        d.count = count;
        for (int k = 0; k < 4; ++k) d.n[k] = n[k];
        d.output = text[p] == 'o';
        d.length = p + 1 - at;
    }
    return d;
}

/* The kept widths and precisions of one ReparseMenu call. */
struct Kept {
    int num_width = -7, num_prec = 3; /* "s" and "f" */
    int int_width = -4;               /* "c" and "i" */
    int text_width = -10, text_prec = 10;
    bool width_set = false;
};

/* A given number sets the kept value; an omitted one takes it, without
 * its sign once a width was set in this menu. */
int width_of(const Directive &d, int &kept, Kept &k) {
    if (d.count >= 3) {
        kept = d.n[2];
        k.width_set = true;
        return kept;
    }
    return k.width_set ? std::abs(kept) : kept;
}

int precision_of(const Directive &d, int &kept) {
    if (d.count >= 4) kept = d.n[3];
    return kept;
}

const char *flag_of(int width) { return width < 0 ? "-" : ""; }

/* The text that replaces a directive, at most VYR_MENU_VALUE_MAX - 1
 * characters. */
std::string value_text(const Directive &d, unitptr unit, Kept &k) {
    char buffer[VYR_MENU_VALUE_MAX];
    char format[64];
    pin *p = unit ? FindPin(unit, d.n[0], d.n[1], d.output ? 1 : 0) : nullptr;
    if (!p) return "???";
    field *f = d.output ? unit->out[d.n[0]] : unit->inp[d.n[0]];
    const int index = d.n[1];
    const int type = t_of_p(p);
    switch (type) {
        case 's':
        case 'f': {
            const int w = width_of(d, k.num_width, k), prec = precision_of(d, k.num_prec);
            std::snprintf(format, sizeof format, "%% %s%d.%dg", flag_of(w), std::abs(w), prec);
            float value = 0;
            if (type == 's') {
                value = *static_cast<const float *>(get_adr(p));
            } else {
                pin *first = f->p[0];
                const float *data = static_cast<const float *>(get_adr(first));
                if (!data || t_of_p(first) != type || index >= dim_of_p(first)) return "???";
                value = data[index];
            }
            std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value));
            return buffer;
        }
        case 'c':
        case 'i': {
            const int w = width_of(d, k.int_width, k);
            std::snprintf(format, sizeof format, "%%%s%dd", flag_of(w), std::abs(w));
            pin *first = f->p[0];
            const void *data = get_adr(first);
            if (!data || t_of_p(first) != type || index >= dim_of_p(first)) return "???";
            const int value = type == 'c' ? static_cast<const unsigned char *>(data)[index]
                                          : static_cast<const int *>(data)[index];
            std::snprintf(buffer, sizeof buffer, format, value);
            return buffer;
        }
        case 't': {
            const char *text = static_cast<const char *>(get_adr(p));
            std::string kept_text = text ? std::string(text).substr(0, VYR_MENU_VALUE_MAX - 1) : "";
            int w = 0;
            if (d.count <= 1) {
                w = k.text_width < 0 ? -static_cast<int>(kept_text.size())
                                     : static_cast<int>(kept_text.size());
                std::snprintf(format, sizeof format, "%%%s%ds", flag_of(w), std::abs(w));
            } else if (d.count == 2) {
                w = k.width_set ? std::abs(k.text_width) : k.text_width;
                std::snprintf(format, sizeof format, "%%%s%ds", flag_of(w), std::abs(w));
            } else {
                w = width_of(d, k.text_width, k);
                const int prec = precision_of(d, k.text_prec);
                std::snprintf(format, sizeof format, "%%%s%d.%ds", flag_of(w), std::abs(w), std::abs(prec));
            }
            std::snprintf(buffer, sizeof buffer, format, kept_text.c_str());
            return buffer;
        }
        default: return "???";
    }
}

/* ------------------------------------------------------------------ */
/* Pointer tracking                                                    */
/* ------------------------------------------------------------------ */

/* The button rule of one popup: true while the popup goes on. */
struct ButtonRule {
    int button = 0; /* >= 0: the held button */
    int mask = 0;   /* otherwise ending buttons and released marks */

    explicit ButtonRule(int b) {
        if (b >= 0) {
            button = b > 2 ? 2 : b;
        } else {
            button = -1;
            mask = -b > 64 ? 64 : -b;
        }
    }
    bool goes_on(const int buttons[3]) {
        if (button >= 0) return buttons[button] != 0;
        for (int i = 0; i < 3; ++i) {
            if (!(mask & (1 << i))) continue;
            if (!buttons[i])
                mask |= 1 << (i + 3);
            else if (mask & (1 << (i + 3)))
                return false;
        }
        return true;
    }
};

int line_under(float y, float yur, int lines) {
    if (!(y < yur)) return -1;
    const int line = static_cast<int>((yur - y) * gfVyrYScale / gfRuxCurrentFontDy);
    return line > lines - 1 ? lines - 1 : line;
}

/* The ">" of every line that opens a submenu. */
void draw_markers(float xur, float ytop, char **entries) {
    int line = -1;
    for (int i = 0; entries[i]; ++i) {
        if (IsSubMenuEntry(entries[i])) {
            if (line >= 0) VyrDrawSubmenuMarker(xur, ytop, line);
        } else {
            ++line;
        }
    }
}

void sleep_seconds(double s) {
    timespec t{static_cast<time_t>(s), static_cast<long>((s - std::floor(s)) * 1e9)};
    nanosleep(&t, nullptr);
}

} // namespace

extern "C" {

/* ------------------------------------------------------------------ */
/* Small routines                                                      */
/* ------------------------------------------------------------------ */

const char *DisplayedRestOf(const char *text) {
    if (!text) return "";
    if (text[0] != '~') return text;
    const char *p = text;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n') ++p;
    return *p ? p + 1 : p;
}

char *StrDupOfFirstToken(const char *text) {
    std::string word;
    const char *p = text ? text : "";
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    if (*p == '~') ++p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n') word += *p++;
    return rux_strdup(word.c_str());
}

int IsSubMenuEntry(const char *text) { return text && text[0] == '\'' ? 1 : 0; }

int IndexOfToken(int line, char **entries) {
    if (!entries || line < 0) return -1;
    for (int i = 0, n = -1; entries[i]; ++i)
        if (!IsSubMenuEntry(entries[i]) && ++n == line) return i;
    return -1;
}

pin *FindPin(unitptr unit, int field_index, int pin_index, int is_output) {
    if (is_not_unit(unit) || field_index < 0 || pin_index < 0) return nullptr;
    const int count = is_output ? unit->nout : unit->ninp;
    if (field_index >= count) return nullptr;
    field *f = is_output ? unit->out[field_index] : unit->inp[field_index];
    if (!f || f->np < 1) return nullptr;
    if (pin_index < f->np) return f->p[pin_index];
    /* a packed field: the index counts the elements of its one pin */
    if (f->np == 1 && pin_index < dim_of_p(f->p[0])) return f->p[0];
    return nullptr;
}

int IfInsideArea(float x, float y, float xll, float yll, float xur, float yur) {
    const float m = std::trunc(char_width() / 2);
    return x >= xll - m && x <= xur + m && y >= yll - m && y <= yur + m ? 1 : 0;
}

void VyrSetReparsePopup(int flag) { giVyrReparsePopup = flag; }
void VyrSetPopupHotspot(int hotspot) { giPopupHotspot = hotspot; }
void VyrSetPopupFeedback(int flag) { giPopupFeedback = flag; }
void VyrSetPopupSeparator(void) { giPopupSeparator = static_cast<int>(gfRuxCurrentFontDy / 5); }

/* ------------------------------------------------------------------ */
/* Parsing                                                             */
/* ------------------------------------------------------------------ */

void VyrFreeMenu(char **entries) {
    if (!entries) return;
    for (int i = 0; entries[i]; ++i) std::free(entries[i]);
    std::free(entries);
}

char **ParseMenuDefinition(const char *definition, int *lines, int *width) {
    auto **entries = static_cast<char **>(std::calloc(VYR_MENU_ENTRIES_MAX, sizeof(char *)));
    int n = 0, nlines = 0, longest = 0;
    const char delim = gacPopupMenuDelim[0] ? gacPopupMenuDelim[0] : ',';
    const char *start = definition ? definition : "";
    while (*start == '\'') ++start;
    const std::string text = start;
    auto add = [&](const std::string &entry, bool line) {
        entries[n++] = rux_strdup(entry.c_str());
        if (!line) return;
        ++nlines;
        const int w = shown_width(entries[n - 1]);
        if (w > longest) longest = w;
    };
    size_t pos = 0;
    while (entries && pos < text.size()) {
        size_t end = text.find(delim, pos);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(pos, end - pos);
        pos = end + 1;
        if (token.empty()) continue;
        const bool group = token[0] == '{' && token.back() != '}';
        /* room for this entry (a group's two) and the end mark */
        if (n + (group ? 2 : 1) > VYR_MENU_ENTRIES_MAX - 1) break;
        if (token[0] != '{') {
            add(token, true);
        } else if (!group) {
            add(token.substr(1, token.size() - (token.size() > 1 ? 2 : 1)), true);
        } else {
            add(token.substr(1), true);
            int depth = 1;
            size_t close = end;
            for (; close < text.size(); ++close) {
                if (text[close] == '{') ++depth;
                if (text[close] == '}' && --depth == 0) break;
            }
            std::string sub = "'";
            if (end < text.size()) sub += text.substr(end + 1, close > end ? close - end - 1 : 0);
            add(sub, false);
            /* the token that begins at the closing brace is passed over */
            if (close >= text.size()) break;
            size_t after = text.find(delim, close);
            pos = after == std::string::npos ? text.size() : after + 1;
        }
    }
    if (lines) *lines = nlines;
    if (width) *width = longest;
    return entries;
}

int ReparseMenu(char **entries, const char *prefix, unitptr unit) {
    if (!entries) return 0;
    Kept kept;
    int longest = 0;
    for (int i = 0; entries[i]; ++i) {
        if (IsSubMenuEntry(entries[i])) continue;
        std::string entry = entries[i];
        if (entry.find('%') != std::string::npos) {
            char *word = StrDupOfFirstToken(entries[i]);
            std::string name = word ? word : "";
            std::free(word);
            if (prefix && *prefix) name = std::string(prefix) + ":" + name;
            unitptr named = unit ? find_unit_by_name(name.c_str(), unit, 0) : nullptr;
            for (size_t at = entry.find('%'); at != std::string::npos; at = entry.find('%', at)) {
                const Directive d = read_directive(entry, at);
                const std::string value = value_text(d, named, kept);
                entry.replace(at, d.length, value);
                at += value.size();
            }
            if (char *rewritten = rux_strdup(entry.c_str())) {
                std::free(entries[i]);
                entries[i] = rewritten;
            }
        }
        const int w = shown_width(entries[i]);
        if (w > longest) longest = w;
    }
    return longest;
}

/* ------------------------------------------------------------------ */
/* Drawing                                                             */
/* ------------------------------------------------------------------ */

void DrawMenuLine(float xll, float xur, float ytop, int line, int mode, const char *text) {
    const float fy = gfRuxCurrentFontDy;
    const int x0 = static_cast<int>(xll * gfVyrXScale - 1), x1 = static_cast<int>(xur * gfVyrXScale + 1);
    const int y0 = static_cast<int>(ytop * gfVyrYScale - (line + 1) * fy);
    const int y1 = static_cast<int>(y0 + fy);
    if (mode == 1)
        rux_draw_tile(x0, y0, x1, y1, 18, 16, 17);
    else if (mode == 2)
        rux_draw_tile(x0, y0, x1, y1, 19, 16, 17);
    else if (!giPopupSeparator) {
        rux_color(12);
        rux_rectfi(x0, y0, x1, y1);
    }
    rux_color(0);
    rux_cmov2i(static_cast<int>(xll * gfVyrXScale),
               static_cast<int>((ytop + 2) * gfVyrYScale - (line + 1) * fy));
    rux_charstr(DisplayedRestOf(text));
}

void VyrDrawSubmenuMarker(float xur, float ytop, int line) {
    rux_color(0);
    rux_cmov2i(static_cast<int>((xur - char_width()) * gfVyrXScale),
               static_cast<int>((ytop + 2) * gfVyrYScale - (line + 1) * gfRuxCurrentFontDy));
    rux_charstr(">");
}

void VyrPostMenu(float xll, float yll, float xur, float yur, char **entries) {
    const float hc = std::trunc(char_width() / 2);
    VyrDrawTile(xll - hc, yll - hc, xur + hc, yur + hc, 12, 7, 0);
    const int s = giPopupSeparator;
    const bool rule = s && entries && entries[0] && entries[1];
    int line = 0;
    for (int i = 0; entries && entries[i]; ++i) {
        if (IsSubMenuEntry(entries[i])) continue;
        if (rule && line == 0) {
            DrawMenuLine(xll, xur, yur + s, 0, 0, entries[i]);
            rux_draw_hrule(static_cast<int>(xll * gfVyrXScale),
                           static_cast<int>((yur + 2) * gfVyrYScale - gfRuxCurrentFontDy - 1.5f * s),
                           static_cast<int>((xur - xll) * gfVyrXScale));
        } else {
            DrawMenuLine(xll, xur, rule ? yur - s : yur, line, 0, entries[i]);
        }
        ++line;
    }
    if (entries) draw_markers(xur, rule ? yur - s : yur, entries);
    giPopupSeparator = 0;
}

void AcknowledgeSelection(float xll, float xur, float ytop, int line, const char *text,
                          char **entries) {
    if (!giPopupFeedback) return;
    DrawMenuLine(xll, xur, ytop, line, 2, text);
    draw_markers(xur, ytop, entries);
    if (rux_XFlush) rux_XFlush();
    sleep_seconds(0.15);
}

void VyrPlaceMenu(float box[4], int x, int y, float w, float h, int top, int xmax, int ymax) {
    float xll = static_cast<float>(x), yur = static_cast<float>(y);
    float xur = xll + w, yll = yur - h;
    if (top && giPopupHotspot == 0) {
        yll = static_cast<float>(y), yur = yll + h;
    } else if (top && giPopupHotspot == 1) {
        xur = static_cast<float>(x), xll = xur - w;
        yll = static_cast<float>(y), yur = yll + h;
    }
    const float cw = char_width();
    if (xur > xmax) {
        const float excess = xur - static_cast<float>(xmax);
        xll -= excess, xur -= excess;
    } else if (xll < 0) {
        xur = std::trunc(xur - xll + cw);
        xll = std::trunc(cw);
    }
    if (yll < 0) {
        yur -= yll;
        yll = 0;
    }
    if (yur > ymax) {
        yll -= yur - static_cast<float>(ymax);
        yur = static_cast<float>(ymax);
    }
    box[0] = xll, box[1] = yll, box[2] = xur, box[3] = yur;
}

/* ------------------------------------------------------------------ */
/* The popup                                                           */
/* ------------------------------------------------------------------ */

char *VyrPopup(const char *definition, int x, int y, int button, int xmax, int ymax, unitptr unit) {
    return VyrPopup1(nullptr, definition, x, y, button, xmax, ymax, unit);
}

char *VyrPopup1(const char *prefix, const char *definition, int x, int y, int button, int xmax,
                int ymax, unitptr unit) {
    int lines = 0, width = 0;
    char **entries = ParseMenuDefinition(definition, &lines, &width);
    if (!entries || lines == 0) {
        VyrFreeMenu(entries);
        giPopupSeparator = 0;
        return nullptr;
    }
    if (giVyrReparsePopup) width = ReparseMenu(entries, prefix, unit);
    const float w = std::trunc((width + 1) * gfRuxCurrentFontDx / gfVyrXScale);
    const float h = std::trunc(lines * gfRuxCurrentFontDy / gfVyrYScale);
    float box[4];
    VyrPlaceMenu(box, x, y, w, h, g_level == 0, xmax, ymax);
    const float xll = box[0], yll = box[1], xur = box[2], yur = box[3];
    /* with the rule under the first line, that line stands above the
     * others; the pointer's line is counted from the menu's top */
    const int separator = giPopupSeparator && entries[1] ? giPopupSeparator : 0;
    const float ytop = yur - static_cast<float>(separator);
    auto top_of = [&](int l) { return separator && l == 0 ? yur + static_cast<float>(separator) : ytop; };
    VyrPostMenu(xll, yll, xur, yur, entries);
    const float cw = char_width();

    ButtonRule rule(button);
    int buttons[3] = {0, 0, 0};
    int px = x, py = y, line = -1, entry = -1;
    bool inside = true;
    char *result = nullptr;
    bool chosen_in_submenu = false;
    auto draw_line = [&](int l, int mode) {
        const int i = IndexOfToken(l, entries);
        if (i >= 0) DrawMenuLine(xll, xur, top_of(l), l, mode, entries[i]);
    };
    do {
        const int now = line_under(static_cast<float>(py), yur, lines);
        if (now != line && giPopupFeedback) {
            if (line >= 0) draw_line(line, 0);
            if (now >= 0) draw_line(now, 1);
            draw_markers(xur, ytop, entries);
        }
        line = now;
        entry = IndexOfToken(line, entries);
        rux_wait_for_event(nullptr);
        getMouseState(&px, &py, buttons);
        inside = IfInsideArea(static_cast<float>(px), static_cast<float>(py), xll, yll, xur, yur);
        if (inside && entry >= 0 && entries[entry + 1] && IsSubMenuEntry(entries[entry + 1]) &&
            px > xur - std::trunc(2 * cw)) {
            char *word = StrDupOfFirstToken(entries[entry]);
            std::string path = word ? word : "";
            std::free(word);
            if (prefix && *prefix && !path.empty()) path = std::string(prefix) + ":" + path;
            ++g_level;
            char *sub = VyrPopup1(path.c_str(), entries[entry + 1], px, py, button, xmax, ymax, unit);
            --g_level;
            VyrPostMenu(xll, yll, xur, yur, entries);
            if (line >= 0) draw_line(line, 1);
            if (sub) {
                result = sub;
                chosen_in_submenu = true;
                break;
            }
            getMouseState(&px, &py, buttons);
            inside = IfInsideArea(static_cast<float>(px), static_cast<float>(py), xll, yll, xur, yur);
        }
    } while (inside && rule.goes_on(buttons));

    if (!chosen_in_submenu && inside) {
        line = line_under(static_cast<float>(py), yur, lines);
        entry = IndexOfToken(line, entries);
        if (entry >= 0) {
            AcknowledgeSelection(xll, xur, top_of(line), line, entries[entry], entries);
            char *word = StrDupOfFirstToken(entries[entry]);
            if (word && prefix && *prefix && *word) {
                result = rux_strdup((std::string(prefix) + ":" + word).c_str());
                std::free(word);
            } else {
                result = word;
            }
        }
    } else if (chosen_in_submenu && line >= 0) {
        AcknowledgeSelection(xll, xur, top_of(line), line, entries[IndexOfToken(line, entries)], entries);
    }
    const float hc = std::trunc(cw / 2);
    VyrRedrawArea(xll - hc, yll - hc, xur + hc, yur + hc + static_cast<float>(separator));
    VyrFreeMenu(entries);
    return result;
}

} // extern "C"
