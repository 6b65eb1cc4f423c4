/* Named vectors of data sections: the vqueue entry at a unit's cursor
 * written as "name[count]: values" and read back into the same entry.
 *
 * An entry's ownership word gives its shape: 1 means the block is the value
 * itself, any other nonzero count that the block holds a pointer to |count|
 * elements, 0 that there is nothing to write or read. */
#include <cstdint>
#include <cstring>

#include "data_reader.h"
#include "kernel_internal.h"

namespace {

using rux::ValueKind;

/* The entry at the cursor, or null after a report. */
vqueue *entry_at_cursor(FILE *fp, unitptr u, const char *routine) {
    if (fp == nullptr || is_not_unit(u)) {
        error_msg(2, routine, fp == nullptr ? 1 : 3, nullptr);
        return nullptr;
    }
    if (u->vcur == nullptr || u->vcur->data == nullptr) {
        rux_error("%S: no vqueue entry at the cursor of unit %s!\n", routine, u->name);
        return nullptr;
    }
    return u->vcur;
}

/* The elements: the block itself for count 1, else the array it points to. */
void *elements_of(const vqueue *e) {
    return e->own == 1 ? e->data : *static_cast<void **>(e->data);
}

int64_t magnitude(int32_t count) { return count < 0 ? -static_cast<int64_t>(count) : count; }

void print_value(FILE *fp, const char *format, ValueKind kind, const void *elements, int64_t k) {
    switch (kind) {
        case ValueKind::kFloat:
            fprintf(fp, format, static_cast<double>(static_cast<const float *>(elements)[k]));
            break;
        case ValueKind::kInt:
            fprintf(fp, format, static_cast<const int32_t *>(elements)[k]);
            break;
        case ValueKind::kLong:
            fprintf(fp, format, static_cast<const long *>(elements)[k]);
            break;
        case ValueKind::kNone:
            break;
    }
}

void store_value(double v, ValueKind kind, void *elements, int64_t k) {
    switch (kind) {
        case ValueKind::kFloat:
            static_cast<float *>(elements)[k] = rux::double_to_float(v);
            break;
        case ValueKind::kInt:
            static_cast<int32_t *>(elements)[k] = rux::float_to_int(v);
            break;
        case ValueKind::kLong: {
            long l = 0;
            if (v >= 9.2e18)
                l = INT64_MAX;
            else if (v <= -9.2e18)
                l = INT64_MIN;
            else if (v == v)
                l = static_cast<long>(v);
            static_cast<long *>(elements)[k] = l;
            break;
        }
        case ValueKind::kNone:
            break;
    }
}

/* The count after the first "[" that digits follow, or -1 without one. */
int64_t count_in_name(const char *word) {
    for (const char *c = std::strchr(word, '['); c != nullptr; c = std::strchr(c + 1, '[')) {
        if (c[1] < '0' || c[1] > '9') continue;
        int64_t n = 0;
        for (const char *d = c + 1; *d >= '0' && *d <= '9'; ++d)
            if (n < (INT64_C(1) << 40)) n = n * 10 + (*d - '0');
        return n;
    }
    return -1;
}

} // namespace

extern "C" {

int fvput(FILE *fp, const char *format, const char *name, unitptr u) {
    vqueue *e = entry_at_cursor(fp, u, "fvput");
    if (e == nullptr) return -1;
    if (e->own == 0) {
        u->vcur = e->next;
        return 1;
    }
    const void *elements = elements_of(e);
    if (elements == nullptr) {
        rux_error("%S: vqueue entry of unit %s holds no array!\n", "fvput", u->name);
        return -1;
    }
    const int64_t n = magnitude(e->own);
    fprintf(fp, "\n%s[%lld]: ", name != nullptr ? name : "", static_cast<long long>(n));
    const ValueKind kind = rux::value_kind_of(format);
    if (kind == ValueKind::kNone) return -3;
    /* The values go through the caller's format: it must print one value of
     * its kind and nothing else. */
    if (!rux::format_prints_kind(format, kind)) {
        rux_error("%S: \"%s\" is no format of one value!\n", "fvput", format);
        return -3;
    }
    for (int64_t k = 0; k < n; ++k) {
        if (k > 0 && k % 5 == 0) fputs("\n   ", fp);
        print_value(fp, format, kind, elements, k);
    }
    u->vcur = e->next;
    return 1;
}

int fvget(FILE *fp, const char *format, unitptr u) {
    vqueue *e = entry_at_cursor(fp, u, "fvget");
    if (e == nullptr) return -1;
    if (e->own == 0) {
        u->vcur = e->next;
        return 1;
    }
    const ValueKind kind = rux::value_kind_of(format);
    if (kind == ValueKind::kNone) return -3;
    void *elements = elements_of(e);
    if (elements == nullptr) {
        rux_error("%S: vqueue entry of unit %s holds no array!\n", "fvget", u->name);
        return -1;
    }
    char word[rux::kValueWordMax + 1];
    const rux::WordResult r = rux::read_word(fp, word, rux::kValueWordMax);
    if (r == rux::kWordEof) return -1;
    if (r == rux::kWordTooLong) {
        rux::report_at_line(19, "fvget", 0, "name of vector too long!\n", "\n");
        return -2;
    }
    const int64_t n = magnitude(e->own);
    const int64_t in_name = count_in_name(word);
    const int64_t in_file = in_name >= 0 ? in_name : n;
    /* Every value of the file is read; those beyond the entry are dropped. */
    for (int64_t k = 0; k < in_file; ++k) {
        double v = 0;
        if (rux::read_value(fp, &v) != rux::kWordRead) return -1;
        if (k < n) store_value(v, kind, elements, k);
    }
    u->vcur = e->next;
    return 1;
}

} // extern "C"
