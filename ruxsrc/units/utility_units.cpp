/* Small utility units: a counter, a one-shot operator, a sleep unit, interleaving splitters and mergers, and the path of a unit's hosts as text.
 *
 * Each keeps its private data in its first vqueue block and marks itself
 * thread-safe. The one-shot operator drives the units after it in its
 * host's queue and leaves them marked as done on every way out, the
 * unwinding of a cancelled thread too. */
#include <pthread.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "float_fields.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

/* The unit's first private block, or null. */
template <typename T>
T *first_block(unitptr u) {
    if (!rux::is_unit(u)) return nullptr;
    u->vcur = u->vq;
    return static_cast<T *>(vp_get(u));
}

float *scalar(field **fields, int count, int k) {
    if (fields == nullptr || k >= count || fields[k] == nullptr || fields[k]->np < 1)
        return nullptr;
    return static_cast<float *>(fields[k]->p[0]->adr);
}

bool refuse_host(const char *routine, unitptr host) {
    if (!is_not_unit(host)) return false;
    error_msg(2, routine, 1, nullptr);
    return true;
}

unitptr creation_failed(const char *routine, unitptr u) {
    if (u != nullptr) remove_unit(u);
    error_msg(30, routine, 1, nullptr);
    return nullptr;
}

/* Cancellation points serve the thread boxes, which cancel only their own
 * threads: the main thread skips them. */
void cancellation_point() {
    if (!rux_is_main_thread()) pthread_testcancel();
}

/* ---- interleaved records ---- */

/* Piece lengths per record, and the record length, of an interleaving
 * unit: from its output (split) or input (merge) fields. */
struct Layout {
    int records = 0;
    std::vector<int> pieces;
    int record_length = 0;
};

bool interleaving_layout(const char *routine, int k, int m, const int *dims, Layout *l,
                         std::vector<int> *many, int *single) {
    const int64_t M = std::llabs(static_cast<int64_t>(m));
    if (k < 1 || k > RUX_MAX_SUBFIELDS) {
        error_msg(2, routine, 1, nullptr);
        return false;
    }
    if (m == 0 || M > RUX_MAX_FIELDS - 2) {
        error_msg(2, routine, 2, nullptr);
        return false;
    }
    int64_t total = 0;
    many->assign(1, k);
    for (int i = 0; i < k; ++i) {
        const int64_t d = dims != nullptr ? dims[i] : 1;
        const int64_t e = M * d;
        if (d == 0 || std::llabs(e) > INT32_MAX) {
            error_msg(2, routine, 3, nullptr);
            return false;
        }
        many->push_back(static_cast<int>(e));
        l->pieces.push_back(static_cast<int>(std::llabs(d)));
        total += std::llabs(e);
    }
    if (total > INT32_MAX) {
        error_msg(2, routine, 3, nullptr);
        return false;
    }
    l->records = static_cast<int>(M);
    l->record_length = static_cast<int>(total / M);
    *single = static_cast<int>(m < 0 ? -total : total);
    return true;
}

/* Copies piece k of every record between the interleaved field and field
 * k of the many fields, in record order. */
void interleave(unitptr u, bool split) {
    const int *M = first_block<int>(u);
    if (M == nullptr || *M < 1) return;
    field **many = split ? u->out : u->inp;
    const int count = split ? u->nout : u->ninp - 1;
    const field *whole = split ? u->inp[0] : u->out[0];
    int offset = 0;
    for (int k = 0; k < count; ++k) {
        const field *f = many[k];
        const int piece = rux::field_size(f) / *M;
        for (int r = 0; r < *M; ++r) {
            const int length = rux::field_size(whole) / *M;
            if (split)
                rux::copy_elements(whole, r * length + offset, f, r * piece, piece);
            else
                rux::copy_elements(f, r * piece, whole, r * length + offset, piece);
        }
        offset += piece;
    }
}

unitptr make_interleaving(const char *routine, bool split, int k, int m, const int *dims,
                          unitptr host) {
    if (refuse_host(routine, host)) return nullptr;
    Layout layout;
    std::vector<int> many;
    int single = 0;
    if (!interleaving_layout(routine, k, m, dims, &layout, &many, &single)) return nullptr;
    std::vector<int> in, out;
    if (split) {
        in = {2, single, 1};
        out = many;
    } else {
        in = many;
        in[0] = k + 1;
        in.push_back(1);
        out = {1, single};
    }
    unitptr u = primitive_unit1(in.data(), out.data(), host);
    const int M = layout.records;
    if (u == nullptr || v_put(u, sizeof M, &M) == nullptr ||
        rux_init_ctlpin(u, u->ninp - 1, 0) == 0)
        return creation_failed(routine, u);
    u->exec = split ? exec_split_multi : exec_merge_multi;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, routine);
    return u;
}

