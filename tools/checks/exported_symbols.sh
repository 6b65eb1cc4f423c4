#!/usr/bin/env bash
# Fails when librux exports a C++ (mangled) name or a name that no public
# header declares: the library's interface is its C headers and nothing else.
# Usage: exported_symbols.sh path/to/librux.so [header folder]
set -euo pipefail
lib=$1
headers=${2:-$(cd "$(dirname "$0")/../../ruxsrc" && pwd)}

# Names a sanitizer adds to an instrumented build are the sanitizer's.
exported=$(nm -D --defined-only --format=posix "$lib" | awk '{print $1}' |
           grep -vE '^__(odr_asan|asan|ubsan|tsan|sancov)' | sort -u)
# Identifiers the public headers hold outside comments.
declared=$(cat "$headers"/rux_*.h | perl -0777 -pe 's{/\*.*?\*/}{ }gs; s{//[^\n]*}{}g' |
           grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u)

bad=0
mangled=$(grep -E '^_Z' <<<"$exported" || true)
if [ -n "$mangled" ]; then
    echo "C++ names exported by $lib:" >&2
    c++filt <<<"$mangled" | head -n 20 >&2
    bad=1
fi
undeclared=$(comm -23 <(grep -vE '^_Z' <<<"$exported") <(printf '%s\n' "$declared"))
if [ -n "$undeclared" ]; then
    echo "names exported by $lib that no public header declares:" >&2
    head -n 20 <<<"$undeclared" >&2
    bad=1
fi
[ "$bad" -eq 0 ] && echo "exports: $(wc -l <<<"$exported") names, all declared in the public headers"
exit "$bad"
