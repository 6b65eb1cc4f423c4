#!/usr/bin/env bash
# Runs the demonstration circuits with the editor itself, hidden, one batch
# step each: a demonstration NAME is the circuit NAME.RUX (with its data),
# the one-line description NAME.txt and the expected output NAME.expected,
# all in one directory. A demonstration NAME with a file NAME.gensrc, whose
# first line names a circuit of the directory, is that circuit turned into
# C by the editor (vyr -gensrc NAME), built with the generated makefile
# against the editor's installation directory (VYRHOME when set, else the
# build directory of an editor of the build tree or the installed one's
# share/vyr) and run once. Prints each description and what the run printed;
# a run that fails or prints anything else than its expected output makes
# the whole end with status 1, naming the demonstration.
#
# Usage: tools/demos.sh VYR [DIR [NAME...]]
#   VYR   the editor program
#   DIR   the demonstrations' directory (default: examples/circuits)
#   NAME  the demonstrations to run (default: every NAME.RUX of DIR)
#
# The editor works on a display even in batch runs: without DISPLAY (or
# with an empty one) an Xvfb server of its own is started and stopped after.
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: tools/demos.sh VYR [DIR [NAME...]]" >&2; exit 2; }
vyr_given=$1
dir_given=${2:-examples/circuits}
vyr=$(realpath "$vyr_given")
dir=$(realpath "${2:-$(dirname "$0")/../examples/circuits}")
shift $(($# >= 2 ? 2 : 1))
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for circuit in "$dir"/*.RUX; do
    [ -f "$circuit" ] && names+=("$(basename "$circuit" .RUX)")
  done
  for generated in "$dir"/*.gensrc; do
    [ -f "$generated" ] && names+=("$(basename "$generated" .gensrc)")
  done
fi
[ -x "$vyr" ] || { echo "demos: no editor program $vyr" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT

if [ -z "${DISPLAY:-}" ]; then
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  if ! read -r number <"$work/display"; then
    echo "demos: the Xvfb server did not start" >&2
    exit 1
  fi
  export DISPLAY=":$number"
fi

failed=()
for name in "${names[@]}"; do
  circuit=$dir/$name.RUX
  printf -- '-- %s: %s\n' "$name" "$(head -n 1 "$dir/$name.txt" 2>/dev/null)"
  # The editor runs in a directory of its own, so that no setting or status
  # file of the user's changes the run and none is left behind.
  run=$work/$name
  mkdir -p "$run"
  status=0
  if [ -f "$dir/$name.gensrc" ]; then
    circuit=$dir/$(head -n 1 "$dir/$name.gensrc").RUX
    # what the editor, make and the compiler say goes to the run's build
    # log; only the program's own output is compared
    (cd "$run" && HOME=$run "$vyr" -gensrc "$name" -i "$circuit" >build 2>&1 &&
      make -f "$name.mak" >>build 2>&1 && "./$name") >"$run/out" 2>"$run/err" </dev/null || status=$?
    [ "$status" -ne 0 ] && cat "$run/build" >>"$run/err"
  else
    (cd "$run" && HOME=$run "$vyr" -hide -x 1 -i "$circuit") >"$run/out" 2>"$run/err" || status=$?
  fi
  cat "$run/out"
  if [ "$status" -ne 0 ]; then
    echo "demos: $name: the run ended with status $status; what it said:" >&2
    tail -n 20 "$run/err" >&2
    failed+=("$name")
  elif ! diff -u "$dir/$name.expected" "$run/out" >"$run/diff" 2>&1; then
    echo "demos: $name: the output differs from $name.expected:" >&2
    cat "$run/diff" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "demos: failed: ${failed[*]}" >&2
  exit 1
fi
echo "To open a demonstration in the editor: $vyr_given -i $dir_given/<name>.RUX"
