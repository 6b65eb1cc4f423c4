/* Names the HTML documentation gives an icon (class, displayed and base names), the file names built from them, and HTML escaping.
 *
 * Base names become file names below the documentation directory, so a
 * base that holds anything but letters, digits, "_" and "-" is refused:
 * no "/" or ".." can lead a page out of its directory. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/html_doc.h"
#include "icons/icons.h"

namespace {

// The size counts the closing zero, so class_name cuts a longer name to 99 characters.
constexpr size_t kClassMax = 100; /* the class name buffer                 */
constexpr size_t kNameMax = 200;  /* the displayed and base name buffers   */

// ClassNameOfIcon writes its result here, so the text it returns holds only until its next call.
char g_class[kClassMax];

// An icon without a record or unit gives "?". An unnamed unit gives its own unit name; a named one
// gives the class name of its definition, then its original name, and the unit name only if both
// leave the text empty.
std::string class_name(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr unit = r ? r->unit : nullptr;
    if (!unit) return "?";
    std::string name;
    if (r->name) {
        /* a named unit no longer carries its kind in its name */
        if (r->def && r->def->class_name) name = r->def->class_name;
        else if (r->orig_name) name = r->orig_name;
    }
    if (name.empty()) name = unit->name;
    if (name.size() > kClassMax - 1) name.resize(kClassMax - 1);
    // The part from the first "#" on is dropped, and a name that would end in "_" is completed:
    // "gain#3" becomes "gain", "gain_#3" becomes "gain_unit".
    const size_t hash = name.find('#');
    if (hash != std::string::npos) {
        const bool after_underscore = hash > 0 && name[hash - 1] == '_';
        name.resize(hash);
        if (after_underscore) name += "unit";
    }
    return name;
}

// A name that is set wins over the label even when it is empty; blank or missing text becomes
// "Unnamed". Punctuation is then dropped rather than replaced, while blanks stay: "Gain [dB]"
// becomes "Gain dB".
std::string displayed_name(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    std::string name = r && r->name ? r->name : r && r->label ? r->label : "";
    if (name.find_first_not_of(" \t\n") == std::string::npos) name = "Unnamed";
    std::string out;
    for (char c : name)
        if (!std::strchr("^|!%$/()[]{}?,;<>*#\"", c)) out += c;
    return out;
}

// The mark chooses the form: "!" gives the displayed name without an id, while another mark joins
// class name and icon id, so class "low pass" with id 12 and mark "-" gives "low_pass-12".
std::string base_name(char mark, unitptr icon) {
    std::string base = mark == '!' ? displayed_name(icon) : class_name(icon);
    if (mark != '!') base += mark + std::to_string(vyr::html::icon_id(icon));
    // Whitespace must become "_" here, since safe_base refuses it. The cast is needed because
    // isspace is undefined for negative char values.
    for (char &c : base)
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    return base;
}

// With a null dst the caller gets a new text of its own; otherwise dst must have room for 200
// bytes, and a longer text is cut to 199 characters.
char *into(char *dst, const std::string &text) {
    if (!dst) return rux_strdup(text.c_str());
    std::snprintf(dst, kNameMax, "%s", text.c_str());
    return dst;
}

} // namespace

namespace vyr::html {

// An empty base is refused as well, which lets file_base use "" as its sign of failure.
bool safe_base(const std::string &base) {
    if (base.empty()) return false;
    for (char c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// Callers have to test for "" before they build a path from the result.
std::string file_base(unitptr icon) {
    const std::string base = base_name('-', icon);
    if (safe_base(base)) return base;
    rux_error("Html: the name \"%s\" makes no file name (only letters, digits, \"_\" and \"-\"): "
              "nothing written for it\n",
              base.c_str());
    return "";
}

// For example dir "doc", sub "auto", base "gain-12" and kind "wrapper" give
// "doc/auto/gain-12-wrapper.html".
std::string page_path(const char *dir, const char *sub, const std::string &base, const char *kind) {
    return std::string(dir) + "/" + sub + "/" + base + "-" + kind + ".html";
}

// The base goes unescaped between single quotes of a script call, so it must have passed
// safe_base. The page that holds the link must define TwoFrames, as the wrapper page's head does.
std::string two_frames(const std::string &base) {
    return "javascript:TwoFrames('" + base + "-wrapper.html','UPPER','" + base + "-main.html','LOWER')";
}

int icon_id(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r ? r->id : 0;
}

bool is_class_container(unitptr icon) { return VyrIconExportsMethods(icon) != 0; }

bool documents_subunits(unitptr icon) { return isContainer(VyrUnitOfIcon(icon)) != 0; }

} // namespace vyr::html

extern "C" {

const char *ClassNameOfIcon(unitptr icon) {
    std::snprintf(g_class, sizeof g_class, "%s", class_name(icon).c_str());
    return g_class;
}

char *MakeDisplayedName(char *dst, unitptr icon) { return into(dst, displayed_name(icon)); }

char *BaseNameForIcon(char *dst, char mark, unitptr icon) { return into(dst, base_name(mark, icon)); }

// Null gives null. The source is read once and the output is never scanned again, so the "&" of an
// inserted entity is not escaped a second time.
char *VyrStrToHTMLStr(const char *text, int breaks) {
    if (!text) return nullptr;
    std::string out;
    out.reserve(2 * std::strlen(text) + 1);
    for (const char *c = text; *c; ++c) {
        // Without the cast, a signed char would make bytes such as 0xFC negative and the Latin-1
        // umlaut cases would never match.
        switch (static_cast<unsigned char>(*c)) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case 0xFC: out += "&uuml;"; break;
            case 0xF6: out += "&ouml;"; break;
            case 0xE4: out += "&auml;"; break;
            case 0xDC: out += "&Uuml;"; break;
            case 0xD6: out += "&Ouml;"; break;
            case 0xC4: out += "&Auml;"; break;
            case 0xDF: out += "&szlig;"; break;
            case '\n':
                // Without breaks the newline falls through to the default case and is copied as it
                // is.
                if (breaks) {
                    out += "<br>";
                    break;
                }
                [[fallthrough]];
            default: out += *c;
        }
    }
    return rux_strdup(out.c_str());
}

} // extern "C"
