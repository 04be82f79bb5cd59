#!/usr/bin/env bash
# The manual page of tarvex-batch, as kept in the repository: man renders it without a warning,
# and it describes every option that tarvex-batch --help describes.
# Usage: man_page.sh <manual page> <path of tarvex-batch>
set -euo pipefail

page=$1
batch=$2

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [[ -n "$warnings" ]]; then
    echo "FAIL: the manual page renders with warnings:" >&2
    echo "$warnings" >&2
    exit 1
fi

rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
missing=()
# The options that the help describes, each at the start of a line of its own.
for option in $("$batch" --help | grep -oE '^  (-[a-zA-Z], )?--[a-z][a-z0-9-]*' | grep -oE -- '--[a-z0-9-]+'); do
    grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$rendered" || missing+=("$option")
done
if ((${#missing[@]} > 0)); then
    echo "FAIL: the manual page does not describe ${missing[*]}" >&2
    exit 1
fi
echo "PASS"
