#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer.
# Layers, lowest first: kernel, units, windows, plot, scripting (progcomp,
# progexec), the editor (vyrsrc), the plug-ins (vtksrc, foldersrc, packages).
# Each public header belongs to the layer whose calls it declares;
# rux_all.h, the umbrella, to the scripting layer at the top of librux.
# Usage: layer_includes.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

rank_of_dir() {
    case "$1" in
        ruxsrc/kernel*) echo 0 ;;
        ruxsrc/units*) echo 1 ;;
        ruxsrc/windows*) echo 2 ;;
        ruxsrc/plot*) echo 3 ;;
        ruxsrc/progcomp* | ruxsrc/progexec*) echo 4 ;;
        vyrsrc*) echo 5 ;;
        vtksrc* | foldersrc* | packages*) echo 6 ;;
        *) echo -1 ;;
    esac
}

rank_of_public() {
    case "$1" in
        rux_api.h | rux_records.h | rux_kernel.h) echo 0 ;;
        rux_units.h) echo 1 ;;
        rux_windows.h | rux_x11.h) echo 2 ;;
        rux_plot.h) echo 3 ;;
        rux_prog.h | rux_all.h) echo 4 ;;
        *) echo -1 ;;
    esac
}

bad=0
files=$( (git ls-files 'ruxsrc/*' 'vyrsrc/*' 'vtksrc/*' 'foldersrc/*' 'packages/*' 2>/dev/null ||
          find ruxsrc vyrsrc vtksrc foldersrc packages -type f 2>/dev/null) |
         grep -E '\.(c|cc|cpp|h|hpp)$' | sort -u)
for f in $files; do
    [ -f "$f" ] || continue
    dir=$(dirname "$f")
    if [ "$dir" = ruxsrc ]; then
        own=$(rank_of_public "$(basename "$f")")
    else
        own=$(rank_of_dir "$dir")
    fi
    [ "$own" -ge 0 ] || continue
    while IFS= read -r inc; do
        [ -n "$inc" ] || continue
        target=-1
        if [ -f "ruxsrc/$inc" ] && [ "$(dirname "$inc")" = . ]; then
            target=$(rank_of_public "$inc")
        elif [ -f "$dir/$inc" ]; then
            target=$(rank_of_dir "$(realpath --relative-to=. "$dir/$inc" | xargs dirname)")
        elif [ -f "ruxsrc/$inc" ]; then
            target=$(rank_of_dir "$(dirname "ruxsrc/$inc")")
        elif [ -f "$inc" ]; then
            target=$(rank_of_dir "$(dirname "$inc")")
        fi
        if [ "$target" -gt "$own" ]; then
            echo "$f includes \"$inc\", a header of a higher layer" >&2
            bad=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done
[ "$bad" -eq 0 ] && echo "layer includes: every include points down or sideways"
exit "$bad"
