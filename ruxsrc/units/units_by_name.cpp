/* Units found by name or path, and the use_named_unit that runs such a unit in place.
 *
 * A lookup searches a container's subunits in queue order and then each
 * enclosing container, as far as its depth allows; it never enters or
 * passes a thread box, so a unit inside a box cannot reach out of it. A
 * use_named_unit keeps the unit it found and looks again whenever that unit
 * is gone or no longer carries the stored name (always for a path). */
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rux_units.h"
#include "units_internal.h"

namespace {

constexpr size_t kNameMax = RUX_NAME_LEN - 1; /* significant characters of a name */

/* The use_named_unit's record, kept in its vqueue by address. */
struct NamedRecord {
    unitptr target = nullptr;   /* last unit found, or null            */
    std::vector<int> out_index; /* own output i <-> target's out_index[i] */
    std::vector<int> in_index;  /* own input i <-> target's in_index[i]   */
    int iterator = 0;           /* the target is an iterator           */
    std::string name;           /* name or path, without "|"           */
};

NamedRecord *record_of(unitptr u) {
    if (!rux::is_unit(u) || u->vq == nullptr) return nullptr;
    u->vcur = u->vq;
    auto *slot = static_cast<NamedRecord **>(vp_get(u));
    return slot != nullptr ? *slot : nullptr;
}

/* The subunit of c named name, from queue position `from` on. */
unitptr subunit_named(unitptr from, std::string_view name) {
    for (unitptr s = from; s != nullptr; s = s->succ)
        if (name == s->name) return s;
    return nullptr;
}

unitptr find_path(std::string_view name, unitptr start, int depth, unitptr stop);

/* The path rest inside each unit named first below c, in queue order. */
unitptr find_rest_below(unitptr c, std::string_view first, std::string_view rest) {
    for (unitptr s = subunit_named(c->first, first); s != nullptr;
         s = subunit_named(s->succ, first)) {
        if (unitptr found = find_path(rest, s, 0, nullptr)) return found;
    }
    return nullptr;
}

/* The search of find_unit_by_name; stop, when given, is a container after
 * whose search the walk up ends. */
unitptr find_path(std::string_view name, unitptr start, int depth, unitptr stop) {
    if (!rux::is_unit(start)) return nullptr;
    const size_t colon = name.find(':');
    const std::string_view first = name.substr(0, colon);
    if (colon != std::string_view::npos && first.size() > kNameMax) return nullptr;
    unitptr c = start;
    for (int level = 0;; ++level) {
        if (rux_is_thread_box(c)) return nullptr;
        if (colon == std::string_view::npos) {
            if (unitptr s = subunit_named(c->first, name)) return s;
        } else if (unitptr s = find_rest_below(c, first, name.substr(colon + 1))) {
            return s;
        }
        if (c == ROOT || c == stop || c->host == nullptr) return nullptr;
        if (depth >= 0 && level >= depth) return nullptr;
        c = c->host;
    }
}

const char *const kNotFound = "%S:\ncannot find referenced unit \"%s\"!\n";
const char *const kSelfCall = "%S:\n illegal attempt of recursive self-call (ignored)!\n";

const char *relay_routine(rux::Relay how) {
    switch (how) {
        case rux::Relay::kExec:
            return "exec(use_named_unit)";
        case rux::Relay::kAdapt:
            return "adapt(use_named_unit)";
        default:
            return "ctrl(use_named_unit)";
    }
}

/* Finds the target again when the stored one is gone or renamed. */
unitptr resolve(unitptr u, NamedRecord &rec, rux::Relay how) {
    if (!rux::is_unit(rec.target) || rec.name != rec.target->name) {
        rec.target = find_unit_by_name(rec.name.c_str(), u->host, -1);
        if (rec.target == nullptr) {
            rux_error(kNotFound, relay_routine(how), rec.name.c_str());
            return nullptr;
        }
        if (rux::refuses_container_target(u, rec.target, relay_routine(how))) {
            rec.target = nullptr;
            return nullptr;
        }
        rec.iterator = rux::is_iterator(rec.target);
        if (rec.iterator && u->nops == 0) u->nops = 1;
    }
    return rec.target;
}

/* The iterator loop: each state the target produces is shown at u's outputs
 * and drives u's operands once. */
int iterate(unitptr u, NamedRecord &rec) {
    const int n = rux::operand_count(u->nops);
    unitptr first = u->succ;
    if (first == nullptr) rux::warn_no_successor("use_named_unit");
    rux::clear_operand_flags(first, n, UNIT_SKIP_EXEC);
    rux::OperandMarks marks(first, n);
    for (int state = 0;;) {
        state = rux::call_iterator(rec.target, state);
        if (state == 0) return 0;
        rux::copy_mapped_fields("named_unit", u, rec.target, rec.out_index.data(), false);
        rux_do_all_output_type_conversions(u);
        if (rux_usrbreak != nullptr && rux_usrbreak() != 0) return RUX_RC_STOP_OK;
        rux::service_loop_idle_tasks();
        int r = 0;
        rux::for_each_operand(first, n, [&r](unitptr s) {
            if (r >= 0) r = exec_unit(s);
        });
        if (r < 0) return r == RUX_RC_BREAK ? 0 : r;
    }
}

int named_exec(unitptr u) { return rux::relay_named_unit(u, rux::Relay::kExec, 0); }
int named_adapt(unitptr u) { return rux::relay_named_unit(u, rux::Relay::kAdapt, 0); }

int named_ctrl(int mode, unitptr u) {
    NamedRecord *rec = record_of(u);
    if (rec != nullptr && mode == RUX_CTRL_BEFORE_RUN) rec->target = nullptr;
    return 0;
}

int named_load(FILE *fp, unitptr u) { return ivread(fp, FFMT, u); }
int named_save(FILE *fp, unitptr u) { return ivwrite(fp, FFMT, u); }

int named_remove(unitptr u) {
    delete record_of(u);
    return DELETE_DEFAULT(u);
}

bool legal_name(const char *name) {
    return name != nullptr && !isBlankField(name) && std::strchr(name, '#') == nullptr;
}

/* The common end of both constructors: record, slots and first lookup. */
unitptr finish_named_unit(unitptr u, const char *routine, const char *name,
                          std::vector<int> in_index, std::vector<int> out_index) {
    auto rec = std::make_unique<NamedRecord>();
    rec->name = rux::without_bars(name);
    rec->in_index = std::move(in_index);
    rec->out_index = std::move(out_index);
    NamedRecord *raw = rec.get();
    u->vcur = nullptr;
    if (v_put(u, sizeof raw, &raw) == nullptr) {
        remove_unit(u);
        error_msg(29, routine, 0, nullptr);
        return nullptr;
    }
    rec.release();
    u->exec = named_exec;
    u->adapt = named_adapt;
    u->ctrl = named_ctrl;
    u->load = named_load;
    u->save = named_save;
    u->remove = named_remove;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, routine);
    raw->target = find_unit_by_name(raw->name.c_str(), u->host, -1);
    if (rux::refuses_container_target(u, raw->target, routine)) raw->target = nullptr;
    if (raw->target != nullptr && rux::is_iterator(raw->target)) {
        raw->iterator = 1;
        u->nops = 1;
    }
    return u;
}

} // namespace

