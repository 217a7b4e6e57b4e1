#!/usr/bin/env bash
# Installs the typefaces that Kelm compiles into its BinaryData, with their licence
# texts, into .deps/fonts/out (resources/CMakeLists.txt reads them from there):
#   Amarna-Regular.ttf             @fontsource/amarna (WOFF2, converted to TrueType)
#   AveriaGruesaLibre-Regular.ttf  @expo-google-fonts/averia-gruesa-libre
#   BarlowCondensed-Regular.ttf    @expo-google-fonts/barlow-condensed
#   unifont.otf                    Debian's fonts-unifont (the Basic Multilingual Plane)
#   unifont_upper.otf              Debian's fonts-unifont (the upper planes: "📚" and other emoji)
#   licences/                      the licence text of each of them
# Every package is pinned and every file checked against the SHA-256 sums below.
# Idempotent: when the folder is complete it only re-checks the files and returns.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_dir=${KELM_DEPS_DIR:-$here/.deps}
fonts_dir=$deps_dir/fonts
pkg_dir=$fonts_dir/packages
out_dir=$fonts_dir/out

die() { printf 'fonts: %s\n' "$*" >&2; exit 1; }
say() { printf 'fonts: %s\n' "$*"; }

# npm packages: name@version, SHA-256 of the tarball `npm pack` fetches.
npm_packages=(
    "@fontsource/amarna@5.3.0 fb5bd7f0bb0e3a50a3a6026d30f23267425556485fb63716c58fe2f19371c14e"
    "@expo-google-fonts/averia-gruesa-libre@0.2.2 bffb480b112c40d9007bff99de3dc4d0f4732a5478485ad5266e389a42c67ede"
    "@expo-google-fonts/barlow-condensed@0.4.1 8236de8212099408d4780e5af6aec8dc1c9cb0a78ff376cf76edd8c979c874d3"
    # Averia's font package carries no licence file; this one has the font's OFL text.
    "@fontsource/averia-gruesa-libre@5.3.0 3e2aa3a8abead7cfc8d870718b35c184843d0f8356927544895a64e1097f95eb"
)

# Files taken from the packages: package, path in the tarball, SHA-256, name in the output.
package_files=(
    "@fontsource/amarna package/files/amarna-latin-400-normal.woff2 25df6320dd52c4694d3ba7846340539737625459b076d7d6e70e5b13a4e1177e Amarna-Regular.woff2"
    "@fontsource/amarna package/LICENSE 9cc984a9b152d10be8219e3517ec8a64d1059140b0518bd2dedcf6cf2b7a80e5 licences/Amarna-OFL.txt"
    "@expo-google-fonts/averia-gruesa-libre package/AveriaGruesaLibre_400Regular.ttf 435adf2002eaf0e93d7d62a227dc38d7eaa358dbf6b848e890c21a96993b493a AveriaGruesaLibre-Regular.ttf"
    "@fontsource/averia-gruesa-libre package/LICENSE 0f5b6b92432b7bc2d2c936834485ffba2f398fea3b5d04929f10640f7136999a licences/AveriaGruesaLibre-OFL.txt"
    "@expo-google-fonts/barlow-condensed package/400Regular/BarlowCondensed_400Regular.ttf dd8271eb0ced7add028539113155a99000c1e62dee2dc48a1b2765c00f4862ab BarlowCondensed-Regular.ttf"
    "@expo-google-fonts/barlow-condensed package/LICENSE_FONT 186d750eb496a4c17a76385f82be6aea2ac1cf2de074a811d63786cf374ea73f licences/BarlowCondensed-OFL.txt"
)

# Files taken from Debian's fonts-unifont: path, SHA-256, name in the output.
unifont_version=1:15.0.01-2
system_files=(
    "/usr/share/fonts/opentype/unifont/unifont.otf db1960227adcb14640063e7384fdcd2867aaf819d9ca4866bca289d4db9a9f67 unifont.otf"
    "/usr/share/fonts/opentype/unifont/unifont_upper.otf 29adae95e09d12c0169319669f82ae814dcafef029526c7c1304d07dd0e6fe1c unifont_upper.otf"
    "/usr/share/doc/fonts-unifont/copyright 0986c8df2fc58c2103248700e14dca643db03aa64bb2b84638d4c99780f37f77 licences/Unifont-copyright.txt"
)

outputs=(Amarna-Regular.ttf AveriaGruesaLibre-Regular.ttf BarlowCondensed-Regular.ttf unifont.otf unifont_upper.otf
         licences/Amarna-OFL.txt licences/AveriaGruesaLibre-OFL.txt licences/BarlowCondensed-OFL.txt
         licences/Unifont-copyright.txt)

