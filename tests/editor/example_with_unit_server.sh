#!/usr/bin/env bash
# Runs examples that need a unit server with the test unit server started
# first on 127.0.0.1 under the editor's default unit-server program
# number, and stopped after; ends with the example runner's status, or 77
# (skipped) when no port mapper answers.
# Usage: example_with_unit_server.sh SERVER PROGRAM DEMOS_SCRIPT VYR DIR NAME...
set -u
server=$1 program=$2
shift 2
rpcinfo -p 127.0.0.1 >/dev/null 2>&1 || { echo "no port mapper on 127.0.0.1: skipped"; exit 77; }
work=$(mktemp -d)
pid=
finish() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
"$server" "$program" "$work/log" &
pid=$!
for _ in $(seq 100); do
  grep -q '^ready$' "$work/log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { echo "the unit server ended at its start"; exit 1; }
  sleep 0.05
done
grep -q '^ready$' "$work/log" || { echo "the unit server did not get ready"; exit 1; }
status=0
bash "$@" || status=$?
exit "$status"
