/* The compiled folder "misc": loops over index grids, counters, arrays of units, remake, remote procedure and small tools; its icon definitions, entries, folder record and version pair. */
#include "folders/folders.h"
#include "icon_forms/icon_forms.h"

#include "icon_forms/control_formats.h"
#include "icon_forms/misc_formats.h"

namespace {
const char gacThisFolder[] = "misc";
} // namespace

extern "C" {

/* Forms without a configuration dialog of their own confirm with the plain
 * format. */
RuxIconDef_ ICONDEF_multi_for_op = {nullptr, _fun1_multi_for_op, _fun2_multi_for_op, kMultiForOpCreate, gacVyrBareFormat, "multi_for_op", "multi_for_op", nullptr};
RuxIconDef_ ICONDEF_merge_multi = {nullptr, _fun1_merge_multi, _fun2_merge_multi, kMergeMultiCreate, gacVyrBareFormat, "merge_multi", "merge_multi", nullptr};
RuxIconDef_ ICONDEF_split_multi = {nullptr, _fun1_split_multi, _fun2_split_multi, kSplitMultiCreate, gacVyrBareFormat, "split|multi", "split_multi", nullptr};
RuxIconDef_ ICONDEF_counter = {nullptr, _fun1_counter, _fun2_counter, kCounterCreate, kCounterConfig, "coun|ter", "counter", nullptr};
RuxIconDef_ ICONDEF_array_of = {nullptr, _fun1_array_of, _fun2_array_of, kArrayOfCreate, kArrayOfConfig, "array_of", "array_of", nullptr};
RuxIconDef_ ICONDEF_remake_unit = {nullptr, _fun1_remake_unit, _fun2_remake_unit, kRemakeUnitCreate, gacVyrBareFormat, "remake_unit", "remake_unit", nullptr};
RuxIconDef_ ICONDEF_one_op = {nullptr, _fun1_one_op, _fun2_one_op, kOneOpCreate, kResetConfig, "one_op", "one_op", nullptr};
RuxIconDef_ ICONDEF_for_loop = {nullptr, _fun1_for_loop, _fun2_for_loop, kForLoopCreate, kForLoopConfig, "for_loop", "for_loop", nullptr};
RuxIconDef_ ICONDEF_sleep_unit = {nullptr, _fun1_sleep_unit, _fun2_sleep_unit, kSleepUnitCreate, kSleepUnitConfig, "sleep_unit", "sleep_unit", nullptr};
RuxIconDef_ ICONDEF_my_path = {nullptr, _fun1_my_path, _fun2_my_path, kMyPathCreate, gacVyrBareFormat, "my_path", "my_path", nullptr};
RuxIconDef_ ICONDEF_trf3d_to_2d = {nullptr, _fun1_trf3d_to_2d, _fun2_trf3d_to_2d, kTrf3dTo2dCreate, gacVyrBareFormat, "trf3d_to_2d", "trf3d_to_2d", nullptr};
RuxIconDef_ ICONDEF_voronoi_op = {nullptr, _fun1_voronoi_op, _fun2_voronoi_op, kVoronoiOpCreate, kVoronoiOpConfig, "voronoi_op", "voronoi_unit", nullptr};
RuxIconDef_ ICONDEF_awid = {nullptr, _fun1_awid, _fun2_awid, kAwidCreate, gacVyrBareFormat, "awid", "awid", nullptr};
RuxIconDef_ ICONDEF_vyrrpc = {nullptr, _fun1_vyrrpc, _fun2_vyrrpc, kVyrrpcCreate, kVyrrpcConfig, "vyr|rpc", "rux_rpc", nullptr};
RuxIconDef_ ICONDEF_cast_unit = {nullptr, _fun1_cast_unit, _fun2_cast_unit, kCastUnitCreate, gacVyrBareFormat, "cast", "cast", nullptr};

VyrIconEntry_ gasIconsOfFolder_misc[] = {
    {gacThisFolder, "multi_for_op", &ICONDEF_multi_for_op, 0, nullptr},
    {gacThisFolder, "merge_multi", &ICONDEF_merge_multi, 0, nullptr},
    {gacThisFolder, "split_multi", &ICONDEF_split_multi, 0, nullptr},
    {gacThisFolder, "counter", &ICONDEF_counter, 0, nullptr},
    {gacThisFolder, "array_of", &ICONDEF_array_of, 0, nullptr},
    {gacThisFolder, "remake_unit", &ICONDEF_remake_unit, 0, nullptr},
    {gacThisFolder, "one_op", &ICONDEF_one_op, 0, nullptr},
    {gacThisFolder, "for_loop", &ICONDEF_for_loop, 0, nullptr},
    {gacThisFolder, "sleep_unit", &ICONDEF_sleep_unit, 0, nullptr},
    {gacThisFolder, "my_path", &ICONDEF_my_path, 0, nullptr},
    {gacThisFolder, "trf3d_to_2d", &ICONDEF_trf3d_to_2d, 0, nullptr},
    {gacThisFolder, "voronoi_op", &ICONDEF_voronoi_op, 0, nullptr},
    {gacThisFolder, "awid", &ICONDEF_awid, 0, nullptr},
    {gacThisFolder, "vyrrpc", &ICONDEF_vyrrpc, 0, nullptr},
    {gacThisFolder, "cast_unit", &ICONDEF_cast_unit, 0, nullptr},
    {"", "", nullptr, 0, nullptr},
};

VyrFolderExport_ gsFolder_misc = {0, gacThisFolder, gasIconsOfFolder_misc};
const char *Vyr_V_of_misc[2] = {RUX_VERSION_TEXT " compiled in", RUX_VERSION_TEXT " compiled in"};

} // extern "C"
