# Shared settings for Kelm's scripts: sourced, not run.
kelm_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kelm_build=${KELM_BUILD_DIR:-$kelm_root/build}
kelm_jobs=${KELM_JOBS:-$(nproc)}

# Compiler cache shared by every clone on this machine: paths inside the tree are
# hashed relative to it, so a fresh clone reuses earlier builds.
export CCACHE_BASEDIR=$kelm_root
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}

kelm_configure() {
    cmake -S "$kelm_root" -B "$kelm_build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

kelm_build_targets() {
    cmake --build "$kelm_build" --parallel "$kelm_jobs" --target "$@"
}

# Configures a sanitizer build (fuzz/CMakeLists.txt) with clang in folder $1 for
# sanitizer $2: address (with UBSan and libFuzzer) or thread. Line tables are enough
# for symbolised stack traces and build much faster than full debug information.
kelm_configure_sanitizer() {
    cmake -S "$kelm_root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
        -DKELM_FUZZ=ON -DKELM_SANITIZER="$2" -DKELM_BUILD_TESTS=OFF -DKELM_BUILD_BENCH=OFF >/dev/null
}
