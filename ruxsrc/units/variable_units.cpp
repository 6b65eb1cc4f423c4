/* Variable units: var_def holds a named array of records, var_set and var_get write and read one element, var_info reports on it.
 *
 * Users attach lazily: at each exec until attached they search their
 * hosts upward for a var_def of their name and interface. A variable's own
 * mutex guards its array, extents and user list. The attachments
 * themselves (a user's pointer to its variable, the variable's existence)
 * are guarded by one reader-writer lock: a user's exec reads them shared,
 * while removal, detaching and attaching change them exclusively, so that
 * a var_def removed on the main thread is never used by a user running in
 * a thread box. */
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel_internal.h"
#include "units_internal.h"
#include "variables_internal.h"

namespace {

using rux::VarRecord;
using rux::VarUse;

constexpr int kMaxUserFields = 248; /* data fields of var_set: with index and control 250 */

// Where a record's own mutex is needed too, this lock is taken first and the mutex second, in
// Attached, attach and detach alike. Taking them the other way round could deadlock against a
// running exec.
std::shared_mutex sAttachments;

// The texts from here to kNotFound take the routine name and the variable name; kInterfaceMismatch
// takes the user's format as a third argument. attach picks one by the code of the search.
const char *const kTypeMismatch =
    "%S:\n type mismatch in interface of \n matching var_def unit \"%s\"! \n";
const char *const kDimMismatch =
    "%S:\n dimension mismatch in interface of \n matching var_def unit \"%s\"! \n";
const char *const kInterfaceMismatch =
    "%S:\n interface mismatch with matching var_def unit \"%s\"! \n (interface is %s)\n";
const char *const kNotFound = "%S:\n unable to find matching var_def unit \"%s\"! \n";
const char *const kNoLinear = "%S:\n no linear indexing for arrays with dynamic dimensions!\n";
const char *const kLinearBounds = "%S:\n linear index (value=%d) out of bounds (0 and %d)!\n";

// The unit's data holds a pointer to the VarUse, not the VarUse itself, hence the double
// indirection. The kind of unit is not checked here, so a caller with an arbitrary unit must ask
// is_user before it uses the result.
VarUse *use_of(unitptr u) {
    if (!rux::is_unit(u) || u->vq == nullptr || u->vq->data == nullptr) return nullptr;
    return *static_cast<VarUse **>(u->vq->data);
}

// A user is recognised by its exec function, so a unit counts as one from the moment finish_user
// has set that.
bool is_user(unitptr u) {
    return rux::is_unit(u) &&
           (u->exec == exec_var_set || u->exec == exec_var_get || u->exec == exec_var_info);
}

const char *routine_of(unitptr u) {
    if (u->exec == exec_var_set) return "var_set";
    if (u->exec == exec_var_get) return "var_get";
    return "var_info";
}

/* ---- formats and their comparison ---- */

std::string normalized(std::string_view text) {
    std::string out;
    bool after_t = false;
    for (char c : text) {
        // The flag stays set while digits are skipped, so the whole run after a t goes: "s1:t80"
        // becomes "s1:t", while the 1 after the s stays. Text lengths therefore play no part in
        // comparing interfaces.
        if (after_t && std::isdigit(static_cast<unsigned char>(c))) continue;
        after_t = c == 't';
        out += c;
    }
    return out;
}

// Side 0 takes the inputs, any other side the outputs, and n may exceed the fields there are. For
// var_set, n leaves out the index and control fields at the end, which are no part of the record.
// Both a variable and its users get their format from here, so the two strings can be compared
// directly.
std::string normalized_format(unitptr u, int side, int n) {
    std::string out;
    const int have = side == 0 ? u->ninp : u->nout;
    field **fields = side == 0 ? u->inp : u->out;
    for (int i = 0; i < n && i < have; ++i) {
        char *f = fmt_of_f(fields[i]);
        if (i > 0) out += ':';
        out += normalized(f != nullptr ? f : "");
        // The string from fmt_of_f belongs to the caller, and normalized has already made its own
        // copy.
        std::free(f);
    }
    return out;
}

/* The letters and the digit runs of a format, each in order. */
struct FormatParts {
    std::string letters;
    std::vector<std::string> numbers;
};

// "s1:f30" gives the letters "sf" and the numbers "1" and "30"; separators are dropped. Numbers
// stay strings and are compared as text.
FormatParts parts_of(const std::string &f) {
    FormatParts p;
    for (size_t i = 0; i < f.size();) {
        if (std::isdigit(static_cast<unsigned char>(f[i]))) {
            size_t j = i;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
            p.numbers.push_back(f.substr(i, j - i));
            i = j;
        } else {
            if (std::isalpha(static_cast<unsigned char>(f[i]))) p.letters += f[i];
            ++i;
        }
    }
    return p;
}

/* 1 for equal formats, else -2 (a letter differs), -1 (a number differs)
 * or -3 (one runs out before the other, or only the layout differs). */
int compare_formats(const std::string &user, const std::string &var) {
    if (user == var) return 1;
    const FormatParts a = parts_of(user), b = parts_of(var);
    // Letters are compared before any number, so a wrong type outranks a wrong dimension: "f3"
    // against "i4" gives -2, "f3" against "f4" gives -1, and "s1" against "s1:f3" gives -3.
    for (size_t i = 0; i < a.letters.size() || i < b.letters.size(); ++i) {
        if (i >= a.letters.size() || i >= b.letters.size()) return -3;
        if (a.letters[i] != b.letters[i]) return -2;
    }
    for (size_t i = 0; i < a.numbers.size() || i < b.numbers.size(); ++i) {
        if (i >= a.numbers.size() || i >= b.numbers.size()) return -3;
        if (a.numbers[i] != b.numbers[i]) return -1;
    }
    // Letters and numbers agree but the strings do not, so they are arranged differently, as in
    // "s1:f" and "s:f1".
    return -3;
}

/* ---- finding and attaching ---- */

int judge(unitptr s, const VarUse &use) {
    // The codes are ordered by how near the candidate comes: -5 is no var_def, -4 another name, -3
    // to -1 an interface that differs, 1 a match. search_level relies on this order when it keeps
    // the highest.
    VarRecord *v = rux::var_of(s);
    if (v == nullptr) return -5;
    if (v->name != use.name) return -4;
    if (use.has_format) {
        const int c = compare_formats(use.format, v->format);
        if (c != 1) return c;
    }
    // An index count of 0 stands for linear indexing, or for a var_info without dimensions, and
    // fits a variable with any number of dimensions.
    if (use.nindex != 0 && use.nindex != static_cast<int>(v->dims.size())) return -3;
    return 1;
}

// State of one search across all its levels. found is meaningful only after the search returned
// true; otherwise best holds the code of the nearest miss.
struct Search {
    const VarUse &use;
    int best = -5;
    unitptr found = nullptr;
};

// Declared ahead because the two search functions call each other. Each descent drops one leading
// part of the path, so the recursion ends.
bool search_up(std::string_view path, unitptr start, Search &s);

/* Judges the subunits of c for the last name of a path, or goes on with
 * the rest below every subunit named like the path's first part. */
bool search_level(std::string_view path, unitptr c, Search &s) {
    const size_t colon = path.find(':');
    for (unitptr sub = c->first; sub != nullptr; sub = sub->succ) {
        if (colon == std::string_view::npos) {
            // Judging works on a copy, because the user's own name must stay the full path for
            // later searches and messages, while the candidate is compared with the last part
            // alone.
            VarUse probe = s.use;
            probe.name = std::string(path);
            const int code = judge(sub, probe);
            if (code == 1) {
                s.found = sub;
                return true;
            }
            // A var_def that does not fit does not end the search; a fitting one further on is
            // still found. If there is none, a near miss such as -1 wins over the -4 of unrelated
            // variables, which makes the message specific.
            if (code > s.best) s.best = code;
        } else if (path.substr(0, colon) == sub->name) {
            if (search_up(path.substr(colon + 1), sub, s)) return true;
        }
    }
    return false;
}

/* Searches start's subunits, then those of each enclosing container,
 * ending after the level of guVarRoot, ROOT or a unit without host. */
bool search_up(std::string_view path, unitptr start, Search &s) {
    for (unitptr c = start; rux::is_unit(c); c = c->host) {
        if (search_level(path, c, s)) return true;
        // The test comes after the level was searched, so the subunits of the root itself are
        // still candidates. While guVarRoot is null it has no effect, since c is a unit here.
        if (c == guVarRoot || c == ROOT || c->host == nullptr) break;
    }
    return false;
}

/* Under the exclusive lock: the search and, when it succeeds, the
 * attachment. */
int attach(unitptr u, VarUse &use, bool report) {
    // The search begins at the user's host, so the siblings of the user are looked at first. The
    // caller holds sAttachments exclusively, and use must not be attached yet, or it would be
    // linked twice.
    Search s{use};
    if (!search_up(use.name, u->host, s)) {
        if (report) {
            const char *r = routine_of(u);
            const char *n = use.name.c_str();
            // Codes -4 and -5 both end in the last branch: nothing of that name was seen.
            if (s.best == -2)
                rux_error(kTypeMismatch, r, n);
            else if (s.best == -1)
                rux_error(kDimMismatch, r, n);
            else if (s.best == -3)
                rux_error(kInterfaceMismatch, r, n, use.format.c_str());
            else
                rux_error(kNotFound, r, n);
        }
        return s.best;
    }
    // Not null, since judge accepted this unit through the same var_of.
    VarRecord *v = rux::var_of(s.found);
    rux::MutexLock lock(&v->lock);
    use.var = v;
    // The use is linked in at the head of the variable's list. The list points to the VarUse
    // itself, so it must stay at its address until it is detached.
    use.next = v->users;
    v->users = &use;
    return 1;
}

// Needs sAttachments held exclusively by the caller. A use that is not attached is left alone, so
// calling this twice does no harm.
void detach(VarUse &use) {
    VarRecord *v = use.var;
    if (v == nullptr) return;
    rux::MutexLock lock(&v->lock);
    // Walking the links rather than the nodes lets the head of the list be unlinked like any other
    // entry.
    for (VarUse **p = &v->users; *p != nullptr; p = &(*p)->next) {
        if (*p == &use) {
            *p = use.next;
            break;
        }
    }
    // A null var is what makes the next exec search again.
    use.var = nullptr;
    use.next = nullptr;
}

/* The variable of a user for one exec, attached when it was not: held
 * shared until the scope ends. */
class Attached {
public:
    Attached(unitptr u, VarUse &use, bool report) {
        // The usual path: an attached user takes the shared lock alone, so execs of different
        // users do not hold each other up here.
        lock_ = std::shared_lock<std::shared_mutex>(sAttachments);
        if (use.var == nullptr) {
            // A std::shared_mutex cannot be upgraded, so the shared lock must be given up before
            // the exclusive one is requested; keeping it would block this thread on itself.
            lock_.unlock();
            {
                std::unique_lock<std::shared_mutex> w(sAttachments);
                // Tested again because another thread may have attached the use between the two
                // locks. On failure the constructor returns without a lock and with var_ null.
                if (use.var == nullptr && attach(u, use, report) != 1) return;
            }
            lock_.lock();
        }
        // Read only once the shared lock is back: the variable may have been detached in the gap
        // after the exclusive lock. var() can thus be null even after a successful attach, and
        // callers must test it.
        var_ = use.var;
    }
    VarRecord *var() const { return var_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    VarRecord *var_ = nullptr;
};

/* ---- indices and element copies ---- */

/* The index values of a user, in a buffer of the thread that is reused. */
std::vector<int32_t> &index_values(unitptr u, int n) {
    // The reference is valid until the next call in the same thread, which overwrites the buffer.
    thread_local std::vector<int32_t> idx;
    // There is at least one element, because linear indexing reads idx[0] although its count is 0.
    // Values without a pin or an address stay 0.
    idx.assign(static_cast<size_t>(n > 0 ? n : 1), 0);
    // The index field is the last input but one, before the control, in var_set as in var_get.
    field *f = u->inp[u->ninp - 2];
    for (int k = 0; k < f->np && k < static_cast<int>(idx.size()); ++k) {
        const pin *p = f->p[k];
        if (p->adr != nullptr) idx[k] = rux::float_to_int(*static_cast<const float *>(p->adr));
    }
    return idx;
}

/* Where a failed selection leaves its reason: for the report after the
 * locks are released. */
struct Failure {
    const char *format = nullptr;
    int a = 0, b = 0;
    std::string text;
};

/* The slot of the user's element; indices are converted to group indices
 * and checked. Null with a failure, or (reading) for an element not there. */
void **select_for(const VarRecord &v, const VarUse &use, std::vector<int32_t> &idx, char mode,
                  Failure &fail) {
    thread_local std::vector<int32_t> group_idx;
    group_idx.clear();
    if (use.nindex == 0) {
        // var_def sets total to 0 as soon as one dimension is dynamic; without a fixed size there
        // is no order to count the elements in.
        if (v.total == 0) {
            fail.format = kNoLinear;
            return nullptr;
        }
        const int32_t i = idx[0];
        if (i < 0 || i >= v.total) {
            fail.format = kLinearBounds;
            fail.a = i;
            fail.b = static_cast<int>(v.total - 1);
            return nullptr;
        }
        /* split, first dimension fastest, for the extents */
        idx.assign(v.dims.size(), 0);
        int32_t rest = i;
        for (size_t d = 0; d < v.dims.size(); ++d) {
            // With dimensions 3 and 4, linear index 7 gives 7 % 3 = 1 and a rest of 2, so the
            // indices are 1 and 2. No dimension is 0 here, since total would be 0 then.
            // exec_var_set needs the split values to update the extents.
            idx[d] = rest % v.dims[d];
            rest /= v.dims[d];
        }
        group_idx.push_back(i);
    } else {
        size_t d = 0;
        for (int32_t g : v.groups) {
            if (g == 0) {
                // A dynamic dimension forms a group by itself. Its index is passed on as it is,
                // with no bound checked here.
                group_idx.push_back(idx[d++]);
                continue;
            }
            /* a group is a whole run of fixed dimensions */
            int64_t linear = 0, mult = 1;
            // Folds the run up to the next dynamic dimension into one index, first dimension
            // fastest. With dimensions 3, 4, 0 and indices 2, 1, 9 the run gives 2 + 1 * 3 = 5,
            // and the group indices are 5 and 9. idx[d] exists for every dimension because judge
            // demanded equal counts.
            for (; d < v.dims.size() && v.dims[d] != 0; ++d) {
                if (idx[d] < 0 || idx[d] >= v.dims[d]) {
                    char text[200];
                    // The text for a negative index uses two of the three values; surplus
                    // arguments to snprintf are ignored.
                    std::snprintf(text, sizeof text,
                                  idx[d] < 0 ? "illegal negative array index #%d (value=%d)!\n"
                                             : "array index #%d (value=%d) out of bounds (0 and "
                                               "%d)!\n",
                                  static_cast<int>(d), idx[d], v.dims[d] - 1);
                    fail.format = "%S: %s\n";
                    fail.text = text;
                    return nullptr;
                }
                linear += idx[d] * mult;
                mult *= v.dims[d];
            }
            group_idx.push_back(static_cast<int32_t>(linear));
        }
    }
    void **slot = rux::select_record(mode, group_idx.data(), v.groups, v.array);
    // A null slot with an empty message is no failure: the element has not been written, and
    // exec_var_get shows the default record instead.
    if (slot == nullptr && get_array_errmsg()[0] != '\0') {
        fail.format = "%S: %s\n";
        fail.text = get_array_errmsg();
    }
    return slot;
}

void report(unitptr u, const Failure &fail) {
    if (fail.format == nullptr) return;
    if (!fail.text.empty())
        rux_error(fail.format, routine_of(u), fail.text.c_str());
    else
        rux_error(fail.format, routine_of(u), fail.a, fail.b);
}

/* Walks the pins of the first n fields that take a place in a record,
 * with the offsets of their values kept within the record's parts. */
template <typename Fn>
void for_record_pins(const VarRecord &v, field **fields, int n, Fn fn) {
    // Each kind of value has its own running position, because a record keeps floats, text
    // pointers, integers and bytes in separate parts, whatever the order of the fields. Storing
    // and showing both use this walk, so a value is found where it was put.
    int32_t fo = 0, io = v.ints_offset, bo = v.bytes_offset, tk = 0;
    for (int i = 0; i < n; ++i) {
        field *f = fields[i];
        for (int j = 0; j < f->np; ++j) {
            pin *p = f->p[j];
            const int t = t_of_p(p);
            int32_t count = 0, at = 0;
            if (t == 's' || t == 'f') {
                const int32_t want = t == 's' ? 1 : dim_of_p(p);
                // The count is cut to what is left of the float part: a pin that wants 3 where 2
                // remain gets 2.
                count = std::min(want, v.floats() * 4 - fo >= 0 ? (v.floats() * 4 - fo) / 4 : 0);
                at = fo;
                // The position advances by the full width even when the count was cut or the pin
                // has no address, so the places of later pins do not depend on that.
                fo += 4 * want;
            } else if (t == 'i') {
                const int32_t want = dim_of_p(p);
                count = std::min(want, io < v.bytes_offset ? (v.bytes_offset - io) / 4 : 0);
                at = io;
                io += 4 * want;
            } else if (t == 'c') {
                const int32_t want = dim_of_p(p);
                count = std::min(want, bo < v.record_size ? v.record_size - bo : 0);
                at = bo;
                bo += want;
            } else if (t == 't') {
                // For a text, the callback gets the number of the text, not a byte offset, and it
                // is called even when the pin has no address. store_pins therefore makes its own
                // test.
                if (tk < v.text_count) fn(i, j, p, t, tk, 1);
                ++tk;
                continue;
            } else {
                // Other pin types take no place, in step with var_def, which leaves them out of
                // the record size.
                continue;
            }
            if (count > 0 && p->adr != nullptr) fn(i, j, p, t, at, count);
        }
    }
}

void store_pins(unitptr u, const VarRecord &v, void *record, bool fresh) {
    auto *r = static_cast<unsigned char *>(record);
    // The last two inputs are index and control and are not stored. The caller holds the
    // variable's mutex and passes a record that exists.
    for_record_pins(
        v, u->inp, u->ninp - 2, [&](int, int, pin *p, int t, int32_t at, int32_t count) {
            if (t == 't') {
                const char *text = p->adr != nullptr ? static_cast<char *>(p->adr) : "";
                // In a record just made, the old pointer is not looked at and the text is
                // duplicated.
                char *old = fresh ? nullptr : v.text_at(record, at);
                // empty_text is shared by the text slots that have no text of their own. Copying
                // into it would change all of them, so such a slot gets its own string first.
                char *now =
                    old == nullptr || old == v.empty_text ? RuxStrDup(text) : RuxStrCpy(old, text);
                if (now != nullptr) v.set_text_at(record, at, now);
                return;
            }
            const size_t size = t == 'c' ? 1 : 4;
            std::memcpy(r + at, p->adr, size * static_cast<size_t>(count));
        });
}

void show_record(unitptr u, const VarRecord &v, const void *record) {
    const auto *r = static_cast<const unsigned char *>(record);
    // The walk goes over the outputs this time. They fit the record because the user was attached
    // only after its format equalled the variable's.
    for_record_pins(v, u->out, u->nout,
                    [&](int i, int j, pin *p, int t, int32_t at, int32_t count) {
                        if (t == 't') {
                            const char *text = v.text_at(record, at);
                            RuxOutStrCpy(u, i, j, text != nullptr ? text : "");
                            return;
                        }
                        const size_t size = t == 'c' ? 1 : 4;
                        std::memcpy(p->adr, r + at, size * static_cast<size_t>(count));
                    });
}

/* The frame of an element access: when u is enabled and its variable
 * found, selects u's element for mode under the variable's lock and lets
 * act have it (the slot is null where selecting failed or, reading, where
 * the element is not there); a failure is reported after the locks are
 * released. */
template <typename Act>
int access_element(unitptr u, char mode, Act act) {
    // With the control at 0 nothing happens at all, not even the search for the variable.
    VarUse *use = use_of(u);
    if (use == nullptr || rux::control_value(u) == 0.0f) return 0;
    // Declared outside the locked block so that the reason outlives both locks.
    Failure fail;
    {
        Attached a(u, *use, true);
        VarRecord *v = a.var();
        if (v == nullptr) return 0;
        std::vector<int32_t> &idx = index_values(u, use->nindex);
        rux::MutexLock lock(&v->lock);
        // For a linear index this also replaces idx by one value per dimension, so act sees split
        // indices in either case.
        void **slot = select_for(*v, *use, idx, mode, fail);
        act(*v, slot, idx, fail);
    }
    report(u, fail);
    return 0;
}

/* ---- creation helpers ---- */

VarUse *new_use(unitptr u, const char *name, int nindex) {
    auto *use = new VarUse;
    use->name = rux::without_bars(name != nullptr ? name : "");
    use->nindex = nindex;
    // What is stored is the pointer, which use_of reads back. From then on the unit owns the
    // VarUse, and remove_var_user deletes it.
    if (v_put(u, sizeof use, &use) == nullptr) {
        delete use;
        return nullptr;
    }
    return use;
}

int ctrl_var_user(int mode, unitptr u) {
    VarUse *use = use_of(u);
    // Detaching before a run makes the next exec search anew, so var_defs added, removed or
    // renamed since are taken into account.
    if (use != nullptr && mode == RUX_CTRL_BEFORE_RUN) {
        std::unique_lock<std::shared_mutex> w(sAttachments);
        detach(*use);
    }
    return 0;
}

int remove_var_user(unitptr u) {
    if (VarUse *use = use_of(u)) {
        {
            std::unique_lock<std::shared_mutex> w(sAttachments);
            // Must come before the delete, since the variable's user list still points to this
            // use.
            detach(*use);
        }
        delete use;
    }
    return DELETE_DEFAULT(u);
}

unitptr finish_user(unitptr u, const char *label_text, int (*exec)(unitptr)) {
    // Called once the VarUse is stored, as the exec, control and remove functions set here all
    // work on it.
    u->exec = exec;
    u->ctrl = ctrl_var_user;
    u->remove = remove_var_user;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, label_text);
    return u;
}

/* The use record of a new unit u; when it cannot be stored, u is removed
 * and the failure reported under routine. */
VarUse *use_or_remove(unitptr u, const char *routine, const char *name, int nindex) {
    VarUse *use = new_use(u, name, nindex);
    if (use == nullptr) {
        remove_unit(u);
        error_msg(30, routine, 1, nullptr);
    }
    return use;
}

/* The common end of var_set and var_get (u null when making it failed):
 * the use record, whose format is that of n fields of the given side, the
 * control pin and the slots. */
unitptr finish_access(unitptr u, const char *routine, const char *name, int ndim, int side, int n,
                      int (*exec)(unitptr)) {
    // Lets var_set and var_get pass on the result of primitive_unit3 untested.
    if (u == nullptr) return nullptr;
    VarUse *use = use_or_remove(u, routine, name, rux::operand_count(ndim));
    if (use == nullptr) return nullptr;
    // The format must be there before the first exec, because judge compares it while attaching.
    use->format = normalized_format(u, side, n);
    use->has_format = true;
    rux_init_ctlpin(u, -1, 0);
    return finish_user(u, routine, exec);
}

/* One index field (one linear index for ndim 0) and a control field. */
std::vector<std::string> index_and_control(int ndim) {
    // A count of 3 gives "s3" and "s1"; a count of 0 gives "s1" twice, the first being the linear
    // index. Callers keep the returned vector alive while the unit is made, since they pass on
    // pointers into its strings.
    const int n = rux::operand_count(ndim);
    /* appended, not joined: GCC 12 warns falsely on the joined form when optimising */
    std::string index = "s";
    index += std::to_string(n == 0 ? 1 : n);
    return {index, "s1"};
}

} // namespace

