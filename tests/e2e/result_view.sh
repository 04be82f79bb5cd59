#!/usr/bin/env bash
# Result on the worked example with a desktop that has nothing to open the report with: the
# program says so and offers the result view, Return answers Yes, and the view appears beside the
# window. The window still takes keys while the view is open (F2 saves, with the old files kept
# as .bak), and Esc on the window ends the program, view and all.
# Usage: result_view.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

# Box A (100) and Box B (50); a group Docs, stored with size 0, holding a.txt (30) and b.txt
# (40), and c.txt (60) and d.txt (200) under the root.
python3 - <<'PY'
import struct
def text(s):
    return struct.pack("<H", len(s)) + s.encode()
containers = b"".join((struct.pack("<d", c) + text(n)).ljust(128, b"\0")
                      for n, c in [("Box A", 100), ("Box B", 50)])
entities = b""
for name, size, kind, has_children, parent in [
        ("Root", 0, 0, True, "0"), ("Docs", 0, 2, True, "Root"), ("a.txt", 30, 1, False, "Docs"),
        ("b.txt", 40, 1, False, "Docs"), ("c.txt", 60, 1, False, "Root"),
        ("d.txt", 200, 1, False, "Root")]:
    record = text(name) + struct.pack("<dhh", size, kind, -1 if has_children else 0) + text(parent)
    entities += record.ljust(128, b"\0")
open("TarvexCntnrs.typ", "wb").write(containers)
open("TarvexEnts.typ", "wb").write(entities)
PY
cp TarvexCntnrs.typ loaded-containers.typ
cp TarvexEnts.typ loaded-entities.typ

# No program on the path can open a document.
start_tarvex env -u XDG_CURRENT_DESKTOP PATH=/nonexistent
xdotool key --window "$window" F3
# The Result button is the last control in the focus order, one Shift+Tab back from the tree.
xdotool key --window "$window" shift+Tab space
wait_for_box "the question before the run"
xdotool key Return

save_dialog_is_open() {
    dialog=$(xdotool search --onlyvisible --name '^Output file name$' | head -n1)
    [[ -n "$dialog" ]]
}
wait_for save_dialog_is_open || fail "the report's save dialog did not appear"
xdotool windowfocus --sync "$dialog"
xdotool key Escape

wait_for_box "the message that the report was not opened"
[[ -f result.txt ]] || fail "the report was not written to result.txt"
grep -q '^Container "Box A (100)":' result.txt || fail "result.txt is not the report"
xdotool key Return

view_is_open() {
    view=$(xdotool search --onlyvisible --name '^Result$' | head -n1)
    [[ -n "$view" ]]
}
wait_for view_is_open || fail "Yes did not open the result view"

# The view is not modal: the window saves with F2, keeping the loaded files as the backup pair.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" F2
backups_written() {
    [[ -f TarvexCntnrs.typ.bak && -f TarvexEnts.typ.bak ]]
}
wait_for backups_written || fail "F2 with the view open kept no backup pair"
cmp TarvexCntnrs.typ.bak loaded-containers.typ || fail "the containers backup is not the old file"
cmp TarvexEnts.typ.bak loaded-entities.typ || fail "the entities backup is not the old file"
view_is_open || fail "the view closed when the window took F2"

xdotool windowfocus --sync "$window"
press_escape_and_wait_for_the_end
echo "PASS"