namespace rux {

std::vector<int> index_list(int fields, const int *entries, int available) {
    std::vector<int> list(static_cast<size_t>(fields > 0 ? fields : 0));
    for (int i = 0; i < fields; ++i) list[i] = entries != nullptr && i < available ? entries[i] : i;
    return list;
}

/* The editor's forms write the list as {0, f1, ..., fk}, one entry per
 * field: a count of 0 or less means the entries are there for every
 * field. */
std::vector<int> counted_index_list(int fields, const int *counted) {
    if (counted == nullptr) return index_list(fields, nullptr, 0);
    return index_list(fields, counted + 1, counted[0] > 0 ? counted[0] : fields);
}

std::string without_bars(const char *text) {
    std::string s;
    for (const char *c = text; *c != '\0'; ++c)
        if (*c != '|') s += *c;
    return s;
}

void copy_mapped_fields(const char *routine, unitptr u, unitptr t, const int *index, bool inputs) {
    const int own = inputs ? u->ninp : u->nout;
    const int other = inputs ? t->ninp : t->nout;
    const char *dir = inputs ? "input" : "output";
    for (int i = 0; i < own; ++i) {
        int j = index != nullptr ? index[i] : i;
        if (j < 0) j += other;
        if (j < 0 || j >= other) {
            rux_warning("%S:\n %s field %d: no counterpart %d in referenced unit %s!\n", routine,
                        dir, i, index != nullptr ? index[i] : i, t->name);
            continue;
        }
        field *mine = inputs ? u->inp[i] : u->out[i];
        field *theirs = inputs ? t->inp[j] : t->out[j];
        const int ok = inputs ? copy_values_of_f(mine, theirs) : copy_values_of_f(theirs, mine);
        if (ok) continue;
        std::unique_ptr<char, decltype(&free)> f1(fmt_of_f(mine), free);
        std::unique_ptr<char, decltype(&free)> f2(fmt_of_f(theirs), free);
        rux_warning(
            "%S:\n %s field %d (fmt=%s): cannot match to counterpart!\n (field %d, fmt=%s in "
            "referenced unit %s)\n",
            routine, dir, i, f1 ? f1.get() : "", j, f2 ? f2.get() : "", t->name);
    }
}

bool is_iterator(unitptr u) {
    return is_unit(u) && u->host != nullptr && (u->host->flags & UNIT_EXPORTS_METHODS) &&
           u->nops != 0;
}

/* The exec slot of an iterator takes the state word first; the slot is
 * stored with the plain exec type, so it is called through its real type. */
int call_iterator(unitptr u, int state) {
    auto fn = reinterpret_cast<int (*)(int, unitptr)>(reinterpret_cast<void (*)()>(u->exec));
    return fn(state, u);
}

unitptr find_unit_stopping_at(const char *name, unitptr start, unitptr stop) {
    return name != nullptr ? find_path(name, start, -1, stop) : nullptr;
}

int relay_named_unit(unitptr u, Relay how, int mode) {
    NamedRecord *rec = record_of(u);
    if (rec == nullptr) return 0;
    unitptr t = resolve(u, *rec, how);
    if (t == nullptr) return 0;
    if (t == u) {
        rux_error(kSelfCall, "use_named_unit");
        return 0;
    }
    if (how == Relay::kAdapt && rec->iterator) return 0;
    copy_mapped_fields("named_unit", u, t, rec->in_index.data(), true);
    int r = 0;
    switch (how) {
        case Relay::kExec:
            r = rec->iterator ? iterate(u, *rec) : exec_unit(t);
            break;
        case Relay::kAdapt:
            r = adapt_unit(t);
            break;
        case Relay::kCtrl:
            if (rux_is_virtual_unit(t))
                relay_virtual_unit(t, Relay::kCtrl, mode);
            else if (rux_is_use_named_unit(t))
                relay_named_unit(t, Relay::kCtrl, mode);
            else
                ctrl_unit(mode, t);
            break;
    }
    /* The target may have been removed by its own run. */
    if (is_unit(t)) copy_mapped_fields("named_unit", u, t, rec->out_index.data(), false);
    return how == Relay::kCtrl ? 0 : r;
}

} // namespace rux

