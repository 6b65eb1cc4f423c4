/* Names of icons: naming and un-naming an icon's unit, the default name of class containers and the naming dialog at a position.
 *
 * The record keeps the name as the user wrote it ("|" marks where the label
 * may be hyphenated) and the unit's own name from before it was named, so
 * that un-naming gives the unit its old name back. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "icons/icon_operations.h"
#include "program/main_loop.h"

namespace {

// Applied to the raw text, before the bars are taken out, so each "|" uses up one of the 49
// places.
constexpr size_t kTakenChars = 49;  /* of the text handed in             */
// One more than VYR_ICON_NAME_MAX, so that an overlong entry is still noticed: 30 typed letters
// are cut to 21 here, and VyrNameIcon then warns and cuts to 20. An entry of 20 letters and one
// bar fits exactly.
constexpr size_t kEntryChars = 21;  /* of the naming dialog's text entry */

// These four are returned by VyrNameIcon as pointers to static text, which the caller shows in an
// InfoBox and must not free.
const char kIllegalIcon[] = " Illegal icon! %n %R";
const char kNoHash[] = " Name must not contain '#'-symbol! %n            %R";
const char kNoColon[] = " Name must not contain ':'-symbol! %n [is reserved to indicate nesting] %n          %R";
const char kInUse[] = " This name is already in use! %n          %R";

std::string without_bars(const std::string &text) {
    std::string out;
    for (char c : text)
        if (c != '|') out += c;
    return out;
}

// An empty string counts as blank too, which is how an emptied entry field leads to un-naming.
bool blank(const std::string &s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

/* Another unit of the host already bears the name, as the unit record
 * keeps it (at most RUX_NAME_LEN - 1 characters). */
bool name_taken(const std::string &name, unitptr unit) {
    const std::string kept = name.substr(0, RUX_NAME_LEN - 1);
    unitptr host = unit ? unit->host : nullptr;
    // The unit itself is skipped, so giving it the name it already has is no clash. Without a unit
    // or host there are no siblings and no name is taken.
    for (unitptr s = host ? host->first : nullptr; s; s = s->succ)
        if (s != unit && rux_is_named_unit(s) && kept == s->name) return true;
    return false;
}

/* The printf form of the warning, with the name's "%" doubled. */
void warn_truncated(const std::string &name) {
    std::string safe;
    for (char c : name) {
        safe += c;
        if (c == '%') safe += '%';
    }
    // Names arrive here with at most 49 characters, so at most 98 after doubling; with fewer than
    // 100 characters of fixed text the buffer has room to spare.
    char text[400];
    std::snprintf(text, sizeof text,
                  " Warning, name truncated: %%n \"%s\" %%n (max 20 chars allowed!) %%n       %%H%%R ",
                  safe.c_str());
    // Without a display or user the warning goes to the log. The undoubled name is right there,
    // since it is passed as an argument and not as part of a format.
    if (VyrTestMode() || rux_batchmode() || !rux_XDisplay()) {
        rux_warning("name truncated: \"%s\" (max 20 chars allowed!)\n", name.c_str());
        return;
    }
    if (unitptr box = InfoBox(text)) {
        exec_unit(box);
        remove_unit(box);
    }
}

// Frees the old text before copying the new one, so text must not point into the slot's own
// string. Null empties the slot.
void set_text(char *&slot, const char *text) {
    std::free(slot);
    slot = text ? rux_strdup(text) : nullptr;
}

} // namespace

