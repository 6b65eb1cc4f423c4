/* The fixture of the Load, Save and Clear tests: an X server, the compiled folders, the five circuit buffers with buffer 0 shown, the Save dialog and a directory for the files. */
#ifndef VYR_TEST_LOAD_SAVE_FIXTURE_H
#define VYR_TEST_LOAD_SAVE_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "circuit_file_fixture.h"
#include "dialog_variables/dialog_fields.h"
#include "file_fixtures.h"

namespace vyrtest {

/* The editor as start-up leaves it, on an X server already open: the
 * compiled folders, the five circuit buffers with buffer 0 shown and the
 * editor windows closed. */
struct EditorBuffers {
    VyrIconWdw_ saved_rows[VYR_NROWS]{};
    void open() {
        VyrInitFunctions();
        register_test_folders();
        gpVyrIsNoteUnit = VyrIsAnnotationUnit;
        gpVyrIsDummyIcon = isDummyIcon;
        VyrSetTVALPointer();
        for (int r = 0; r < VYR_NROWS; ++r) {
            saved_rows[r] = gasIconWdw[r];
            gasIconWdw[r].visible = 0;
            gasIconWdw[r].window = -1;
        }
        gasIconWdw[VYR_CIRCUIT_ROW].x = gasIconWdw[VYR_CIRCUIT_ROW].y = 100;
        gasIconWdw[VYR_CIRCUIT_ROW].width = 710;
        gasIconWdw[VYR_CIRCUIT_ROW].height = 500;
        giPrefAdapt = giPrefSteps = giDoHide = 0;
        giIgnoreData = giTraceLoading = giLoadWhichVersion = 0;
        guIconRoot = void_unit(0, 0, ROOT);
        for (int n = 0; n < VYR_CIRCUITS; ++n) VyrMakeCircuitBuffer(n);
        VyrSelectCircuitBuffer(0);
        VyrSetCurrentCircuit(0);
        VyrResetReader();
        VyrSetXStretchFactor(1.0f);
    }
    /* Before the server goes. */
    void close() {
        guCircuitRoot = nullptr;
        guSelectedIcon = nullptr;
        guSelectedWire = nullptr;
        remove_unit(guIconRoot);
        guIconRoot = guRootIcon = nullptr;
        for (VyrCircuitBuffer_ &b : gasCircuit) {
            std::free(b.example_dir);
            std::free(b.load_dir);
            std::free(b.name);
            b = VyrCircuitBuffer_{};
        }
        giCurrentCircuit = 0;
        for (int r = 0; r < VYR_NROWS; ++r) gasIconWdw[r] = saved_rows[r];
    }
    /* After the server went. */
    void forget_folders() {
        clear_folder_table();
        gpVyrIsNoteUnit = nullptr;
        gpVyrIsDummyIcon = nullptr;
    }
};

/* Three boxes: box 0 feeds boxes 1 and 2, box 1 feeds box 2. */
inline std::string three_boxes_circuit() {
    std::string text = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n";
    for (int k = 0; k < 3; ++k)
        text += "\nBEGIN container { %" + std::to_string(100 + 100 * k) +
                ",100 #\nINTERFACE:   {s1:s1}{s1}\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"box\"\n"
                "------\nENDOF container }\n";
    for (const char *wire : {"0 0 -> 1 0", "0 0 -> 2 1", "1 0 -> 2 0"})
        text += std::string("\nWIRE          ") + wire + " %150.5,40+0\nCONNECTIONS:  1 0->0\n";
    return text + "\n" VYR_END_OF_CIRCUIT "\n";
}

/* The tree dump of the circuit file tests. */
struct TreeDump : CircuitFileTest {
    using CircuitFileTest::dump;
};

class LoadSaveTest : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        /* as the editor at its start: a compressor that dies early must
         * not end the program writing to it */
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(rux_init_X11(), 1);
        old_err_ = rux_set_vfprintf_for_stderr(capture);
        err().clear();
        editor_.open();
        rux_set_batchmode(1);
        save_ = input_window(0, "Save 10 10 500 300", pcQuerySaveWdwFmt, ROOT);
        ASSERT_NE(save_, nullptr);
    }
    void TearDown() override {
        editor_.close();
        rux_set_batchmode(0);
        rux_set_vfprintf_for_stderr(old_err_);
        XServerTest::TearDown();
        editor_.forget_folders();
    }

    static unitptr shown() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }
    /* The tree dump without icon ids, which count on through the run. */
    static std::string dump(unitptr icon) {
        std::string text = TreeDump::dump(icon), out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            if (line.rfind("icon ", line.find_first_not_of(' ')) == line.find_first_not_of(' '))
                line.resize(line.rfind(' '));
            out += line + "\n";
            at = end + 1;
        }
        return out;
    }

    /* Runs Load with a specification and the generic values; by default
     * the circuit replaces the current buffer's. */
    static int load(const std::string &spec, int mode = 8, std::vector<std::string> values = {}) {
        std::string text = spec;
        std::vector<char *> args{text.data()};
        for (std::string &v : values) args.push_back(v.data());
        args.push_back(nullptr);
        return VyrCmdLoad(args.data(), mode);
    }

    /* Saves the entire circuit under name with a data placement. */
    int save(const std::string &name, int placement, bool gzip = false) {
        *vyr::value_cell(save_, 0, 0) = 1;
        *vyr::value_cell(save_, 0, 1) = 0;
        *vyr::value_cell(save_, 0, 2) = gzip ? 1.0f : 0.0f;
        *vyr::value_cell(save_, 0, 3) = static_cast<float>(placement);
        return VyrCmdSave(name.c_str(), save_);
    }

    static std::string &err() {
        static std::string text;
        return text;
    }
    static int capture(FILE *, const char *format, va_list args) {
        char buffer[4096];
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        err() += buffer;
        return n;
    }

    ruxtest::TempDir dir_;
    unitptr save_ = nullptr;
    EditorBuffers editor_;
    RuxVFPrintfFn old_err_ = nullptr;
};

} // namespace vyrtest

#endif
