/* The compiled folder "stdr": control flow, structure, variables and the scripted unit; its icon definitions, entries, folder record and version pair. */
#include "folders/folders.h"
#include "icon_forms/icon_forms.h"

#include "icon_forms/control_formats.h"
#include "icon_forms/screen_formats.h"
#include "icon_forms/stdr_formats.h"

namespace {
// Constant tables describe the folder of control and structure icons, and one function registers
// the compiled folders. Definitions are reached from the entry table, the table from the folder
// record, and the record is passed on by VyrFillCompiledFolders. That function also adds the
// records of the other two folders and then hides four icons taken from all three, so the start-up
// order of the folders is decided here. The anonymous namespace lets this folder name share its
// identifier with the one in folder_screen.cpp.
const char gacThisFolder[] = "stdr";
} // namespace

extern "C" {

/* Kinds without a configuration of their own have the plain confirmation
 * format as their configuration dialog. */
RuxIconDef_ ICONDEF_container = {nullptr, _fun1_container, _fun2_container, kContainerCreate, kContainerConfig, "cont_ainer", "container", nullptr};
// The creation form reads up to 17 rows of two entries, inputs at 2r and outputs at 2r+1, and
// stops a side at its first blank text; row 3 thus uses entries 6 and 7. The format has to keep
// that pairing.
RuxIconDef_ ICONDEF_void_unit = {nullptr, _fun1_void_unit, _fun2_void_unit, kVoidUnitCreate, kVoidUnitConfig, "void|unit", "void_unit", nullptr};
// The loop mode buttons are read from value 3 onwards here, but from value 4 in virtual_for_op,
// whose dialog has one more number before them.
RuxIconDef_ ICONDEF_for_op = {nullptr, _fun1_for_op, _fun2_for_op, kForOpCreate, gacVyrBareFormat, "for_op", "for_op", nullptr};
RuxIconDef_ ICONDEF_if_op = {nullptr, _fun1_if_op, _fun2_if_op, kIfOpCreate, gacVyrBareFormat, "if_op", "if_op", nullptr};
RuxIconDef_ ICONDEF_prog_unit = {nullptr, _fun1_prog_unit, _fun2_prog_unit, kProgUnitCreate, kProgUnitConfig, "prog|unit", "prog_unit", nullptr};
RuxIconDef_ ICONDEF_use_method = {nullptr, _fun1_use_method, _fun2_use_method, kUseMethodCreate, gacVyrBareFormat, "use_method", "use_method", nullptr};
// The definition's own name is "use_named", shorter than the "use_named_unit" of its row and its
// functions.
RuxIconDef_ ICONDEF_use_named_unit = {nullptr, _fun1_use_named_unit, _fun2_use_named_unit, kUseNamedCreate, gacVyrBareFormat, "use_named", "use_named", nullptr};
RuxIconDef_ ICONDEF_ctrl_op = {nullptr, _fun1_ctrl_op, _fun2_ctrl_op, kCtrlOpCreate, gacVyrBareFormat, "ctrl|op", "ctrl_op", nullptr};
RuxIconDef_ ICONDEF_no_op = {nullptr, _fun1_no_op, _fun2_no_op, kNoOpCreate, gacVyrBareFormat, "no_op", "no_op", nullptr};
// Creation can fail on plain user input: with no case label in the text, _fun1_switch_op returns
// null and records no template.
RuxIconDef_ ICONDEF_switch_op = {nullptr, _fun1_switch_op, _fun2_switch_op, kSwitchOpCreate, gacVyrBareFormat, "switch_op", "switch_op", nullptr};
RuxIconDef_ ICONDEF_break_unit = {nullptr, _fun1_break_unit, _fun2_break_unit, kBreakUnitCreate, gacVyrBareFormat, "break|unit", "break_unit", nullptr};
// Shares make_router with the splitter, so both creation formats need the same layout: dimension
// rows at entries 0 to 16 and the packed button at value 17. Rows 3 and 4 with the button set give
// the descriptor {-2,3,4}.
RuxIconDef_ ICONDEF_merger = {nullptr, _fun1_merger, _fun2_merger, kMergerCreate, gacVyrBareFormat, "mer|ger", "merger", nullptr};
// The configuration dialog's first value is written to the index pin, the last but one input, by a
// helper that switch_output uses as well.
RuxIconDef_ ICONDEF_switch_input = {nullptr, _fun1_switch_input, _fun2_switch_input, kSwitchInputCreate, kSwitchInputConfig, "switch_input", "switch_input", nullptr};
RuxIconDef_ ICONDEF_return_unit = {nullptr, _fun1_return_unit, _fun2_return_unit, kReturnUnitCreate, gacVyrBareFormat, "return|unit", "return_unit", nullptr};
RuxIconDef_ ICONDEF_splitter = {nullptr, _fun1_splitter, _fun2_splitter, kSplitterCreate, gacVyrBareFormat, "split|ter", "splitter", nullptr};
RuxIconDef_ ICONDEF_switch_output = {nullptr, _fun1_switch_output, _fun2_switch_output, kSwitchOutputCreate, kSwitchOutputConfig, "switch_output", "switch_input", nullptr};
RuxIconDef_ ICONDEF_var_unit = {nullptr, _fun1_var_unit, _fun2_var_unit, kVarUnitCreate, gacVyrBareFormat, "var_units", "var_units", nullptr};
RuxIconDef_ ICONDEF_var_info = {nullptr, _fun1_var_info, _fun2_var_info, kVarInfoCreate, gacVyrBareFormat, "var_info", "var_info", nullptr};
RuxIconDef_ ICONDEF_virtual_unit = {nullptr, _fun1_virtual_unit, _fun2_virtual_unit, kVirtualCreate, gacVyrBareFormat, "virtual|unit", "virtual_unit", nullptr};
RuxIconDef_ ICONDEF_virtual_for_op = {nullptr, _fun1_virtual_for_op, _fun2_virtual_for_op, kVirtualForOpCreate, gacVyrBareFormat, "virtual_for_op", "virtual_for_op", nullptr};
RuxIconDef_ ICONDEF_while_idle = {nullptr, _fun1_while_idle, _fun2_while_idle, kWhileIdleCreate, gacVyrBareFormat, "while_idle", "while_idle", nullptr};

// Follows the order of VYR_STDR_ICONS. Void_unit keeps its row even though its icon is hidden
// below. The closing row with the null definition must stay last.
VyrIconEntry_ gasIconsOfFolder_stdr[] = {
    {gacThisFolder, "container", &ICONDEF_container, 0, nullptr},
    {gacThisFolder, "void_unit", &ICONDEF_void_unit, 0, nullptr},
    {gacThisFolder, "for_op", &ICONDEF_for_op, 0, nullptr},
    {gacThisFolder, "if_op", &ICONDEF_if_op, 0, nullptr},
    {gacThisFolder, "prog_unit", &ICONDEF_prog_unit, 0, nullptr},
    {gacThisFolder, "use_method", &ICONDEF_use_method, 0, nullptr},
    {gacThisFolder, "use_named_unit", &ICONDEF_use_named_unit, 0, nullptr},
    {gacThisFolder, "ctrl_op", &ICONDEF_ctrl_op, 0, nullptr},
    {gacThisFolder, "no_op", &ICONDEF_no_op, 0, nullptr},
    {gacThisFolder, "switch_op", &ICONDEF_switch_op, 0, nullptr},
    {gacThisFolder, "break_unit", &ICONDEF_break_unit, 0, nullptr},
    {gacThisFolder, "merger", &ICONDEF_merger, 0, nullptr},
    {gacThisFolder, "switch_input", &ICONDEF_switch_input, 0, nullptr},
    {gacThisFolder, "return_unit", &ICONDEF_return_unit, 0, nullptr},
    {gacThisFolder, "splitter", &ICONDEF_splitter, 0, nullptr},
    {gacThisFolder, "switch_output", &ICONDEF_switch_output, 0, nullptr},
    {gacThisFolder, "var_unit", &ICONDEF_var_unit, 0, nullptr},
    {gacThisFolder, "var_info", &ICONDEF_var_info, 0, nullptr},
    {gacThisFolder, "virtual_unit", &ICONDEF_virtual_unit, 0, nullptr},
    {gacThisFolder, "virtual_for_op", &ICONDEF_virtual_for_op, 0, nullptr},
    {gacThisFolder, "while_idle", &ICONDEF_while_idle, 0, nullptr},
    {"", "", nullptr, 0, nullptr},
};

// The record and the table it points to have static storage, so the pointer given to
// VyrAddCompiledFolder stays valid for the whole run.
VyrFolderExport_ gsFolder_stdr = {0, gacThisFolder, gasIconsOfFolder_stdr};
const char *Vyr_V_of_stdr[2] = {RUX_VERSION_TEXT " compiled in", RUX_VERSION_TEXT " compiled in"};

/* The three compiled folders in the order that fixes their numbers, then
 * the kinds that stay registered for old circuits but show no icon. */
int VyrFillCompiledFolders(void) {
    // Swapping these three calls would renumber the folders, so a further compiled folder belongs
    // after them.
    VyrAddCompiledFolder(&gsFolder_stdr);
    VyrAddCompiledFolder(&gsFolder_screen);
    VyrAddCompiledFolder(&gsFolder_misc);
    // The hidden kinds come from all three folders: vyrrpc and for_loop from misc, void_unit from
    // stdr and xyplot from screen. Hiding them here, after the folders are added, leaves their
    // rows and definitions in place.
    HideIcon(ICONDEF_vyrrpc);
    HideIcon(ICONDEF_void_unit);
    HideIcon(ICONDEF_for_loop);
    HideIcon(ICONDEF_xyplot);
    // A constant: the result says nothing about how the calls above went.
    return 0;
}

} // extern "C"
