/* The contents of variable units in their data sections: "NoData", or the array as text or binary between "BGN_OF_ARRAY:" and "END_OF_ARRAY.".
 *
 * Elements are written in the order of their group indices, the last
 * group fastest, skipping empty slots. Loading reads into a new tree and
 * puts it in place only when the whole array was read: data of another
 * format, an index out of bounds, a text length beyond the section or a
 * truncated section is reported and leaves the variable as it was. */
#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "units_internal.h"
#include "variables_internal.h"

namespace {

using rux::VarNode;
using rux::VarRecord;

const char *const kRoutine = "load(var_def_unit)";
const char *const kEndMarker = "\nEND_OF_ARRAY."; /* 14 bytes that end binary elements */
constexpr size_t kEndMarkerLen = 14;
constexpr size_t kTokenMax = 1 << 16; /* characters of a format or index word */
constexpr size_t kReadChunk = 1 << 16;

/* ---- writing ---- */

struct Writer {
    FILE *fp;
    const VarRecord &v;
    bool binary;
    std::vector<int32_t> idx;

    void element(const void *record) {
        const auto *r = static_cast<const unsigned char *>(record);
        if (binary) {
            std::fwrite(idx.data(), sizeof(int32_t), idx.size(), fp);
            std::fwrite(r, 1, v.float_size(), fp);
            std::fwrite(r + v.ints_offset, 1, static_cast<size_t>(v.record_size - v.ints_offset),
                        fp);
            for (int k = 0; k < v.text_count; ++k) {
                const char *t = v.text_at(record, k);
                if (t == nullptr) t = "";
                const int32_t len = static_cast<int32_t>(std::strlen(t) + 1);
                std::fwrite(&len, sizeof len, 1, fp);
                std::fwrite(t, 1, static_cast<size_t>(len), fp);
            }
            return;
        }
        for (int32_t i : idx) std::fprintf(fp, "%d ", i);
        std::fputs(":\n", fp);
        if (v.floats() > 0) {
            std::vector<float> f(static_cast<size_t>(v.floats()));
            std::memcpy(f.data(), r, v.float_size());
            rux_fprintf_fltvec(fp, v.floats(), f.data());
        }
        if (v.ints() > 0) {
            std::vector<int32_t> n(static_cast<size_t>(v.ints()));
            std::memcpy(n.data(), r + v.ints_offset, 4 * n.size());
            rux_fprintf_intvec(fp, v.ints(), n.data());
        }
        if (v.bytes() > 0) rux_fprintf_bytevec(fp, v.bytes(), r + v.bytes_offset);
        for (int k = 0; k < v.text_count; ++k) rux_fprintf_str(fp, v.text_at(record, k));
    }

    void walk(const VarNode *node, size_t g) {
        const size_t range =
            v.groups[g] > 0 ? node->slots.size()
                            : std::min(node->slots.size(), static_cast<size_t>(extent_of_group(g)));
        for (size_t i = 0; i < range; ++i) {
            void *s = node->slots[i];
            if (s == nullptr) continue;
            idx[g] = static_cast<int32_t>(i);
            if (node->depth == 0)
                element(s);
            else
                walk(static_cast<const VarNode *>(s), g + 1);
        }
    }

    /* The extent of a dynamic group's dimension. */
    int32_t extent_of_group(size_t g) const {
        size_t d = 0;
        for (size_t k = 0; k < g; ++k) {
            if (v.groups[k] == 0) {
                ++d;
                continue;
            }
            while (d < v.dims.size() && v.dims[d] != 0) ++d; /* a group is a whole run */
        }
        return d < v.extents.size() ? v.extents[d] : 0;
    }
};

/* ---- reading ---- */

enum class Read { kOk, kEof, kBad };

std::string numbered(const char *format, int32_t n) {
    char text[80];
    std::snprintf(text, sizeof text, format, static_cast<int>(n));
    return text;
}

bool read_token(FILE *fp, std::string &word) {
    word.clear();
    int c;
    do c = std::getc(fp);
    while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
        if (word.size() == kTokenMax) return false;
        word += static_cast<char>(c);
        c = std::getc(fp);
    }
    if (c != EOF) std::ungetc(c, fp);
    return !word.empty();
}