namespace rux {

VarRecord *var_of(unitptr u) {
    // The remove function identifies a var_def, so a unit under construction is not taken for one
    // before var_def has set it.
    if (!is_unit(u) || u->remove != remove_var_def || u->vq == nullptr || u->vq->data == nullptr)
        return nullptr;
    return *static_cast<VarRecord **>(u->vq->data);
}

} // namespace rux

extern "C" {

unitptr guVarRoot = nullptr;
// While this is 0, a var_info that finds no variable stays silent. Access goes through
// std::atomic_ref, as execs may run in several threads.
int giAllow_var_info_warnings = 1;

void rux_set_var_root(unitptr u) { guVarRoot = u; }

int rux_is_var_def(unitptr u) { return rux::var_of(u) != nullptr ? 1 : 0; }

char *rux_normalized_strcpy(const char *text) {
    return rux_strdup(normalized(text != nullptr ? text : "").c_str());
}

char *NormalizedFormatOf(unitptr u, int side, int n) {
    if (!rux::is_unit(u)) return nullptr;
    return rux_strdup(normalized_format(u, side, n).c_str());
}

// Attaches at once instead of waiting for the next exec, and reports a failure. Returns 1 when
// attached, now or before, and otherwise the negative code of judge; -5 also stands for a unit
// that is not a user.
int find_var_def_unit(unitptr u) {
    VarUse *use = use_of(u);
    if (!is_user(u) || use == nullptr) return -5;
    std::unique_lock<std::shared_mutex> w(sAttachments);
    if (use->var != nullptr) return 1;
    return attach(u, *use, true);
}

unitptr var_def(const char *spec, int ndim, const int *dims, int nfields, const char **field_types,
                unitptr host) {
    const char *routine = "var_def";
    if (is_not_unit(host)) {
        error_msg(2, routine, 6, nullptr);
        return nullptr;
    }
    if (ndim <= 0) {
        rux_error("%S:\n illegal nr (%d) of array dimensions (must be >0)!\n", routine, ndim);
        return nullptr;
    }
    if (nfields <= 0) {
        rux_error("%S:\n zero nr of fields specified!\n", routine);
        return nullptr;
    }
    if (dims == nullptr || field_types == nullptr) {
        error_msg(2, routine, dims == nullptr ? 3 : 5, nullptr);
        return nullptr;
    }
    // Held by a unique_ptr so that the early returns below free the record.
    auto v = std::make_unique<VarRecord>();
    int64_t total = 1;
    for (int d = 0; d < ndim; ++d) {
        if (dims[d] < 0) {
            error_msg(2, routine, 3, nullptr);
            return nullptr;
        }
        v->dims.push_back(dims[d]);
        // A zero dimension makes the total 0, and it stays 0: 3, 4 gives 12, while 3, 0, 4 gives
        // 0. Capping at INT32_MAX after each step keeps the next product within 64 bits.
        total = dims[d] == 0 ? 0 : std::min<int64_t>(total * dims[d], INT32_MAX);
    }
    v->total = total;
    v->groups = rux::group_sizes(v->dims);
    v->extents.assign(static_cast<size_t>(ndim), 0);

    /* the name up to the first blank, then the options */
    const char *p = spec != nullptr ? spec : "";
    while (*p == ' ' || *p == '\t') ++p;
    const char *end = p;
    while (*end != '\0' && *end != ' ' && *end != '\t') ++end;
    v->name.assign(p, end);
    for (const char *text = end;;) {
        const char *at = rux_options(text, "%SB", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (at == nullptr || *at == '\0') break;
        if (*at == '%') {
            /* not one of the letters: the character after the field */
            const char *letter = at + 1;
            while (*letter != '\0' && std::strchr("0123456789eE.:+-*/()^", *letter)) ++letter;
            if (*letter == '\0') break;
            rux_warning("%S:\n illegal option \"%%%c\" (ignored)!\n", routine, *letter);
            text = letter + 1;
            continue;
        }
        if (*at == 'S') v->save_mode = 1;
        if (*at == 'B') v->save_mode = 2;
        // Each round continues behind the option just handled, so the loop ends. If both letters
        // are given, the later one decides.
        text = at + 1;
    }

    /* The record layout from a unit made of the field types. */
    unitptr tmp = primitive_unit3(nfields, field_types, 0, nullptr, host);
    if (tmp == nullptr) {
        error_msg(30, routine, 1, nullptr);
        return nullptr;
    }
    // Taken from the temporary unit by the same function that the users call, and before that unit
    // is removed.
    v->format = normalized_format(tmp, 0, nfields);
    int32_t floats = 0, ints = 0, bytes = 0, texts = 0;
    for (int i = 0; i < tmp->ninp; ++i) {
        field *f = tmp->inp[i];
        for (int j = 0; j < f->np; ++j) {
            const int t = t_of_p(f->p[j]);
            const int32_t n = t == 's' || t == 't' ? 1 : dim_of_p(f->p[j]);
            if (t == 's' || t == 'f')
                floats += n;
            else if (t == 'i')
                ints += n;
            else if (t == 'c')
                bytes += n;
            else if (t == 't')
                ++texts;
            else
                rux_warning("%S: illegal format for field %d, pin %d! [ignored]\n", routine, i, j);
        }
    }
    remove_unit(tmp);
    constexpr int64_t kAlign = alignof(char *);
    // The text pointers follow the floats and need pointer alignment: with 8-byte pointers, 3
    // floats end at 12 and the pointers start at 16. One text, one integer and 5 bytes then put
    // the integers at 24, the bytes at 28 and the size at 33.
    const int64_t text_at =
        texts > 0 ? (4LL * floats + kAlign - 1) / kAlign * kAlign : 4LL * floats;
    const int64_t size =
        text_at + static_cast<int64_t>(sizeof(char *)) * texts + 4LL * ints + bytes;
    // Tested in 64 bits before the size and offsets are narrowed to 32.
    if (size > INT32_MAX / 2) {
        error_msg(2, routine, 5, nullptr);
        return nullptr;
    }
    v->float_count = floats;
    v->float_bytes = static_cast<int32_t>(text_at);
    v->text_count = texts;
    v->ints_offset = v->float_bytes + static_cast<int32_t>(sizeof(char *)) * texts;
    v->bytes_offset = v->ints_offset + 4 * ints;
    v->record_size = static_cast<int32_t>(size);
    v->default_record.assign(static_cast<size_t>(size > 0 ? size : 1), 0);
    // This record is what var_get shows for elements that are not there; its texts point to the
    // shared empty string instead of being null.
    for (int k = 0; k < texts; ++k) v->set_text_at(v->default_record.data(), k, v->empty_text);

    bool fits = true;
    for (int32_t g : v->groups) fits = fits && g <= RUX_VAR_MAX_SLOTS;
    v->array = fits ? rux::mk_dynamic_array(v->groups) : nullptr;
    if (v->array == nullptr) {
        rux_error("%S:\n too many variables requested (%d): out of memory!\n", routine,
                  static_cast<int>(total));
        return nullptr;
    }
    unitptr u = primitive_unit(0, 0, host);
    VarRecord *raw = v.get();
    if (u == nullptr || v_put(u, sizeof raw, &raw) == nullptr) {
        if (u != nullptr) remove_unit(u);
        // No element has been written yet, so there are no records to free, and the callback does
        // nothing. The remove function is not set at this point either, so removing u leaves the
        // record to the unique_ptr.
        rux::free_dynamic_array(raw->array, [](void *) {});
        error_msg(30, routine, 1, nullptr);
        return nullptr;
    }
    // The unit owns the record from here on, and remove_var_def deletes it.
    v.release();
    u->remove = remove_var_def;
    u->ctrl = ctrl_var_def;
    u->load = load_var_def;
    u->save = save_var_def;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "var_def");
    return u;
}

unitptr var_set(const char *name, int ndim, int nfields, const char **field_types, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "var_set", 5, nullptr);
        return nullptr;
    }
    if (nfields < 1 || nfields > kMaxUserFields || field_types == nullptr) {
        error_msg(2, "var_set", 3, nullptr);
        return nullptr;
    }
    std::vector<std::string> extra = index_and_control(ndim);
    std::vector<const char *> specs(field_types, field_types + nfields);
    // The specs point into extra, which must stay unchanged until the unit is made. Data, index,
    // control is the order that store_pins and index_values count on.
    for (const std::string &s : extra) specs.push_back(s.c_str());
    unitptr u = primitive_unit3(nfields + 2, specs.data(), 0, nullptr, host);
    return finish_access(u, "var_set", name, ndim, 0, nfields, exec_var_set);
}

