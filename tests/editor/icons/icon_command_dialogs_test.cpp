/* The dialogs of icon commands and method bindings on a real server, clicked through XTest: Misc with the unit's trace level, a data file that cannot be opened, a virtual-method binding confirmed unchanged, and Cancel and Ok in a class method's parameter dialog. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstdlib>
#include <string>

#include "icons/icon_commands.h"
#include "icons/icons.h"
#include "wires/wires.h"

namespace {

// Runs icon commands that wait for an answer while a second party plays the user. Each test starts
// the user first, then calls the command, which returns once its dialog has been answered, and
// reads the results after await. The globals here record what the parameter function was called
// with, and SetUp resets the call count. The fixture gives each test a fresh icon root with one
// host icon, over whose unit the test's own units are made.
std::atomic<int> gCalls{0};
int gArgN = -1, gArgM = -1;
unitptr gArgUnit = nullptr;
void parameter_function(int n, int m, RuxIconDef_ *, unitptr u) {
    ++gCalls;
    gArgN = n, gArgM = m, gArgUnit = u;
}

class IconCommandDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        saved_root_ = guIconRoot;
        guIconRoot = void_unit(0, 0, ROOT);
        host_unit_ = void_unit(0, 0, ROOT);
        host_ = icon_unit(0, 0, nullptr, nullptr, nullptr, host_unit_, guIconRoot);
        gCalls = 0;
    }
    void TearDown() override {
        // A test may have hung a static definition on the host's record; it is detached so that
        // removing the icon does not meet it.
        VyrIconRecord(host_)->def = nullptr;
        RemoveUnit(host_);
        remove_unit(guIconRoot);
        guIconRoot = saved_root_;
        DialogDriver::TearDown();
    }
    /* An icon in the host over unit. */
    unitptr icon_over(unitptr unit) { return icon_unit(0, 0, nullptr, nullptr, nullptr, unit, host_); }
    // ASSERT macros return from a void function only, so this helper returns nothing; the lambdas
    // that return an int test the dialog pointer themselves and return 0.
    void press(const char *text, const char *label) {
        unitptr d = dialog_with(text, 3000);
        ASSERT_NE(d, nullptr) << text;
        until_viewable(d);
        press_until_gone(d, label, [text] { return dialog_with(text, 1); });
    }
    unitptr saved_root_ = nullptr, host_unit_ = nullptr, host_ = nullptr;
};

// The choice for level L is item L + 2: level 7 is item 9 and level 1 is item 3. The unit starts
// at trace level 9, which has no item of its own, so the highest one must be shown as set.
TEST_F(IconCommandDialogs, MiscShowsTraceLevelsAboveSevenAsSevenAndSetsTheChosenOne) {
    unitptr u = primitive_unit(0, 0, host_unit_);
    unitptr icon = icon_over(u);
    rux_trace(9, u);
    std::atomic<int> shown{-1};
    auto user = start([&] {
        unitptr d = dialog_with("Miscelleneaous options for", 3000);
        if (!d) return 0;
        until_viewable(d);
        // Stays -1 when no item is set and becomes -2 when several are, so the comparison with 9
        // also proves that exactly one is set.
        int set = -1;
        for (int k = 0; k < 10; ++k)
            if (value(d, k) != 0) set = set == -1 ? k : -2;
        shown = set;
        click(d, widget(d, 'b', 3)); /* the level 1 */
        press_until_gone(d, "Ok", [] { return dialog_with("Miscelleneaous options for", 1); });
        return 1;
    });
    VyrExecuteCommand(":::Misc", icon);
    EXPECT_EQ(await(user, "user", 90), 1);
    EXPECT_EQ(shown.load(), 9) << "the one choice of level 7";
    EXPECT_EQ(rux_trace_level_of(u), 1);
}

