#!/usr/bin/env bash
# Installs what is missing, builds everything the tests need and runs the whole
# test suite: a short run of every fuzz target, of the stress program under
# AddressSanitizer with UBSan and under ThreadSanitizer, then the unit, processor, state,
# real-time safety, widget and resource tests and the LV2 and VST3 host tests
# against the built bundles. Also checks the formatting, that no source folder includes
# a layer above its own, and runs clang-tidy.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$kelm_root/scripts/setup.sh"

echo "Checking formatting"
cd "$kelm_root"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "Checking the layers"
python3 "$kelm_root/scripts/check-layers.py"

kelm_configure
kelm_build_targets all
"$kelm_root/scripts/tidy.sh"

# A short run with a fixed seed: the same inputs every time, so the suite's verdict
# does not depend on luck; longer, exploring runs are the own job of scripts/fuzz.sh
# and scripts/sanitize.sh.
KELM_FUZZ_SEED=${KELM_FUZZ_SEED:-1} "$kelm_root/scripts/fuzz.sh" "${KELM_FUZZ_SECONDS:-20}"
KELM_STRESS_SEED=${KELM_STRESS_SEED:-1} "$kelm_root/scripts/sanitize.sh" "${KELM_TSAN_SECONDS:-20}"

ctest --test-dir "$kelm_build" --output-on-failure --parallel "$kelm_jobs" --timeout 600