unitptr var_get(const char *name, int ndim, int nout, const char **out_types, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "var_get", 5, nullptr);
        return nullptr;
    }
    if (nout < 1 || nout > RUX_MAX_FIELDS || out_types == nullptr) {
        error_msg(2, "var_get", 3, nullptr);
        return nullptr;
    }
    std::vector<std::string> extra = index_and_control(ndim);
    const char *in[2] = {extra[0].c_str(), extra[1].c_str()};
    unitptr u = primitive_unit3(2, in, nout, out_types, host);
    return finish_access(u, "var_get", name, ndim, 1, nout, exec_var_get);
}

unitptr var_info(const char *name, int ndim, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "var_info", 4, nullptr);
        return nullptr;
    }
    if (ndim < 0) {
        rux_error("%S:\n illegal nr (%d) of array dimensions (must be >=0)!\n", "var_info", ndim);
        return nullptr;
    }
    // A query has two outputs, a found flag and the variable's format; otherwise there is one
    // field with an extent per dimension. exec_var_info tells the two apart by the number of
    // outputs.
    const bool query = ndim == 0 || (options != nullptr && std::strstr(options, "%?") != nullptr);
    unitptr u;
    if (query) {
        const char *out[2] = {"s1", "t"};
        u = primitive_unit3(0, nullptr, 2, out, host);
    } else {
        std::string out = "s";
        out += std::to_string(ndim);
        const char *outs[1] = {out.c_str()};
        u = primitive_unit3(0, nullptr, 1, outs, host);
    }
    // When storing the use fails, use_or_remove has already removed the unit and reported it.
    if (u == nullptr || use_or_remove(u, "var_info", name, ndim) == nullptr) return nullptr;
    u->load = load_var_info;
    return finish_user(u, "var_info", exec_var_info);
}

