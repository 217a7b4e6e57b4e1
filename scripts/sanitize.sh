#!/usr/bin/env bash
# Runs the stress program (tests/stress: processors on real audio threads while the
# message thread restarts them, restores state, loads slots, undoes and opens editors)
# under ThreadSanitizer. Installs what is missing, builds the processor, the editor and
# the JUCE modules with clang and -fsanitize=thread in a build folder of its own (only
# what the stress program needs) and runs it for the given time. Fails on any data race
# or other ThreadSanitizer report, on a failed JUCE assertion and on any output the
# stress program rejects. Its AddressSanitizer and UBSan run is part of scripts/fuzz.sh.
#   scripts/sanitize.sh [seconds]      default 30
#   scripts/sanitize.sh 600            a longer soak; with KELM_STRESS_SEED unset, every
#                                      run draws a new seed (printed in the summary)
# Environment: KELM_TSAN_BUILD_DIR (default: build-tsan), KELM_JOBS, KELM_STRESS_SEED,
# KELM_STRESS_INSTANCES (default 2), TSAN_OPTIONS (replaces the defaults below).
# Reports of JUCE's own code that are benign are suppressed in tests/stress/tsan.supp.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

say() { printf 'sanitize: %s\n' "$*"; }
die() { printf 'sanitize: %s\n' "$*" >&2; exit 1; }

seconds=${1:-30}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "usage: scripts/sanitize.sh [seconds]"
build=${KELM_TSAN_BUILD_DIR:-$kelm_root/build-tsan}
seed=${KELM_STRESS_SEED:-$((RANDOM * 32768 + RANDOM))}
instances=${KELM_STRESS_INSTANCES:-2}

"$kelm_root/scripts/setup.sh"

started=$SECONDS
say "building in $build"
kelm_configure_sanitizer "$build" thread
cmake --build "$build" --parallel "$kelm_jobs" --target kelm_stress
say "built in $((SECONDS - started)) s"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$kelm_root/tests/stress/tsan.supp}
symbolizer=$(command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export TSAN_SYMBOLIZER_PATH=$symbolizer

mkdir -p "$build/stress-logs"
log=$build/stress-logs/tsan-seed-$seed.log
say "running the stress program for $seconds s (seed $seed, $instances instances)"
# A run that outlasts its time by this much has hung; it is stopped and fails.
limit=$((seconds * 2 + 300))
status=0
timeout -k 10 "$limit" "$build/fuzz/stress/kelm_stress" --seconds "$seconds" --seed "$seed" \
    --instances "$instances" >"$log" 2>&1 || status=$?
grep -E '^(kelm-stress|  (audio|output|message):)' "$log" | sed 's/^/  /' || true
if [ "$status" -ne 0 ]; then
    [ "$status" -eq 124 ] && say "still running after $limit s: stopped"
    grep -m 1 -E 'WARNING: ThreadSanitizer|ERROR: ThreadSanitizer|kelm-fuzz:|kelm-stress: FAILED' "$log" \
        | sed 's/^/    /' || true
    die "failed (exit $status) after $((SECONDS - started)) s; log: $log"
fi
say "passed in $((SECONDS - started)) s in all"
