#!/usr/bin/env bash
# A container typed in on a real X keyboard and never saved: Esc closes the window at once and
# the lists go to the recovery pair. At the next start the offer to load them comes first,
# Return answers Yes, and F2 then saves exactly what was typed. A third start offers nothing.
# Usage: recovery_offer.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

start_tarvex
# The focus goes from the tree to the container's name, its capacity, the list, then Add.
xdotool key --window "$window" Tab
xdotool type --window "$window" "Disc"
xdotool key --window "$window" Tab
xdotool type --window "$window" "700"
xdotool key --window "$window" Tab Tab space
press_escape_and_wait_for_the_end

[[ $(stat -c %s TarvexCntnrs.typ.recovery) -eq 128 ]] ||
    fail "the recovery pair does not hold the one container"
[[ $(stat -c %s TarvexEnts.typ.recovery) -eq 128 ]] ||
    fail "the recovery pair does not hold the root"
grep -q Disc TarvexCntnrs.typ.recovery || fail "the recovery pair does not hold Disc"
[[ ! -e TarvexCntnrs.typ ]] || fail "closing wrote the record files"

# The offer comes before the window, under the same title.
./tarvex &
pid=$!
offer=$(timeout "$DEADLINE_SECONDS" xdotool search --sync --onlyvisible --name '^Tarvex$' |
    head -n1)
[[ -n "$offer" ]] || fail "the offer of the recovery pair did not appear"
xdotool windowfocus --sync "$offer"
xdotool key Return
the_window_is_shown() {
    local shown
    shown=$(xdotool search --onlyvisible --name '^Tarvex$' | head -n1)
    [[ -n "$shown" && "$shown" != "$offer" ]] && window=$shown
}
wait_for the_window_is_shown || fail "the window did not appear after the offer"
xdotool windowfocus --sync "$window"
xdotool key --window "$window" F2
saved() {
    [[ -f TarvexCntnrs.typ ]] && cmp -s TarvexCntnrs.typ TarvexCntnrs.typ.recovery
}
wait_for saved || fail "F2 after Yes did not save the recovered container"
press_escape_and_wait_for_the_end

# Saved since: the recovery pair is older than the record files and not offered.
start_tarvex
width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[[ "$width" -eq 508 ]] || fail "the first window is not the main window (width $width)"
sleep 0.5
[[ -z "$(other_tarvex_window)" ]] || fail "an offer came although the lists were saved"
press_escape_and_wait_for_the_end
echo "PASS"
