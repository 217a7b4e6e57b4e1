#!/usr/bin/env bash
# Builds the Debian package kelm_<version>_<arch>.deb: the VST3 and LV2 bundles, the
# standalone app as /usr/bin/kelm with its desktop entry and icon, and the README,
# copyright note and font licences (packaging/Packaging.cmake says where each goes).
# Prints the path of the package. Install it with `apt install ./kelm_*.deb`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$kelm_root/scripts/setup.sh"
kelm_configure
kelm_build_targets Kelm_VST3 Kelm_LV2 Kelm_Standalone

out=$kelm_build/packages
rm -rf "$out"
(cd "$kelm_build" && cpack --config "$kelm_build/CPackConfig.cmake" -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"

debs=("$out"/kelm_*.deb)
[ -f "${debs[0]}" ] || { echo "package: cpack wrote no package into $out" >&2; exit 1; }
echo "${debs[0]}"
