/* Remake units: rebuild an operand through a constructor whenever one of the values declared by a format changes.
 *
 * The format's value entries become input fields ("s1" for numbers, "t20"
 * for texts) ahead of the control field. Exec compares them with the
 * values of the last rebuild; on a difference it packs the current values
 * into the argument list, calls the constructor and puts the new unit in
 * the operand's place, with its connections, queue position and name. A
 * failed rebuild keeps the old operand. */
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

// The letters e and E are left out of the stop characters, so that a number such as 1e3 is not cut
// off at its exponent.
constexpr const char *kValueStops = "\n% ,;abcdfghijklmnopqrstuvwxyzABCDFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char *kRemake = "remake_unit";

/* One value entry of a format. */
struct Entry {
    // Tells which of the two values counts: value for a text, number otherwise.
    bool text;
    float number;
    std::string value;
    int code;
};

/* What a format declares. */
struct Format {
    std::vector<Entry> entries;
    std::string use_unit, new_name;
    // Separate flags, because a directive with an empty word still counts as given.
    bool has_use_unit = false, has_new_name = false, save = false;
    std::vector<std::string> preserve;
};

// The cast is needed because isspace is undefined for negative char values.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string word_after(const char *p) {
    while (*p && is_space(*p)) ++p;
    const char *q = p;
    while (*q && !is_space(*q)) ++q;
    return std::string(p, q);
}

/* The value of an entry starting at p; returns where scanning resumes. */
const char *read_value(const char *p, Entry &e) {
    char *end = nullptr;
    // A blank right after the entry sign is not handed to the number reader; end stays NULL and
    // the entry becomes an empty text.
    const float v = is_space(*p) ? 0.0f : rux_expr_to_double(p, &end, kValueStops);
    if (end != nullptr && end != p) {
        e.text = false;
        e.number = v;
        return end;
    }
    e.text = true;
    const char *q = p;
    // A quote after a backslash does not end the text, and the backslash itself stays in the
    // value. Without a closing quote the value runs to the end of the format.
    if (*p == '"') {
        q = ++p;
        while (*q && !(*q == '"' && q[-1] != '\\')) ++q;
        e.value.assign(p, q);
        if (*q == '"') ++q;
    } else {
        while (*q && !is_space(*q)) ++q;
        e.value.assign(p, q);
    }
    if (e.value.size() > RUX_REMAKE_MAX_TEXT) e.value.resize(RUX_REMAKE_MAX_TEXT);
    return q;
}

// The keyword must match from its first letter on, including the blank after the names that take a
// word. A letter that starts no known keyword is passed over without a message.
void directive(const char *letter, Format &f) {
    static const char *const kKeys[] = {"NEWNAME ", "USEUNIT ", "PRESERVE ", "SAVE"};
    for (const char *key : kKeys) {
        const size_t n = std::strlen(key);
        if (std::strncmp(letter, key, n) != 0) continue;
        if (key[0] == 'S') {
            f.save = true;
            return;
        }
        const std::string word = word_after(letter + n);
        if (key[0] == 'P') {
            size_t at = 0;
            // Splits the word at its commas and leaves out empty names, so "a,,b" gives a and b.
            // Names from several PRESERVE directives add up, whereas of NEWNAME and USEUNIT only
            // the first counts.
            while (at <= word.size()) {
                size_t comma = word.find(',', at);
                if (comma == std::string::npos) comma = word.size();
                if (comma > at) {
                    if (f.preserve.size() < RUX_REMAKE_MAX_PRESERVE)
                        f.preserve.push_back(word.substr(at, comma - at));
                    else
                        rux_warning("%S: more than %d PRESERVE names: \"%s\" ignored\n", kRemake,
                                    RUX_REMAKE_MAX_PRESERVE, word.substr(at, comma - at).c_str());
                }
                at = comma + 1;
            }
            return;
        }
        bool &seen = key[0] == 'N' ? f.has_new_name : f.has_use_unit;
        if (seen) {
            rux_warning("%S: ignored repeated occurrence of %s directive!\n", kRemake, key);
            return;
        }
        seen = true;
        (key[0] == 'N' ? f.new_name : f.use_unit) = word;
        return;
    }
}