bool to_int(const std::string &w, int32_t &out) {
    char *end = nullptr;
    errno = 0;
    const long long x = std::strtoll(w.c_str(), &end, 10);
    if (end == w.c_str() || *end != '\0' || errno != 0 || x < INT32_MIN || x > INT32_MAX)
        return false;
    out = static_cast<int32_t>(x);
    return true;
}

struct Loader {
    FILE *fp;
    VarRecord &v;
    VarNode *tree = nullptr;
    std::vector<int32_t> extents;
    std::string why; /* the reason of a failure, for the report */

    ~Loader() {
        rux::free_dynamic_array(tree, [this](void *r) { rux::free_var_record(v, r); });
    }

    Read fail(Read r, const std::string &text) {
        why = text;
        return r;
    }
    Read truncated() { return fail(Read::kEof, "truncated data"); }

    /* The record at group indices, made when missing; the extents grow to
     * cover the element's indices. */
    void *record_at(const std::vector<int32_t> &gidx) {
        void **slot = rux::select_record('w', gidx.data(), v.groups, tree);
        if (slot == nullptr) {
            why = get_array_errmsg();
            if (!why.empty() && why.back() == '\n') why.pop_back();
            return nullptr;
        }
        if (*slot == nullptr) *slot = rux::new_var_record(v);
        if (*slot == nullptr) why = "out of memory";
        size_t d = 0;
        for (size_t g = 0; g < gidx.size(); ++g) {
            int32_t rest = gidx[g];
            if (v.groups[g] == 0) {
                extents[d] = std::max(extents[d], rest + 1);
                ++d;
                continue;
            }
            for (; d < v.dims.size() && v.dims[d] != 0; ++d) {
                extents[d] = std::max(extents[d], rest % v.dims[d] + 1);
                rest /= v.dims[d];
            }
        }
        return *slot;
    }

    void set_text(void *record, int k, char *t) {
        char *old = v.text_at(record, k);
        if (old != v.empty_text) std::free(old);
        v.set_text_at(record, k, t);
    }

    Read text_elements() {
        std::string w;
        const size_t ng = v.groups.size();
        std::vector<int32_t> gidx(ng);
        for (;;) {
            if (!read_token(fp, w))
                return std::feof(fp) ? truncated() : fail(Read::kBad, "word too long");
            if (w == "END_OF_ARRAY.") return Read::kOk;
            for (size_t g = 0; g < ng; ++g) {
                if (g > 0 && !read_token(fp, w)) return truncated();
                if (!to_int(w, gidx[g])) return fail(Read::kBad, "illegal index");
            }
            if (!read_token(fp, w)) return truncated();
            if (w != ":") return fail(Read::kBad, "missing \":\" after the indices");
            void *record = record_at(gidx);
            if (record == nullptr) return Read::kBad;
            auto *r = static_cast<unsigned char *>(record);
            if (v.floats() > 0) {
                std::vector<float> f(static_cast<size_t>(v.floats()));
                if (rux_fscanf_fltvec(fp, v.floats(), f.data()) != v.floats())
                    return std::feof(fp) ? truncated() : fail(Read::kBad, "too few floats");
                std::memcpy(r, f.data(), v.float_size());
            }
            if (v.ints() > 0) {
                std::vector<int32_t> n(static_cast<size_t>(v.ints()));
                if (rux_fscanf_intvec(fp, v.ints(), n.data()) != v.ints())
                    return std::feof(fp) ? truncated() : fail(Read::kBad, "too few ints");
                std::memcpy(r + v.ints_offset, n.data(), 4 * n.size());
            }
            if (v.bytes() > 0 && rux_fscanf_bytevec(fp, v.bytes(), r + v.bytes_offset) != v.bytes())
                return std::feof(fp) ? truncated() : fail(Read::kBad, "too few bytes");
            for (int k = 0; k < v.text_count; ++k) {
                char *t = rux_fscanf_str(fp, nullptr);
                if (t == nullptr) return std::feof(fp) ? truncated() : fail(Read::kBad, "bad text");
                set_text(record, k, t);
            }
        }
    }

