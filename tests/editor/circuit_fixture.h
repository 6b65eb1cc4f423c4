/* A container icon with icons inside, no window open: the fixture of the
 * arrangement, hit-test and wire tests. */
#ifndef VYR_TEST_CIRCUIT_FIXTURE_H
#define VYR_TEST_CIRCUIT_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "unit_fixture.h"
#include "wires/wires.h"

namespace vyrtest {

class CircuitTest : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        for (int r = 0; r < VYR_NROWS; ++r) {
            saved_rows_[r] = gasIconWdw[r];
            gasIconWdw[r].visible = 0;
            gasIconWdw[r].window = -1;
            gasIconWdw[r].icon = nullptr;
        }
        saved_snap_ = giPrefSnap;
        saved_module_on_ = giModuleWdwOn;
        saved_font_dy_ = gfRuxCurrentFontDy;
        giModuleWdwOn = 1;
        guIconRoot = void_unit(0, 0, ROOT);
        guSelectedWire = nullptr;
        guSelectedIcon = nullptr;
    }
    void TearDown() override {
        /* the container icon takes its icons, wires and unit with it */
        if (circuit_icon_) RemoveUnit(circuit_icon_);
        else if (circuit_) remove_unit(circuit_);
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        guSelectedWire = nullptr;
        guSelectedIcon = nullptr;
        gpVyrIsNoteUnit = nullptr;
        giPrefSnap = saved_snap_;
        giModuleWdwOn = saved_module_on_;
        gfRuxCurrentFontDy = saved_font_dy_;
        for (int r = 0; r < VYR_NROWS; ++r) gasIconWdw[r] = saved_rows_[r];
        UnitTest::TearDown();
    }

    /* The container (its unit made from field types) and its icon. */
    unitptr make_circuit(std::initializer_list<const char *> ins = {},
                         std::initializer_list<const char *> outs = {}) {
        circuit_ = closed_container(ins, outs);
        circuit_icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit_, guIconRoot);
        return circuit_icon_;
    }
    /* An icon at (x, y) for a new unit in the container, the queue kept in order. */
    unitptr add_icon(float x, float y, std::initializer_list<const char *> ins,
                     std::initializer_list<const char *> outs) {
        unitptr u = closed_unit(ins, outs, circuit_);
        unitptr i = icon_unit(static_cast<int>(x), static_cast<int>(y), nullptr, nullptr, nullptr, u,
                              circuit_icon_);
        VyrSetIconXY(i, x, y);
        RepositionLastIcon(circuit_icon_);
        return i;
    }
    /* Removes the container icon with all it holds. */
    void drop_circuit() {
        if (circuit_icon_) RemoveUnit(circuit_icon_);
        circuit_icon_ = circuit_ = nullptr;
    }
    static unitptr unit_of(unitptr icon) { return VyrUnitOfIcon(icon); }
    static std::vector<unitptr> queue_of(unitptr host) {
        std::vector<unitptr> q;
        for (unitptr u = host ? host->first : nullptr; u; u = u->succ) q.push_back(u);
        return q;
    }

    unitptr circuit_ = nullptr, circuit_icon_ = nullptr;

private:
    VyrIconWdw_ saved_rows_[VYR_NROWS];
    int saved_snap_ = 5, saved_module_on_ = 1;
    float saved_font_dy_ = 0;
};

} // namespace vyrtest

#endif