/* ---- my_path ---- */

/* The path record: levels (0 stored as -1; 0 or less: no limit), the
 * owned prefix or null. */
struct PathRecord {
    int levels;
    char *prefix;
};

int remove_my_path(unitptr u) {
    if (auto *r = first_block<PathRecord>(u)) {
        std::free(r->prefix);
        r->prefix = nullptr;
    }
    return DELETE_DEFAULT(u);
}

int ctrl_my_path(int mode, unitptr u) {
    if (mode == RUX_CTRL_BEFORE_RUN) exec_my_path(u);
    return 0;
}

} // namespace

extern "C" {

/* ---- counter ---- */

const char kCountTag[] = "count[1]:";

int exec_counter(unitptr u) {
    const int *modulus = first_block<int>(u);
    float *inc = scalar(u->inp, u->ninp, 0);
    float *count = scalar(u->out, u->nout, 0);
    if (modulus == nullptr || inc == nullptr || count == nullptr || *inc == 0.0f) return 0;
    *count += *inc;
    if (*modulus != 0 && *count > (static_cast<float>(*modulus) - 0.5f) * *inc) *count = 0.0f;
    return 0;
}

int ctrl_counter(int mode, unitptr u) {
    if (mode != RESET || !rux::is_unit(u)) return 0;
    if (float *count = scalar(u->out, u->nout, 0)) *count = 0.0f;
    return 0;
}

/* The count is written after the default contents as "count[1]:" and its
 * value, so that a saved circuit goes on counting where it stopped; a
 * section without it (an older file) leaves the count as it is, and
 * readers that know only the default contents pass over the line. */
static int save_counter(FILE *fp, unitptr u) {
    if (ivwrite(fp, FFMT, u) < 0) return -1;
    if (const float *count = scalar(u->out, u->nout, 0)) {
        fprintf(fp, "\n%s ", kCountTag);
        fprintf(fp, FFMT, static_cast<double>(*count));
        fprintf(fp, "\n");
    }
    return 0;
}

static int load_counter(FILE *fp, unitptr u) {
    if (ivread(fp, FFMT, u) < 0) return -1;
    int c;
    while ((c = getc(fp)) != EOF && std::isspace(c)) {
    }
    if (c != EOF) ungetc(c, fp);
    if (c != kCountTag[0]) return 0;
    char word[16] = "";
    float value = 0.0f;
    if (fscanf(fp, "%15s", word) != 1 || std::strcmp(word, kCountTag) != 0 || fscanf_f(fp, &value) != 1) {
        rux_warning("%S: unreadable count in section \"%s\" [count kept]\n", "load_unit(counter)",
                    rux_actual_load_section());
        return 0;
    }
    if (float *count = scalar(u->out, u->nout, 0)) *count = value;
    return 0;
}

unitptr counter(int modulus, unitptr host) {
    if (refuse_host("counter", host)) return nullptr;
    unitptr u = primitive_unit(1, 1, 1, 1, host);
    if (u == nullptr || v_put(u, sizeof modulus, &modulus) == nullptr)
        return creation_failed("counter", u);
    *scalar(u->inp, u->ninp, 0) = 1.0f;
    u->exec = exec_counter;
    u->ctrl = ctrl_counter;
    u->save = save_counter;
    u->load = load_counter;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "counter");
    return u;
}

/* ---- one_op ---- */