    bool bytes(void *to, size_t n) { return std::fread(to, 1, n, fp) == n; }

    Read binary_text(void *record, int k) {
        int32_t len = 0;
        if (!bytes(&len, sizeof len)) return truncated();
        if (len < 1 || len - 1 > RUX_MAX_TEXT_VALUE_LEN)
            return fail(Read::kBad, numbered("text length %d out of range", len));
        /* memory grows only with the bytes that arrive */
        std::string data;
        while (data.size() < static_cast<size_t>(len)) {
            const size_t old = data.size();
            const size_t chunk = std::min(static_cast<size_t>(len) - old, kReadChunk);
            data.resize(old + chunk);
            if (!bytes(&data[old], chunk)) return truncated();
        }
        char *t = RuxStrDup(data.c_str());
        if (t == nullptr) return fail(Read::kBad, "out of memory");
        set_text(record, k, t);
        return Read::kOk;
    }

    Read binary_elements() {
        if (std::getc(fp) == EOF) return truncated(); /* the line end before the elements */
        const size_t ng = v.groups.size();
        const size_t index_bytes = 4 * ng;
        const size_t probe = std::min(index_bytes, kEndMarkerLen);
        std::vector<unsigned char> buf(std::max(index_bytes, kEndMarkerLen));
        std::vector<int32_t> gidx(ng);
        for (;;) {
            if (!bytes(buf.data(), probe)) return truncated();
            if (std::memcmp(buf.data(), kEndMarker, probe) == 0) {
                /* the end: the rest of the marker and its line end follow */
                if (!bytes(buf.data() + probe, kEndMarkerLen - probe)) return truncated();
                if (std::memcmp(buf.data(), kEndMarker, kEndMarkerLen) != 0)
                    return fail(Read::kBad, "broken end mark");
                const int c = std::getc(fp);
                if (c != '\n' && c != EOF) std::ungetc(c, fp);
                return Read::kOk;
            }
            if (index_bytes > probe && !bytes(buf.data() + probe, index_bytes - probe))
                return truncated();
            std::memcpy(gidx.data(), buf.data(), index_bytes);
            void *record = record_at(gidx);
            if (record == nullptr) return Read::kBad;
            auto *r = static_cast<unsigned char *>(record);
            if (!bytes(r, v.float_size())) return truncated();
            if (!bytes(r + v.ints_offset, static_cast<size_t>(v.record_size - v.ints_offset)))
                return truncated();
            for (int k = 0; k < v.text_count; ++k)
                if (Read t = binary_text(record, k); t != Read::kOk) return t;
        }
    }
};

void report_corrupt(const VarRecord &v, const std::string &why) {
    rux_error("%S:\n unable to load data for variable set \"%s\": \n %s! \n", kRoutine,
              v.name.c_str(), why.c_str());
}

} // namespace