extern "C" {

// Returns null when the name was accepted or removed, else a message. Every refusal comes before
// the first change, so a refused name leaves record and unit as they were.
const char *VyrNameIcon(const char *text, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return kIllegalIcon;
    unitptr unit = r->unit;
    const std::string whole = text ? text : "";
    std::string name = without_bars(whole.substr(0, kTakenChars));
    if (name.size() > VYR_ICON_NAME_MAX) {
        warn_truncated(name);
        name.resize(VYR_ICON_NAME_MAX);
    }
    const size_t bad = name.find_first_of("#:");
    // The unit's present name and its old name pass even with "#" or ":" in them. Example: with
    // the old name "adder#3", entering "adder#3" is not refused but falls through to the un-naming
    // below, because of its "#".
    const bool own = name == unit->name || (r->orig_name && name == r->orig_name);
    if (bad != std::string::npos && !own) return name[bad] == '#' ? kNoHash : kNoColon;
    if (name_taken(name, unit)) return kInUse;
    if (!blank(name) && name.find('#') == std::string::npos) {
        // Saved on the first naming only, and before rux_name_unit changes the unit's name. Naming
        // a unit "a" and later "b" therefore still keeps the name it had before "a".
        if (!r->orig_name) r->orig_name = rux_strdup(unit->name);
        set_text(r->name, whole.c_str());
        rux_name_unit(name.c_str(), unit);
        return nullptr;
    }
    if (r->orig_name) {
        // The old name is still needed for this call, so it is freed afterwards.
        rux_unname_unit(r->orig_name, unit);
        set_text(r->orig_name, nullptr);
        set_text(r->name, nullptr);
    }
    return nullptr;
}

// Fills the record of a unit that already bears a name. Texts already in the record are kept.
void VyrSetOrigName(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit || !rux_is_named_unit(r->unit)) return;
    if (!r->name) r->name = rux_strdup(r->unit->name);
    if (!r->orig_name) r->orig_name = rux_strdup(r->unit->name);
}

// Gives up silently, with no dialog, when the proposed name has a reserved character, is empty or
// is taken by a sibling.
void VyrSetDefaultName(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return;
    char buffer[256];
    std::string name = VyrMakeName3(buffer, nullptr, nullptr, icon);
    if (name.find_first_of("#:") != std::string::npos) return;
    name = without_bars(name.substr(0, kEntryChars));
    if (name.empty() || name_taken(name, r->unit)) return;
    set_text(r->name, name.c_str());
    if (!r->orig_name) r->orig_name = rux_strdup(r->unit->name);
    rux_name_unit(name.c_str(), r->unit);
}

void VyrNameIconAtPos(int x, int y) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    unitptr hit = nullptr;
    // Runs from the end of the queue, so of overlapping icons the later one is hit.
    for (unitptr s = shown ? shown->last : nullptr; s && !hit; s = s->pred) {
        if (!isIconUnit(s)) continue;
        if (VyrSelectsIcon(x - static_cast<int>(VyrIconX(s)), y - static_cast<int>(VyrIconY(s))))
            hit = s;
    }
    if (!hit) {
        if (unitptr box = InfoBox(" Selection of icon failed! %n        %H%R")) {
            exec_unit(box);
            remove_unit(box);
        }
        return;
    }
    unitptr box = ChooseBox(" Name for selected icon: %20t [blank to un-name] %n"
                            " [use '|' for hyphenation [will not become part of name]] %n");
    if (!box) return;
    char buffer[256];
    std::string present = VyrMakeName3(buffer, nullptr, nullptr, hit);
    present.resize(std::min(present.size(), kEntryChars));
    vyr::set_text_of_field(box, 1, present.c_str());
    ctrl_unit(T_GET_PINS, box);
    // A refused name shows its message and leaves the dialog open for another try. When QueryLoop
    // returns 0 the loop ends without touching the name.
    while (QueryLoop(box) != 0) {
        std::string entry = vyr::text_of_field(box, 1) ? vyr::text_of_field(box, 1) : "";
        entry.resize(std::min(entry.size(), kEntryChars));
        const char *message = VyrNameIcon(entry.c_str(), hit);
        if (!message) break;
        if (unitptr info = InfoBox(message)) {
            exec_unit(info);
            remove_unit(info);
        }
    }
    remove_unit(box);
}

void VyrNameSelectedIcon(void) {
    if (!guSelectedIcon) return;
    // The offset puts the point 40 units inside the icon's corner on both axes, so that the hit
    // test receives (40, 40).
    VyrNameIconAtPos(static_cast<int>(VyrIconX(guSelectedIcon) + 40),
                     static_cast<int>(VyrIconY(guSelectedIcon) + 40));
}

} // extern "C"
