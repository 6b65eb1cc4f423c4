/* Names made from an icon's label (or given name) and its instance
 * number: identifiers for generated code, display names and names safe in
 * file and window names. Each writes into the caller's buffer, which holds
 * the source text, the number and a separator. */
#include <cctype>
#include <cstdio>
#include <cstring>

#include "icons/icons.h"

namespace {

const char *const kUnnamed = "unnamed unit encountered!\n";

bool in_set(const char *set, char c) { return set && c != '\0' && std::strchr(set, c); }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

/* The label as the record holds it; "" for a unit that is no icon. */
const char *label_of(const VyrIcon_ *r) { return r && r->label ? r->label : ""; }
int serial_of(const VyrIcon_ *r) { return r ? r->serial : 0; }

char *from_source(char *buffer, const char *source, const char *drop, const char *caps,
                  const VyrIcon_ *r) {
    if (isBlankField(source)) {
        std::sprintf(buffer, "Unnamed_%d", serial_of(r));
        error_msg(0, "vyr", 0, kUnnamed);
    } else {
        std::strcpy(buffer, source);
    }
    return VyrRewriteName(buffer, drop, caps);
}

} // namespace

extern "C" {

char *VyrRewriteName(char *text, const char *drop, const char *caps) {
    size_t r = 0, w = 0;
    while (text[r] != '\0') {
        text[w] = text[r];
        if (in_set(caps, text[r])) {
            text[r + 1] = upper(text[r + 1]);
            while (text[r] != '\0' && in_set(drop, text[r])) {
                ++r;
                text[w] = upper(text[r]);
            }
        } else {
            while (text[r] != '\0' && in_set(drop, text[r])) {
                ++r;
                text[w] = text[r];
            }
        }
        if (text[r] == '\0') break;
        ++r;
        ++w;
    }
    text[w] = '\0';
    return text;
}

char *VyrMakeName(char *buffer, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    const char *label = label_of(r);
    if (*label) {
        std::sprintf(buffer, "%c%s_%d", upper(label[0]), label + 1, serial_of(r));
    } else {
        std::sprintf(buffer, "Unnamed_%d", serial_of(r));
        error_msg(0, "CodeGen", 0, kUnnamed);
    }
    /* keep letters and digits; "_x" becomes "X"; drop everything else */
    size_t w = 0;
    for (size_t i = 0; buffer[i] != '\0';) {
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c == '_') {
            ++i;
            buffer[i] = upper(buffer[i]);
        } else {
            if (std::isalnum(c)) buffer[w++] = static_cast<char>(c);
            ++i;
        }
    }
    buffer[w] = '\0';
    return buffer;
}

char *VyrMakeName1(char *buffer, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    const char *label = label_of(r);
    if (isBlankField(label))
        std::sprintf(buffer, "Unnamed-%d", serial_of(r));
    else
        std::sprintf(buffer, "%s-%d", label, serial_of(r));
    for (char *p = buffer; *p; ++p)
        if (*p == '|' || *p == ' ') *p = '_';
    return buffer;
}

char *VyrMakeName2(char *buffer, const char *drop, const char *caps, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return from_source(buffer, label_of(r), drop, caps, r);
}

char *VyrMakeName3(char *buffer, const char *drop, const char *caps, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return from_source(buffer, r && r->name ? r->name : label_of(r), drop, caps, r);
}

} // extern "C"
