/* A temporary directory and byte-exact file helpers for the data-picture tests. */
#ifndef RUX_TEST_DAP_FIXTURE_H
#define RUX_TEST_DAP_FIXTURE_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace ruxtest {

// Gives each test its own directory under /tmp and removes it with all its contents afterwards.
// Files are put and fetched in binary, so expected bytes can be compared exactly. Records go out
// through WriteDap or FWriteDap and come back through iReadDap. The records returned by the read
// helpers belong to the caller, who releases them with FreeDap.
class DapTest : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        char tmpl[] = "/tmp/rux_dap_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        RuxTest::TearDown();
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    void put(const std::string &name, const std::string &bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string get(const std::string &name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /* Writes d with WriteDap into name and reads it back into a new record. */
    Dap_t *round_trip(Dap_t *d, const std::string &name, int *code = nullptr) const {
        FILE *out = std::fopen(path(name).c_str(), "w");
        WriteDap(out, d);
        std::fclose(out);
        return read(name, code);
    }
    // A record comes back even when the file cannot be opened or parsed; code is then 0, so
    // callers should check it before they use the contents.
    Dap_t *read(const std::string &name, int *code = nullptr) const {
        FILE *in = std::fopen(path(name).c_str(), "r");
        Dap_t *back = psAppendListEl(nullptr, 0, 0);
        const int c = in ? iReadDap(in, back) : 0;
        if (in) std::fclose(in);
        if (code) *code = c;
        return back;
    }
    /* What FWriteDap writes with options. */
    static std::string written(Dap_t *d, const char *options) {
        char *buffer = nullptr;
        size_t size = 0;
        FILE *fp = open_memstream(&buffer, &size);
        FWriteDap(fp, d, options);
        // The buffer and size of a memory stream are only certain after a flush or close, so the
        // close precedes the copy.
        std::fclose(fp);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
    std::string dir_;
};

} // namespace ruxtest

#endif