TEST_F(IconCommandDialogs, ADataFileThatCannotBeOpenedKeepsTheQueryOpen) {
    unitptr icon = icon_over(primitive_unit(0, 0, host_unit_));
    VyrIcon_ *r = VyrIconRecord(icon);
    // The record holds an allocated string, so the old one is freed and replaced by another
    // allocated copy, not by a literal.
    std::free(r->load_data_file);
    r->load_data_file = rux_strdup("/nonexistent/place/data.gz");
    std::atomic<bool> still_open{false};
    auto user = start([&] {
        unitptr d = dialog_with("Load data for icon from file", 3000);
        if (!d) return 0;
        until_viewable(d);
        click(d, "Ok");
        settle();
        // Comparing with d requires the very same dialog to be open, not one removed and built
        // again. Cancel then ends the query, as Ok could not with this name.
        still_open = dialog_with("Load data for icon from file", 1) == d;
        press_until_gone(d, "Cancel", [] { return dialog_with("Load data for icon from file", 1); });
        return 1;
    });
    VyrExecuteDataLoad(icon);
    EXPECT_EQ(await(user, "user", 90), 1);
    EXPECT_TRUE(still_open.load());
    EXPECT_STREQ(r->load_data_file, "/nonexistent/place/data.gz") << "the last name stays";
    EXPECT_EQ(dialog_with("Load data for icon from file", 1), nullptr) << "removed at the end";
}

// The entry must come up filled with the current binding, because Ok takes what stands there; an
// empty preset would lose the name impl. The text is read before Ok, while the dialog still
// exists.
TEST_F(IconCommandDialogs, OkWithoutChangeKeepsAVirtualMethodsBinding) {
    rux_indicate_export_of_methods(host_unit_);
    unitptr v = virtual_method("impl", nullptr, nullptr, nullptr, "", host_unit_);
    ASSERT_NE(v, nullptr);
    unitptr icon = icon_over(v);
    std::string preset;
    auto user = start([&] {
        unitptr d = dialog_with("Modify binding to method parameter", 3000);
        if (!d) return 0;
        until_viewable(d);
        preset = mktext_of(widget(d, 't'));
        press_until_gone(d, "Ok", [] { return dialog_with("Modify binding to method parameter", 1); });
        return 1;
    });
    VyrModifyVirtualMethod(icon);
    EXPECT_EQ(await(user, "user", 90), 1);
    EXPECT_EQ(preset, "impl") << "the entry shows the bound name";
    EXPECT_STREQ(rux_get_name_of_virtual_method(v), "impl");
}

TEST_F(IconCommandDialogs, CancelInAParameterDialogCallsNoParameterFunction) {
    rux_indicate_export_of_methods(host_unit_);
    // The host's record keeps pointing to the definition until TearDown, after this function has
    // returned, so these objects have to be static.
    static VyrIconDefRuntime_ rt{};
    static RuxIconDef_ def{};
    static VyrMethodIconForm_ form{};
    static char path[] = "meth", format[] = " meth %n", par_format[] = " Gain of meth: %b%lon %n";
    // The function is stored under a generic pointer type, so it is only valid to call it after a
    // cast back to its real signature of four arguments.
    form = {path, format, par_format, reinterpret_cast<void (*)(void)>(parameter_function), nullptr};
    rt.methods = &form;
    def.rt = &rt;
    // The definition hangs on the host's icon, not on the method's; the unit is named meth to
    // match the path in the form.
    VyrIconRecord(host_)->def = &def;
    unitptr m = primitive_unit(0, 0, host_unit_);
    rux_name_unit("meth", m);
    unitptr icon = icon_over(m);
    // Cancel comes first so that the count can be checked at 0 before Ok raises it to 1. The
    // opposite order would hide a call made by Cancel.
    for (const char *answer : {"Cancel", "Ok"}) {
        auto user = start([&] {
            press("Gain of meth", answer);
            return 1;
        });
        VyrParameterizeClassMethod(icon);
        EXPECT_EQ(await(user, "user", 90), 1);
        EXPECT_EQ(dialog_with("Gain of meth", 1), nullptr) << "removed after " << answer;
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(gCalls.load(), 0);
        }
    }
    EXPECT_EQ(gCalls.load(), 1) << "only Ok calls it";
    // The form has one value, the %lon entry, and the %b buttons are not counted, so n is 1.
    EXPECT_EQ(gArgN, 1) << "values before Cancel and Ok";
    EXPECT_EQ(gArgM, 0) << "output fields after the first";
    EXPECT_EQ(gArgUnit, m);
}

} // namespace