int exec_var_set(unitptr u) {
    return access_element(
        u, 'w', [u](VarRecord &v, void **slot, const std::vector<int32_t> &idx, const Failure &) {
            // Selecting failed; the reason is in the failure, and access_element reports it after
            // unlocking.
            if (slot == nullptr) return;
            const bool fresh = *slot == nullptr;
            // Records are made at the first write to an element, so a slot stays null until then.
            if (fresh) *slot = rux::new_var_record(v);
            if (*slot == nullptr) return;
            store_pins(u, v, *slot, fresh);
            // An extent is the highest index written so far plus 1: writing index 4 gives 5, and
            // writing index 2 afterwards leaves it at 5.
            for (size_t d = 0; d < idx.size() && d < v.extents.size(); ++d)
                if (idx[d] + 1 > v.extents[d]) v.extents[d] = idx[d] + 1;
        });
}

int exec_var_get(unitptr u) {
    return access_element(
        u, 'r', [u](VarRecord &v, void **slot, const std::vector<int32_t> &, const Failure &fail) {
            // After a failed selection the outputs keep their earlier values; an element not yet
            // written shows the defaults.
            if (fail.format == nullptr)
                show_record(u, v,
                            slot != nullptr && *slot != nullptr ? *slot : v.default_record.data());
        });
}

