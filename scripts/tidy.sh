#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the plug-in's own sources (every
# .cpp under plugin/) as a configured and built folder compiles them, and fails on any
# finding: every check's warning is an error. The list of sources comes from the
# folder's compile_commands.json, so it follows files that move or are added. A source
# that several targets compile (the plug-in, the editor tests, the VST3 host tests) is
# checked once, with the plug-in's own compile command. Runs after a build: JUCE's and
# the resources' generated headers must exist.
#   scripts/tidy.sh [build-folder]     default: the main build folder
# Environment: KELM_BUILD_DIR, KELM_JOBS (parallel clang-tidy runs), KELM_CLANG_TIDY
# (the clang-tidy program; default clang-tidy-14, else clang-tidy).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

say() { printf 'tidy: %s\n' "$*"; }
die() { printf 'tidy: %s\n' "$*" >&2; exit 1; }

build=$(cd "${1:-$kelm_build}" 2>/dev/null && pwd) || die "no build folder ${1:-$kelm_build}: configure and build first"
database=$build/compile_commands.json
[ -f "$database" ] || die "$database is missing: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
tidy=${KELM_CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}
[ -n "$tidy" ] || die "clang-tidy not found: run scripts/setup.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One compile command per plug-in source, in a database of its own, so that clang-tidy
# parses each source once. The plug-in's own targets (Kelm, KelmDsp) are preferred to
# the test programs that compile the same file with test-only flags.
python3 - "$database" "$kelm_root/plugin" "$work" <<'EOF'
import json, os, shlex, sys

def object_file(entry):
    if "output" in entry:
        return entry["output"]
    args = entry.get("arguments") or shlex.split(entry["command"])
    return args[args.index("-o") + 1] if "-o" in args[:-1] else ""

database, plugin_dir, out_dir = sys.argv[1:]
chosen = {}
for entry in json.load(open(database)):
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if not source.startswith(plugin_dir + os.sep) or not source.endswith(".cpp"):
        continue
    target_dir = "/" + os.path.dirname(object_file(entry)) + "/"
    own = "/CMakeFiles/Kelm.dir/" in target_dir or "/CMakeFiles/KelmDsp.dir/" in target_dir
    if source not in chosen or (own and not chosen[source][0]):
        chosen[source] = (own, dict(entry, file=source))
with open(os.path.join(out_dir, "compile_commands.json"), "w") as f:
    json.dump([e for _, e in chosen.values()], f, indent=1)
with open(os.path.join(out_dir, "sources"), "w") as f:
    f.write("".join(s + "\0" for s in sorted(chosen)))
EOF

count=$(tr -cd '\0' < "$work/sources" | wc -c)
[ "$count" -gt 0 ] || die "no plug-in sources in $database"
say "checking $count sources with $("$tidy" --version | sed -n 's/.*LLVM version //p'), $kelm_jobs at a time"

# Each run writes to a log of its own, printed whole when it ends, so that parallel
# runs do not interleave their findings. The build uses GCC: warning options clang
# does not know are not findings. A finding in a header shows once per source that
# includes it; the summary at the end lists each finding once.
check_one() {
    local log
    log=$(mktemp "$work/log.XXXXXX")
    if "$tidy" -p "$work" --quiet --extra-arg=-Wno-unknown-warning-option "$1" > "$log" 2>&1; then
        rm -f "$log"
    else
        local report
        report=$(grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true)
        printf '%s\ntidy: findings in %s\n' "$report" "${1#"$kelm_root"/}"
        return 1
    fi
}
export -f check_one
export tidy work kelm_root

started=$SECONDS
status=0
xargs -0 -n 1 -P "$kelm_jobs" bash -c 'check_one "$1"' _ < "$work/sources" || status=$?
if [ "$status" -ne 0 ]; then
    say "findings:"
    cat "$work"/log.* 2>/dev/null | grep -E '^/.*: (error|warning): ' | sed "s|^$kelm_root/||" | sort -u || true
    die "clang-tidy reported findings (or failed) after $((SECONDS - started)) s"
fi
say "clean in $((SECONDS - started)) s"
