/* Fuzz target of the editor's circuit file reader: any text is read into a
 * fresh circuit (compiled kinds are built, unknown classes become dummies,
 * folder sections are parsed
 * and no file is opened), written back, and everything is removed again. */
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "circuit_files/circuit_files.h"
#include "fuzz_quiet.h"

namespace {
int discard(FILE *, const char *, va_list) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    static FILE *sink = std::fopen("/dev/null", "w");
    (void)ready;
    if (!guIconRoot) {
        /* the library's own printing is dropped; libFuzzer keeps stderr */
        rux_set_vfprintf_for_stderr(discard);
        init_rux();
        /* as the editor at start: its functions, the compiled folders and
         * the hooks */
        VyrInitFunctions();
        guIconRoot = void_unit(0, 0, ROOT);
        rux_root_for_ref_search();
        VyrInitializeCompiledFolders();
        gpVyrIsNoteUnit = VyrIsAnnotationUnit;
        gpVyrIsDummyIcon = isDummyIcon;
        gpVyrIsRemoteIcon = isRemoteIcon;
    }
    gasIconWdw[VYR_CIRCUIT_ROW].width = 710;
    gasIconWdw[VYR_CIRCUIT_ROW].height = 500;

    std::string text(reinterpret_cast<const char *>(data), size);
    unitptr circuit = void_unit(0, 0, ROOT);
    unitptr root = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit, guIconRoot);
    VyrResetReader();
    if (FILE *in = fmemopen(text.data(), text.size() + 1, "r")) {
        load_icon_unit(in, root);
        std::fclose(in);
    }
    if (sink) VyrSaveCircuit(sink, root);
    remove_unit(root);
    return 0;
}