int exec_var_info(unitptr u) {
    VarUse *use = use_of(u);
    if (use == nullptr) return 0;
    const bool query = u->nout == 2;
    // A query answers through its outputs whether the variable exists, so a miss is no reason for
    // a message there.
    const bool warn =
        !query && std::atomic_ref<int>(giAllow_var_info_warnings).load(std::memory_order_relaxed);
    Attached a(u, *use, warn);
    VarRecord *v = a.var();
    if (query) {
        if (float *found = static_cast<float *>(u->out[0]->p[0]->adr))
            *found = v != nullptr ? 1.0f : 0.0f;
        RuxOutStrCpy(u, 1, 0, v != nullptr ? v->format.c_str() : "");
        return 0;
    }
    if (v == nullptr) return 0;
    // exec_var_set changes the extents under the same mutex.
    rux::MutexLock lock(&v->lock);
    field *f = u->out[0];
    for (int k = 0; k < f->np && k < static_cast<int>(v->extents.size()); ++k)
        if (f->p[k]->adr != nullptr) *static_cast<float *>(f->p[k]->adr) = v->extents[k];
    return 0;
}

int load_var_info(FILE *fp, unitptr u) {
    const int r = ivread(fp, FFMT, u);
    std::atomic_ref<int> warnings(giAllow_var_info_warnings);
    // The exec below may find no var_def yet, and that must not be reported while loading. The
    // previous value is put back afterwards rather than a fixed 1, so a setting of 0 survives.
    const int was = warnings.exchange(0);
    exec_unit(u);
    warnings.store(was);
    return r;
}

