/* Fixtures of the data-section tests: saving units into strings, loading
 * them from strings and fixture files, and a clean reading state. */
#ifndef RUX_TEST_DATA_FILE_FIXTURES_H
#define RUX_TEST_DATA_FILE_FIXTURES_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "diag_capture.h"
#include "kernel/data_reader.h"
#include "rux_all.h"
#include "stream_capture.h"

namespace ruxtest {

/* The bytes of a fixture file of tests/data. */
inline std::string fixture(const std::string &name) {
    std::ifstream in(std::string(RUX_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string saved(unitptr u, int *result = nullptr) {
    return written_by([&](FILE *fp) {
        const int r = save_unit(fp, u);
        if (result) *result = r;
    });
}

/* A read-only stream over bytes, closed when the reader goes. */
class Bytes {
public:
    explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {
        if (bytes_.empty()) bytes_ = " ";
        fp_ = fmemopen(bytes_.data(), bytes_.size(), "r");
    }
    ~Bytes() { fclose(fp_); }
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
    FILE *fp() const { return fp_; }

private:
    std::string bytes_;
    FILE *fp_;
};

/* Leaves the process-wide reading state empty: a load that starts on
 * another stream forgets the pending section. */
inline void forget_pending_section() { rux::reset_reading_state(); }

class DataFileTest : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        forget_pending_section();
        giRuxNamesUsed = 0;
    }
    /* A primitive unit under host (may be null) with the given field formats. */
    static unitptr unit(const char *name, std::initializer_list<const char *> in,
                        std::initializer_list<const char *> out, unitptr host) {
        unitptr u =
            neutral_unit2("test", static_cast<int>(in.size()),
                          const_cast<const char **>(in.begin()), static_cast<int>(out.size()),
                          const_cast<const char **>(out.begin()), host ? host : ROOT);
        if (u == nullptr) return nullptr;
        name_unit(u, name);
        if (host == nullptr) { /* a unit without host: not under a container */
            unqueue(u);
            u->host = nullptr;
        }
        return u;
    }
    static unitptr container(const char *name, unitptr host) {
        unitptr u = void_unit3(0, nullptr, 0, nullptr, host);
        if (u != nullptr) name_unit(u, name);
        return u;
    }
    static float &scalar(unitptr u, int i, int j) {
        return *static_cast<float *>(u->inp[i]->p[j]->adr);
    }
    static const char *text(unitptr u, int i, int j) {
        return static_cast<const char *>(u->inp[i]->p[j]->adr);
    }
    static int load(const std::string &bytes, unitptr u) {
        Bytes in(bytes);
        return load_unit(in.fp(), u);
    }
};

} // namespace ruxtest

#endif
