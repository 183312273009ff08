#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarlex.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
exec "${TARLEX_BUILD_DIR:-$root/build}/src/host/tarlex" "$@"
