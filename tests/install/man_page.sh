#!/usr/bin/env bash
# A manual page as the build makes it for installing: man renders it without a warning, it
# describes every option that the program's --help describes, and it names the installed
# documents. With the batch command's table of options (the program that prints it), every
# option of the table is in the page and in --help, and --help describes no other.
# Usage: man_page.sh <manual page> <path of the program> [<program that lists the options>]
set -euo pipefail

page=$1
program=$2
table=${3:-}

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
if [[ -n "$table" ]]; then
    help=$("$program" --help)
    for option in $("$table" options); do
        grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$rendered" || missing+=("$option")
        grep -qE -- "^  (-[a-zA-Z], )?$option( |$)|^  $option, " <<<"$help" ||
            { echo "FAIL: --help does not describe $option of the option table" >&2; exit 1; }
    done
    if ((${#missing[@]} > 0)); then
        echo "FAIL: the manual page does not describe ${missing[*]} of the option table" >&2
        exit 1
    fi
    helped=$(grep -oE '^  (-[a-zA-Z], )?--[a-z][a-z0-9-]*' <<<"$help" | grep -oE -- '--[a-z0-9-]+' | sort)
    listed=$("$table" options | grep -- '^--' | sort)
    [[ "$helped" == "$listed" ]] ||
        { echo "FAIL: --help describes other options than the table holds" >&2; exit 1; }
fi
grep -q '/share/doc/tarvex/README.md' <<<"$rendered" ||
    { echo "FAIL: the manual page does not name the installed README" >&2; exit 1; }
if grep -q '@TARVEX' <<<"$rendered"; then
    echo "FAIL: the manual page keeps a placeholder of the build" >&2
    exit 1
fi
echo "PASS"