// Reads the format token by token. Bad tokens are reported and skipped, never fatal, so the result
// always holds whatever could be read.
Format parse_format(const char *text) {
    Format f;
    int next = 0; /* the entry number after the last entry's step */
    const char *pos = text != nullptr ? text : "";
    for (;;) {
        int count = 0;
        float a = 0, b = 0, c = 0, d = 0;
        const char *letter = rux_options(pos, "=NUPS", &count, &a, &b, &c, &d);
        if (letter == nullptr || *letter == '\0') break;
        // Moves past the letter before any test, so that each "continue" below resumes behind this
        // token and the loop cannot stall on it.
        pos = letter + 1;
        if (*letter == '%') continue;
        if (count > 2) {
            rux_warning(
                "%S: unexpected argument parameter in format token:\n   \">>>%s\"\n (ignored)\n",
                kRemake, letter);
            continue;
        }
        if (count == 2 && b != 0.0f && b != 1.0f) {
            rux_warning(
                "%S: illegal argument value %g (only 0/1 are legal) in format "
                "token:\n   \">>>%s\"\n (ignored)\n",
                kRemake, static_cast<double>(b), letter);
            continue;
        }
        if (*letter != '=') {
            directive(letter, f);
            continue;
        }
        Entry e{};
        const int k = count >= 1 ? rux::float_to_int(a) : next + 1;
        const int flag = count == 2 ? static_cast<int>(b) : 0;
        // The value is read even if the entry is dropped below as one too many; its text could
        // contain a '%' that would otherwise be taken for a new token.
        pos = read_value(letter + 1, e);
        next = k >= 0 ? k + 1 : k - 1;
        if (f.entries.size() >= RUX_REMAKE_MAX_ENTRIES) {
            rux_warning("%S: more than %d value entries: \">>>%s\" ignored\n", kRemake,
                        RUX_REMAKE_MAX_ENTRIES, letter);
            continue;
        }
        // Number and flag share one integer: entry 3 with flag 1 gives 7, with flag 0 it gives 6.
        e.code = 2 * k + flag;
        f.entries.push_back(e);
    }
    return f;
}

// Recognises a remake unit by its remove function, so it gives NULL for other units, for one whose
// remove function is not set yet, and for one whose record has been detached by
// remove_remake_unit. Callers must expect NULL.
remake_data *record_of(unitptr u) {
    if (!rux::is_unit(u) || u->remove != remove_remake_unit || u->vq == nullptr ||
        u->vq->data == nullptr)
        return nullptr;
    return *static_cast<remake_data **>(u->vq->data);
}

char *copy_of(const std::string &s) { return strdup(s.c_str()); }

void free_texts(char **texts, int n) {
    if (texts == nullptr) return;
    for (int i = 0; i < n; ++i) free(texts[i]);
    free(texts);
}

// Also works on a half-built record: new_record zeroes it first, and free accepts NULL. Of the
// argument list only the signature text and the slots are freed; text arguments belong to the
// caller or to the inputs.
void free_record(remake_data *r) {
    if (r == nullptr) return;
    if (r->pArgs != nullptr) free(r->pArgs[0].t);
    free(r->pArgs);
    free(r->pcUseUnit);
    free(r->pcNewName);
    free_texts(r->ppcPreserve, r->iPreserve);
    free_texts(r->ppcLastTexts, r->iTexts);
    free(r->pcTypes);
    free(r->piCodes);
    free(r->pfPassed);
    free(r->pfLastNumbers);
    free(r);
}

