/* The Load command on a large saved circuit against a plain reading of the same file.
 *
 * BM_LoadCircuitWithData: a circuit of n container icons, each with two
 * inputs and one output, and 2n - 3 wires (every output feeds the next
 * icon's first input and the one after it's second), saved with its data
 * in the same file. One run loads it into the current buffer, replacing
 * the circuit loaded before. The reference reads the same file into lines
 * and words and makes the same units and joins through the library's C
 * calls, then removes them. load_ns and reference_ns are per icon; the
 * ratio is the Load's time over the reference's and stays flat in n when
 * the reading is linear. An X server of its own holds the dialogs. */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icon_forms/form_values.h"
#include "icons/icons.h"
#include "private_xvfb.h"
#include "rux_all.h"
#include "wires/wires.h"

namespace {

/* The circuit text of n containers and their wires, without data. */
std::string circuit_text(int n) {
    std::string t = "#<HTML><BODY><PRE>\n{header}\n"
                    "{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n";
    char line[200];
    for (int k = 0; k < n; ++k) {
        std::snprintf(line, sizeof line,
                      "\nBEGIN container { %%%d,%d #<A NAME=container%d></A>\n"
                      "INTERFACE:   {s1:s1}{s1}\n------\n\n#\n# CONFIGURE WITH:\n#\n"
                      "@0    =  \"box\"\n------\nENDOF container }\n",
                      100 + 100 * (k % 40), 100 + 100 * (k / 40), k);
        t += line;
    }
    for (int k = 0; k + 1 < n; ++k) {
        std::snprintf(line, sizeof line, "\nWIRE          %d 0 -> %d 0 %%%d.5,40+0\nCONNECTIONS:  1 0->0\n",
                      k, k + 1, 150 + 100 * (k % 40));
        t += line;
        if (k + 2 < n) {
            std::snprintf(line, sizeof line,
                          "\nWIRE          %d 0 -> %d 1 %%%d.5,60+0\nCONNECTIONS:  1 0->0\n", k, k + 2,
                          150 + 100 * (k % 40));
            t += line;
        }
    }
    t += "\n" VYR_END_OF_CIRCUIT "\n#</PRE></BODY></HTML>\n";
    return t;
}

/* The editor as start-up leaves it: folders, buffers, the load and save
 * dialogs, batch mode (no loading message, no questions). */
unitptr g_save = nullptr;
bool g_ready = false;

bool start_editor() {
    if (g_ready) return true;
    if (!bench::start_private_xvfb() || !rux_init_X11()) return false;
    init_rux();
    VyrInitFunctions();
    rux_set_batchmode(1);
    guIconRoot = void_unit(0, 0, ROOT);
    for (int n = 0; n < VYR_CIRCUITS; ++n) VyrMakeCircuitBuffer(n);
    VyrSelectCircuitBuffer(0);
    VyrInitializeCompiledFolders();
    gpVyrIsNoteUnit = VyrIsAnnotationUnit;
    gpVyrIsDummyIcon = isDummyIcon;
    VyrSetTVALPointer();
    gasIconWdw[VYR_CIRCUIT_ROW].width = 710;
    gasIconWdw[VYR_CIRCUIT_ROW].height = 500;
    VyrSetCurrentCircuit(0);
    g_save = input_window(0, "Save 10 10 500 300", pcQuerySaveWdwFmt, ROOT);
    g_ready = g_save != nullptr;
    return g_ready;
}

int load(const std::string &file) {
    std::string spec = file;
    char *args[] = {spec.data(), nullptr};
    return VyrCmdLoad(args, 8 | 2);
}

/* Writes the circuit of n icons with its data into a file of its own. */
std::string saved_circuit(int n) {
    char dir[] = "/tmp/editor_load.XXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string text = std::string(dir) + "/text.RUX";
    FILE *fp = std::fopen(text.c_str(), "w");
    std::fputs(circuit_text(n).c_str(), fp);
    std::fclose(fp);
    if (load(text) != 1) return {};
    const std::string base = std::string(dir) + "/big";
    *vyr::value_cell(g_save, 0, 2) = 0; /* plain */
    *vyr::value_cell(g_save, 0, 3) = 0; /* data in the same file */
    if (VyrCmdSave(base.c_str(), g_save) != 1) return {};
    return base + ".RUX";
}

/* The reference: lines and words, units and joins by the C calls. */
void reference_read(const std::string &file, unitptr host) {
    FILE *fp = std::fopen(file.c_str(), "r");
    if (!fp) return;
    std::vector<unitptr> units;
    char *line = nullptr;
    size_t cap = 0;
    const char *in[] = {"s1", "s1"}, *out[] = {"s1"};
    while (getline(&line, &cap, fp) > 0) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w[0] == "BEGIN") {
            units.push_back(void_unit3(2, in, 1, out, host));
        } else if (w[0] == "WIRE" && w.size() >= 6) {
            const int a = std::atoi(w[1].c_str()), b = std::atoi(w[4].c_str());
            const int to = std::atoi(w[5].c_str());
            if (a >= 0 && b >= 0 && a < static_cast<int>(units.size()) &&
                b < static_cast<int>(units.size()))
                join(units[a], units[b], {0, 1}, {to, 0}, 0, 0);
        }
    }
    std::free(line);
    std::fclose(fp);
    while (host->first) remove_unit(host->first);
}

void BM_LoadCircuitWithData(benchmark::State &state) {
    if (!start_editor()) {
        state.SkipWithError("no X server for the dialogs");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const std::string file = saved_circuit(n);
    if (file.empty()) {
        state.SkipWithError("the circuit could not be made");
        return;
    }
    unitptr host = void_unit(0, 0, ROOT);
    const bench::Turns t = bench::in_turn(
        state, [&] { load(file); }, [&] { reference_read(file, host); });
    bench::count_per_item(state, t, "load_ns", "reference_ns", static_cast<double>(n));
    state.counters["wires"] = getNumWiresInQueue(gasIconWdw[VYR_CIRCUIT_ROW].icon);
    remove_unit(host);
    const std::string dir = file.substr(0, file.rfind('/'));
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_LoadCircuitWithData)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
