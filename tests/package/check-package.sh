#!/usr/bin/env bash
# The Debian package, made from the built bundles and checked as installed:
#   check-package.sh CPACK_CONFIG ARTEFACTS_DIR VERSION KELM_LV2_HOST
# 1. cpack writes the .deb into a temporary folder (gzip instead of the release
#    package's xz: quicker, same contents).
# 2. Its control fields: name, version, maintainer, and dependencies both found by
#    dpkg-shlibdeps and named by hand (the X11 libraries JUCE opens at run time).
# 3. dpkg -x unpacks it into a temporary root, never the real system: every expected
#    file is there, nothing lies outside Kelm's own paths, the binaries are stripped,
#    each licences folder holds what the build copied, and the desktop entry is valid and
#    names the installed program and icon.
# 4. With LV2_PATH on that root alone, lv2ls lists Kelm's URI, lv2info reports its ports
#    (and no preset) from the unpacked bundle, and kelm-lv2-host loads the unpacked plug-in binary and
#    checks the levels of a test signal rendered through it.
# 5. Debian's lintian accepts the package: no error and no warning.
set -euo pipefail

fail() {
    echo "FAIL  $*" >&2
    exit 1
}

if [ $# -ne 4 ]; then
    echo "usage: $0 CPACK_CONFIG ARTEFACTS_DIR VERSION KELM_LV2_HOST" >&2
    exit 2
fi
config=$(realpath "$1") artefacts=$(realpath "$2") version=$3 lv2_host=$(realpath "$4")
uri=urn:corvane:kelm
vst3_arch=$(uname -m)-linux

for built in "$artefacts/VST3/Kelm.vst3" "$artefacts/LV2/Kelm.lv2" "$artefacts/Standalone/Kelm" "$lv2_host"; do
    [ -e "$built" ] || fail "$built is not built: build the target 'all' first"
done
for tool in cpack dpkg-deb lv2ls lv2info desktop-file-validate readelf lintian; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelm-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

# 1. The package.
(cd "$work" && cpack --config "$config" -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip) \
    >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, cpack wrote: $(ls "$work/out")"
deb=${debs[0]}
[ "$(basename "$deb")" = "kelm_${version}_$(dpkg --print-architecture).deb" ] || fail "package file named $(basename "$deb")"
echo "made $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

# 2. Control fields.
while IFS='|' read -r field expected; do
    actual=$(dpkg-deb -f "$deb" "$field")
    [ "$actual" = "$expected" ] || fail "$field is '$actual', expected '$expected'"
done <<EOF
Package|kelm
Version|$version
Maintainer|Kelm Dev <dev@corvane.invalid>
Architecture|$(dpkg --print-architecture)
Section|sound
EOF
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 libasound2 libfreetype6 libx11-6 libxrandr2; do
    grep -qxF "$package" <<<"$depends" || fail "Depends lacks $package: $(dpkg-deb -f "$deb" Depends)"
done

# 3. The unpacked files.
dpkg -x "$deb" "$root"

while read -r kind path; do
    case $kind in
        x) [ -f "$root/$path" ] && [ -x "$root/$path" ] || fail "no executable /$path" ;;
        f) [ -f "$root/$path" ] && [ -s "$root/$path" ] || fail "no file /$path" ;;
    esac
done <<EOF
x usr/bin/kelm
x usr/lib/vst3/Kelm.vst3/Contents/$vst3_arch/Kelm.so
f usr/lib/vst3/Kelm.vst3/Contents/Resources/moduleinfo.json
x usr/lib/lv2/Kelm.lv2/libKelm.so
f usr/lib/lv2/Kelm.lv2/manifest.ttl
f usr/lib/lv2/Kelm.lv2/dsp.ttl
f usr/lib/lv2/Kelm.lv2/ui.ttl
f usr/share/applications/kelm.desktop
f usr/share/icons/hicolor/scalable/apps/kelm.svg
f usr/share/doc/kelm/README.md
f usr/share/doc/kelm/copyright
f usr/share/doc/kelm/changelog.gz
f usr/share/man/man1/kelm.1.gz
EOF

