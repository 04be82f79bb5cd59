#!/usr/bin/env bash
# A manual page as the build makes it for installing: man renders it without a warning, it
# describes every option that the program's --help describes, and it names the installed
# documents.
# Usage: man_page.sh <manual page> <path of the program>
set -euo pipefail

page=$1
program=$2

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [[ -n "$warnings" ]]; then
    echo "FAIL: the manual page renders with warnings:" >&2
    echo "$warnings" >&2
    exit 1
fi

rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
missing=()
# The options that the help describes, each at the start of a line of its own.
for option in $("$program" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z0-9-]+'); do
    grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$rendered" || missing+=("$option")
done
if ((${#missing[@]} > 0)); then
    echo "FAIL: the manual page does not describe ${missing[*]}" >&2
    exit 1
fi
grep -q '/share/doc/tarvex/README.md' <<<"$rendered" ||
    { echo "FAIL: the manual page does not name the installed README" >&2; exit 1; }
if grep -q '@TARVEX' <<<"$rendered"; then
    echo "FAIL: the manual page keeps a placeholder of the build" >&2
    exit 1
fi
echo "PASS"
