# Shared by the end-to-end scripts: runs the calling script again on a virtual X display, in a
# fresh directory that holds a copy of the program, and offers polling with a deadline.
# A script sources this file with its own arguments: <path of tarvex> <work directory>.

DEADLINE_SECONDS=30

if [[ "${1:-}" != "--on-display" ]]; then
    program=$(realpath "$1")
    mkdir -p "$2"
    dir=$(mktemp -d "$(realpath "$2")/$(basename "$0" .sh).XXXXXX")
    trap 'rm -rf "$dir"' EXIT
    cp "$program" "$dir/tarvex"
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display "$dir"
    exit
fi

cd "$2"

# Polls a command until it succeeds; fails once the deadline has passed.
wait_for() {
    local end=$((SECONDS + DEADLINE_SECONDS))
    until "$@"; do
        if ((SECONDS >= end)); then
            return 1
        fi
        sleep 0.1
    done
}

fail() {
    echo "FAIL: $*" >&2
    ls -la >&2
    exit 1
}

# Starts the program and sets pid and window; the window gets the keyboard focus, which no
# window manager hands out here. Arguments, if any, go in front of the program (env ...).
start_tarvex() {
    "$@" ./tarvex &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    window=$(timeout "$DEADLINE_SECONDS" xdotool search --sync --onlyvisible --name '^Tarvex$' |
        head -n1)
    [[ -n "$window" ]] || fail "no window titled Tarvex appeared"
    xdotool windowfocus --sync "$window"
}

# The visible windows titled Tarvex other than the main window: message boxes and questions.
other_tarvex_window() {
    xdotool search --onlyvisible --name '^Tarvex$' | grep -vx "$window" | head -n1
}

# Waits for a message box or question beside the main window, sets box, and gives it the focus.
wait_for_box() {
    box_is_open() {
        box=$(other_tarvex_window)
        [[ -n "$box" ]]
    }
    wait_for box_is_open || fail "${1:-a message box} did not appear"
    xdotool windowfocus --sync "$box"
}

program_ended() {
    ! kill -0 "$pid" 2>/dev/null
}

# Esc closes the window as it goes down, so there is no window left to send its release to.
press_escape_and_wait_for_the_end() {
    xdotool keydown --window "$window" Escape
    wait_for program_ended || fail "Esc did not end the program"
    wait "$pid"
}
