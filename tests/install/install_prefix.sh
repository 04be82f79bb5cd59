#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where: the programs in bin/,
# the desktop entry, the icon, the two manual pages, the bash completion and the language
# template in share/, the README with the documents it links in share/doc/tarvex, and nothing
# else. Then runs the installed programs: tarvex --help and --version print and end, tarvex
# without a display says so with status 1, and the batch command, run by a user who cannot
# write to bin/ and by one who can, reads its settings from $XDG_CONFIG_HOME/tarvex and writes
# its record files into $XDG_DATA_HOME/tarvex, never into bin/.
# Usage: install_prefix.sh <build directory> <source directory>
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    bin/tarvex
    bin/tarvex-batch
    share/applications/tarvex.desktop
    share/bash-completion/completions/tarvex-batch
    share/icons/hicolor/scalable/apps/tarvex.svg
    share/man/man1/tarvex.1
    share/man/man1/tarvex-batch.1
    share/tarvex/English.lng
    share/doc/tarvex/README.md
)
for document in "$source"/docs/*.md "$source"/docs/*.png; do
    expected+=("share/doc/tarvex/docs/$(basename "$document")")
done
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
[[ "$installed" == "$(printf '%s\n' "${expected[@]}" | sort)" ]] ||
    fail "installed files differ:"$'\n'"$installed"
for program in tarvex tarvex-batch; do
    [[ -x "$prefix/bin/$program" ]] || fail "bin/$program is not executable"
done

desktop=$prefix/share/applications/tarvex.desktop
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=tarvex' "$desktop" || fail "the desktop entry does not start tarvex"
grep -qx 'Icon=tarvex' "$desktop" || fail "the desktop entry does not name the icon"
cmp -s "$prefix/share/tarvex/English.lng" "$build/English.lng" ||
    fail "the installed language template is not the built one"
for page in tarvex tarvex-batch; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "the manual page $page.1 renders with warnings: $warnings"
    MANWIDTH=200 man -l "$prefix/share/man/man1/$page.1" 2>/dev/null |
        grep -q 'share/doc/tarvex/README.md' || fail "$page.1 does not name the installed README"
done
cmp -s "$prefix/share/doc/tarvex/README.md" "$source/README.md" ||
    fail "the installed README is not the project's"

# The window's command line, without any display.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[[ "$("${no_display[@]}" "$prefix/bin/tarvex" --version)" == "tarvex "[0-9]*.[0-9]*.[0-9]* ]] ||
    fail "tarvex --version does not print the version"
"${no_display[@]}" "$prefix/bin/tarvex" --help | grep -q '^Usage: tarvex ' ||
    fail "tarvex --help does not print the usage"
status=0
message=$("${no_display[@]}" "$prefix/bin/tarvex" 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "tarvex without a display ended with status $status"
grep -q 'no display to open the window on' <<<"$message" ||
    fail "tarvex without a display did not say so: $message"
status=0
message=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 "$prefix/bin/tarvex" 2>&1) ||
    status=$?
[[ $status -eq 1 ]] || fail "tarvex with a display it cannot open ended with status $status"
grep -q 'the window cannot be opened: .*:97' <<<"$message" ||
    fail "tarvex with a display it cannot open did not say so: $message"
grep -qi 'reinstall' <<<"$message" && fail "tarvex still advises reinstalling: $message"

# The installed copy, run by a user who may not write to bin/.
mkdir -p "$work/cfg/tarvex" "$work/data" "$work/run/D"
printf '[Files]\nEntsFileName=e.typ\n' >"$work/cfg/tarvex/Tarvex.ini"
head -c 10 /dev/zero >"$work/run/D/a.txt"
as_other_user=()
if [[ $(id -u) -eq 0 ]]; then
    chown -R nobody "$work/cfg" "$work/data" "$work/run"
    as_other_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    chmod a-w "$prefix/bin"
fi
(cd "$work/run" && "${as_other_user[@]}" env HOME="$work/run" XDG_CONFIG_HOME="$work/cfg" \
    XDG_DATA_HOME="$work/data" "$prefix/bin/tarvex-batch" --scan D --container Disc=100 --save \
    --output result.txt) || fail "the installed tarvex-batch failed"
chmod u+w "$prefix/bin"

[[ -s "$work/data/tarvex/e.typ" ]] || fail "the entity record file is not in XDG_DATA_HOME/tarvex"
[[ -f "$work/data/tarvex/TarvexCntnrs.typ" ]] ||
    fail "the container record file is not in XDG_DATA_HOME/tarvex"
[[ $(stat -c %s "$work/data/tarvex/TarvexCntnrs.typ") -eq 128 ]] ||
    fail "the container record file does not hold the one container"
grep -q '^Container "Disc (100)":' "$work/run/result.txt" || fail "no report was written"
leftovers=$(cd "$prefix/bin" && ls)
[[ "$leftovers" == $'tarvex\ntarvex-batch' ]] || fail "files were written next to the program: $leftovers"

# The installed copy, run by a user who may write to bin/ (root, after sudo make install): the
# files still go to the XDG directories.
[[ -w "$prefix/bin" ]] || fail "bin/ is not writable for the owner"
rm -rf "$work/data/tarvex"
(cd "$work/run" && env HOME="$work/run" XDG_CONFIG_HOME="$work/cfg" XDG_DATA_HOME="$work/data" \
    "$prefix/bin/tarvex-batch" --scan D --container Disc=100 --save --output result.txt) ||
    fail "the installed tarvex-batch failed for the owner of bin/"
[[ -s "$work/data/tarvex/e.typ" ]] ||
    fail "run by the owner of bin/, the record file is not in XDG_DATA_HOME/tarvex"
leftovers=$(cd "$prefix/bin" && ls)
[[ "$leftovers" == $'tarvex\ntarvex-batch' ]] ||
    fail "run by the owner of bin/, files were written next to the program: $leftovers"
echo "PASS"