stray=$(cd "$root" && find . ! -type d | sed 's|^\./||' \
    | grep -Ev '^usr/(bin/kelm|lib/vst3/Kelm\.vst3/.+|lib/lv2/Kelm\.lv2/.+|share/applications/kelm\.desktop|share/icons/hicolor/scalable/apps/kelm\.svg|share/doc/kelm/.+|share/man/man1/kelm\.1\.gz)$' \
    || true)
[ -z "$stray" ] || fail "files outside Kelm's paths: $stray"

for binary in usr/bin/kelm usr/lib/vst3/Kelm.vst3/Contents/$vst3_arch/Kelm.so usr/lib/lv2/Kelm.lv2/libKelm.so; do
    ! readelf -S --wide "$root/$binary" | grep -q ' \.symtab ' || fail "/$binary is not stripped"
done

built_licences=$(ls "$artefacts/Standalone/licences")
[ -n "$built_licences" ] || fail "the build copied no font licences"
for folder in usr/share/doc/kelm/licences usr/lib/lv2/Kelm.lv2/licences usr/lib/vst3/Kelm.vst3/Contents/Resources/licences; do
    [ "$(ls "$root/$folder" 2>/dev/null)" = "$built_licences" ] || fail "/$folder does not hold the font licences"
done

desktop=$root/usr/share/applications/kelm.desktop
desktop-file-validate "$desktop" || fail "kelm.desktop is not a valid desktop entry"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "kelm.desktop runs '$exec_program', which the package does not install"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "kelm.desktop names icon '$icon', which the package does not install"

# 4. The LV2 plug-in from the unpacked root alone.
# JUCE in the plug-in connects to DISPLAY, or to :0 when it is empty, and the process
# ends when that server goes away; rendering needs no display, so it is given none.
export LV2_PATH=$root/usr/lib/lv2 HOME=$work/home DISPLAY=:none
mkdir -p "$HOME"
found=$(lv2ls)
[ "$found" = "$uri" ] || fail "lv2ls on $LV2_PATH lists '$found', expected $uri"

lv2info "$uri" >"$work/lv2info.txt" || fail "lv2info $uri failed"
# Kelm's presets live in its own bank: the manifest offers the host no preset, least of
# all one without a name.
presets=$(awk '/^\tPresets:/ { listing = 1; next } listing && /^$/ { exit } listing { print }' "$work/lv2info.txt")
[ -z "$presets" ] || fail "lv2info lists presets: '$presets'"
grep -qF "Binary:            file://$root/usr/lib/lv2/Kelm.lv2/libKelm.so" "$work/lv2info.txt" \
    || fail "lv2info does not name the unpacked binary: $(grep Binary: "$work/lv2info.txt")"
# One line per port and type: the port's symbol and the type's last word.
port_types=$(awk '
    /^\tPort [0-9]+:$/ { n = 0; next }
    /^\t\tType:/ || (n > 0 && /^\t\t +[a-z]+:/) { sub(/.*#/, ""); types[++n] = $0; next }
    /^\t\tSymbol:/ { for (i = 1; i <= n; ++i) print $2, types[i]; n = 0 }' "$work/lv2info.txt")
while read -r symbol types; do
    for type in $types; do
        grep -qx "$symbol $type" <<<"$port_types" || fail "lv2info reports no $type '$symbol'; ports: $port_types"
    done
done <<EOF
audio_in_1 AudioPort InputPort
audio_in_2 AudioPort InputPort
audio_out_1 AudioPort OutputPort
audio_out_2 AudioPort OutputPort
in AtomPort InputPort
out AtomPort OutputPort
EOF

"$lv2_host" "$work/render.wav" >"$work/render.log" 2>&1 || { cat "$work/render.log" >&2; fail "rendering through the unpacked LV2 failed"; }
grep -qF "from $LV2_PATH " "$work/render.log" || { cat "$work/render.log" >&2; fail "kelm-lv2-host did not load the unpacked bundle"; }

# 5. Debian policy, as lintian reads it (it warns that it runs as root; that is no finding).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }

echo "PASS  $(basename "$deb"): files, metadata, the LV2 found, described and run from the unpacked root, lintian clean"
