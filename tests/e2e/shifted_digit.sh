#!/usr/bin/env bash
# Ctrl+Shift+2 typed on a real X keyboard: the toolkit reports the shifted character, and the
# window must still see the digit key 2 and show the sort-method message.
# Usage: shifted_digit.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

start_tarvex

tarvex_windows() {
    xdotool search --onlyvisible --name '^Tarvex$' | wc -l
}
a_message_box_is_open() {
    [[ $(tarvex_windows) -eq 2 ]]
}
only_the_window_is_left() {
    [[ $(tarvex_windows) -eq 1 ]]
}

# Released in the reverse order, the digit before the modifiers, as a hand does.
xdotool keydown ctrl shift 2
xdotool keyup 2 shift ctrl
wait_for a_message_box_is_open || fail "Ctrl+Shift+2 showed no message"
xdotool key Return
wait_for only_the_window_is_left || fail "the message did not close"

xdotool windowfocus --sync "$window"
press_escape_and_wait_for_the_end
echo "PASS"
