# shellcheck shell=bash
# A virtual X display with a window manager, for the scripts that run the
# programs as real X11 windows. Sourced, not run:
#
#   source "<top>/scripts/virtual-display.sh"
#   calc_need_tools xvfb-run openbox xprop ...       fail unless installed
#   calc_virtual_display WIDTHxHEIGHT                 sets calc_xvfb_run to the
#   exec "${calc_xvfb_run[@]}" "$0" "$@"              xvfb-run command line
#   ... and on the display:
#   trap '... calc_stop_window_manager ...' EXIT
#   calc_start_window_manager [LOG] || fail "openbox did not start"
#   calc_press_keys WINDOW KEY...                     keys pressed in WINDOW
#
# Each script marks its own run on the display with a variable of its own, so
# that it never mistakes a caller's display for one it started itself.

# calc_need_tools <program>...: exits 1 naming the first program not on PATH.
calc_need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/packages lists it)" >&2; exit 1; }
    done
}

# calc_virtual_display <width>x<height>: the xvfb-run command line for a
# virtual display of that size, in the array calc_xvfb_run. The search for a
# free display number starts at a random number: ctest runs several tests on
# virtual displays at the same time, and two searches from the same start can
# race for the same number. Nothing listens on TCP. The server does not
# reset when its last client goes (-noreset): a script that runs one program
# after another with nothing else connected would otherwise meet the server
# in the middle of its reset now and then, and the next program would find no
# display (seen under a CI run's load).
calc_virtual_display() {
    # shellcheck disable=SC2034  # read by the script that sources this
    calc_xvfb_run=(xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 ${1}x24 -nolisten tcp -noreset")
}

# calc_start_window_manager [log file]: starts openbox on $DISPLAY, its pid in
# calc_wm_pid, and waits until it is ready, which it is once it announces on
# the root window that it supports _NET_ACTIVE_WINDOW (the hint the scripts
# rely on to find and focus windows). On a loaded machine openbox can take
# many seconds to get there, and now and then it ends before it does: it is
# given half a minute, and started again (three times at the most) whenever it
# has ended. Returns 1 if it never gets there.
#
# Once it is ready, one Shift is pressed and released through XTEST, with no
# program on the display yet. The first XTEST key of a server switches the
# core keyboard over to XTEST's device, which tells every client that the
# keyboard map changed, and openbox answers by dropping all its key bindings
# and grabbing them again. When that first key was a script's Alt+F4, the F4
# could come between the two under load and reach the program as a plain
# key: the window stayed open (seen in CI; a second Alt+F4 closed it). Done
# here, the switch is over before any window is managed: openbox handles its
# events in order, so a window it has framed was framed after the bindings
# were back.
calc_start_window_manager() {
    local log=${1:-/dev/null} attempt _
    for attempt in 1 2 3; do
        openbox --sm-disable >>"$log" 2>&1 &
        calc_wm_pid=$!
        for _ in $(seq 300); do
            if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; then
                xdotool key shift
                return 0
            fi
            kill -0 "$calc_wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$calc_wm_pid" 2>/dev/null; then
            return 1  # running, but never ready in half a minute
        fi
        echo "openbox ended before it was ready (attempt $attempt)" >>"$log"
    done
    return 1
}

# calc_stop_window_manager: ends the openbox started above, if any; for traps.
calc_stop_window_manager() {
    if [ -n "${calc_wm_pid:-}" ]; then
        kill "$calc_wm_pid" 2>/dev/null || true
    fi
}

# calc_wait_for_framed_window <pid> <tries>: waits, a tenth of a second a try,
# until the program <pid> shows a window and the window manager has framed it
# (set its _NET_FRAME_EXTENTS); the window's id is then in calc_window. When
# the tries run out, calc_window holds the window found unframed, if any, and
# 1 is returned; 2 when the program ends first.
calc_wait_for_framed_window() {
    local pid=$1 tries=$2 _
    calc_window=""
    for _ in $(seq "$tries"); do
        calc_window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
        [ -n "$calc_window" ] && xprop -id "$calc_window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && return 0
        kill -0 "$pid" 2>/dev/null || return 2
        sleep 0.1
    done
    return 1
}

# calc_press_keys <window> <key>...: makes <window> the active window, waits
# until the keyboard focus is in it and presses the keys as the keyboard does
# (XTEST), so that the window manager sees them before the program: Alt+F4 is
# the window manager's key. xdotool given a window to type at decides for
# each key event: XTEST while that very window has the focus, otherwise a
# synthetic event sent to it, which no window manager sees and Qt ignores;
# the releases after Alt+F4 closed the window went to a window no longer
# there, and xdotool ended with BadWindow. Returns 1 when the focus never
# came (the keys are pressed all the same).
calc_press_keys() {
    local window=$1 focused=1 _
    shift
    timeout 30 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    for _ in $(seq 100); do
        # Without -f, xdotool names the top-level window that holds the focus.
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && { focused=0; break; }
        sleep 0.1
    done
    xdotool key --clearmodifiers "$@"
    return "$focused"
}
