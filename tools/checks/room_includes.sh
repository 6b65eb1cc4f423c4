#!/usr/bin/env bash
# Fails when a room of the editor includes a header of a room above it.
# The rooms of vyrsrc/editor and vyrsrc/definitions, lowest first, are
# listed below; a room may include the headers of its own room and of the
# rooms below it, and every room may include the shared headers at the top
# of vyrsrc/editor (editor.h, vyr_icondefs.h, text_format.h), which include
# nothing above the lowest room. Headers are included as
# "room/file.h". The crossings listed after the rooms still point up: each
# goes when its call becomes a hook or its declaration moves down, and a
# listed crossing that is gone fails the check too, so the list only
# shrinks.
# Usage: room_includes.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root/vyrsrc"

rooms=(
    definitions/dialog_variables
    definitions/circuit_files
    definitions/icon_install
    editor/wires
    editor/program
    editor/icons
    editor/containers
    definitions/folders
    definitions/remote_icons
    definitions/codegen
    editor/circuit_windows
    definitions/icon_forms
    editor/pointer
    definitions/html
    definitions/notes
    editor/commands
)

crossings=$(cat <<'LIST'
vyrsrc/definitions/circuit_files/circuit_buffers.cpp circuit_windows/app_windows.h
vyrsrc/definitions/circuit_files/circuit_buffers.cpp circuit_windows/window_placement.h
vyrsrc/definitions/circuit_files/circuit_files.h icons/icons.h
vyrsrc/definitions/circuit_files/circuit_reader.cpp wires/wires.h
vyrsrc/definitions/circuit_files/circuit_writer.cpp folders/directory_folders.h
vyrsrc/definitions/circuit_files/circuit_writer.cpp folders/folders.h
vyrsrc/definitions/circuit_files/circuit_writer.cpp icon_forms/icon_forms.h
vyrsrc/definitions/circuit_files/circuit_writer.cpp icons/icon_commands.h
vyrsrc/definitions/circuit_files/header_reader.cpp circuit_windows/app_windows.h
vyrsrc/definitions/circuit_files/header_reader.cpp folders/directory_folders.h
vyrsrc/definitions/circuit_files/header_reader.cpp folders/folders.h
vyrsrc/definitions/circuit_files/header_reader.cpp program/main_loop.h
vyrsrc/definitions/circuit_files/open_dir.cpp html/html_doc.h
vyrsrc/definitions/dialog_variables/define_command.cpp circuit_windows/app_windows.h
vyrsrc/definitions/dialog_variables/define_command.cpp icon_install/install_icon.h
vyrsrc/definitions/dialog_variables/define_command.cpp icons/icon_operations.h
vyrsrc/definitions/dialog_variables/define_command.cpp icons/icons.h
vyrsrc/definitions/dialog_variables/dialog_compare.cpp folders/directory_folders.h
vyrsrc/definitions/dialog_variables/dialog_variables.cpp icons/icons.h
vyrsrc/definitions/dialog_variables/variable_rewrites.cpp circuit_files/circuit_files.h
vyrsrc/definitions/dialog_variables/variable_rewrites.cpp icons/icons.h
vyrsrc/definitions/folders/copy_into_folder.cpp pointer/icon_moves.h
vyrsrc/definitions/folders/manual_pages.cpp circuit_windows/window_placement.h
vyrsrc/definitions/icon_install/install_icon.cpp containers/array_elements.h
vyrsrc/definitions/icon_install/install_icon.cpp folders/folders.h
vyrsrc/definitions/icon_install/install_icon.cpp folders/manual_pages.h
vyrsrc/definitions/icon_install/install_icon.cpp icon_forms/form_values.h
vyrsrc/definitions/icon_install/install_icon.cpp icon_forms/icon_forms.h
vyrsrc/definitions/icon_install/install_icon.cpp icon_forms/icon_info.h
vyrsrc/definitions/icon_install/install_icon.cpp icons/icon_ids.h
vyrsrc/definitions/icon_install/install_icon.cpp icons/icon_operations.h
vyrsrc/definitions/icon_install/install_icon.cpp wires/wires.h
vyrsrc/definitions/icon_install/install_icon.h containers/container_interface.h
vyrsrc/definitions/icon_install/install_icon.h icons/icons.h
vyrsrc/editor/circuit_windows/bottom_menu.cpp pointer/icon_interaction.h
vyrsrc/editor/circuit_windows/bottom_menu.cpp pointer/icon_moves.h
vyrsrc/editor/containers/array_elements.cpp icon_forms/form_values.h
vyrsrc/editor/containers/container_interface.cpp icon_forms/stdr_formats.h
vyrsrc/editor/icons/icon_commands.cpp icon_forms/form_values.h
vyrsrc/editor/icons/icon_drawing.cpp circuit_windows/diagram_postscript.h
vyrsrc/editor/icons/icon_operations.h containers/container_interface.h
vyrsrc/editor/icons/icon_operations.h containers/field_pin_edits.h
vyrsrc/editor/icons/icon_queries.cpp folders/manual_pages.h
vyrsrc/editor/icons/icon_unit.cpp circuit_windows/app_windows.h
vyrsrc/editor/icons/icon_unit.cpp folders/directory_folders.h
vyrsrc/editor/icons/icon_unit.cpp icon_forms/form_values.h
vyrsrc/editor/icons/icon_unit.cpp icon_forms/icon_info.h
vyrsrc/editor/icons/selected_icon.cpp icon_forms/form_values.h
vyrsrc/editor/program/error_reporting.cpp icons/icons.h
vyrsrc/editor/program/fifo_input.cpp icons/icon_operations.h
vyrsrc/editor/program/main_loop.cpp folders/folders.h
vyrsrc/editor/program/main_loop.cpp folders/manual_pages.h
vyrsrc/editor/program/main_loop.cpp icons/icons.h
vyrsrc/editor/program/main_loop.h circuit_windows/app_windows.h
vyrsrc/editor/program/run_step.cpp icons/icons.h
vyrsrc/editor/program/startup.cpp codegen/code_generation.h
vyrsrc/editor/program/startup.cpp folders/folders.h
vyrsrc/editor/program/startup.cpp folders/manual_pages.h
vyrsrc/editor/program/startup.cpp icons/icons.h
vyrsrc/editor/wires/operator_scopes.cpp circuit_windows/diagram_postscript.h
vyrsrc/editor/wires/operator_scopes.cpp icons/icons.h
vyrsrc/editor/wires/operator_scopes.cpp program/main_loop.h
vyrsrc/editor/wires/wire_adapt.cpp icons/icons.h
vyrsrc/editor/wires/wire_connections.cpp icons/icons.h
vyrsrc/editor/wires/wire_editor.cpp icons/icons.h
vyrsrc/editor/wires/wire_editor.cpp program/main_loop.h
vyrsrc/editor/wires/wire_lines.cpp icons/icons.h
vyrsrc/editor/wires/wire_routing.cpp icons/icons.h
vyrsrc/editor/wires/wire_shape.cpp icons/icons.h
vyrsrc/editor/wires/wire_unit.cpp icons/icons.h
LIST
)