/* A record for the format f (the argument list is added by the caller). */
remake_data *new_record(const Format &f) {
    // One more than the value entries, for the control field that follows them. Its type is set to
    // 's' at the end, so a signature may name it as a number too.
    const int n = static_cast<int>(f.entries.size()) + 1;
    auto *r = static_cast<remake_data *>(calloc(1, sizeof(remake_data)));
    if (r == nullptr) return nullptr;
    r->iEntries = n - 1;
    for (const Entry &e : f.entries) (e.text ? r->iTexts : r->iNumeric)++;
    r->pcTypes = static_cast<char *>(calloc(static_cast<size_t>(n) + 1, 1));
    r->piCodes = static_cast<int *>(calloc(static_cast<size_t>(n), sizeof(int)));
    r->pfPassed = static_cast<float *>(calloc(static_cast<size_t>(n), sizeof(float)));
    // One extra element keeps the size above zero; calloc may return NULL for an empty block,
    // which would look like a failure here.
    r->pfLastNumbers =
        static_cast<float *>(calloc(static_cast<size_t>(r->iNumeric) + 1, sizeof(float)));
    r->ppcLastTexts =
        static_cast<char **>(calloc(static_cast<size_t>(r->iTexts) + 1, sizeof(char *)));
    bool ok = r->pcTypes && r->piCodes && r->pfPassed && r->pfLastNumbers && r->ppcLastTexts;
    // The kept texts start as empty strings, not NULL, because inputs_changed passes them to
    // strcmp.
    for (int t = 0; ok && t < r->iTexts; ++t) ok = (r->ppcLastTexts[t] = strdup("")) != nullptr;
    if (ok && f.has_use_unit) ok = (r->pcUseUnit = copy_of(f.use_unit)) != nullptr;
    if (ok && f.has_new_name) ok = (r->pcNewName = copy_of(f.new_name)) != nullptr;
    if (ok && !f.preserve.empty()) {
        r->ppcPreserve = static_cast<char **>(calloc(f.preserve.size(), sizeof(char *)));
        ok = r->ppcPreserve != nullptr;
        // iPreserve grows along with the copies, so that free_record knows how many to release if
        // a later one fails.
        for (size_t i = 0; ok && i < f.preserve.size(); ++i, ++r->iPreserve)
            ok = (r->ppcPreserve[i] = copy_of(f.preserve[i])) != nullptr;
    }
    if (!ok) {
        free_record(r);
        return nullptr;
    }
    for (int i = 0; i < n - 1; ++i) {
        r->pcTypes[i] = f.entries[static_cast<size_t>(i)].text ? 't' : 's';
        r->piCodes[i] = f.entries[static_cast<size_t>(i)].code;
    }
    r->pcTypes[n - 1] = 's';
    return r;
}

float number_of(unitptr u, int i) { return *static_cast<float *>(u->inp[i]->p[0]->adr); }
// Gives the input's own buffer, not a copy. The functions that compare or keep the text also allow
// for NULL here.
char *text_of(unitptr u, int i) { return static_cast<char *>(u->inp[i]->p[0]->adr); }

// Numbers and texts are kept in two dense arrays with a counter each: for the types "sts" the
// numbers are 0 and 1 and the text is 0. The control field is not compared. A NaN input differs
// from any kept value, itself included.
bool inputs_changed(unitptr u, const remake_data *r) {
    int n = 0, t = 0;
    for (int i = 0; i < r->iEntries; ++i) {
        if (r->pcTypes[i] == 't') {
            const char *now = text_of(u, i);
            if (std::strcmp(now != nullptr ? now : "", r->ppcLastTexts[t++]) != 0) return true;
        } else if (number_of(u, i) != r->pfLastNumbers[n++]) {
            return true;
        }
    }
    return false;
}

