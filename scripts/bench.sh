#!/usr/bin/env bash
# Prints Kelm's processing cost: processBlock in ns per stereo sample, then Kelm's
# LV2 against Debian's peer equalisers through one lilv host loop, then what opening
# the editor costs (in a private Xvfb when there is no display).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$kelm_root/scripts/setup.sh" --peers
kelm_configure
kelm_build_targets Kelm_LV2 kelm-bench kelm-lv2-compare kelm-editor-bench

"$kelm_build/bench/kelm-bench" --benchmark_counters_tabular=true "$@"
LV2_PATH="$kelm_build/Kelm_artefacts/Release/LV2:/usr/lib/lv2" "$kelm_build/bench/lv2/kelm-lv2-compare"
"$kelm_build/bench/kelm-editor-bench"
