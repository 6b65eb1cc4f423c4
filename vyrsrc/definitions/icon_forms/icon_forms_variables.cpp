/* Icon form of variable sets: one icon makes var_def, var_set or var_get units from a set name, index limits and record rows. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icons/icons.h"

namespace {

constexpr int kLimits = 5;
constexpr int kRows = 20;
constexpr int kMaxTypeString = 400;
constexpr int kDefEntry = 65, kSetEntry = 66, kGetEntry = 67;

struct RecordField {
    std::string type;      /* "s3f10"                     */
    std::string format;    /* "s%%df%%d" for the template */
    std::string arguments; /* ",abs($7),abs($10)"         */
};

std::string formatted(const char *format, int a, const char *b, const char *c, int d, int e) {
    char line[2 * VYR_SRCLINE_MAX];
    std::snprintf(line, sizeof line, format, a, b, c, d, e);
    return line;
}

} // namespace

extern "C" {

char *MkLengthLimitedName(char *dst, const char *name, const char *prefix) {
    const size_t room = 19 - std::strlen(prefix);
    while (*name == ' ' || *name == '\t' || *name == '\n') ++name;
    std::strcpy(dst, prefix);
    std::strncat(dst, name, room);
    dst[19] = '\0';
    if (char *blank = std::strchr(dst, ' ')) *blank = '\0';
    return dst;
}

unitptr _fun1_var_unit(int, int, RuxIconDef_ *, unitptr host) {
    static const char kLetters[] = "sfict";
    const char *spec = TVAL(0);
    char name[20];
    std::snprintf(name, sizeof name, "%s", spec ? spec : "");

    int limits[kLimits] = {1, 0, 0, 0, 0};
    int d = 0;
    while (d < kLimits && !isBlankField(TVAL(d + 1))) {
        limits[d] = std::abs(IVAL(d));
        ++d;
    }

    std::vector<RecordField> fields;
    for (int j = 0; j < kRows && !isBlankField(TVAL(6 + j)); ++j) {
        const int button = IVAL(5 + 3 * j), type = IVAL(6 + 3 * j), count = IVAL(7 + 3 * j);
        if (button == 0 || fields.empty()) {
            if (fields.size() == static_cast<size_t>(kRows)) break;
            fields.emplace_back();
        }
        RecordField &f = fields.back();
        const char letter = type == 0 && count < 0 ? 'f' : kLetters[type >= 0 && type < 5 ? type : 0];
        if (f.type.size() + 12 < static_cast<size_t>(kMaxTypeString))
            f.type += letter + std::to_string(std::abs(count));
        char piece[16];
        std::snprintf(piece, sizeof piece, "%c%%%%d", letter);
        f.format += piece;
        f.arguments += ",abs($" + std::to_string(7 + 3 * j) + ")";
    }
    if (fields.empty()) {
        error_msg(0, "var_units", 0, "no field formats specified!");
        return nullptr;
    }
    const int n = static_cast<int>(fields.size());
    std::vector<const char *> types;
    for (const RecordField &f : fields) types.push_back(f.type.c_str());

    SRCLINE("{\n");
    SRCLINE("   char aacFmt[%d][%d]; const char *apcFmt[%d];\n", n, kMaxTypeString, n);
    auto record_formats = [&] {
        for (int f = 0; f < n; ++f) {
            const std::string line =
                formatted("   sprintf(aacFmt[%d],\"%s\"%s); apcFmt[%d]=aacFmt[%d];\n", f,
                          fields[f].format.c_str(), fields[f].arguments.c_str(), f, f);
            SRCLINE(line.c_str()); /* a format of its own: its "%%" become "%" */
        }
    };

    char label_text[20];
    unitptr unit = nullptr;
    if (IVAL(kDefEntry)) {
        if (d == 0) {
            rux_error("Missing index limits for var_def - unit!\n");
            return nullptr;
        }
        static const char *const kDims[] = {"$0", "$0,$1", "$0,$1,$2", "$0,$1,$2,$3",
                                            "$0,$1,$2,$3,$4"};
        SRCLINE("   int aiDim[]={%s};\n", kDims[d - 1]);
        record_formats();
        SRCLINE("   $ = #(@!0,%d,aiDim,%d,apcFmt,@);\n}\n", d, n);
        unit = var_def(spec, d, limits, n, types.data(), host);
        MkLengthLimitedName(label_text, name, "def_");
    } else if (IVAL(kSetEntry) || IVAL(kGetEntry)) {
        const bool set = IVAL(kSetEntry) != 0;
        record_formats();
        SRCLINE("   $ = #(@!0,%d,%d,apcFmt,@);\n}\n", d, n);
        unit = set ? var_set(spec, d, n, types.data(), host) : var_get(spec, d, n, types.data(), host);
        MkLengthLimitedName(label_text, name, set ? "set_" : "get_");
    } else {
        return nullptr;
    }
    if (unit) vyr_set_iconlabel(label_text);
    return unit;
}

int _fun2_var_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }

} // extern "C"
