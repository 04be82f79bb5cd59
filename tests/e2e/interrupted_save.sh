#!/usr/bin/env bash
# An F2 killed among its renames: a container typed in and saved; at the next start (which
# loads nothing) another one typed in and F2 pressed with TARVEX_TEST_STOP_BEFORE_RENAME=2, so that the program stops itself after it has
# replaced the containers file and before the entities file; kill -9 ends it there. The next start
# takes the save back before the window appears and says so; the record files hold the first save
# again and no temporary file is left. Every key is an X key event.
# Usage: interrupted_save.sh <path of tarvex> <work directory>
set -euo pipefail
source "$(dirname "$0")/common.bash"

add_container() {
    # The focus goes from the tree to the container's name, its capacity, the list, then Add.
    xdotool key --window "$window" Tab
    xdotool type --window "$window" "$1"
    xdotool key --window "$window" Tab
    xdotool type --window "$window" "$2"
    xdotool key --window "$window" Tab Tab space
}
containers_saved() {
    [[ -f TarvexCntnrs.typ && $(stat -c %s TarvexCntnrs.typ) -eq $1 ]]
}
staging_folders() {
    find . -maxdepth 1 -name '.tarvex-*' | wc -l
}

start_tarvex
add_container Disc 700
xdotool key --window "$window" F2
wait_for containers_saved 128 || fail "F2 did not save the first container"
press_escape_and_wait_for_the_end
first=$(cat TarvexCntnrs.typ TarvexEnts.typ | md5sum)

start_tarvex env TARVEX_TEST_STOP_BEFORE_RENAME=2
add_container Tape 300
xdotool key --window "$window" F2
stopped() {
    [[ $(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) == T ]]
}
wait_for stopped || fail "F2 did not stop before its second rename"
# A stopped process takes no SIGTERM: the end of the script kills it for good.
trap 'kill -9 "$pid" 2>/dev/null || true' EXIT
grep -q Tape TarvexCntnrs.typ || fail "the first rename did not replace the containers file"
grep -q Disc TarvexCntnrs.typ.bak 2>/dev/null && fail "the backups came before the record files"
[[ $(staging_folders) -eq 1 ]] || fail "the save has no staging folder"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

# The message comes before the window, under the same title.
./tarvex &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
message=$(timeout "$DEADLINE_SECONDS" xdotool search --sync --onlyvisible --name '^Tarvex$' |
    head -n1)
[[ -n "$message" ]] || fail "no message told of the save that was taken back"
[[ "$(cat TarvexCntnrs.typ TarvexEnts.typ | md5sum)" == "$first" ]] ||
    fail "the record files do not hold the first save again"
[[ $(staging_folders) -eq 0 ]] || fail "the staging folder of the killed save is still there"
[[ ! -e TarvexCntnrs.typ.bak && ! -e TarvexEnts.typ.bak ]] || fail "a backup was left behind"
xdotool windowfocus --sync "$message"
xdotool key Return
the_window_is_shown() {
    local shown
    shown=$(xdotool search --onlyvisible --name '^Tarvex$' | head -n1)
    [[ -n "$shown" && "$shown" != "$message" ]] && window=$shown
}
wait_for the_window_is_shown || fail "the window did not appear after the message"
xdotool windowfocus --sync "$window"
press_escape_and_wait_for_the_end
[[ "$(cat TarvexCntnrs.typ TarvexEnts.typ | md5sum)" == "$first" ]] ||
    fail "the second start changed the record files"
echo "PASS"
