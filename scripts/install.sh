#!/usr/bin/env bash
# Builds Kelm, installs the VST3 and LV2 bundles into the user's plug-in folders
# (~/.vst3, ~/.lv2), the standalone app into ~/.local/bin and the README beside its
# font licences in ~/.local/share/doc/Kelm, then proves the
# installed LV2 works by running it through Kelm's own lilv host.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$kelm_root/scripts/setup.sh"
kelm_configure
kelm_build_targets Kelm_VST3 Kelm_LV2 Kelm_Standalone kelm-lv2-host

artefacts=$kelm_build/Kelm_artefacts/Release
install_bundle() { # source, destination folder
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "installed $2/$(basename "$1")"
}
install_bundle "$artefacts/VST3/Kelm.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Kelm.lv2" "$HOME/.lv2"
mkdir -p "$HOME/.local/bin"
install -m 755 "$artefacts/Standalone/Kelm" "$HOME/.local/bin/Kelm"
mkdir -p "$HOME/.local/share/doc/Kelm"
cp -R "$artefacts/Standalone/licences" "$HOME/.local/share/doc/Kelm/"
# The editor's "Manual" item opens this copy of the README.
install -m 644 "$kelm_root/README.md" "$HOME/.local/share/doc/Kelm/README.md"
echo "installed $HOME/.local/bin/Kelm (README and font licences in ~/.local/share/doc/Kelm)"

echo
echo "Rendering a test signal through the installed LV2:"
LV2_PATH="$HOME/.lv2" "$kelm_build/hosts/lv2/kelm-lv2-host" "$kelm_build/kelm-demo.wav"

echo
echo "Start the standalone app with: ~/.local/bin/Kelm"