// The names are searched from the operand, so this has to happen while the old operand still
// exists. A name that is not found only gives a warning.
void mark_preserved(unitptr operand, const remake_data *r) {
    for (int i = 0; i < r->iPreserve; ++i) {
        unitptr p = find_unit_by_name(r->ppcPreserve[i], operand, 0);
        if (p != nullptr)
            rux_mark_as_exception_handler(p);
        else
            rux_warning(" PRESERVE option: unable to find unit of name \n \"%s\" \n ",
                        r->ppcPreserve[i]);
    }
}

/* Puts the current input values into the argument list as its signature
 * says. A bad letter, a field out of range or a field of the wrong kind is
 * reported; its slot is passed over so that later arguments stay in place. */
void fill_arguments(unitptr u, remake_data *r) {
    if (r->pArgs == nullptr || r->pArgs[0].t == nullptr) return;
    // Slot 0 holds the signature, the arguments start at slot 1. With "i0tf2" slot 1 takes input 0
    // as an integer, slot 2 keeps the text given at creation because it has no number, and slot 3
    // takes input 2.
    rux_arg_slot *slot = r->pArgs + 1;
    for (const char *s = r->pArgs[0].t; *s;) {
        const char type = *s++;
        const bool letter = type == 'i' || type == 'f' || type == 't';
        bool numbered = false;
        long n = 0;
        while (std::isdigit(static_cast<unsigned char>(*s))) {
            numbered = true;
            // Stops adding digits before the number can overflow; a value that large still fails
            // the range test below.
            if (n < 100000) n = n * 10 + (*s - '0');
            ++s;
        }
        if (!letter) {
            rux_error("%S: illegal arg type: '%c'\n", "exec_remake", type);
            // An unknown letter uses up no slot, which matches rux_wrap_args_of, where it gets
            // none either.
            continue;
        }
        if (numbered) {
            // The range test must come first, as it guards the access to pcTypes.
            if (n >= u->ninp || (type == 't') != (r->pcTypes[n] == 't')) {
                rux_error("%S: illegal arg type: '%c'\n", "exec_remake", type);
            } else if (type == 'i') {
                slot->i = rux::float_to_int(number_of(u, static_cast<int>(n)));
                r->pfPassed[n] = static_cast<float>(slot->i);
            } else if (type == 'f') {
                slot->d = number_of(u, static_cast<int>(n));
                r->pfPassed[n] = number_of(u, static_cast<int>(n));
            } else {
                // The slot points at the input's live text, so the constructor sees the current
                // value without a copy being made.
                slot->t = text_of(u, static_cast<int>(n));
            }
        }
        ++slot;
    }
}

/* The inputs themselves are kept, not what was passed of them: an "i"
 * entry with a fraction, or an entry the signature does not name, would
 * otherwise differ from its kept value at every exec and rebuild each time. */
void remember_inputs(unitptr u, remake_data *r) {
    int n = 0, t = 0;
    for (int i = 0; i < r->iEntries; ++i) {
        if (r->pcTypes[i] == 't') {
            const char *now = text_of(u, i);
            // If the copy fails the old text stays, so the next exec may find a difference and
            // rebuild once more. The counter moves on in either case to keep texts and fields in
            // step.
            if (char *copy = strdup(now != nullptr ? now : "")) {
                free(r->ppcLastTexts[t]);
                r->ppcLastTexts[t] = copy;
            }
            ++t;
        } else {
            r->pfLastNumbers[n++] = number_of(u, i);
        }
    }
}

/* u itself or one of its hosts: a rebuild would remove the remake unit. */
bool encloses(unitptr operand, unitptr u) {
    for (unitptr h = u; h != nullptr; h = h->host)
        if (h == operand) return true;
    return false;
}

// Undoes the unnaming done by exec after a failed rebuild. An empty name means that the remake
// unit had none.
void restore_name(unitptr u, const std::string &name) {
    if (!name.empty()) rux_name_unit(name.c_str(), u);
    rux_immediate_join();
}

} // namespace