int ctrl_var_def(int mode, unitptr u) {
    VarRecord *v = rux::var_of(u);
    if (v == nullptr) return 0;
    if (mode == RUX_CTRL_BEFORE_RUN) {
        std::unique_lock<std::shared_mutex> w(sAttachments);
        while (v->users != nullptr) detach(*v->users);
    } else if (mode == INIT) {
        // The new array is made before the mutex is taken and the old one freed after it is
        // released, so users wait for the swap alone. Elements are reached under this mutex, so
        // once it is released the old array is out of their reach.
        rux::VarNode *fresh = rux::mk_dynamic_array(v->groups);
        rux::VarNode *old;
        {
            rux::MutexLock lock(&v->lock);
            old = v->array;
            v->array = fresh;
            std::fill(v->extents.begin(), v->extents.end(), 0);
        }
        rux::free_dynamic_array(old, [v](void *r) { rux::free_var_record(*v, r); });
    }
    return 0;
}

int remove_var_def(unitptr u) {
    VarRecord *v = rux::var_of(u);
    if (v != nullptr) {
        {
            // Waits for every exec that holds the lock shared. After the detaching no use points
            // to this record, so the array, the mutex and the record can go without further
            // locking, in that order.
            std::unique_lock<std::shared_mutex> w(sAttachments);
            while (v->users != nullptr) detach(*v->users);
        }
        rux::free_dynamic_array(v->array, [v](void *r) { rux::free_var_record(*v, r); });
        pthread_mutex_destroy(&v->lock);
        delete v;
    }
    return DELETE_DEFAULT(u);
}

} // extern "C"
