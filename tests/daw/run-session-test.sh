#!/usr/bin/env bash
# Kelm in a real DAW: Ardour 7, headless (luasession, dummy audio backend), hosts
# Kelm.lv2 and Kelm.vst3 on one track each.
#   run-session-test.sh KELM_SESSION_TOOL LV2_BUNDLE VST3_BUNDLE
# 1. KelmSessionTool writes a state holding two occupied preset slots (42 current) as
#    an LV2 preset, and the parameter edits the host will make on top of it.
# 2. session.lua create: a new session, a noise region on every track, the LV2 preset
#    loaded through the host; saved and closed. KelmSessionTool then puts the same state
#    into the VST3 plug-in's saved state.
# 3. session.lua edit: loaded again, the edits made through the host's parameter
#    controls of both plug-ins; saved and closed.
# 4. session.lua reopen: loaded again, the VST3 parameters read back, the tracks bounced
#    through the plug-ins; saved again and closed.
# 5. KelmSessionTool checks the states saved in the session files (parameters, bank,
#    current slot) and that the bounces equal the processor run directly, bit for bit.
# Every run has its own HOME, XDG folders, scan cache and session folder. Each Ardour
# run is killed when it hangs, within an overall deadline (KELM_DAW_SECONDS, 240 s by
# default) below the test's own timeout. The folder is removed after a pass and kept
# after a failure (KELM_DAW_KEEP=1 keeps it always).
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 KELM_SESSION_TOOL LV2_BUNDLE VST3_BUNDLE" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool=$1
deadline=$((SECONDS + ${KELM_DAW_SECONDS:-240}))
frames=48000
label="Session Bank"
name=kelm-session
lua=ardour7-lua
scanner=/usr/lib/ardour7/ardour-vst3-scanner

fail() {
    echo "FAIL  $*" >&2
    exit 1
}

for bundle in "$2" "$3"; do
    [ -d "$bundle" ] || fail "no bundle at $bundle"
done
command -v "$lua" >/dev/null && [ -x "$scanner" ] || fail "Ardour 7 is not installed (scripts/setup.sh installs it)"
# Canonical paths: Ardour's VST3 scan cache is keyed by the bundle path it finds.
lv2_bundle=$(cd -P "$2" && pwd)
vst3_bundle=$(cd -P "$3" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kelm-daw.XXXXXX")
passed=0
finish() {
    if [ "$passed" = 1 ] && [ "${KELM_DAW_KEEP:-0}" != 1 ]; then
        rm -rf "$work"
    else
        echo "session folder and logs kept in $work" >&2
    fi
}
trap finish EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export VST3_PATH=${vst3_bundle%/*} LV2_PATH=$work/lv2:${lv2_bundle%/*}
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$work/lv2"
results=$work/results.tsv
: >"$results"

# Runs a step with its output in $work/NAME.log, killed after CAP seconds or at the deadline.
run_step() {
    local step=$1 cap=$2
    shift 2
    local left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || fail "$step: no time left before the deadline"
    [ "$cap" -lt "$left" ] || cap=$left
    local rc=0
    timeout --kill-after=10 "$cap" "$@" >"$work/$step.log" 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then
        tail -n 30 "$work/$step.log" >&2
        if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
            fail "$step: killed after ${cap} s"
        fi
        fail "$step: exit status $rc"
    fi
    echo "ok    $step (${SECONDS} s so far)"
}

# luasession reads only Ardour's VST3 scan cache, so the bundle is scanned into it first.
run_step vst3-scan 60 env LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$vst3_bundle"
grep -qsF "bundle=\"$vst3_bundle\"" "$XDG_CACHE_HOME"/ardour7/vst/*.v3i || fail "vst3-scan: $vst3_bundle is not in the scan cache"

run_step prepare 60 "$tool" prepare "$work/lv2/kelm-session-bank.lv2" "$label" "$work/edits.tsv"

session() {
    run_step "$1" 120 "$lua" "$here/session.lua" "$1" "$work/session" "$name" "$results" "${@:2}"
    grep -q "^step	$1 done\$" "$results" || {
        grep '^step' "$results" >&2 || true
        fail "$1: did not finish"
    }
}
session create "$frames" "$label"
# Ardour 7.3 hangs loading a VST3 preset file into Kelm (Plugin:load_preset): the
# restartComponent call that JUCE's setComponentState makes waits forever on a mutex.
# So the VST3 plug-in gets the state through the session file, which Ardour hands to
# the plug-in when it loads the session.
run_step give-vst3-state 60 "$tool" give-vst3-state "$work/session/$name.ardour"
session edit "$work/edits.tsv"
session reopen "$frames"

echo "Checking the saved session against the processor run directly"
rc=0
remaining=$((deadline - SECONDS))
[ "$remaining" -gt 0 ] || fail "check: no time left before the deadline"
timeout --kill-after=10 "$remaining" "$tool" check "$work/session/$name.ardour" "$results" || rc=$?
[ "$rc" -eq 0 ] || fail "the session does not match the processor run directly"
passed=1
echo "ok    Ardour session round trip in ${SECONDS} s"
