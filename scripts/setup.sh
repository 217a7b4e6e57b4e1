#!/usr/bin/env bash
# Installs everything Kelm's build and tests need on a Debian 12 machine.
# Idempotent: when everything is present it only checks and returns.
#   scripts/setup.sh            build and test dependencies
#   scripts/setup.sh --peers    also the peer LV2 equalisers used by the comparison benchmark
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_dir=${KELM_DEPS_DIR:-$here/.deps}
juce_version=8.0.6+ds-2
juce_dir=$deps_dir/juce-${juce_version%%+*}

die() { printf 'setup: %s\n' "$*" >&2; exit 1; }
say() { printf 'setup: %s\n' "$*"; }

packages=(
    build-essential cmake ninja-build ccache pkg-config dpkg-dev patch
    libasound2-dev libjack-jackd2-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxcomposite-dev libxrender-dev libfreetype-dev libfontconfig1-dev libgl1-mesa-dev mesa-common-dev
    zlib1g-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev
    lv2-dev liblilv-dev lilv-utils xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy
    clang libclang-rt-14-dev llvm
    ardour
    xdotool imagemagick desktop-file-utils lintian python3
)
peer_packages=(x42-plugins lsp-plugins-lv2 calf-plugins zam-plugins eq10q)
[ "${1:-}" = "--peers" ] && packages+=("${peer_packages[@]}")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "not root and no sudo: install as root: ${packages[*]}"
    sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq || die "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        || die "apt-get install failed for: ${missing[*]}"
fi

# JUCE 8 is taken from Debian 13's source package, with Debian's patches applied
# (they link the system zlib, libpng, libjpeg, FLAC and Vorbis) and then Kelm's own
# short series in patches/juce (listed in patches/juce/series, applied in that order).
# The apt setup of the machine is left untouched: a private source list, list folder
# and cache. The source package is kept in $deps_dir/juce-source, so a changed patch
# series only re-extracts. The stamp in the JUCE folder records the series applied
# (a checksum of the series file and every patch in it): a tree with any other
# series, or one from before the series existed, is extracted again.
patch_dir=$here/patches/juce
source_dir=$deps_dir/juce-source
stamp=$juce_dir/.kelm-patches

series_checksum() {
    [ -f "$patch_dir/series" ] || die "missing $patch_dir/series"
    {
        cat "$patch_dir/series"
        while read -r name; do
            case $name in '' | '#'*) continue ;; esac
            [ -f "$patch_dir/$name" ] || die "patches/juce/series lists $name, which does not exist"
            cat "$patch_dir/$name"
        done <"$patch_dir/series"
    } | sha256sum | cut -d' ' -f1
}
wanted=$(series_checksum)

fetch_juce_source() {
    say "fetching the JUCE $juce_version source package into $source_dir"
    uri=$(sed -n 's/^[[:space:]]*URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null \
          | tr ' ' '\n' | grep -v security | head -n 1)
    [ -n "$uri" ] || uri=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | grep -v security | awk '{print $2}' | head -n 1)
    [ -n "$uri" ] || die "no Debian archive URI found in the machine's apt sources"

    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
    printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s trixie main\n' "$uri" > "$work/sources.list"
    aptopts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Get::List-Cleanup=0"
             -o "APT::Sandbox::User=root")
    apt-get "${aptopts[@]}" update -qq || die "could not read the trixie source index"
    (cd "$work/src" && apt-get "${aptopts[@]}" source --download-only -qq "juce=$juce_version") \
        || die "could not download the JUCE $juce_version source package"
    rm -rf "$source_dir"
    mkdir -p "$deps_dir"
    mv "$work/src" "$source_dir"
}

if [ ! -f "$juce_dir/.kelm-complete" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
    [ -f "$source_dir/juce_${juce_version}.dsc" ] || fetch_juce_source
    say "unpacking JUCE $juce_version with Debian's patches and patches/juce"
    rm -rf "$juce_dir"
    mkdir -p "$deps_dir"
    dpkg-source --no-check -x "$source_dir/juce_${juce_version}.dsc" "$juce_dir" >/dev/null \
        || die "could not unpack the JUCE source package"
    while read -r name; do
        case $name in '' | '#'*) continue ;; esac
        # --forward and no fuzz: a patch that no longer applies exactly stops the set-up.
        if ! out=$(patch -d "$juce_dir" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch \
                         <"$patch_dir/$name" 2>&1); then
            printf '%s\n' "$out" >&2
            rm -rf "$juce_dir"
            die "patches/juce/$name does not apply to JUCE $juce_version: update the patch"
        fi
    done <"$patch_dir/series"
    printf '%s\n' "$wanted" >"$stamp"
    touch "$juce_dir/.kelm-complete"
fi
"$here/scripts/fonts.sh" || die "font setup failed"
say "ready (JUCE in $juce_dir)"
