#!/usr/bin/env bash
# Starts the real window under a virtual X display, saves both lists with F2 and closes the window
# with Esc, both sent as X key events, then checks that both record files were written next to
# the program and that the program ended.
# Usage: save_and_quit.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

start_tarvex

both_files_written() {
    [[ -f TarvexCntnrs.typ && -f TarvexEnts.typ ]]
}
xdotool key --window "$window" F2
wait_for both_files_written || fail "F2 did not write both record files"
# A new start holds the root alone, one record of 128 bytes, and no containers.
root_alone_written() {
    [[ $(stat -c %s TarvexEnts.typ) -eq 128 && $(stat -c %s TarvexCntnrs.typ) -eq 0 ]]
}
wait_for root_alone_written || fail "the record files do not hold the root alone"

press_escape_and_wait_for_the_end
echo "PASS"
