#!/usr/bin/env bash
# The page maker on a page source with every form it knows (the text page
# and the HTML page must be the stored ones) and on sources it refuses
# (status 1, a message naming the source and line, and no page written).
# Usage: page_maker_test.sh PAGE_MAKER DATA_DIR
set -u
maker=$1 data=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$maker" "$data/sample.page" "$out/man" || fail "the sample page was refused"
diff -u "$data/sample.3" "$out/man/cat3/sample.3" || fail "text page differs"
diff -u "$data/sample.html" "$out/man/html3/sample.html" || fail "HTML page differs"
awk 'length > 66 { bad = 1 } END { exit bad }' "$out/man/cat3/sample.3" || fail "a line is wider than the viewer"

printf 'bad - text outside a section\nloose text\n= DESCRIPTION\nx\n' >"$out/bad.page"
printf '\n= DESCRIPTION\nx\n' >"$out/untitled.page"
printf 'nosection - a title alone\n' >"$out/nosection.page"
for source in bad:2 untitled:1 nosection:0; do
  name=${source%%:*} line=${source##*:}
  status=0
  "$maker" "$out/$name.page" "$out/refused" 2>"$out/err" || status=$?
  [ "$status" -eq 1 ] || fail "$name: status $status, not 1"
  grep -q "$name.page" "$out/err" || fail "$name: the message does not name the source: $(cat "$out/err")"
  if [ "$line" -gt 1 ]; then grep -q ":$line:" "$out/err" || fail "$name: no line $line in: $(cat "$out/err")"; fi
  [ ! -e "$out/refused/cat3/$name.3" ] || fail "$name: a page was written"
done
"$maker" "$out/missing.page" "$out/refused" 2>/dev/null && fail "a missing source was taken"
echo PASS