extern "C" {

unitptr find_unit_by_name(const char *name, unitptr start, int depth) {
    if (name == nullptr) return nullptr;
    return find_path(name, start, depth, nullptr);
}

unitptr use_named_unit(const char *name, int *in_dims, int *in_index, int *out_dims, int *out_index,
                       unitptr host) {
    if (!legal_name(name)) {
        error_msg(1, "use_named_unit", 1, "illegal name!\n");
        return nullptr;
    }
    unitptr u = primitive_unit1(in_dims, out_dims, host);
    if (u == nullptr) {
        error_msg(29, "use_named_unit", 0, nullptr);
        return nullptr;
    }
    return finish_named_unit(u, "use_named_unit", name, rux::counted_index_list(u->ninp, in_index),
                             rux::counted_index_list(u->nout, out_index));
}

unitptr use_named_unit1(const char *name, int n_in, const char **in_types, int *in_index, int n_out,
                        const char **out_types, int *out_index, unitptr host) {
    if (!legal_name(name)) {
        error_msg(1, "use_named_unit1", 1, "illegal name!\n");
        return nullptr;
    }
    unitptr u = primitive_unit3(n_in, in_types, n_out, out_types, host);
    if (u == nullptr) {
        error_msg(29, "use_named_unit1", 0, nullptr);
        return nullptr;
    }
    return finish_named_unit(u, "use_named_unit1", name,
                             rux::index_list(u->ninp, in_index, u->ninp),
                             rux::index_list(u->nout, out_index, u->nout));
}

int rux_is_use_named_unit(unitptr u) { return rux::is_unit(u) && u->exec == named_exec ? 1 : 0; }

} // extern "C"