namespace rux {

int fsave_var_array(FILE *fp, VarRecord &v, bool binary) {
    MutexLock lock(&v.lock);
    std::fprintf(fp, "data_formats: %s\n", v.format.c_str());
    std::fputs("index_limits: ", fp);
    rux_fprintf_intvec(fp, static_cast<int>(v.extents.size()), v.extents.data());
    Writer w{fp, v, binary, std::vector<int32_t>(v.groups.size(), 0)};
    if (v.array != nullptr) w.walk(v.array, 0);
    std::fputs(binary ? "\nEND_OF_ARRAY.\n" : "END_OF_ARRAY.\n", fp);
    return std::ferror(fp) ? -1 : 0;
}

int fload_var_array(FILE *fp, VarRecord &v) {
    std::string w;
    if (!read_token(fp, w)) return -1;
    if (w == "data_formats:" && !read_token(fp, w)) return -1;
    if (w != v.format) {
        rux_error(
            "%S:\n unable to load data for variable set \"%s\": \n incompatible format of "
            "to-be-loaded data! \n (%s instead of %s) \n",
            kRoutine, v.name.c_str(), w.c_str(), v.format.c_str());
        fstrstr(fp, "END_OF_ARRAY.");
        return -3;
    }
    Loader in{fp, v, nullptr, {}, {}};
    if (!read_token(fp, w) || w != "index_limits:") {
        report_corrupt(v, "missing \"index_limits:\"");
        return std::feof(fp) ? -1 : -4;
    }
    in.extents.assign(v.dims.size(), 0);
    const int n = static_cast<int>(v.dims.size());
    if (rux_fscanf_intvec(fp, n, in.extents.data()) != n) {
        report_corrupt(v, "bad index limits");
        return std::feof(fp) ? -1 : -4;
    }
    for (size_t d = 0; d < v.dims.size(); ++d) {
        const int32_t e = in.extents[d];
        if (e < 0 || (v.dims[d] > 0 && e > v.dims[d]) || e > RUX_VAR_MAX_SLOTS) {
            report_corrupt(v, numbered("index limit %d out of range", e));
            return -4;
        }
    }
    in.tree = mk_dynamic_array(v.groups);
    if (in.tree == nullptr) {
        report_corrupt(v, "out of memory");
        return -4;
    }
    const Read r = v.read_form == 2 ? in.binary_elements() : in.text_elements();
    if (r != Read::kOk) {
        report_corrupt(v, in.why);
        return r == Read::kEof ? -1 : -4;
    }
    VarNode *old;
    {
        MutexLock lock(&v.lock);
        old = v.array;
        v.array = in.tree;
        v.extents = in.extents;
    }
    in.tree = old; /* freed with the loader */
    return 0;
}

} // namespace rux

extern "C" {

int save_var_def(FILE *fp, unitptr u) {
    VarRecord *v = rux::var_of(u);
    if (v == nullptr || fp == nullptr) return -1;
    if (ivwrite(fp, FFMT, u) < 0) return -1;
    switch (v->save_mode) {
        case 1:
            std::fputs("\nBGN_OF_ARRAY:\n", fp);
            return rux::fsave_var_array(fp, *v, false);
        case 2:
            std::fputs("\nBINARY_DATA:\nBGN_OF_ARRAY:\n", fp);
            return rux::fsave_var_array(fp, *v, true);
        default:
            std::fputs("\nNoData\n", fp);
            return 0;
    }
}

int load_var_def(FILE *fp, unitptr u) {
    VarRecord *v = rux::var_of(u);
    if (v == nullptr || fp == nullptr) return -1;
    if (ivread(fp, FFMT, u) < 0) return -1;
    std::string w;
    if (!read_token(fp, w)) return -1;
    v->read_form = 1;
    if (w == "BINARY_DATA:") {
        v->read_form = 2;
        if (!read_token(fp, w)) return -1;
    }
    if (w == "BGN_OF_ARRAY:") return rux::fload_var_array(fp, *v);
    if (w == "NoData") return 0;
    rux_error("%S:\nunexpected token (\"%s\") in data file!\n", kRoutine, w.c_str());
    return -4;
}

int write_var_array(FILE *stream, unitptr u) {
    VarRecord *v = rux::var_of(u);
    if (v == nullptr || stream == nullptr) return -1;
    return rux::fsave_var_array(stream, *v, true);
}

} // extern "C"