extern "C" {

unitptr rux_host_of(unitptr u) { return rux::is_unit(u) ? u->host : nullptr; }

// Builds the list that remake_unit takes: slot 0 gets a copy of the signature, the slots after it
// the arguments in order. A NULL signature gives a single zeroed slot, which fill_arguments leaves
// alone.
rux_arg_slot *rux_wrap_args_of(const char *signature, ...) {
    if (signature == nullptr) return static_cast<rux_arg_slot *>(calloc(1, sizeof(rux_arg_slot)));
    // One slot per character plus one for the signature is always enough, since a letter takes at
    // most one slot and digits take none.
    auto *list =
        static_cast<rux_arg_slot *>(calloc(std::strlen(signature) + 1, sizeof(rux_arg_slot)));
    if (list == nullptr) return nullptr;
    list[0].t = strdup(signature);
    if (list[0].t == nullptr) {
        free(list);
        return nullptr;
    }
    va_list ap;
    va_start(ap, signature);
    rux_arg_slot *slot = list + 1;
    for (const char *s = signature; *s; ++s) {
        switch (*s) {
            case 'f':
                // A float argument arrives as a double through the variable argument list and must
                // be read as one.
                slot++->d = va_arg(ap, double);
                break;
            case 'i':
                slot++->i = va_arg(ap, int);
                break;
            case 't':
                slot++->t = va_arg(ap, char *);
                break;
            default:
                rux_error("%S: illegal type char: '%c'\n", "remake_args", *s);
                continue;
        }
        while (std::isdigit(static_cast<unsigned char>(s[1]))) ++s;
    }
    va_end(ap);
    return list;
}

// Skips the signature slot, so the constructor finds its first argument at index 0.
rux_var_list rux_remake_args_of(unitptr u) {
    remake_data *r = record_of(u);
    return r != nullptr && r->pArgs != nullptr ? r->pArgs + 1 : nullptr;
}

// Resolves a reference from left to right: each '^' goes up to the host, then a '>', a ':' or the
// end of the text steps to the successor, and what remains is looked up as a name from there.
// Without a reference the operand is the remake unit's own successor.
unitptr rux_find_remake_operand(const char *reference, unitptr remake) {
    if (!rux::is_unit(remake)) return nullptr;
    if (reference == nullptr) return remake->succ;
    unitptr cur = remake;
    const char *p = reference;
    for (; *p == '^'; ++p) {
        cur = cur->host;
        if (cur == nullptr) {
            rux_warning("%S: cannot resolve reference \"%s\" (no further host unit)\n", kRemake,
                        reference);
            return nullptr;
        }
    }
    while (is_space(*p)) ++p;
    if (*p == '>' || *p == ':' || *p == '\0') {
        // This step is taken once before the '>' signs are counted: "^" means the host's
        // successor, "^>" the unit after that one, and ">" the second successor of the remake
        // unit.
        cur = cur->succ;
        if (cur == nullptr) {
            rux_warning("%S: cannot resolve reference \"%s\"\n", kRemake, reference);
            return nullptr;
        }
        for (; *p == '>'; ++p) {
            cur = cur->succ;
            if (cur == nullptr) {
                rux_warning("%S: cannot resolve reference \"%s\" (no further successor unit)\n",
                            kRemake, reference);
                return nullptr;
            }
        }
        if (*p == ':') {
            ++p;
            // A ':' at the very end does not descend: ":" gives the successor itself, while
            // ":name" starts the search at the successor's first subunit.
            if (*p != '\0') {
                cur = cur->first;
                if (cur == nullptr) {
                    rux_warning("%S: cannot resolve reference \"%s\" (no subunit)\n", kRemake,
                                reference);
                    return nullptr;
                }
            }
        }
    }
    while (is_space(*p)) ++p;
    if (*p == '\0') return cur;
    unitptr found = rux_find_referenced_unit(p, cur);
    if (found == nullptr) rux_warning("%S: cannot resolve reference \"%s\"\n", kRemake, reference);
    return found;
}

unitptr remake_unit(const char *format, RuxRemakeFn constructor, rux_arg_slot *args, unitptr host) {
    if (constructor == nullptr) {
        rux_error("%S: illegal argument 2 (must not be NULL!)\n", kRemake);
        return nullptr;
    }
    return remake_unit_internal(format, constructor, 1, args, host);
}

unitptr remake_unit_internal(const char *format, RuxRemakeFn constructor, int flag,
                             rux_arg_slot *args, unitptr host) {
    (void)flag;
    if (!rux::is_unit(host)) {
        error_msg(2, "vyr_remake_unit", 1, nullptr);
        return nullptr;
    }
    const Format f = parse_format(format);
    std::vector<const char *> specs;
    // One input field per entry in the order of the format, then the control field. This is why
    // entry i and input i can be used for each other everywhere.
    for (const Entry &e : f.entries) specs.push_back(e.text ? "t20" : "s1");
    specs.push_back("s1");
    unitptr u = primitive_unit3(static_cast<int>(specs.size()), specs.data(), 0, nullptr, host);
    if (u == nullptr) {
        error_msg(30, "vyr_remake_unit", 0, nullptr);
        return nullptr;
    }
    remake_data *r = new_record(f);
    if (r == nullptr || v_put(u, sizeof r, &r) == nullptr) {
        // The unit has no remove function yet, so the record must be freed by hand. The argument
        // list is not in the record at this point and stays with the caller.
        free_record(r);
        remove_unit(u);
        error_msg(30, "vyr_remake_unit", 0, nullptr);
        return nullptr;
    }
    r->construct = constructor;
    // From here on the record owns the list, and free_record releases it with the unit.
    r->pArgs = args;
    u->exec = exec_remake_unit;
    u->remove = remove_remake_unit;
    if (f.save) {
        u->save = save_remake_unit;
        u->load = load_remake_unit;
    }
    // The format's values go into the inputs only, while the kept values stay 0 or empty. The
    // first exec rebuilds even if they agree, because pMade is still NULL.
    for (size_t i = 0; i < f.entries.size(); ++i) {
        const int at = static_cast<int>(i);
        if (f.entries[i].text)
            RuxInpStrCpy(u, at, 0, f.entries[i].value.c_str());
        else
            *static_cast<float *>(u->inp[at]->p[0]->adr) = f.entries[i].number;
    }
    u->flags |= UNIT_THREAD_SAFE;
    label(u, kRemake);
    rux_init_ctlpin(u, -1, 0);
    return u;
}

// The old operand is left in place until the new unit has been built and accepted. Each failure
// before that returns without updating the kept values, so the next exec tries again.
int exec_remake_unit(unitptr u) {
    remake_data *r = record_of(u);
    if (r == nullptr) return 0;
    // Resolved anew at each exec, because the operand is replaced by every rebuild and may also
    // have been exchanged from elsewhere.
    unitptr operand = rux_find_remake_operand(r->pcUseUnit, u);
    if (operand == nullptr) return 0;
    if (encloses(operand, u)) {
        rux_error("%S: the operand \"%s\" encloses the remake unit!\n", "exec_remake_unit",
                  operand->name);
        return 0;
    }
    // Unchanged inputs are not enough: if the unit found is not the one made last, it is rebuilt
    // as well. pMade is only compared here, never followed, so it may be out of date.
    if (!inputs_changed(u, r) && operand == r->pMade) {
        if (r->pcNewName != nullptr) rux_name_unit(r->pcNewName, operand);
        return 0;
    }
    mark_preserved(operand, r);
    fill_arguments(u, r);
    // The remake unit gives up its name during the rebuild, so that the name is free for the new
    // unit; without a NEWNAME the new unit receives it below.
    const std::string saved = rux_is_named_unit(u) ? u->name : "";
    rux_unname_unit(nullptr, u);
    // The constructor gets the remake unit itself and can fetch the arguments just filled in
    // through rux_remake_args_of.
    unitptr made = r->construct != nullptr ? r->construct(u) : nullptr;
    if (!rux::is_unit(made)) {
        rux_error("%S: unable to remake operand!\n(probably illegal parameters)\n",
                  "exec_remake_unit");
        restore_name(u, saved);
        return 0;
    }
    // Tested before any connection is moved; if the new unit does not fit, it is removed and the
    // operand keeps its place.
    if (!rux_can_replace(operand, made)) {
        rux_error(
            "%S: unable to replace current unit!\n(probably interface of new unit does not "
            "match)\n",
            "exec_remake_unit");
        remove_unit(made);
        restore_name(u, saved);
        return 0;
    }
    const char *name = r->pcNewName != nullptr ? r->pcNewName : saved.c_str();
    if (*name != '\0') rux_name_unit(name, made);
    rux_immediate_join();
    // The connections must be moved over before the operand is removed, and its host and queue
    // position have to be noted while it still exists.
    rux_swap_subset_of_corresponding_pins(operand, made);
    unitptr place = operand->host;
    const int position = queue_unit(operand, -1);
    remove_unit(operand);
    /* The new unit takes the operand's place, also where the operand sits
     * in another container than the remake unit. */
    if (place != nullptr && made->host != place) rux_change_host0(made, place);
    queue_unit(made, position);
    // Recorded only after the exchange has succeeded, so that exec counts these values as built.
    remember_inputs(u, r);
    r->pMade = made;
    ctrl_unit(RUX_CTRL_ATTACH_WINDOW, made);
    return 0;
}

int save_remake_unit(FILE *fp, unitptr u) {
    remake_data *r = record_of(u);
    ivwrite(fp, FFMT, u);
    if (r == nullptr) return 0;
    // Writes a marker word, then the kept numbers, then the kept texts: the values of the last
    // rebuild, not the current inputs. load_remake_unit reads them back in the same order and
    // skips the marker.
    fputs("\nV0\n", fp);
    rux_fprintf_fltvec(fp, r->iNumeric, r->pfLastNumbers);
    for (int t = 0; t < r->iTexts; ++t) rux_fprintf_str(fp, r->ppcLastTexts[t]);
    return 0;
}

int load_remake_unit(FILE *fp, unitptr u) {
    remake_data *r = record_of(u);
    const int rc = ivread(fp, FFMT, u);
    if (rc < 0) return rc;
    if (r == nullptr) return 0;
    // The word is skipped without being stored, so a successful read gives 0; only EOF tells that
    // it is missing.
    if (fscanf(fp, "%*s") == EOF) {
        error_msg(17, "load_remake_unit", 0, nullptr);
        return -1;
    }
    if (rux_fscanf_fltvec(fp, r->iNumeric, r->pfLastNumbers) != r->iNumeric) {
        error_msg(19, "load_remake_unit", 0, nullptr);
        return -1;
    }
    for (int t = 0; t < r->iTexts; ++t) {
        char *text = rux_fscanf_str(fp, nullptr);
        // Texts read before a failure have already replaced the old ones; the remaining ones keep
        // their former values, so the record stays usable.
        if (text == nullptr) return -1;
        free(r->ppcLastTexts[t]);
        r->ppcLastTexts[t] = text;
    }
    return 0;
}

int remove_remake_unit(unitptr u) {
    remake_data *r = record_of(u);
    // The stored pointer is cleared first, so that record_of gives NULL if the unit is asked for
    // its record during the removal. The record is freed last through the local copy, since the
    // queue must not be read once the unit is gone.
    if (r != nullptr) *static_cast<remake_data **>(u->vq->data) = nullptr;
    const int rc = rux_remove0(u);
    free_record(r);
    return rc;
}

} // extern "C"
