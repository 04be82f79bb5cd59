#!/usr/bin/env bash
# A settings file names a start directory: the question before the scan is answered Yes with the
# Return key on a real X keyboard, the window then shows the tree, F2 saves it, and the entity
# record file must hold exactly the records that the directory gives. Esc ends the program.
# Usage: scan_at_startup.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

# A relative start directory keeps the full-path names short enough for the 128-byte records.
mkdir -p D/S D/T
head -c 10 /dev/zero >D/a.txt
head -c 5 /dev/zero >D/S/b.txt
head -c 2 /dev/zero >D/.hidden
mkfifo D/pipe
ln -s S D/link-to-S
printf '[Main]\nStartDir=D/\n' >Tarvex.ini

# Name, size, type (0 root, 1 element, 2 group), has children, parent field; in scan order. The
# link is an entry of its own, sized by its own length (the one byte of "S"), as rsync -a stores it.
python3 - expected.typ <<'PY'
import struct, sys
records = [
    ("Root", 0, 0, True, "0"),
    ("D/", 18, 2, True, "Root"),
    ("D/.hidden", 2, 1, False, "D/"),
    ("D/a.txt", 10, 1, False, "D/"),
    ("D/link-to-S", 1, 1, False, "D/"),
    ("D/S/", 5, 2, True, "D/"),
    ("D/T/", 0, 2, False, "D/"),
    ("D/S/b.txt", 5, 1, False, "D/S/"),
]
out = b""
for name, size, kind, has_children, parent in records:
    record = struct.pack("<H", len(name)) + name.encode()
    record += struct.pack("<dhhH", size, kind, -1 if has_children else 0, len(parent))
    record += parent.encode()
    out += record.ljust(128, b"\0")
open(sys.argv[1], "wb").write(out)
PY

./tarvex &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The question comes before the window, under the same title.
question=$(timeout "$DEADLINE_SECONDS" xdotool search --sync --onlyvisible --name '^Tarvex$' |
    head -n1)
[[ -n "$question" ]] || fail "the question before the scan did not appear"
xdotool windowfocus --sync "$question"
xdotool key Return

the_window_is_shown() {
    local shown
    shown=$(xdotool search --onlyvisible --name '^Tarvex$' | head -n1)
    [[ -n "$shown" && "$shown" != "$question" ]] && window=$shown
}
wait_for the_window_is_shown || fail "the window did not appear after the question"
xdotool windowfocus --sync "$window"
xdotool key F2

entities_written() {
    [[ -f TarvexEnts.typ && $(stat -c %s TarvexEnts.typ) -eq $(stat -c %s expected.typ) ]]
}
wait_for entities_written || fail "F2 did not write the records of the scanned tree"
cmp TarvexEnts.typ expected.typ || fail "the entity records differ from the directory's tree"

press_escape_and_wait_for_the_end
echo "PASS"
