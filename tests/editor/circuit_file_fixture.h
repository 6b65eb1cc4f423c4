/* A circuit buffer's root icon with a circuit root, icons of test kinds
 * placed in it, saving to and loading from texts, and a dump of the icon
 * tree that the round-trip tests compare. */
#ifndef VYR_TEST_CIRCUIT_FILE_FIXTURE_H
#define VYR_TEST_CIRCUIT_FILE_FIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit_files/circuit_files.h"
#include "folders/folders.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "stream_capture.h"
#include "unit_fixture.h"
#include "wires/wires.h"

namespace vyrtest {

/* The kind the tests place besides the compiled ones: a plain unit with
 * one field each way and no forms, so a circuit file's "gain" block reads
 * back as a dummy. It is registered in a folder of its own. */
inline RuxIconDef_ kGainDef = {nullptr, nullptr, nullptr, nullptr, nullptr, "gain", "gain", nullptr};
inline VyrIconEntry_ kTestKinds[] = {
    {"circuit_test", "gain", &kGainDef, 0, nullptr},
    {"", "", nullptr, 0, nullptr},
};
inline VyrFolderExport_ kTestFolder = {0, "circuit_test", kTestKinds};

/* The compiled folders and the test folder, registered as at start-up. */
inline void register_test_folders() {
    VyrInitializeCompiledFolders();
    VyrAddCompiledFolder(&kTestFolder);
}

/* Empties the folder table: the test's teardown removes the folders' icon
 * boxes and the kinds' remembered dialogs (windows in ROOT) with everything
 * else, so the next test registers them anew. */
inline void clear_folder_table() {
    for (int i = 0; i < VYR_MAX_FOLDERS; ++i) {
        VyrFolderRow_ &row = gasFolders[i];
        for (VyrIconEntry_ *e = i < NUMICONFOLDERS ? row.first : nullptr; e && e->def; e = e->next)
            if (e->def->rt) e->def->rt->creation_dialog = e->def->rt->config_dialog = nullptr;
        if (row.folder) std::free(row.folder->package_path);
        std::free(row.folder);
        std::free(row.name);
        row = VyrFolderRow_{};
    }
    NUMICONFOLDERS = 0;
    guFolderRoot = nullptr;
}

class CircuitFileTest : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        register_test_folders();
        /* the hooks the editor sets at start */
        gpVyrIsNoteUnit = VyrIsAnnotationUnit;
        gpVyrIsDummyIcon = isDummyIcon;
        VyrSetTVALPointer();
        guIconRoot = void_unit(0, 0, ROOT);
        circuit_ = void_unit(0, 0, ROOT);
        root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit_, guIconRoot);
        guRootIcon = root_;
        guCircuitRoot = circuit_;
        guSelectedIcon = nullptr;
        saved_row_ = gasIconWdw[VYR_CIRCUIT_ROW];
        gasIconWdw[VYR_CIRCUIT_ROW].width = 710;
        gasIconWdw[VYR_CIRCUIT_ROW].height = 500;
        giPrefAdapt = 0;
        giPrefSteps = 0;
        giDoHide = 0;
        VyrResetReader();
        VyrSetXStretchFactor(1.0f);
    }
    void TearDown() override {
        guCircuitRoot = nullptr; /* the root icon then takes the circuit root along */
        remove_unit(root_);
        remove_unit(guIconRoot);
        guIconRoot = guRootIcon = guCircuitRoot = nullptr;
        gasIconWdw[VYR_CIRCUIT_ROW] = saved_row_;
        UnitTest::TearDown();
        clear_folder_table();
        gpVyrIsNoteUnit = nullptr;
        gpVyrIsDummyIcon = nullptr;
    }

    /* An icon of a test kind over a fresh unit inside host (the root icon
     * when null); containers get a container unit. */
    unitptr place(RuxIconDef_ *def, int x, int y, unitptr host = nullptr) {
        if (!host) host = root_;
        unitptr into = VyrUnitOfIcon(host);
        unitptr unit = VyrIsContainerDef(def) ? void_unit(0, 0, into) : unit_in({"s1"}, {"s1"}, into);
        unitptr icon = icon_unit(x, y, nullptr, nullptr, nullptr, unit, host);
        VyrIconRecord(icon)->def = def;
        return icon;
    }
    static unitptr unit_in(std::initializer_list<const char *> ins,
                           std::initializer_list<const char *> outs, unitptr host) {
        return unit(ins, outs, host);
    }

    /* What the writer writes for an icon. */
    static std::string save(unitptr icon) {
        return ruxtest::written_by([&](FILE *s) { VyrSaveCircuit(s, icon); });
    }
    /* Reads a circuit text into host (the root icon when null). */
    int load(const std::string &text, unitptr host = nullptr) {
        FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        const int result = load_icon_unit(stream, host ? host : root_);
        std::fclose(stream);
        return result;
    }

    /* One line per member of the tree: depth, kind, class, position,
     * label, name, id; for wires their lines and for notes each note. */
    static std::string dump(unitptr icon, int depth = 0) {
        std::string out;
        for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ) {
            char line[400];
            if (VyrNoteRecord_ *r = VyrNoteRecordOf(u)) {
                for (int i = 0; i < r->n; ++i) {
                    std::snprintf(line, sizeof line, "%*snote %d %d %d [%s] [%s]\n", depth * 2, "",
                                  r->x[i], r->y[i], r->flags[i], r->text[i], r->comment[i]);
                    out += line;
                }
                continue;
            }
            if (isWireUnit(u)) {
                /* a wire as its lines give it: ends by queue index, joins */
                std::string lines = ruxtest::written_by([&](FILE *s) { save_wire_unit(s, u); });
                for (char &c : lines)
                    if (c == '\n') c = ' ';
                out += std::string(static_cast<size_t>(depth * 2), ' ') + "wire" + lines + "\n";
                continue;
            }
            VyrIcon_ *r = VyrIconRecord(u);
            if (!r) {
                out += std::string(static_cast<size_t>(depth * 2), ' ') + "member " + u->name + "\n";
                continue;
            }
            const char *cls = VyrClassOfIcon(u);
            std::snprintf(line, sizeof line, "%*s%s %s %g,%g [%s] [%s] %d\n", depth * 2, "",
                          isDummyIcon(u) ? "dummy" : "icon", cls ? cls : "-",
                          static_cast<double>(VyrIconX(u)), static_cast<double>(VyrIconY(u)),
                          r->label ? r->label : "", r->name ? r->name : "", r->id);
            out += line;
            out += dump(u, depth + 1);
        }
        return out;
    }

    unitptr circuit_ = nullptr;
    unitptr root_ = nullptr;
    VyrIconWdw_ saved_row_{};
};

} // namespace vyrtest

#endif
