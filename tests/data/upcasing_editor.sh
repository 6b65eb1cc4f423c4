# A stand-in text editor for the tests: records its arguments, one a line,
# in the file named by EDITOR_TEST_LOG, then rewrites the file it was given
# (its last argument) in capitals.
printf '%s\n' "$@" > "$EDITOR_TEST_LOG"
for file; do :; done
upper=$(tr 'a-z' 'A-Z' < "$file") || exit 1
printf '%s' "$upper" > "$file"
