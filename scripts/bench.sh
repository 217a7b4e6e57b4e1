#!/usr/bin/env bash
# Prints Kelm's whole performance report in one run:
#   1. processBlock in ns per stereo sample (static, automated, denormal input);
#   2. Kelm's LV2 against Debian's peer equalisers through one lilv host loop;
#   3. 100 instances in one process: share of one core for real time, memory;
#   4. what opening and painting the editor costs (in a private Xvfb when there is
#      no display);
# then a summary of the performance goals and whether each held.
# Arguments go to kelm-bench (Google Benchmark options).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$kelm_root/scripts/setup.sh" --peers || exit 1
kelm_configure || exit 1
kelm_build_targets Kelm_LV2 kelm-bench kelm-lv2-compare kelm-instances-bench kelm-editor-bench || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
figures=$work/figures

heading() { printf '\n==== %s\n\n' "$*"; }
run() { # run LABEL COMMAND...: a failed part is reported and the rest still runs
    local label=$1
    shift
    "$@" || printf '\n%s failed (exit %d): its goals show as not measured\n' "$label" "$?"
}

heading "1. processBlock alone, ns per stereo sample, 48 kHz"
# Every case several times, all runs in random order so that the machine's other work
# hits them alike; the table shows each case's median.
bench_args=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1
            --benchmark_counters_tabular=true "$@")
"$kelm_build/bench/kelm-bench" --benchmark_list_tests=true "${bench_args[@]}" >"$work/cases" 2>/dev/null
run kelm-bench "$kelm_build/bench/kelm-bench" "${bench_args[@]}" \
    --benchmark_out="$work/processblock.csv" --benchmark_out_format=csv >/dev/null
[ -f "$work/processblock.csv" ] && awk -F, -v figures="$figures" '
    FNR == NR { split($0, p, "/"); if (! (p[2] in seen)) { seen[p[2]] = 1; order[++n] = p[2] } next }
    /^"/ {
        name = $1; gsub(/"/, "", name)
        if (name ~ /_(mean|stddev|cv)$/) next
        sub(/_median$/, "", name) # the median comes after the runs: it is the one kept
        split(name, p, "/"); ns[p[2], p[3]] = $NF; sizes[p[3]] = 1
    }
    END {
        printf "%-32s", "case"
        for (b = 1; b <= 4096; b *= 2) if (b in sizes) printf " %7d", b
        printf "\n"
        for (i = 1; i <= n; ++i) {
            printf "%-32s", order[i]
            for (b = 1; b <= 4096; b *= 2)
                if (b in sizes) {
                    if ((order[i], b) in ns) {
                        printf " %7.2f", ns[order[i], b]
                        print "pb." order[i] "." b, ns[order[i], b] >> figures
                    } else printf " %7s", "-"
                }
            printf "\n"
        }
    }' "$work/cases" "$work/processblock.csv"
cat <<'NOTE'

P, X: the two topologies (HP 40 Hz, bell +6 dB at 1 kHz, LP 15 kHz; tilts of +3 and -3 dB
in X); MS: mid/side at mix 0.5; automated: one bell frequency changed every block. Each
figure is the median of the case's runs (7 by default), all runs in random order.
Denormal input: P_denormal_input (every sample below FLT_MIN) and P_tail_into_silence (a
burst fading through the denormal range into 20 s of silence) against P_static.
unprotected_*: the same P filters called without processBlock, with denormal numbers
allowed: what these inputs cost when nothing flushes them.
NOTE

heading "2. Kelm's LV2 and the peer equalisers through one lilv host loop"
run kelm-lv2-compare env LV2_PATH="$kelm_build/Kelm_artefacts/Release/LV2:/usr/lib/lv2" \
    "$kelm_build/bench/lv2/kelm-lv2-compare" --figures "$figures"

heading "3. 100 Kelm instances in one process"
run kelm-instances-bench "$kelm_build/bench/kelm-instances-bench" --instances 100 --block 64 \
    --seconds 20 --paced-seconds 10 --automated-share 0.25 --figures "$figures"

heading "4. The editor"
run kelm-editor-bench "$kelm_build/bench/kelm-editor-bench" --figures "$figures"