int exec_one_op(unitptr u) {
    int *armed = first_block<int>(u);
    if (armed == nullptr) return 0;
    const int n = rux::operand_count(u->nops);
    rux::OperandMarks marks(u->succ, n);
    if (*armed == 0 || rux::control_value(u) == 0.0f) return 0;
    *armed = 0;
    if (float *fired = scalar(u->out, u->nout, 0)) *fired = 1.0f;
    int result = 0;
    int left = n;
    for (unitptr s = u->succ; s != nullptr && left > 0; s = s->succ, --left) {
        cancellation_point();
        s->flags &= ~(UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
        if (exec_unit(s) == RUX_RC_STOP_OK) {
            result = RUX_RC_STOP_OK;
            break;
        }
    }
    return result;
}

int ctrl_one_op(int mode, unitptr u) {
    if (mode != RESET && mode != INIT) return 0;
    int *armed = first_block<int>(u);
    if (armed == nullptr) return 0;
    *armed = 1;
    if (float *fired = scalar(u->out, u->nout, 0)) *fired = 0.0f;
    rux::clear_operand_flags(u->succ, rux::operand_count(u->nops),
                             UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    return 0;
}

unitptr one_op(int n, void *reserved, unitptr host) {
    (void)reserved; /* kept for the callers' argument lists */
    if (refuse_host("one_op", host)) return nullptr;
    unitptr u = primitive_unit(1, 1, 1, 1, host);
    const int armed = 1;
    if (u == nullptr || v_put(u, sizeof armed, &armed) == nullptr || rux_init_ctlpin(u, 0, 0) == 0)
        return creation_failed("one_op", u);
    u->nops = rux::operand_count(n);
    u->exec = exec_one_op;
    u->ctrl = ctrl_one_op;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "one_op");
    return u;
}

/* ---- sleep_unit ---- */

int exec_sleep_unit(unitptr u) {
    const float *in = rux::is_unit(u) ? scalar(u->inp, u->ninp, 0) : nullptr;
    if (in == nullptr) return 0;
    const float value = *in;
    if (value > 0.0f && rux_XFlush != nullptr) {
        bool boxed = false;
        for (unitptr h = u->host; h != nullptr && !boxed; h = h->host) boxed = rux_is_thread_box(h);
        if (!boxed) rux_XFlush();
    }
    rux_sleep(std::fabs(value));
    return 0;
}

unitptr sleep_unit(float seconds, unitptr host) {
    if (refuse_host("sleep_unit", host)) return nullptr;
    unitptr u = primitive_unit(1, 1, 0, host);
    if (u == nullptr || rux_init_ctlpin(u, 0, 0) == 0) return creation_failed("sleep_unit", u);
    *u->ctl = seconds;
    u->exec = exec_sleep_unit;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "sleep_unit");
    return u;
}

/* ---- split_multi, merge_multi ---- */

int exec_split_multi(unitptr u) {
    if (!rux::is_unit(u) || u->ninp < 2 || rux::control_value(u) == 0.0f) return 0;
    interleave(u, true);
    return 0;
}

int exec_merge_multi(unitptr u) {
    if (!rux::is_unit(u) || u->nout < 1 || rux::control_value(u) == 0.0f) return 0;
    interleave(u, false);
    return 0;
}

unitptr split_multi(int k, int m, const int *dims, unitptr host) {
    return make_interleaving("split_multi", true, k, m, dims, host);
}

unitptr merge_multi(int k, int m, const int *dims, unitptr host) {
    return make_interleaving("merge_multi", false, k, m, dims, host);
}

/* ---- my_path ---- */

int exec_my_path(unitptr u) {
    const PathRecord *r = first_block<PathRecord>(u);
    if (r == nullptr || u->nout < 1) return 0;
    std::string text = r->prefix != nullptr ? r->prefix : "";
    int climbed = 0;
    for (unitptr h = u->host; h != nullptr && rux_is_named_unit(h); h = h->host) {
        if (r->levels > 0 && climbed >= r->levels) break;
        text = text.empty() ? std::string(h->name) : std::string(h->name) + ":" + text;
        ++climbed;
    }
    const char *now = static_cast<const char *>(u->out[0]->p[0]->adr);
    if (now == nullptr || text != now) RuxOutStrCpy(u, 0, 0, text.c_str());
    return 0;
}

unitptr my_path(int levels, const char *prefix, unitptr host) {
    if (refuse_host("my_path", host)) return nullptr;
    const char *outs[] = {"t20"};
    unitptr u = primitive_unit3(0, nullptr, 1, outs, host);
    if (u == nullptr) return creation_failed("my_path", nullptr);
    PathRecord r{levels == 0 ? -1 : levels, nullptr};
    if (prefix != nullptr) {
        while (*prefix == ' ' || *prefix == '\t') ++prefix;
        if (*prefix == ':') ++prefix;
        if (*prefix != '\0') r.prefix = strdup(prefix);
    }
    if (v_put(u, sizeof r, &r) == nullptr) {
        std::free(r.prefix);
        return creation_failed("my_path", u);
    }
    u->exec = exec_my_path;
    u->ctrl = ctrl_my_path;
    u->remove = remove_my_path;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "my_path");
    exec_my_path(u);
    return u;
}

} // extern "C"
