#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest. On a loaded machine Wine now
# and then ends a program before it starts, with a failing status and
# nothing on standard output; that launch is tried again (a test program of
# ours prints its first line before it can fail). Anything else is passed on
# as it is, standard error untouched.
set -u
seen="$(mktemp)"
trap 'rm -f "$seen"' EXIT
for try in 1 2 3; do
  wine "$@" | tee "$seen"
  status=${PIPESTATUS[0]}
  if [ "$status" = 0 ] || [ -s "$seen" ]; then exit "$status"; fi
  echo "wine-run: Wine ended $(basename "$1") with status $status before it printed anything (try $try of 3)" >&2
  sleep 1
done
exit "$status"
