#!/usr/bin/env bash
# Shared set-up for ./run.sh and ./test.sh: installs the Debian packages that are
# missing, then configures and builds the project. Quick when nothing changed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TARLEX_BUILD_DIR:-$root/build}"

install_missing_packages() {
    local wanted=() missing=()
    mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$root/packages.txt" | awk '{print $1}')
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    export CCACHE_BASEDIR="$root"
    if [ ! -f "$build_dir/build.ninja" ]; then
        cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TARLEX_BUILD_TYPE:-Release}"
    fi
    cmake --build "$build_dir" --parallel "$(nproc)"
}

# Each part's time, so that a slow run shows where it went.
started=$SECONDS
install_missing_packages
installed=$SECONDS
echo "Set-up: packages took $((installed - started)) s"
configure_and_build
echo "Set-up: configure and build took $((SECONDS - installed)) s"