heading "Summary"
awk '
    { v[$1] = $2; rest = $0; sub(/^[^ ]+ [^ ]+ ?/, "", rest); note[$1] = rest }
    function has(k) { return k in v && v[k] != "" && v[k] + 0 >= 0 }
    function verdict(ok) { return ok ? "HELD" : "NOT HELD" }
    END {
        split("32 64 512 4096", sizes, " ")

        # 1. Kelm against the fastest peer
        complete = has("lv2.peers") && v["lv2.peers"] > 0
        ok = 1; worst = 0; misses = ""
        for (m = 1; m <= 2; ++m) {
            mode = m == 1 ? "static" : "sweep"
            for (i = 1; i <= 4; ++i) {
                k = "lv2." mode "." sizes[i]
                if (! has(k ".kelm_ns") || ! has(k ".fastest_peer_ns")) { complete = 0; continue }
                r = v[k ".kelm_ns"] / v[k ".fastest_peer_ns"]
                ratio[m, i] = sprintf("%.2f", r)
                if (r > worst) worst = r
                if (r > 1 / 3) {
                    ok = 0
                    misses = misses sprintf("\n     %-9s block %4d: Kelm %.1f ns, %s %.1f ns: %.2f", \
                        m == 1 ? "static" : "automated", sizes[i], v[k ".kelm_ns"], \
                        note[k ".fastest_peer_ns"], v[k ".fastest_peer_ns"], r)
                }
            }
        }
        printf "1. Kelm at most a third of the time per stereo sample of the fastest peer, at blocks 32, 64,\n"
        printf "   512 and 4096, static and automated (LV2, one host loop, median): "
        if (! complete) print "NOT MEASURED (the LV2 comparison did not finish)"
        else {
            printf "%s (worst %.2f)\n", verdict(ok), worst
            printf "     Kelm / fastest peer     32     64    512   4096\n"
            for (m = 1; m <= 2; ++m) {
                printf "     %-18s", m == 1 ? "static" : "automated"
                for (i = 1; i <= 4; ++i) printf " %6s", ratio[m, i]
                printf "\n"
            }
            if (! ok) printf "   not held at:%s\n", misses
        }

        # 2. 100 instances
        printf "2. 100 instances (48 kHz, block 64, 25 %% automated) under 10 %% of one core: "
        if (! has("instances.fast.cpu_share")) print "NOT MEASURED (the instances benchmark did not finish)"
        else {
            share = v["instances.fast.cpu_share"]; paced = has("instances.paced.cpu_share")
            if (paced && v["instances.paced.cpu_share"] > share) share = v["instances.paced.cpu_share"]
            printf "%s (%.2f %%)\n", verdict(v["instances.count"] == 100 && share < 0.10), 100 * share
            printf "     CPU time %.2f %% as fast as possible", 100 * v["instances.fast.cpu_share"]
            if (paced) printf ", %.2f %% paced like a sound card", 100 * v["instances.paced.cpu_share"]
            printf "; wall time %.2f %%", 100 * v["instances.fast.wall_share"]
            if (paced) printf " and %.2f %%", 100 * v["instances.paced.wall_share"]
            printf "\n     (the larger CPU figure counts; wall time also holds what the machine gave to other work)\n"
            printf "     memory: %.0f KiB heap per instance, resident set +%.1f MiB for all %d\n", \
                v["instances.heap_each_kib"], v["instances.rss_growth_kib"] / 1024, v["instances.count"]
        }

        # 3. editor open
        printf "3. Editor open under 150 ms: "
        if (! has("editor.open_ms.1.0") || ! has("editor.open_ms.2.0")) print "NOT MEASURED (the editor benchmark did not finish)"
        else {
            slowest = 0
            split("editor.open_ms.1.0 editor.open_ms.2.0 editor.first_open_ms.1.0 editor.first_open_ms.2.0", keys, " ")
            for (i = 1; i <= 4; ++i) if (v[keys[i]] > slowest) slowest = v[keys[i]]
            printf "%s (slowest %.1f ms)\n", verdict(slowest < 150), slowest
            printf "     median %.1f ms at scale 1.0, %.1f ms at 2.0; first open in the process %.1f ms, %.1f ms\n", \
                v["editor.open_ms.1.0"], v["editor.open_ms.2.0"], v["editor.first_open_ms.1.0"], v["editor.first_open_ms.2.0"]
        }

        # 4. panel paint
        printf "4. Full EQ panel paint at scale 2.0 with both spectra under 8 ms: "
        if (! has("editor.panel_paint_spectra_ms.2.0")) print "NOT MEASURED (the editor benchmark did not finish)"
        else {
            printf "%s (%.2f ms)\n", verdict(v["editor.panel_paint_spectra_ms.2.0"] < 8), v["editor.panel_paint_spectra_ms.2.0"]
            printf "     spectra off %.2f ms; at scale 1.0: %.2f ms off, %.2f ms with spectra\n", \
                v["editor.panel_paint_ms.2.0"], v["editor.panel_paint_ms.1.0"], v["editor.panel_paint_spectra_ms.1.0"]
            if (has("editor.hover_repaint_ms.2.0"))
                printf "     a mouse move over empty graph repaints %.1f %% of the panel in %.2f ms at 2.0, %.2f ms at 1.0\n", \
                    100 * v["editor.hover_repaint_share.2.0"], v["editor.hover_repaint_ms.2.0"], v["editor.hover_repaint_ms.1.0"]
        }

        # 5. denormals
        printf "5. Denormal input does not slow processBlock (within 10 %%, the run-to-run noise): "
        ok = 1; complete = 1; worst = 0
        for (i = 1; i <= 4; ++i) {
            base = "pb.P_static." sizes[i]
            split("P_denormal_input P_tail_into_silence", cases, " ")
            for (c = 1; c <= 2; ++c) {
                k = "pb." cases[c] "." sizes[i]
                if (! has(base) || ! has(k)) { complete = 0; continue }
                r = v[k] / v[base]
                dn[c, i] = sprintf("%.2f", r)
                if (r > worst) worst = r
                if (r > 1.10) ok = 0
            }
            for (c = 1; c <= 3; ++c) {
                split("unprotected_noise unprotected_denormal_input unprotected_tail_into_silence", raw, " ")
                if (has("pb." raw[c] "." sizes[i])) un[c, i] = v["pb." raw[c] "." sizes[i]]
            }
        }
        if (! complete) print "NOT MEASURED (kelm-bench did not run the P_static, P_denormal_input and P_tail_into_silence cases)"
        else {
            printf "%s (worst %.2f)\n", verdict(ok), worst
            printf "     time / time with noise input       32     64    512   4096\n"
            split("denormal input,tail into silence", names, ",")
            for (c = 1; c <= 2; ++c) {
                printf "     %-31s", names[c]
                for (i = 1; i <= 4; ++i) printf " %6s", dn[c, i]
                printf "\n"
            }
            if (((1, 1) in un) && ((3, 1) in un)) {
                printf "     the same filters without flush-to-zero (no processBlock), tail / noise:"
                for (i = 1; i <= 4; ++i) if (((1, i) in un) && ((3, i) in un)) printf " %.2f", un[3, i] / un[1, i]
                printf "\n"
            }
        }
    }
' "$figures"
