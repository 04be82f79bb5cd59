#!/usr/bin/env bash
# A container typed in on a real X keyboard and added, then Ctrl+Z: F2 saves the lists without
# it. Ctrl+Shift+Z makes the Add again, and F2 saves it. Every key is an X key event, the undo
# keys pressed while the focus is on the Add button.
# Usage: undo.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

start_tarvex
# The focus goes from the tree to the container's name, its capacity, the list, then Add.
xdotool key --window "$window" Tab
xdotool type --window "$window" "Disc"
xdotool key --window "$window" Tab
xdotool type --window "$window" "700"
xdotool key --window "$window" Tab Tab space

saved_containers() {
    [[ -f TarvexCntnrs.typ && $(stat -c %s TarvexCntnrs.typ) -eq $1 ]]
}
xdotool key --window "$window" ctrl+z F2
wait_for saved_containers 0 || fail "after Ctrl+Z, F2 did not save the lists without the container"
[[ $(stat -c %s TarvexEnts.typ) -eq 128 ]] || fail "after Ctrl+Z, the tree is not the root alone"

xdotool key --window "$window" ctrl+shift+z F2
wait_for saved_containers 128 || fail "after Ctrl+Shift+Z, F2 did not save the container"
grep -q Disc TarvexCntnrs.typ || fail "the container saved is not Disc"

press_escape_and_wait_for_the_end
# Everything was saved: closing kept nothing in a recovery pair.
[[ ! -e TarvexCntnrs.typ.recovery ]] || fail "closing kept a recovery pair"
echo "PASS"
