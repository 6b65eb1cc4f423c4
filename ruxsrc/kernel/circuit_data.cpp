/* The unit data of a whole circuit read into the units a program built for it, and written as the editor's data file of that circuit.
 *
 * Two layouts are read. A program of an earlier release saved its top unit
 * as one section that holds those of its units. The editor writes a data
 * mark line and then one section per unit of the top circuit, in queue
 * order, either into a data file of its own or after the circuit text in
 * the circuit's file; the circuit text before the mark is never read as
 * data (its "------" lines would pass for begin marks). A program saves
 * in the editor's layout, so that the editor loads what it saved. */
#include <cstdio>
#include <cstring>
#include <string>

#include "data_reader.h"
#include "rux_kernel.h"

namespace {

constexpr const char *kDataMark = "##_____BGN_OF_RUXDATA_____";
constexpr const char *kEndMark = "##_____END_OF_RUXFILE_____";

std::string read_all(FILE *fp) {
    std::string text;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) text.append(buffer, n);
    return text;
}

/* Where the data after the mark line begin, or npos without a mark at the
 * start of a line. */
size_t data_after_mark(const std::string &text) {
    for (size_t at = text.find(kDataMark); at != std::string::npos; at = text.find(kDataMark, at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        const size_t end = text.find('\n', at);
        return end == std::string::npos ? text.size() : end + 1;
    }
    return std::string::npos;
}

/* Circuit text begins, after blank and "#" comment lines, with "<", "{" or "/". */
bool is_circuit_text(const std::string &text) {
    size_t at = 0;
    for (;;) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) return false;
        if (text[at] != '#') break;
        at = text.find('\n', at);
        if (at == std::string::npos) return false;
    }
    return std::strchr("<{/", text[at]) != nullptr;
}

/* Loads from the text as a stream; the editor's layout walks the top
 * unit's members in order and stops at the first that fails, as the
 * editor's reader does. */
int load_text(const std::string &data, unitptr top, bool members) {
    if (data.empty()) return -1;
    FILE *fp = fmemopen(const_cast<char *>(data.data()), data.size(), "r");
    if (!fp) return -1;
    rux::reset_reading_state(); /* no section left pending by an earlier load */
    int result = 0;
    if (!members) {
        result = load_unit(fp, top) < 0 ? -1 : 0;
    } else {
        for (unitptr u = top->first; u != nullptr && result == 0; u = u->succ)
            if (load_unit(fp, u) < 0) result = -1;
    }
    rux::forget_stream(fp);
    std::fclose(fp);
    return result;
}

} // namespace

extern "C" {

int rux_load_circuit_data(const char *name, unitptr top) {
    if (name == nullptr || is_not_unit(top)) return -1;
    int pipe_flag = 0;
    FILE *fp = rux_fopen1(name, "r", &pipe_flag);
    if (fp == nullptr) return -1;
    const std::string text = read_all(fp);
    rux_fclose1(fp, pipe_flag);

    const size_t data = data_after_mark(text);
    if (data != std::string::npos) return load_text(text.substr(data), top, true);
    if (is_circuit_text(text)) {
        rux_warning("%S: no unit data follow the circuit in \"%s\"\n", "rux_load_circuit_data", name);
        return -1;
    }
    return load_text(text, top, false);
}

int rux_save_circuit_data(FILE *fp, unitptr top) {
    if (fp == nullptr || is_not_unit(top)) return -1;
    fprintf(fp, "%s\n", kDataMark);
    for (unitptr u = top->first; u != nullptr; u = u->succ)
        if (save_unit(fp, u) < 0) return -1;
    fprintf(fp, "\n%s\n", kEndMark);
    return fflush(fp) != 0 || ferror(fp) ? -1 : 0;
}

} // extern "C"
