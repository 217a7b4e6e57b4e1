#!/usr/bin/env bash
# Fuzzes everything that reads data from outside the plug-in: the session state blob,
# single-preset documents (clipboard text and files) and bank files. Installs what is
# missing, builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, writes the seed corpora, replays the saved regression
# inputs and then runs each target for the given time. Then runs the stress program
# (tests/stress: processors on real audio threads while the message thread restarts
# them, restores state, loads slots, undoes and opens editors), built with the same
# sanitizers, for the same time; scripts/sanitize.sh runs it under ThreadSanitizer.
# Fails on any crash, leak, sanitizer report, failed check or timeout.
#   scripts/fuzz.sh [seconds-per-target]      default 30
# Environment: KELM_FUZZ_BUILD_DIR (default: build-fuzz), KELM_JOBS, KELM_FUZZ_SEED (a fixed
# libFuzzer seed makes a short run repeat the same inputs; unset, every run explores anew;
# the stress program takes the same seed).
# A longer soak of the stress program alone, once this has built it:
#   build-fuzz/fuzz/stress/kelm_stress --seconds 600 --seed $RANDOM
# The corpus grows in <build>/fuzz/run/corpus and is kept between runs; a crashing
# input is written to <build>/fuzz/run/crashes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

say() { printf 'fuzz: %s\n' "$*"; }
die() { printf 'fuzz: %s\n' "$*" >&2; exit 1; }

seconds=${1:-30}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "usage: scripts/fuzz.sh [seconds-per-target]"
build=${KELM_FUZZ_BUILD_DIR:-$kelm_root/build-fuzz}
work=$build/fuzz/run

# target, corpus, longest input: a full state with a dozen slots fits in 64 KiB.
targets=(
    "fuzz_state state 65536"
    "fuzz_slot_import slot 16384"
    "fuzz_bank_import bank 65536"
)

"$kelm_root/scripts/setup.sh"

started=$SECONDS
say "building in $build"
kelm_configure_sanitizer "$build" address
cmake --build "$build" --parallel "$kelm_jobs" \
    --target fuzz_state fuzz_slot_import fuzz_bank_import kelm_fuzz_seeds kelm_stress
say "built in $((SECONDS - started)) s"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
symbolizer=$(command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

rm -rf "$work/seeds" "$work/logs"
mkdir -p "$work/corpus" "$work/crashes" "$work/logs"
"$build/fuzz/kelm_fuzz_seeds" "$work/seeds" >/dev/null || die "the seed generator failed"

# The first line that names the fault, and where the whole story is.
report_failure() {
    grep -m 1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|kelm-fuzz:|kelm-stress: FAILED' "$1" \
        | sed 's/^/    /' || true
    say "log: $1"
}

failed=()
summary=()
for entry in "${targets[@]}"; do
    read -r name corpus max_len <<<"$entry"
    binary=$build/fuzz/$name
    log=$work/logs/$name.log
    mkdir -p "$work/corpus/$name" "$work/seeds/$corpus"

    # Inputs that once failed are replayed first, each exactly once.
    regressions=$kelm_root/fuzz/regressions/$name
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        if ! "$binary" "$regressions"/* >"$work/logs/$name-regressions.log" 2>&1; then
            failed+=("$name")
            summary+=("$(printf '%-18s FAILED a saved input in %s' "$name" "$regressions")")
            report_failure "$work/logs/$name-regressions.log"
            continue
        fi
    fi

    say "running $name for $seconds s"
    status=0
    "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        ${KELM_FUZZ_SEED:+-seed="$KELM_FUZZ_SEED"} \
        -dict="$kelm_root/fuzz/kelm.dict" -artifact_prefix="$work/crashes/$name-" -print_final_stats=1 \
        "$work/corpus/$name" "$work/seeds/$corpus" >"$log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    inputs=$(find "$work/corpus/$name" -type f | wc -l)
    if [ "$status" -eq 0 ]; then
        summary+=("$(printf '%-18s ok      %8s runs %6s/s  coverage %6s  corpus %5s' \
            "$name" "${runs:-?}" "${speed:-?}" "${coverage:-?}" "$inputs")")
    else
        failed+=("$name")
        artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
        summary+=("$(printf '%-18s FAILED (exit %s) input: %s' "$name" "$status" "${artifact:-none}")")
        report_failure "$log"
    fi
done

stress_log=$work/logs/kelm_stress.log
stress_seed=${KELM_FUZZ_SEED:-$((RANDOM * 32768 + RANDOM))}
say "running kelm_stress for $seconds s (seed $stress_seed)"
status=0
# A run that outlasts its time by this much has hung; it is stopped (exit 124) and fails.
timeout -k 10 $((seconds * 2 + 300)) "$build/fuzz/stress/kelm_stress" --seconds "$seconds" \
    --seed "$stress_seed" >"$stress_log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
    summary+=("$(printf '%-18s ok      %s' kelm_stress \
        "$(sed -n 's/^  audio: *\([0-9]* blocks, [0-9]* samples\).*/\1/p' "$stress_log")")")
else
    failed+=(kelm_stress)
    summary+=("$(printf '%-18s FAILED (exit %s) seed %s' kelm_stress "$status" "$stress_seed")")
    report_failure "$stress_log"
fi

echo
say "summary ($seconds s per target, $((SECONDS - started)) s in all)"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    say "failed: ${failed[*]}; to replay an input: $build/fuzz/<target> <input>;" \
        "to rerun the stress program: $build/fuzz/stress/kelm_stress --seconds $seconds --seed $stress_seed"
    exit 1
fi