# Everything above, so that a change to the pins rebuilds the output folder.
recipe=$(printf '%s\n' "${npm_packages[@]}" "${package_files[@]}" "$unifont_version" "${system_files[@]}" \
         | sha256sum | cut -d' ' -f1)

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

if [ -f "$out_dir/.recipe" ] && [ "$(cat "$out_dir/.recipe")" = "$recipe" ] \
   && (cd "$out_dir" && sha256sum --check --quiet --status SHA256SUMS 2>/dev/null); then
    say "ready (fonts in $out_dir)"
    exit 0
fi

# Debian packages: the Unifont files, the WOFF2 converter, and npm when the machine has none.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "not root and no sudo: install as root: fonts-unifont woff2 nodejs npm"
    sudo_cmd=(sudo)
fi
debs=()
dpkg-query -W -f='${Status}' fonts-unifont 2>/dev/null | grep -q 'install ok installed' || debs+=(fonts-unifont)
command -v woff2_decompress >/dev/null || debs+=(woff2)
command -v npm >/dev/null || debs+=(nodejs npm)
if [ ${#debs[@]} -gt 0 ]; then
    say "installing: ${debs[*]}"
    "${sudo_cmd[@]}" apt-get update -qq || die "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${debs[@]}" \
        || die "apt-get install failed for: ${debs[*]}"
fi
command -v woff2_decompress >/dev/null || die "woff2_decompress not found after installing woff2"
command -v npm >/dev/null || die "npm not found after installing nodejs and npm"

# The tarball `npm pack` writes for a package name: @scope/name@1.0 -> scope-name-1.0.tgz.
tarball_of() { # name@version
    local name=${1%@*} version=${1##*@}
    name=${name#@}
    printf '%s/%s-%s.tgz' "$pkg_dir" "${name//\//-}" "$version"
}

mkdir -p "$pkg_dir"
declare -A tarballs
for entry in "${npm_packages[@]}"; do
    read -r pin sum <<<"$entry"
    tgz=$(tarball_of "$pin")
    if [ ! -f "$tgz" ] || [ "$(sha256_of "$tgz")" != "$sum" ]; then
        rm -f "$tgz"
        say "fetching $pin"
        (cd "$pkg_dir" && npm pack --loglevel=error --ignore-scripts "$pin" >/dev/null) \
            || die "npm could not fetch $pin"
        [ -f "$tgz" ] || die "npm pack of $pin did not write $(basename "$tgz")"
        got=$(sha256_of "$tgz")
        [ "$got" = "$sum" ] || { rm -f "$tgz"; die "checksum of $pin differs: expected $sum, got $got"; }
    fi
    tarballs[${pin%@*}]=$tgz
done

work=$(mktemp -d "$fonts_dir/out.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/licences" "$work/unpack"

check_into() { # file, expected SHA-256, what it is, destination
    local got
    got=$(sha256_of "$1")
    [ "$got" = "$2" ] || die "checksum of $3 differs: expected $2, got $got"
    cp "$1" "$4"
}

for entry in "${package_files[@]}"; do
    read -r name path sum dest <<<"$entry"
    tar -xzf "${tarballs[$name]}" -C "$work/unpack" "$path" || die "$path missing from $name"
    check_into "$work/unpack/$path" "$sum" "$path of $name" "$work/$dest"
done

for entry in "${system_files[@]}"; do
    read -r path sum dest <<<"$entry"
    [ -f "$path" ] || die "$path missing: is fonts-unifont installed?"
    installed=$(dpkg-query -W -f='${Version}' fonts-unifont 2>/dev/null || true)
    [ "$(sha256_of "$path")" = "$sum" ] \
        || die "checksum of $path differs (fonts-unifont $installed installed, the sums are for $unifont_version)"
    cp "$path" "$work/$dest"
done

# Amarna comes as WOFF2 only: unpack it to the TrueType file it was made from.
woff2_decompress "$work/Amarna-Regular.woff2" >/dev/null || die "woff2_decompress failed on Amarna"
rm "$work/Amarna-Regular.woff2"
[ -s "$work/Amarna-Regular.ttf" ] || die "woff2_decompress wrote no Amarna-Regular.ttf"
[ "$(head -c 4 "$work/Amarna-Regular.ttf" | od -An -tx1 | tr -d ' \n')" = "00010000" ] \
    || die "Amarna-Regular.ttf is not a TrueType font"

rm -rf "$work/unpack"
(cd "$work" && sha256sum "${outputs[@]}" >SHA256SUMS)
printf '%s\n' "$recipe" >"$work/.recipe"
chmod 755 "$work"
rm -rf "$out_dir"
mv "$work" "$out_dir"
trap - EXIT
say "ready (fonts in $out_dir)"
