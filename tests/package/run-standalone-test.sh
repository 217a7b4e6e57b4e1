#!/usr/bin/env bash
# The standalone app as a user runs it, on a private Xvfb with no sound card:
#   run-standalone-test.sh STANDALONE_APP SNAPSHOT_DIR
# 1. The app starts (ALSA sees an empty configuration, JACK a server that does not
#    exist) and its window shows; the editor is found from the window's geometry.
# 2. A drag of the bell handle: the handle leaves its place and shows where it was
#    dragged to.
# 3. A click on the power button: the button goes from lit to unlit, and the graph's
#    handles are dimmed while the plug-in is bypassed.
# 4. Alt+F4 (the window's close shortcut) ends the app, with exit status 0.
# Screenshots of the screen before and after go to SNAPSHOT_DIR/standalone-*.png. Every
# wait polls with a generous deadline; the app runs with its own home folder, so no
# preference of the user is read or written.
set -euo pipefail

fail() {
    echo "FAIL  $*" >&2
    exit 1
}

if [ $# -ne 2 ]; then
    echo "usage: $0 STANDALONE_APP SNAPSHOT_DIR" >&2
    exit 2
fi
app=$1 snapshots=$2
[ -x "$app" ] || fail "no standalone app at $app: build Kelm_Standalone first"
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
mkdir -p "$snapshots"

# The editor's design canvas and where things sit on it (plugin/editor/prefs/EditorPrefs.cpp,
# plugin/editor/topbar/TopPanel.cpp, plugin/editor/panel/GraphGeometry.h): the window opens at scale 1.0.
design_width=1220 design_height=636
# The power button: 28 × 28 at (1103, 25). Sampled left of its glyph, at its middle height.
power_x=1106 power_y=39
# The bell handle at its defaults (632 Hz, 0 dB): x = 58 + 10 + 0.5 × 942, on the 0 dB line
# of the EQ panel, which starts 58 px down and is 520 px high.
bell_x=539 bell_y=318
drag_dx=120 drag_dy=-80
# A point below the EQ panel: no handle, tooltip or read-out there.
rest_x=610 rest_y=620

# Colours (plugin/editor/look/Palette.h). JUCE draws a button's fill
# with its saturation scaled, so a sample is taken for the nearer of lit and unlit.
lit=80d8d0 unlit=1c2a32 handle=f0e0c0
deadline_seconds=60

work=$(mktemp -d "${TMPDIR:-/tmp}/kelm-standalone.XXXXXX")
server_pid="" app_pid=""
finish() {
    for pid in "$app_pid" "$server_pid"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# Polls `command...` until it succeeds; fails with `what` after the deadline.
wait_for() { # what, command...
    local what=$1 end=$((SECONDS + deadline_seconds))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || fail "$what (waited $deadline_seconds s)"
        sleep 0.2
    done
}

# 1. A private X server, away from :0 (where JUCE programs without DISPLAY connect) and
#    the low numbers a desktop may hold. A number in use makes Xvfb exit at once; the
#    next one is tried.
start_server() { # display number: succeeds once the server accepts connections
    : >"$work/display"
    Xvfb ":$1" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    server_pid=$!
    local end=$((SECONDS + deadline_seconds))
    until grep -q '[0-9]' "$work/display"; do
        if ! kill -0 "$server_pid" 2>/dev/null || [ $SECONDS -ge $end ]; then
            kill "$server_pid" 2>/dev/null || true
            wait "$server_pid" 2>/dev/null || true
            server_pid=""
            return 1
        fi
        sleep 0.1
    done
}
first_display=$((100 + $$ % 800))
for display in $(seq "$first_display" $((first_display + 19))) none; do
    [ "$display" != none ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    start_server "$display" && break
done
export DISPLAY=:$display

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
: >"$work/no-sound-card.conf"
export ALSA_CONFIG_PATH=$work/no-sound-card.conf JACK_DEFAULT_SERVER=kelm-test-no-server

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

timeout "$deadline_seconds" xdotool search --sync --onlyvisible --name '^Kelm$' >/dev/null \
    || fail "no window named Kelm showed; app output: $(cat "$work/app.log")"
# The window frames the editor with one border width left, right and below; the title
# bar and JUCE's notice about the muted input lie above it. A window may map at another
# size before it takes the editor's.
locate_editor() {
    for window in $(xdotool search --onlyvisible --name '^Kelm$'); do
        eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
        border=$(((WIDTH - design_width) / 2))
        if [ "$border" -ge 0 ] && [ $((WIDTH - 2 * border)) -eq "$design_width" ] \
            && [ "$HEIGHT" -ge $((design_height + border)) ]; then
            editor_x=$((X + border)) editor_y=$((Y + HEIGHT - border - design_height))
            return 0
        fi
    done
    return 1
}
wait_for "no window named Kelm framed a ${design_width} × ${design_height} editor" locate_editor
echo "window $window at $X,$Y, ${WIDTH} × ${HEIGHT}; editor at $editor_x,$editor_y"

screenshot() { import -window root "$work/screen.png"; }
# The colour at a design position, as rrggbb, from the last screenshot.
colour_at() { # x, y
    convert "$work/screen.png" -format "%[hex:p{$((editor_x + $1)),$((editor_y + $2))}]" info: | tr 'A-F' 'a-f'
}
# The largest difference of one channel between two rrggbb colours.
distance() { # colour, colour
    local a=$1 b=$2 most=0 d i
    for i in 0 2 4; do
        d=$((16#${a:i:2} - 16#${b:i:2}))
        d=${d#-}
        [ "$d" -gt "$most" ] && most=$d
    done
    echo "$most"
}
is_near() { [ "$(distance "$1" "$2")" -le "$3" ]; }
# The power button reads as `state` (lit or unlit): nearer that colour than the other.
power_is() { # lit|unlit
    screenshot
    local sample near far
    sample=$(colour_at $power_x $power_y)
    near=${!1}
    [ "$1" = lit ] && far=$unlit || far=$lit
    [ "$(distance "$sample" "$near")" -lt "$(distance "$sample" "$far")" ] && is_near "$sample" "$near" 40
}
handle_at() { # x, y
    screenshot
    is_near "$(colour_at "$1" "$2")" $handle 16
}
to_window() { # design x, y: window coordinates
    echo $((editor_x - X + $1)) $((editor_y - Y + $2))
}

# The first paint may come after the window maps; these also check where the editor is.
wait_for "the power button never showed lit at $(to_window $power_x $power_y)" power_is lit
wait_for "the bell handle never showed at $(to_window $bell_x $bell_y)" handle_at $bell_x $bell_y
cp "$work/screen.png" "$snapshots/standalone-start.png"

# 2. The bell handle, dragged in steps as a hand would.
drag=(mousemove --window "$window" $(to_window $bell_x $bell_y) mousedown 1)
for step in 1 2 3 4; do
    drag+=(mousemove --window "$window" $(to_window $((bell_x + drag_dx * step / 4)) $((bell_y + drag_dy * step / 4))))
done
drag+=(mouseup 1 mousemove --window "$window" $(to_window $rest_x $rest_y))
xdotool "${drag[@]}"
wait_for "the bell handle never showed at $(to_window $((bell_x + drag_dx)) $((bell_y + drag_dy))) after the drag" \
    handle_at $((bell_x + drag_dx)) $((bell_y + drag_dy))
handle_at $bell_x $bell_y && fail "the bell handle is still drawn where the drag began"
cp "$work/screen.png" "$snapshots/standalone-after.png"
power_is lit || fail "the power button went out after the drag"

# 3. The power button. Bypassed, the graph's handles are dimmed.
xdotool mousemove --window "$window" $(to_window $((power_x + 8)) $power_y) click 1 \
    mousemove --window "$window" $(to_window $rest_x $rest_y)
wait_for "the power button stayed lit after the click" power_is unlit
wait_for "the bell handle was not dimmed while bypassed" \
    eval '! handle_at $((bell_x + drag_dx)) $((bell_y + drag_dy))'
cp "$work/screen.png" "$snapshots/standalone-bypassed.png"

# 4. Closing: Alt+F4 to the focused window; the app saves its state and quits. JUCE takes
#    the shortcut only while the keys are still down when it reads the key event, so they
#    are held until the app has gone.
xdotool windowfocus --sync "$window" keydown alt+F4
wait_for "the app did not exit after Alt+F4" eval '! kill -0 "$app_pid" 2>/dev/null'
xdotool keyup alt+F4
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the app exited with status $status; output: $(cat "$work/app.log")"

echo "PASS  started, bell dragged, power switched off (graph dimmed), closed with Alt+F4 (screenshots in $snapshots)"
