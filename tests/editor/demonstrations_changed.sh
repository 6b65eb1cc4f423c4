#!/usr/bin/env bash
# The demonstration runner on a copy of the demonstrations whose expected
# output was changed in one line: it must end with status 1 and name that
# demonstration, and pass the others.
# Usage: demonstrations_changed.sh DEMOS_SCRIPT VYR DEMO_DIR
set -u
script=$1 vyr=$2 demos=$3
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp "$demos"/* "$copy"/
names=()
for circuit in "$copy"/*.RUX; do names+=("$(basename "$circuit" .RUX)"); done
[ ${#names[@]} -ge 1 ] || { echo "no demonstrations in $demos"; exit 1; }
changed=${names[0]}
sed -i '1s/$/ (changed)/' "$copy/$changed.expected"

status=0
bash "$script" "$vyr" "$copy" >"$copy/stdout" 2>"$copy/stderr" || status=$?
cat "$copy/stdout" "$copy/stderr"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1"; exit 1; }
grep -q "^demos: failed: $changed\$" "$copy/stderr" ||
  { echo "FAIL: the changed demonstration $changed is not named alone"; exit 1; }
grep -q "^demos: $changed: the output differs" "$copy/stderr" ||
  { echo "FAIL: no difference reported for $changed"; exit 1; }
echo "PASS"
