#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where: the programs in bin/,
# the desktop entry, the icon, the manual page, the bash completion and the language template in
# share/, and nothing else. Then runs the installed batch command as a user who cannot write to
# bin/, and checks that it reads its settings from $XDG_CONFIG_HOME/tarvex and writes its record
# files into $XDG_DATA_HOME/tarvex.
# Usage: install_prefix.sh <build directory>
set -euo pipefail

build=$(realpath "$1")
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
    share/man/man1/tarvex-batch.1
    share/tarvex/English.lng
)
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
warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tarvex-batch.1" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "the manual page renders with warnings: $warnings"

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
echo "PASS"