declare -A rank
for i in "${!rooms[@]}"; do rank[${rooms[$i]}]=$i; done

bad=0
seen=""
files=$(find editor definitions -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
for f in $files; do
    own=$(dirname "$f")
    if [ "$own" = editor ] || [ "$own" = definitions ]; then
        own_rank=0
    elif [ -n "${rank[$own]+x}" ]; then
        own_rank=${rank[$own]}
    else
        echo "$f: the room $own is not in the order of rooms" >&2
        bad=1
        continue
    fi
    while IFS= read -r inc; do
        [ -n "$inc" ] || continue
        target=""
        for top in editor definitions; do
            if [ "$(dirname "$inc")" != . ] && [ -f "$top/$inc" ]; then target="$top/$(dirname "$inc")"; fi
        done
        [ -n "$target" ] || continue
        [ "$target" != "$own" ] || continue
        if [ -z "${rank[$target]+x}" ]; then
            echo "vyrsrc/$f includes \"$inc\" of $target, a room not in the order" >&2
            bad=1
        elif [ "${rank[$target]}" -gt "$own_rank" ]; then
            if grep -qxF "vyrsrc/$f $inc" <<<"$crossings"; then
                seen+="vyrsrc/$f $inc"$'\n'
            else
                echo "vyrsrc/$f includes \"$inc\", a header of the room $target above its own" >&2
                bad=1
            fi
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done
while IFS= read -r line; do
    [ -n "$line" ] || continue
    if ! grep -qxF "$line" <<<"$seen"; then
        echo "the listed crossing \"$line\" is gone: take it off the list" >&2
        bad=1
    fi
done <<<"$crossings"
[ "$bad" -eq 0 ] && echo "room includes: every include points down or sideways, or is a listed crossing"
exit "$bad"
